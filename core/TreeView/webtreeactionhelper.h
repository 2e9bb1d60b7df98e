#ifndef HOLLET_WEBTREEACTIONHELPER_H
#define HOLLET_WEBTREEACTIONHELPER_H

// What list rows ask of the host program: the built-in browser's page, a dialog parent, and
// the operations on groups, contacts and accounts. The host implements it; rows never own it.
// Null pointers, also inside lists, may reach every operation.

#include <QList>
#include <QSharedPointer>
#include <QString>

class BlogPlugin;
class Contact;
class FakeWebPage;
class FeedPlugin;
class ImContactItem;
class MailboxPlugin;
class MetaContact;
class ProtocolContactItem;
class ProtocolPlugin;
class QWidget;
class WebTreeItem;

class WebTreeActionHelper
{
public:
    virtual ~WebTreeActionHelper() = default;

    // The built-in browser's page, in which rows open links; never null.
    virtual FakeWebPage *fakeWebPage() = 0;
    // The parent of the message boxes that rows show.
    virtual QWidget *parentWidget() = 0;
    virtual void groupDoubleClicked(WebTreeItem *item) = 0;
    // An empty name adds a group; another name renames that group.
    virtual void editContactGroup(QString name) = 0;
    virtual bool isContactGroupEdited(QString name) = 0;
    virtual void deleteContacts(QList<QSharedPointer<Contact>> contacts) = 0;
    virtual void deleteContactItems(QList<QSharedPointer<ProtocolContactItem>> items) = 0;
    virtual void editContact(QSharedPointer<MetaContact> contact) = 0;
    virtual void deleteBlogAccounts(QList<QSharedPointer<BlogPlugin>> accounts) = 0;
    virtual void editBlogAccount(QSharedPointer<BlogPlugin> account) = 0;
    virtual void deleteFeedAccounts(QList<QSharedPointer<FeedPlugin>> accounts) = 0;
    virtual void editFeedAccount(QSharedPointer<FeedPlugin> account) = 0;
    virtual void deleteMailAccounts(QList<QSharedPointer<MailboxPlugin>> accounts) = 0;
    virtual void editMailAccount(QSharedPointer<MailboxPlugin> account) = 0;
    virtual void showArchive(QSharedPointer<ImContactItem> item) = 0;
    virtual void sendSms(QSharedPointer<Contact> contact) = 0;
    virtual void sendFile(QSharedPointer<ImContactItem> item) = 0;
    // The room's account and the room's name, after the user confirmed.
    virtual void leaveRoom(QSharedPointer<ProtocolPlugin> account, const QString &room) = 0;
};

#endif
