/*
 * Declares static form checks that take the error text by reference plus the typed fields. Long
 * overloads also carry display names and the accounts to leave out of clash scans; short overloads
 * pass empty values for those. The only state shared between calls is the question presenter, used
 * when a new contact's login belongs to a hidden contact.
 */
#ifndef HOLLET_ACCOUNTSVALIDATOR_H
#define HOLLET_ACCOUNTSVALIDATOR_H

// Checks of what the user typed into the account, contact and group forms. Each check
// returns whether the input is acceptable and otherwise appends one message to the error text.

#include <QCoreApplication>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <functional>

class BlogInfo;
class BlogPlugin;
class CommunityPlugin;
class Contact;
class ContactsController;
class FeedPlugin;
class MailboxPlugin;
class ProtocolInfo;
class ProtocolPlugin;

// Every member is static, so an instance carries no state of its own.
class AccountsValidator
{
    Q_DECLARE_TR_FUNCTIONS(AccountsValidator)
public:
    // Asks the user a yes/no question; the default shows a modal box with plain text.
    using QuestionPresenter = std::function<bool(const QString &text)>;

    AccountsValidator() = default;

    // Passing a null function restores the default message box.
    static void setQuestionPresenter(QuestionPresenter presenter);

    // skipped is left out of the clash scan, and displayNameRequired makes an empty display name
    // fail.
    static bool validateImAccount(QString &error, const QString &protocol, const QString &login,
                                  const QString &password, const QString &host,
                                  const QString &resource, const QString &port,
                                  const QString &displayName,
                                  QSharedPointer<ProtocolPlugin> skipped,
                                  bool displayNameRequired);
    // Runs the long form with a null display name and nothing skipped.
    static bool validateImAccount(QString &error, const QString &protocol, const QString &login,
                                  const QString &password, const QString &host,
                                  const QString &resource, const QString &port);

    // edited is left out of the scan and also switches on the display-name requirement and the
    // display-name clash check.
    static bool validateCommunityAccount(QString &error, const QString &portal,
                                         const QString &login, const QString &password,
                                         const QString &displayName,
                                         QSharedPointer<CommunityPlugin> skipped,
                                         QSharedPointer<CommunityPlugin> edited);
    // Runs the long form as for a new account: no display name, nothing skipped or edited.
    static bool validateCommunityAccount(QString &error, const QString &portal,
                                         const QString &login, const QString &password);

    static bool validateMailAccount(QString &error, const QString &provider,
                                    const QString &email, const QString &password,
                                    const QString &host, const QString &displayName,
                                    QSharedPointer<MailboxPlugin> skipped,
                                    QSharedPointer<MailboxPlugin> edited);
    // Runs the long form with no host, no display name and nothing skipped or edited.
    static bool validateMailAccount(QString &error, const QString &provider,
                                    const QString &email, const QString &password);

    static bool validateFeedAccount(QString &error, const QString &url,
                                    const QString &displayName,
                                    QSharedPointer<FeedPlugin> skipped,
                                    QSharedPointer<FeedPlugin> edited);

    // second is only checked for being non-empty; the address compared is built from blog and
    // accountName.
    static bool validateBlogAccount(QString &error, BlogInfo *blog, const QString &accountName,
                                    const QString &second, const QString &displayName,
                                    QSharedPointer<BlogPlugin> skipped,
                                    QSharedPointer<BlogPlugin> edited);

    // With skipLoginChecks only the display name is checked.
    static bool validateContact(QString &error, const QString &displayName,
                                QSharedPointer<Contact> edited, const QString &login,
                                const QString &protocol, QSharedPointer<ProtocolPlugin> account,
                                const QStringList &acceptedLogins, bool skipLoginChecks);
    // May replace a hidden contact holding the login, once the user agrees.
    static bool validateContactBeforeAddingToTable(QString &error, const QString &login,
                                                   const QString &protocol,
                                                   QSharedPointer<ProtocolPlugin> account,
                                                   const QStringList &acceptedLogins);

    static bool validateGroupName(bool checkExisting, QString &error, QString name);
    // The same rules against the given contact list instead of the application's.
    static bool validateGroupName(bool checkExisting, QString &error, const QString &name,
                                  ContactsController &controller);

    // Parts after '/' are ignored. For the listed server-based protocols the part after '@' is
    // ignored too, unless a new host is given.
    static bool loginsEqual(QString existingLogin, QString existingHost, QString newLogin,
                            QString newHost, QString protocol);
    static bool imNeedsHost(const QString &protocol);

private:
    // Null when no loaded protocol plugin describes the name.
    static ProtocolInfo *findProtocolInfo(const QString &protocol, bool ignoreCase);
    static bool checkLogin(QString &error, ProtocolInfo *info, const QString &login);
    static bool fail(QString &error, const QString &message);

    // Used only by validateContactBeforeAddingToTable, and never empty, because a null setting is
    // replaced by the default.
    static QuestionPresenter questionPresenter;
};

#endif
