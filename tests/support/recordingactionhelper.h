#ifndef TESTS_RECORDINGACTIONHELPER_H
#define TESTS_RECORDINGACTIONHELPER_H

// A host's row action interface that writes down every call, the built-in browser's page
// calls among them, in the order they came. An operation can be told to throw the base
// library's Exception, as a host's dialog may.

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <fakewebpage.h>

#include "TreeView/webtreeactionhelper.h"

class RecordingActionHelper : public WebTreeActionHelper
{
public:
    RecordingActionHelper();

    // One line per call: the operation's name and its arguments, " | " apart. A contact
    // reads as its name, an IM item as its login, a room as its room, null as "null".
    QStringList calls;
    // The rows handed to groupDoubleClicked.
    QList<WebTreeItem *> doubleClickedGroups;
    bool groupEdited = false;
    // The operation, after noting its call, throws new Exception with the message.
    void throwOn(const QString &operation, const QString &message);

    FakeWebPage *fakeWebPage() override;
    QWidget *parentWidget() override;
    void groupDoubleClicked(WebTreeItem *item) override;
    void editContactGroup(QString name) override;
    bool isContactGroupEdited(QString name) override;
    void deleteContacts(QList<QSharedPointer<Contact>> contacts) override;
    void deleteContactItems(QList<QSharedPointer<ProtocolContactItem>> items) override;
    void editContact(QSharedPointer<MetaContact> contact) override;
    void deleteBlogAccounts(QList<QSharedPointer<BlogPlugin>> accounts) override;
    void editBlogAccount(QSharedPointer<BlogPlugin> account) override;
    void deleteFeedAccounts(QList<QSharedPointer<FeedPlugin>> accounts) override;
    void editFeedAccount(QSharedPointer<FeedPlugin> account) override;
    void deleteMailAccounts(QList<QSharedPointer<MailboxPlugin>> accounts) override;
    void editMailAccount(QSharedPointer<MailboxPlugin> account) override;
    void showArchive(QSharedPointer<ImContactItem> item) override;
    void sendSms(QSharedPointer<Contact> contact) override;
    void sendFile(QSharedPointer<ImContactItem> item) override;
    void leaveRoom(QSharedPointer<ProtocolPlugin> account, const QString &room) override;

private:
    void note(const QString &operation, const QStringList &arguments = QStringList());

    QHash<QString, QString> failures;

    FakeWebPage page;
    QWidget parent;
};

#endif
