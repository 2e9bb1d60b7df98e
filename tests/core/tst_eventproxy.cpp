// The event hub: its type registration, its signal and slot lists, its relays and queued
// delivery to another thread. The first EventProxyFactory call of the process is made here.

#include <QtTest>

#include "Community/cevent.h"
#include "ContactList/contact.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "Plugin/pluginerror.h"
#include "Plugin/protocolplugin.h"
#include "testmain.h"

namespace {

// Lives in another thread and records what reaches it there.
class Receiver : public QObject
{
    Q_OBJECT
public slots:
    // Runs in the receiver's thread when protocolMessage reaches it through a queued connection.
    // Only the content is kept, so "across" is what the cross-thread test looks for.
    void onMessage(ProtocolEvent::MessageEvent event)
    {
        record(event.getContent());
    }
    // The count is stored as decimal text so that all three kinds of event share one list in
    // arrival order: a CountEvent with count 12 is recorded as "12".
    void onCount(MailboxEvent::CountEvent event)
    {
        record(QString::number(event.getCount()));
    }
    // The plugin argument is ignored. The test emits connectionError with a null plugin, and only
    // the error's message, "refused" there, is recorded.
    void onError(QSharedPointer<Plugin>, QSharedPointer<PluginError> error)
    {
        record(error->getMessage());
    }

public:
    // Guards received and threads: record appends from the receiver's thread while the test thread
    // copies received inside its polling lambda.
    QMutex mutex;
    // Texts in the order the slots ran. Queued delivery from one emitting thread to one receiver
    // keeps emission order, and the expected list relies on that.
    QStringList received;
    // Index-matched with received: entry i is the thread that ran the slot which recorded
    // received[i].
    QList<QThread *> threads;

private:
    // Both appends happen under one lock, so a reader never sees one list longer than the other.
    void record(const QString &text)
    {
        QMutexLocker locker(&mutex);
        received << text;
        threads << QThread::currentThread();
    }
};

// Listens to the signals that carry contact items, which are not meta types yet.
class ItemListener : public QObject
{
    Q_OBJECT
public slots:
    // Flattens the four arguments into comparable values: whether the account is null, the flag,
    // the alias and the number of items. A null account, true, "room" and two items become {true,
    // true, "room", 2}.
    void addToConference(QSharedPointer<ProtocolPlugin> account, bool open, QString alias,
                         QList<QSharedPointer<ImContactItem>> items)
    {
        received << account.isNull() << open << alias << items.size();
    }
    // Each overload leaves its own tag, so the test can tell which protocolStartFileTransfer
    // signal reached it.
    void contactTransfer(QSharedPointer<Contact>) { received << QStringLiteral("contact"); }
    void itemTransfer(QSharedPointer<ImContactItem>) { received << QStringLiteral("item"); }

public:
    // Mixed types in a QVariantList let one QCOMPARE check a whole delivery. These slots run
    // directly in the test thread, since the hub and the listener share that thread.
    QVariantList received;
};

// Collects the signatures of the public methods of one kind that EventProxy declares itself. The
// loop starts at methodOffset, so inherited QObject members such as destroyed() never count.
QStringList ownMethods(QMetaMethod::MethodType type)
{
    const QMetaObject &meta = EventProxy::staticMetaObject;
    QStringList names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Access filters both the membership and the count checks, so a protected or private slot
        // of EventProxy is invisible to them.
        if (method.methodType() == type && method.access() == QMetaMethod::Public)
            names << QString::fromLatin1(method.methodSignature());
    }
    return names;
}

// Only the content differs between callers. registeredValuesCopyWhole checks that a meta-type copy
// keeps the alias "alias" and still reports isIncoming() as true.
ProtocolEvent::MessageEvent message(const QString &content)
{
    return ProtocolEvent::MessageEvent({}, QDateTime(), {}, QStringLiteral("alias"),
                                       QStringLiteral("account"), content, 1, true);
}

// Public signals EventProxy must declare, one row each in everyDocumentedSignal.
// nothingBeyondTheDocumentedLists also requires exactly this many, so adding or removing a signal
// means editing this list. Overloads, such as the two protocolStartFileTransfer entries, are
// listed separately.
const char *const expectedSignals[] = {
    "connectionOK(QSharedPointer<Plugin>)",
    "connectionError(QSharedPointer<Plugin>,QSharedPointer<PluginError>)",
    "communityEventRetrieved(QSharedPointer<CommunityEvent::Event>,QSharedPointer<CommunityPlugin>)",
    "communityEventsRetrieved(QSharedPtrList<CommunityEvent::Event>,QSharedPointer<CommunityPlugin>)",
    "protocolAdminMessage(ProtocolEvent::MessageEvent)",
    "protocolAuthorization(ProtocolEvent::AuthorizationEvent)",
    "protocolAvatar(ProtocolEvent::ProtocolEvent)",
    "protocolComposing(ProtocolEvent::ComposingEvent)",
    "protocolConference(ProtocolEvent::ConferenceEvent)",
    "protocolConversation(ProtocolEvent::ConferenceEvent)",
    "protocolConnection(ProtocolEvent::ConnectionEvent)",
    "protocolContact(ProtocolEvent::ContactEvent)",
    "protocolGroup(ProtocolEvent::ContactEvent)",
    "protocolDisconnect(ProtocolEvent::DisconnectEvent)",
    "protocolDownloadContactStart()",
    "protocolDownloadContactFinished()",
    "protocolMessage(ProtocolEvent::MessageEvent)",
    "protocolState(ProtocolEvent::StateEvent)",
    "protocolTransfer(ProtocolEvent::TransferEvent)",
    "protocolTransferProgress(ProtocolEvent::ProgressTransferEvent)",
    "protocolTransferStateChanged(ProtocolEvent::StateTransferEvent)",
    "protocolAccountState(ProtocolEvent::StateEvent)",
    "protocolListRefresh()",
    "protocolStartFileTransfer(QSharedPointer<Contact>)",
    "protocolStartFileTransfer(QSharedPointer<ImContactItem>)",
    "protocolContactAddedToConference(ProtocolEvent::ConferenceEvent)",
    "protocolContactDeletedFromConference(ProtocolEvent::ConferenceEvent)",
    "protocolContactDownloaded(ProtocolEvent::ProtocolEvent)",
    "protocolMenuAuthorize(ProtocolEvent::MenuEvent)",
    "protocolMenuStartChat(ProtocolEvent::MenuEvent)",
    "protocolMenuSendFile(ProtocolEvent::MenuEvent)",
    "protocolMenuConference(ProtocolEvent::MenuEvent)",
    "protocolAddToConference(QSharedPointer<ProtocolPlugin>,bool,QString,QList<QSharedPointer<ImContactItem>>)",
    "deleteFromConference(QSharedPointer<ProtocolPlugin>,QString,QList<QSharedPointer<ImContactItem>>)",
    "blogFeed(BlogEvent::FeedEvent)",
    "blogCount(BlogEvent::CountEvent)",
    "feedFeed(FeedEvent::FeedEvent)",
    "feedCount(FeedEvent::CountEvent)",
    "mailboxMessage(MailboxEvent::MessageEvent)",
    "mailboxCount(MailboxEvent::CountEvent)",
    "mailboxInfo(MailboxEvent::InfoEvent)",
    "accountImAdded(QSharedPointer<ProtocolPlugin>)",
    "accountImChanged(QSharedPointer<ProtocolPlugin>,bool)",
    "accountImDeleted(QSharedPointer<ProtocolPlugin>)",
    "accountCommunityAdded(QSharedPointer<CommunityPlugin>)",
    "accountCommunityChanged(QSharedPointer<CommunityPlugin>)",
    "accountCommunityDeleted(QSharedPointer<CommunityPlugin>)",
    "accountMailAdded(QSharedPointer<MailboxPlugin>)",
    "accountMailChanged(QSharedPointer<MailboxPlugin>)",
    "accountMailDeleted(QSharedPointer<MailboxPlugin>)",
    "accountFeedAdded(QSharedPointer<FeedPlugin>)",
    "accountFeedChanged(QSharedPointer<FeedPlugin>)",
    "accountFeedDeleted(QSharedPointer<FeedPlugin>)",
    "accountBlogAdded(QSharedPointer<BlogPlugin>)",
    "accountBlogChanged(QSharedPointer<BlogPlugin>)",
    "accountBlogDeleted(QSharedPointer<BlogPlugin>)",
    "contactAdded(QSharedPointer<Contact>)",
    "contactChanged(QSharedPointer<Contact>)",
    "contactDeleted(QSharedPointer<Contact>)",
    "contactItemDeleted(QSharedPointer<ContactItem>)",
    "skinChanged(QString)",
    "notificationSettingsChanged()",
    "soundSettingsChanged()",
    "statusSettingsChanged()",
    "conversationSettingsChanged()",
    "windowSettingsChanged()",
    "languageChanged(int)",
    "archiveSettingsChanged()",
    "smsSettingsChanged()",
    "moduleSettingsChanged()",
    "clearArchive()",
    "exportArchive()",
    "moduleOff(QString)",
    "moduleOn(QString)",
    "profileAdded(QString)",
    "profileChanged(QString)",
    "profileDeleted(QString)",
    "newAccountDescriptionSet(QString,QString)",
    "startDownloadContacts()",
    "openChatWindow(ProtocolEvent::MessageEvent)",
    "focusWindowOnTab(QString)",
    "sendSmsSignal(QString,QString)",
    "changeDescription(QString,QStringList)",
    "openVelmoraLink(QString)",
    "insertMessage(int,ProtocolEvent::MessageEvent)",
    "removeConversation(QString)",
    "closeMainWindow(int)",
    "conferenceInitialized(QString)",
};

// Public slots EventProxy must declare, under the same two checks as expectedSignals. Most are a
// signal's name with an on prefix, but some differ: onChatWindow emits openChatWindow, and
// onAddToConference emits protocolAddToConference.
const char *const expectedSlots[] = {
    "onCheckStarted(QSharedPointer<TimeoutPlugin>)",
    "onCheckFinished(QSharedPointer<TimeoutPlugin>)",
    "onCheckCancelled(QSharedPointer<TimeoutPlugin>)",
    "onRetrievedCommunityEvent(QSharedPointer<CommunityEvent::Event>,QSharedPointer<CommunityPlugin>)",
    "onProtocolAdminMessage(ProtocolEvent::MessageEvent)",
    "onProtocolAuthorization(ProtocolEvent::AuthorizationEvent)",
    "onProtocolComposing(ProtocolEvent::ComposingEvent)",
    "onProtocolConference(ProtocolEvent::ConferenceEvent)",
    "onProtocolConversation(ProtocolEvent::ConferenceEvent)",
    "onProtocolConnection(ProtocolEvent::ConnectionEvent)",
    "onProtocolContact(ProtocolEvent::ContactEvent)",
    "onProtocolGroup(ProtocolEvent::ContactEvent)",
    "onProtocolDisconnect(ProtocolEvent::DisconnectEvent)",
    "onProtocolDownloadContactStart()",
    "onProtocolDownloadContactFinished()",
    "onProtocolMessage(ProtocolEvent::MessageEvent)",
    "onProtocolState(ProtocolEvent::StateEvent)",
    "onProtocolTransfer(ProtocolEvent::TransferEvent)",
    "onProtocolTransferProgress(ProtocolEvent::ProgressTransferEvent)",
    "onProtocolTransferStateChanged(ProtocolEvent::StateTransferEvent)",
    "onProtocolStartFileTransfer(QSharedPointer<Contact>)",
    "onProtocolStartFileTransfer(QSharedPointer<ImContactItem>)",
    "onProtocolAccountState(ProtocolEvent::StateEvent)",
    "onProtocolListRefresh()",
    "onProtocolContactAddedToConference(ProtocolEvent::ConferenceEvent)",
    "onProtocolContactDeletedFromConference(ProtocolEvent::ConferenceEvent)",
    "onProtocolContactDownloaded(ProtocolEvent::ProtocolEvent)",
    "onProtocolMenuAuthorize(ProtocolEvent::MenuEvent)",
    "onProtocolMenuStartChat(ProtocolEvent::MenuEvent)",
    "onProtocolMenuSendFile(ProtocolEvent::MenuEvent)",
    "onProtocolMenuConference(ProtocolEvent::MenuEvent)",
    "onAddToConference(QSharedPointer<ProtocolPlugin>,bool,QString,QList<QSharedPointer<ImContactItem>>)",
    "onDeleteFromConference(QSharedPointer<ProtocolPlugin>,QString,QList<QSharedPointer<ImContactItem>>)",
    "onBlogFeed(BlogEvent::FeedEvent)",
    "onBlogCount(BlogEvent::CountEvent)",
    "onFeedFeed(FeedEvent::FeedEvent)",
    "onFeedCount(FeedEvent::CountEvent)",
    "onMailboxMessage(MailboxEvent::MessageEvent)",
    "onMailboxCount(MailboxEvent::CountEvent)",
    "onMailboxInfo(MailboxEvent::InfoEvent)",
    "onAccountCommunityAdded(QSharedPointer<CommunityPlugin>)",
    "onAccountCommunityChanged(QSharedPointer<CommunityPlugin>)",
    "onAccountCommunityDeleted(QSharedPointer<CommunityPlugin>)",
    "onAccountImAdded(QSharedPointer<ProtocolPlugin>)",
    "onAccountImChanged(QSharedPointer<ProtocolPlugin>,bool)",
    "onAccountImDeleted(QSharedPointer<ProtocolPlugin>)",
    "onAccountMailAdded(QSharedPointer<MailboxPlugin>)",
    "onAccountMailChanged(QSharedPointer<MailboxPlugin>)",
    "onAccountMailDeleted(QSharedPointer<MailboxPlugin>)",
    "onAccountFeedAdded(QSharedPointer<FeedPlugin>)",
    "onAccountFeedChanged(QSharedPointer<FeedPlugin>)",
    "onAccountFeedDeleted(QSharedPointer<FeedPlugin>)",
    "onAccountBlogAdded(QSharedPointer<BlogPlugin>)",
    "onAccountBlogChanged(QSharedPointer<BlogPlugin>)",
    "onAccountBlogDeleted(QSharedPointer<BlogPlugin>)",
    "onContactAdded(QSharedPointer<Contact>)",
    "onContactChanged(QSharedPointer<Contact>)",
    "onContactDeleted(QSharedPointer<Contact>)",
    "onContactItemDeleted(QSharedPointer<ContactItem>)",
    "onSkinChanged(QString)",
    "onModuleOff(QString)",
    "onModuleOn(QString)",
    "onNotificationSettingsChanged()",
    "onSoundSettingsChanged()",
    "onStatusSettingsChanged()",
    "onConversationSettingsChanged()",
    "onWindowSettingsChanged()",
    "onLanguageChanged(int)",
    "onArchiveSettingsChanged()",
    "onSmsSettingsChanged()",
    "onModuleSettingsChanged()",
    "onClearArchive()",
    "onExportArchive()",
    "onProfileAdded(QString)",
    "onProfileChanged(QString)",
    "onProfileDeleted(QString)",
    "onStartDownloadContacts()",
    "onChatWindow(ProtocolEvent::MessageEvent)",
    "onFocusWindowOnTab(QString)",
    "onSendSmsSignal(QString,QString)",
    "onChangeDescription(QString,QStringList)",
    "onOpenVelmoraLink(QString)",
    "onInsertMessage(int,ProtocolEvent::MessageEvent)",
    "onRemoveConversation(QString)",
    "onNewAccountDescriptionSet(QString,QString)",
    "onCloseMainWindow(int)",
    "onConferenceInitialized(QString)",
};

} // namespace

// One hub serves every test: it is created in initTestCase and never deleted here. Each test
// removes the connections it made, by disconnect or by destroying its local receiver, so a later
// emission never reaches a finished test's locals.
class TestEventProxy : public QObject
{
    Q_OBJECT

private:
    // The process-wide instance the factory returns. Tests call its relay slots directly and watch
    // its signals.
    EventProxy *hub = nullptr;
    // Id returned by registering MailboxEvent::InfoEvent before the hub exists. factoryMakesOneHub
    // expects the same id afterwards, so creating the hub must not register that type anew.
    int infoEventId = 0;
    // Starts true, so factoryMakesOneHub's check that it is false passes only after initTestCase
    // has looked the name up and found it unknown.
    bool listKnownBefore = true;

private slots:
    void initTestCase()
    {
        // Registered before the hub exists: that registration must stand.
        infoEventId = qRegisterMetaType<MailboxEvent::InfoEvent>();
        // Looked up before the factory call on the next line. The test expects this list type to
        // stay unknown until the first getInstance(), so swapping the two lines would make
        // factoryMakesOneHub fail.
        listKnownBefore = QMetaType::type("QSharedPtrList<CommunityEvent::Event>") != 0;
        hub = EventProxyFactory::getInstance();
        QVERIFY(hub);
    }

    // Repeated getInstance() calls must return the same pointer. Hub creation must leave the
    // earlier InfoEvent id in place, while registeredNames later finds the list type that was
    // unknown before.
    void factoryMakesOneHub()
    {
        QCOMPARE(EventProxyFactory::getInstance(), hub);
        QCOMPARE(QMetaType::type("MailboxEvent::InfoEvent"), infoEventId);
        QVERIFY(!listKnownBefore);
    }

    // Builds 54 rows. Each of 8 class names in each of 3 wrappers gives 24, for example
    // "QSharedPointer<Plugin>", "QWeakPointer<Plugin>" and "QSharedPtrList<Plugin>". The event
    // types listed by plain name give 30 more. Row names are the type names, so a failure names
    // the missing type.
    void registeredNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *type : {"Plugin", "TimeoutPlugin", "CommunityPlugin", "PluginError",
                                 "CommunityEvent::Event", "Contact", "Group", "MetaContact"}) {
            for (const char *wrapper : {"QSharedPointer", "QWeakPointer", "QSharedPtrList"}) {
                const QByteArray name = QByteArray(wrapper) + '<' + type + '>';
                QTest::newRow(name.constData()) << name;
            }
        }
        for (const char *name :
             {"CommunityEvent::JubileeEvent", "CommunityEvent::MediaEvent",
              "CommunityEvent::MessageEvent", "ProtocolEvent::Event",
              "ProtocolEvent::AuthorizationEvent", "ProtocolEvent::ComposingEvent",
              "ProtocolEvent::ContactEvent", "ProtocolEvent::ConferenceEvent",
              "ProtocolEvent::ConnectionEvent", "ProtocolEvent::DisconnectEvent",
              "ProtocolEvent::MenuEvent", "ProtocolEvent::MessageEvent",
              "ProtocolEvent::ProtocolEvent", "ProtocolEvent::StateEvent",
              "ProtocolEvent::TransferEvent", "ProtocolEvent::StateTransferEvent",
              "ProtocolEvent::ProgressTransferEvent", "FeedEvent::Event", "FeedEvent::CountEvent",
              "FeedEvent::ErrorEvent", "FeedEvent::FeedEvent", "BlogEvent::FeedEvent",
              "BlogEvent::CountEvent", "BlogEvent::ErrorEvent", "BlogEvent::Event",
              "MailboxEvent::Event", "MailboxEvent::CountEvent", "MailboxEvent::ErrorEvent",
              "MailboxEvent::InfoEvent", "MailboxEvent::MessageEvent"})
            QTest::newRow(name) << QByteArray(name);
    }

    // A name must resolve to a known id, and create() with no source must default-construct a
    // value, so each registered type needs a default constructor. destroy() then frees that value.
    void registeredNames()
    {
        QFETCH(QByteArray, name);
        const int id = QMetaType::type(name.constData());
        QVERIFY(id != QMetaType::UnknownType);
        void *value = QMetaType::create(id);
        QVERIFY(value);
        QMetaType::destroy(id, value);
    }

    // Names the hub leaves unregistered: the plugin pointer kinds that appear in its signatures,
    // and CommunityEvent::Event by value, even though its pointer and list wrappers are
    // registered.
    void unregisteredNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *name : {"QSharedPointer<ProtocolPlugin>", "QSharedPointer<MailboxPlugin>",
                                 "QSharedPointer<FeedPlugin>", "QSharedPointer<BlogPlugin>",
                                 "CommunityEvent::Event"})
            QTest::newRow(name) << QByteArray(name);
    }

    void unregisteredNames()
    {
        QFETCH(QByteArray, name);
        // QMetaType::type returns UnknownType, which is 0, for a name that was never registered.
        QCOMPARE(QMetaType::type(name.constData()), int(QMetaType::UnknownType));
    }

    // create() with a source copy-constructs through the registered type, the same kind of copy a
    // queued connection makes of an argument. Content, alias and incoming flag must all survive
    // it.
    void registeredValuesCopyWhole()
    {
        const ProtocolEvent::MessageEvent original = message(QStringLiteral("copied"));
        const int id = QMetaType::type("ProtocolEvent::MessageEvent");
        auto *copy = static_cast<ProtocolEvent::MessageEvent *>(QMetaType::create(id, &original));
        QCOMPARE(copy->getContent(), QStringLiteral("copied"));
        QCOMPARE(copy->getAlias(), QStringLiteral("alias"));
        QVERIFY(copy->isIncoming());
        QMetaType::destroy(id, copy);
    }

    // The hub must be reachable as an IEventProxy: inherits() must find it by name, and
    // qobject_cast must give the same address as static_cast. Its own meta class must be named
    // EventProxy.
    void hubIsAnIEventProxy()
    {
        QVERIFY(hub->inherits("IEventProxy"));
        QCOMPARE(qobject_cast<IEventProxy *>(hub), static_cast<IEventProxy *>(hub));
        QCOMPARE(EventProxy::staticMetaObject.className(), "EventProxy");
    }

    // Each expected signature is normalized, the form moc records signatures in, so spacing in the
    // list cannot cause a mismatch.
    void everyDocumentedSignal_data()
    {
        QTest::addColumn<QString>("signature");
        for (const char *signature : expectedSignals)
            QTest::newRow(signature)
                << QString::fromLatin1(QMetaObject::normalizedSignature(signature));
    }

    // Only membership is checked per row; extra signals are caught by
    // nothingBeyondTheDocumentedLists.
    void everyDocumentedSignal()
    {
        QFETCH(QString, signature);
        QVERIFY(ownMethods(QMetaMethod::Signal).contains(signature));
    }

    void everyDocumentedSlot_data()
    {
        QTest::addColumn<QString>("signature");
        for (const char *signature : expectedSlots)
            QTest::newRow(signature)
                << QString::fromLatin1(QMetaObject::normalizedSignature(signature));
    }

    // Same check as everyDocumentedSignal, over the public slots.
    void everyDocumentedSlot()
    {
        QFETCH(QString, signature);
        QVERIFY(ownMethods(QMetaMethod::Slot).contains(signature));
    }

    // Membership from the two row tests plus equal counts here means EventProxy's own public
    // signals and slots are exactly the listed ones, since neither list repeats an entry.
    void nothingBeyondTheDocumentedLists()
    {
        QCOMPARE(ownMethods(QMetaMethod::Signal).size(), int(std::size(expectedSignals)));
        QCOMPARE(ownMethods(QMetaMethod::Slot).size(), int(std::size(expectedSlots)));
        const QMetaObject &meta = EventProxy::staticMetaObject;
        // This scan starts at 0, so it covers inherited methods and every access level. No method
        // named addToConference or chatWindow may exist anywhere on the hub; the on-prefixed slots
        // are the only entries with those stems.
        for (const char *name : {"addToConference", "chatWindow"}) {
            for (int i = 0; i < meta.methodCount(); ++i)
                QVERIFY(meta.method(i).name() != name);
        }
    }

    // Calling the relay slot must emit mailboxCount once with the same count: 7 goes in and {7}
    // comes out, through a direct connection.
    void mailboxCountIsRelayed()
    {
        QList<unsigned int> counts;
        const auto connection = connect(hub, &EventProxy::mailboxCount,
                                        [&counts](MailboxEvent::CountEvent event) {
                                            counts << event.getCount();
                                        });
        hub->onMailboxCount(MailboxEvent::CountEvent({}, QDateTime(), 7));
        // Disconnecting before the check matters: the lambda holds a reference to counts, and a
        // later test's mailboxCount emission would otherwise write into this finished frame.
        disconnect(connection);
        QCOMPARE(counts, QList<unsigned int>{7});
    }

    void chatWindowOpensTheChatWindow()
    {
        QStringList contents;
        const auto connection = connect(hub, &EventProxy::openChatWindow,
                                        [&contents](ProtocolEvent::MessageEvent event) {
                                            contents << event.getContent();
                                        });
        // Called through the interface pointer, so dispatch goes through IEventProxy. The hub must
        // answer by emitting openChatWindow with the same message.
        static_cast<IEventProxy *>(hub)->onChatWindow(message(QStringLiteral("hi")));
        disconnect(connection);
        QCOMPARE(contents, QStringList{QStringLiteral("hi")});
    }

    // The connection is by string, and it works although QSharedPointer<ProtocolPlugin> is not a
    // registered meta type. A direct connection within one thread passes arguments without copying
    // them through QMetaType.
    void addToConferenceKeepsAllFourValues()
    {
        ItemListener listener;
        QVERIFY(QObject::connect(
            hub,
            SIGNAL(protocolAddToConference(QSharedPointer<ProtocolPlugin>,bool,QString,QList<QSharedPointer<ImContactItem>>)),
            &listener,
            SLOT(addToConference(QSharedPointer<ProtocolPlugin>,bool,QString,QList<QSharedPointer<ImContactItem>>))));
        // A null account, true, "room" and two null items must arrive unchanged, giving the four
        // values compared below. Destroying the listener at the end of the test removes the
        // connection.
        hub->onAddToConference(QSharedPointer<ProtocolPlugin>(), true, QStringLiteral("room"),
                               {QSharedPointer<ImContactItem>(), QSharedPointer<ImContactItem>()});
        QCOMPARE(listener.received, (QVariantList{true, true, QStringLiteral("room"), 2}));
    }

    // Both the relay slot and the IEventProxy entry point must reach the closeMainWindow signal,
    // in call order: 3 then 4 give {3, 4}.
    void closeMainWindowThroughBothEntries()
    {
        QList<int> codes;
        const auto connection =
            connect(hub, &EventProxy::closeMainWindow, [&codes](int code) { codes << code; });
        hub->onCloseMainWindow(3);
        static_cast<IEventProxy *>(hub)->closeMainWindow(4);
        disconnect(connection);
        QCOMPARE(codes, QList<int>({3, 4}));
    }

    // Both overloads are connected. An ImContactItem pointer must reach only the item slot, so
    // received is exactly {"item"} and the Contact overload stays silent.
    void startFileTransferKeepsItsOverload()
    {
        ItemListener listener;
        QVERIFY(QObject::connect(hub, SIGNAL(protocolStartFileTransfer(QSharedPointer<Contact>)),
                                 &listener, SLOT(contactTransfer(QSharedPointer<Contact>))));
        QVERIFY(QObject::connect(hub,
                                 SIGNAL(protocolStartFileTransfer(QSharedPointer<ImContactItem>)),
                                 &listener, SLOT(itemTransfer(QSharedPointer<ImContactItem>))));
        hub->onProtocolStartFileTransfer(QSharedPointer<ImContactItem>());
        QCOMPARE(listener.received, QVariantList{QStringLiteral("item")});
    }

    // The receiver is moved to a started thread, so these auto connections are queued: each
    // argument is copied through its meta type and the slot runs in that thread. The three
    // deliveries exercise the registrations of MessageEvent, CountEvent and the Plugin and
    // PluginError pointers.
    void queuedDeliveryInAnotherThread()
    {
        QThread thread;
        Receiver receiver;
        receiver.moveToThread(&thread);
        thread.start();
        QObject::connect(hub, &EventProxy::protocolMessage, &receiver, &Receiver::onMessage);
        QObject::connect(hub, &EventProxy::mailboxCount, &receiver, &Receiver::onCount);
        // Connected by name, as plugins and listeners outside the library do.
        QVERIFY(QObject::connect(
            hub, SIGNAL(connectionError(QSharedPointer<Plugin>,QSharedPointer<PluginError>)),
            &receiver, SLOT(onError(QSharedPointer<Plugin>,QSharedPointer<PluginError>))));

        hub->onProtocolMessage(message(QStringLiteral("across")));
        hub->onMailboxCount(MailboxEvent::CountEvent({}, QDateTime(), 12));
        // The hub has no relay slot for connectionError, so the test emits the signal itself. The
        // error carries "refused" and an empty plugin reference.
        emit hub->connectionError(QSharedPointer<Plugin>(),
                                  QSharedPointer<PluginError>(new PluginError(
                                      QStringLiteral("refused"), QWeakPointer<Plugin>())));

        const QStringList expected{QStringLiteral("across"), QStringLiteral("12"),
                                   QStringLiteral("refused")};
        // Polls for up to 10 seconds, copying received under the mutex on each try, until all
        // three texts have arrived in order.
        QTRY_COMPARE_WITH_TIMEOUT(([&receiver] {
                                      QMutexLocker locker(&receiver.mutex);
                                      return receiver.received;
                                  }()),
                                  expected, 10000);
        // After wait() the receiver's thread has finished, so threads can no longer change while
        // it is compared.
        thread.quit();
        thread.wait();
        // All three slots must have run in the worker thread and never in the test thread, which
        // shows that delivery was queued.
        QCOMPARE(receiver.threads, (QList<QThread *>{&thread, &thread, &thread}));
        // Removes every hub-to-receiver connection before receiver and thread go out of scope.
        QObject::disconnect(hub, nullptr, &receiver, nullptr);
    }
};

// The moc include after this line is needed because Receiver, ItemListener and TestEventProxy
// declare Q_OBJECT inside this .cpp file.
HOLLET_TEST_MAIN(TestEventProxy)
#include "tst_eventproxy.moc"
