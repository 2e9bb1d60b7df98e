#ifndef HOLLET_EVENTPROXYRELAYS_H
#define HOLLET_EVENTPROXYRELAYS_H

// The event hub's relays, one row each: the signal, the slot that re-emits it, the
// parameters and the arguments passed on. IEventProxy and EventProxy are generated from
// these rows, so a relay's signal and slot cannot drift apart.

// Relays that plugins reach through IEventProxy, in the interface's order.
#define HOLLET_EVENTPROXY_RELAYS(X) \
    X(protocolAdminMessage, onProtocolAdminMessage, (ProtocolEvent::MessageEvent event), (event)) \
    X(protocolAuthorization, onProtocolAuthorization, (ProtocolEvent::AuthorizationEvent event), (event)) \
    X(protocolComposing, onProtocolComposing, (ProtocolEvent::ComposingEvent event), (event)) \
    X(protocolConference, onProtocolConference, (ProtocolEvent::ConferenceEvent event), (event)) \
    X(protocolConversation, onProtocolConversation, (ProtocolEvent::ConferenceEvent event), (event)) \
    X(protocolConnection, onProtocolConnection, (ProtocolEvent::ConnectionEvent event), (event)) \
    X(protocolContact, onProtocolContact, (ProtocolEvent::ContactEvent event), (event)) \
    X(protocolGroup, onProtocolGroup, (ProtocolEvent::ContactEvent event), (event)) \
    X(protocolDisconnect, onProtocolDisconnect, (ProtocolEvent::DisconnectEvent event), (event)) \
    X(protocolDownloadContactStart, onProtocolDownloadContactStart, (), ()) \
    X(protocolDownloadContactFinished, onProtocolDownloadContactFinished, (), ()) \
    X(protocolMessage, onProtocolMessage, (ProtocolEvent::MessageEvent event), (event)) \
    X(protocolState, onProtocolState, (ProtocolEvent::StateEvent event), (event)) \
    X(protocolTransfer, onProtocolTransfer, (ProtocolEvent::TransferEvent event), (event)) \
    X(protocolTransferProgress, onProtocolTransferProgress, (ProtocolEvent::ProgressTransferEvent event), (event)) \
    X(protocolTransferStateChanged, onProtocolTransferStateChanged, (ProtocolEvent::StateTransferEvent event), (event)) \
    X(protocolStartFileTransfer, onProtocolStartFileTransfer, (QSharedPointer<Contact> contact), (contact)) \
    X(protocolStartFileTransfer, onProtocolStartFileTransfer, (QSharedPointer<ImContactItem> item), (item)) \
    X(protocolAccountState, onProtocolAccountState, (ProtocolEvent::StateEvent event), (event)) \
    X(protocolListRefresh, onProtocolListRefresh, (), ()) \
    X(protocolContactAddedToConference, onProtocolContactAddedToConference, (ProtocolEvent::ConferenceEvent event), (event)) \
    X(protocolContactDeletedFromConference, onProtocolContactDeletedFromConference, (ProtocolEvent::ConferenceEvent event), (event)) \
    X(protocolContactDownloaded, onProtocolContactDownloaded, (ProtocolEvent::ProtocolEvent event), (event)) \
    X(protocolMenuAuthorize, onProtocolMenuAuthorize, (ProtocolEvent::MenuEvent event), (event)) \
    X(protocolMenuStartChat, onProtocolMenuStartChat, (ProtocolEvent::MenuEvent event), (event)) \
    X(protocolMenuSendFile, onProtocolMenuSendFile, (ProtocolEvent::MenuEvent event), (event)) \
    X(protocolMenuConference, onProtocolMenuConference, (ProtocolEvent::MenuEvent event), (event)) \
    X(protocolAddToConference, onAddToConference, (QSharedPointer<ProtocolPlugin> account, bool open, QString alias, QList<QSharedPointer<ImContactItem> > items), (account, open, alias, items)) \
    X(deleteFromConference, onDeleteFromConference, (QSharedPointer<ProtocolPlugin> account, QString alias, QList<QSharedPointer<ImContactItem> > items), (account, alias, items)) \
    X(blogFeed, onBlogFeed, (BlogEvent::FeedEvent event), (event)) \
    X(blogCount, onBlogCount, (BlogEvent::CountEvent event), (event)) \
    X(feedFeed, onFeedFeed, (FeedEvent::FeedEvent event), (event)) \
    X(feedCount, onFeedCount, (FeedEvent::CountEvent event), (event)) \
    X(mailboxMessage, onMailboxMessage, (MailboxEvent::MessageEvent event), (event)) \
    X(mailboxCount, onMailboxCount, (MailboxEvent::CountEvent event), (event)) \
    X(mailboxInfo, onMailboxInfo, (MailboxEvent::InfoEvent event), (event)) \
    X(accountCommunityAdded, onAccountCommunityAdded, (QSharedPointer<CommunityPlugin> account), (account)) \
    X(accountCommunityChanged, onAccountCommunityChanged, (QSharedPointer<CommunityPlugin> account), (account)) \
    X(accountCommunityDeleted, onAccountCommunityDeleted, (QSharedPointer<CommunityPlugin> account), (account)) \
    X(accountImAdded, onAccountImAdded, (QSharedPointer<ProtocolPlugin> account), (account)) \
    X(accountImChanged, onAccountImChanged, (QSharedPointer<ProtocolPlugin> account, bool refresh), (account, refresh)) \
    X(accountImDeleted, onAccountImDeleted, (QSharedPointer<ProtocolPlugin> account), (account)) \
    X(accountMailAdded, onAccountMailAdded, (QSharedPointer<MailboxPlugin> account), (account)) \
    X(accountMailChanged, onAccountMailChanged, (QSharedPointer<MailboxPlugin> account), (account)) \
    X(accountMailDeleted, onAccountMailDeleted, (QSharedPointer<MailboxPlugin> account), (account)) \
    X(accountFeedAdded, onAccountFeedAdded, (QSharedPointer<FeedPlugin> account), (account)) \
    X(accountFeedChanged, onAccountFeedChanged, (QSharedPointer<FeedPlugin> account), (account)) \
    X(accountFeedDeleted, onAccountFeedDeleted, (QSharedPointer<FeedPlugin> account), (account)) \
    X(accountBlogAdded, onAccountBlogAdded, (QSharedPointer<BlogPlugin> account), (account)) \
    X(accountBlogChanged, onAccountBlogChanged, (QSharedPointer<BlogPlugin> account), (account)) \
    X(accountBlogDeleted, onAccountBlogDeleted, (QSharedPointer<BlogPlugin> account), (account)) \
    X(contactAdded, onContactAdded, (QSharedPointer<Contact> contact), (contact)) \
    X(contactChanged, onContactChanged, (QSharedPointer<Contact> contact), (contact)) \
    X(contactDeleted, onContactDeleted, (QSharedPointer<Contact> contact), (contact)) \
    X(contactItemDeleted, onContactItemDeleted, (QSharedPointer<ContactItem> item), (item)) \
    X(skinChanged, onSkinChanged, (QString skin), (skin)) \
    X(moduleOff, onModuleOff, (QString module), (module)) \
    X(moduleOn, onModuleOn, (QString module), (module)) \
    X(notificationSettingsChanged, onNotificationSettingsChanged, (), ()) \
    X(soundSettingsChanged, onSoundSettingsChanged, (), ()) \
    X(statusSettingsChanged, onStatusSettingsChanged, (), ()) \
    X(conversationSettingsChanged, onConversationSettingsChanged, (), ()) \
    X(windowSettingsChanged, onWindowSettingsChanged, (), ()) \
    X(languageChanged, onLanguageChanged, (int language), (language)) \
    X(archiveSettingsChanged, onArchiveSettingsChanged, (), ()) \
    X(smsSettingsChanged, onSmsSettingsChanged, (), ()) \
    X(moduleSettingsChanged, onModuleSettingsChanged, (), ()) \
    X(clearArchive, onClearArchive, (), ()) \
    X(exportArchive, onExportArchive, (), ()) \
    X(profileAdded, onProfileAdded, (QString profile), (profile)) \
    X(profileChanged, onProfileChanged, (QString profile), (profile)) \
    X(profileDeleted, onProfileDeleted, (QString profile), (profile)) \
    X(startDownloadContacts, onStartDownloadContacts, (), ()) \
    X(openChatWindow, onChatWindow, (ProtocolEvent::MessageEvent event), (event)) \
    X(focusWindowOnTab, onFocusWindowOnTab, (QString tab), (tab)) \
    X(sendSmsSignal, onSendSmsSignal, (QString number, QString body), (number, body)) \
    X(changeDescription, onChangeDescription, (QString description, QStringList accounts), (description, accounts)) \
    X(openVelmoraLink, onOpenVelmoraLink, (QString url), (url)) \
    X(insertMessage, onInsertMessage, (int threadId, ProtocolEvent::MessageEvent event), (threadId, event)) \
    X(removeConversation, onRemoveConversation, (QString alias), (alias))

// Relays that only the main program reaches, by name or on the EventProxy itself.
#define HOLLET_EVENTPROXY_HUB_RELAYS(X) \
    X(newAccountDescriptionSet, onNewAccountDescriptionSet, (QString account, QString description), (account, description)) \
    X(conferenceInitialized, onConferenceInitialized, (QString alias), (alias))

#endif
