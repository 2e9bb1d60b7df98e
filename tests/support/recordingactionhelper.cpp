/*
 * Records every action call as one text line. Each override passes its operation name and a text
 * form of its arguments to note. note appends one line joined with " | " to calls, then throws if
 * throwOn named that operation. Accounts are written as their ids, contacts as names, IM items as
 * logins, room items as room names, and null as "null". The fake page's two signals feed the same
 * list in the constructor, so browser requests sit in order among the direct calls.
 */
#include "recordingactionhelper.h"

#include <exception.h>

#include "ContactList/contact.h"
#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "ContactList/protocolcontactitem.h"
#include "ContactList/roomcontactitem.h"
#include "Plugin/blogplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/protocolplugin.h"

namespace {

template <class T>
QString idOf(const QSharedPointer<T> &account)
{
    // A null account is written as "null" and is never dereferenced.
    return account ? account->getId() : QStringLiteral("null");
}

template <class T>
QStringList idsOf(const QList<QSharedPointer<T>> &accounts)
{
    QStringList ids;
    for (const QSharedPointer<T> &account : accounts)
        ids << idOf(account);
    return ids;
}

QString describe(const QSharedPointer<Contact> &contact)
{
    return contact ? contact->getName() : QStringLiteral("null");
}

QString describe(const QSharedPointer<ProtocolContactItem> &item)
{
    // Tried from most specific to least. dynamicCast of a null pointer yields null, so a null item
    // falls through to "null". An item of any other kind is written as its meta-object class name,
    // so it still shows in the record.
    if (const auto im = item.dynamicCast<ImContactItem>())
        return im->getLogin();
    if (const auto room = item.dynamicCast<RoomContactItem>())
        return room->getRoom();
    return item ? QString::fromLatin1(item->metaObject()->className()) : QStringLiteral("null");
}

template <class T>
QStringList describeAll(const QList<QSharedPointer<T>> &values)
{
    QStringList texts;
    for (const QSharedPointer<T> &value : values)
        texts << describe(value);
    return texts;
}

} // namespace

RecordingActionHelper::RecordingActionHelper()
    : page(QStringLiteral("RecordingBrowser"))
{
    // The flag is written as a word, so a request reads "openUri | browser | account | address |
    // false".
    QObject::connect(&page, &FakeWebPage::uriOpenRequested,
                     [this](QString browser, QString account, QString address, bool flag) {
                         note(QStringLiteral("openUri"),
                              {browser, account, address, flag ? QStringLiteral("true")
                                                               : QStringLiteral("false")});
                     });
    QObject::connect(&page, &FakeWebPage::browserOpenRequested,
                     [this](QString browser) { note(QStringLiteral("openBrowser"), {browser}); });
}

void RecordingActionHelper::throwOn(const QString &operation, const QString &message)
{
    // Holds one message per operation. A later call for the same operation replaces the message,
    // and the entry is never removed, so every later call of that operation throws.
    failures.insert(operation, message);
}

void RecordingActionHelper::note(const QString &operation, const QStringList &arguments)
{
    // The line is stored before any throw, so a test sees a call that failed. For example,
    // deleteBlogAccounts with accounts a and b gives "deleteBlogAccounts | a | b".
    calls << QStringList(QStringList{operation} + arguments).join(QStringLiteral(" | "));
    const auto failure = failures.constFind(operation);
    if (failure != failures.cend())
        throw new Exception(QStringLiteral("recordingactionhelper"), __LINE__, *failure);
}

FakeWebPage *RecordingActionHelper::fakeWebPage()
{
    // Each call returns the same member page and parent, and asking for them counts as a call in
    // the record.
    note(QStringLiteral("fakeWebPage"));
    return &page;
}

QWidget *RecordingActionHelper::parentWidget()
{
    note(QStringLiteral("parentWidget"));
    return &parent;
}

void RecordingActionHelper::groupDoubleClicked(WebTreeItem *item)
{
    // The row is stored before note runs, so it is kept even when this operation was told to
    // throw.
    doubleClickedGroups << item;
    note(QStringLiteral("groupDoubleClicked"));
}

void RecordingActionHelper::editContactGroup(QString name)
{
    note(QStringLiteral("editContactGroup"), {name});
}

bool RecordingActionHelper::isContactGroupEdited(QString name)
{
    note(QStringLiteral("isContactGroupEdited"), {name});
    // Returns the flag the test set, whatever the name. The name only goes into the record.
    return groupEdited;
}

void RecordingActionHelper::deleteContacts(QList<QSharedPointer<Contact>> contacts)
{
    // Each contact becomes one argument. An empty list records the operation name alone.
    note(QStringLiteral("deleteContacts"), describeAll(contacts));
}

void RecordingActionHelper::deleteContactItems(QList<QSharedPointer<ProtocolContactItem>> items)
{
    note(QStringLiteral("deleteContactItems"), describeAll(items));
}

void RecordingActionHelper::editContact(QSharedPointer<MetaContact> contact)
{
    note(QStringLiteral("editContact"), {describe(contact)});
}

void RecordingActionHelper::deleteBlogAccounts(QList<QSharedPointer<BlogPlugin>> accounts)
{
    note(QStringLiteral("deleteBlogAccounts"), idsOf(accounts));
}

void RecordingActionHelper::editBlogAccount(QSharedPointer<BlogPlugin> account)
{
    note(QStringLiteral("editBlogAccount"), {idOf(account)});
}

void RecordingActionHelper::deleteFeedAccounts(QList<QSharedPointer<FeedPlugin>> accounts)
{
    note(QStringLiteral("deleteFeedAccounts"), idsOf(accounts));
}

void RecordingActionHelper::editFeedAccount(QSharedPointer<FeedPlugin> account)
{
    note(QStringLiteral("editFeedAccount"), {idOf(account)});
}

void RecordingActionHelper::deleteMailAccounts(QList<QSharedPointer<MailboxPlugin>> accounts)
{
    note(QStringLiteral("deleteMailAccounts"), idsOf(accounts));
}

void RecordingActionHelper::editMailAccount(QSharedPointer<MailboxPlugin> account)
{
    note(QStringLiteral("editMailAccount"), {idOf(account)});
}

void RecordingActionHelper::showArchive(QSharedPointer<ImContactItem> item)
{
    note(QStringLiteral("showArchive"), {describe(item)});
}

void RecordingActionHelper::sendSms(QSharedPointer<Contact> contact)
{
    note(QStringLiteral("sendSms"), {describe(contact)});
}

void RecordingActionHelper::sendFile(QSharedPointer<ImContactItem> item)
{
    note(QStringLiteral("sendFile"), {describe(item)});
}

void RecordingActionHelper::leaveRoom(QSharedPointer<ProtocolPlugin> account, const QString &room)
{
    // The room text is written exactly as given, after the account id.
    note(QStringLiteral("leaveRoom"), {idOf(account), room});
}
