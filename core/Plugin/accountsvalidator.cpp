/*
 * Implements the form checks. Each validator tests its fields in a fixed order; on the first rule
 * that fails it appends that rule's message through fail and stops. If every rule passes, it scans
 * the registered accounts or contacts for a clash, leaving out the ones being edited. Protocol
 * descriptions are found by name among the loaded plugin infos, and their flags and login rules
 * shape the IM checks. The contact check may ask the user through the replaceable question
 * presenter and, on a yes, remove a hidden contact from the contacts controller.
 */
#include "Plugin/accountsvalidator.h"

#include "ContactList/contact.h"
#include "ContactList/contactitem.h"
#include "ContactList/contactscontroller.h"
#include "Plugin/accountsloader.h"
#include "Plugin/bloginfo.h"
#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/pluginloader.h"
#include "Plugin/protocolinfo.h"
#include "Plugin/protocolplugin.h"
#include "Plugin/protocolplugininfo.h"

#include <QMessageBox>
#include <QRegExp>

namespace {

// The default question presenter is a modal yes/no box. Only the Yes result counts as agreement,
// so any other way of closing the box answers no.
bool askWithMessageBox(const QString &question)
{
    QMessageBox box(QMessageBox::Question, QString(), question,
                    QMessageBox::Yes | QMessageBox::No);
    // Plain text keeps a login that looks like markup from being rendered as rich text inside the
    // question.
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

// Names holding this character are rejected: display names of mail, feed and blog accounts, and
// group names.
const QChar separator(QLatin1Char('|'));

} // namespace

// One presenter is shared by every check, and setQuestionPresenter replaces it.
AccountsValidator::QuestionPresenter AccountsValidator::questionPresenter = askWithMessageBox;

void AccountsValidator::setQuestionPresenter(QuestionPresenter presenter)
{
    // Calling an empty std::function throws, so a null presenter falls back to the message box.
    questionPresenter = presenter ? std::move(presenter) : QuestionPresenter(askWithMessageBox);
}

// Appends with no separator, so messages from several failed calls on one string run together.
// Each validator returns right after a single fail, so one call adds at most one message.
bool AccountsValidator::fail(QString &error, const QString &message)
{
    error += message;
    return false;
}

// Walks every plugin info, keeps the protocol plugin infos that have a description list, and
// returns the first description whose name matches, or null when none does. With ignoreCase both
// sides are lowered, so "Abc" matches "abc"; without it only the exact spelling matches.
ProtocolInfo *AccountsValidator::findProtocolInfo(const QString &protocol, bool ignoreCase)
{
    const QString wanted = ignoreCase ? protocol.toLower() : protocol;
    for (PluginInfo *info : PluginLoader::getInstance()->getPluginsInfo()) {
        // Infos of other plugin kinds fail the cast and are skipped.
        auto *protocolInfo = dynamic_cast<ProtocolPluginInfo *>(info);
        if (!protocolInfo || !protocolInfo->getProtocolsInfo())
            continue;
        for (ProtocolInfo *description : *protocolInfo->getProtocolsInfo()) {
            if (!description)
                continue;
            const QString name = description->getName();
            if ((ignoreCase ? name.toLower() : name) == wanted)
                return description;
        }
    }
    return nullptr;
}

// Delegates to the description's own login rule. A rule that rejects without giving a message gets
// the generic invalid-login text.
bool AccountsValidator::checkLogin(QString &error, ProtocolInfo *info, const QString &login)
{
    QString message;
    if (info->checkLogin(login, &message))
        return true;
    return fail(error, message.isEmpty() ? tr("Niepoprawny login") : message);
}

// The steps run in this order: required fields, the protocol's login rule, host and port demanded
// by the protocol's flags, resource and display name, and last the clashes with registered
// accounts other than skipped.
bool AccountsValidator::validateImAccount(QString &error, const QString &protocol,
                                          const QString &login, const QString &password,
                                          const QString &host, const QString &resource,
                                          const QString &port, const QString &displayName,
                                          QSharedPointer<ProtocolPlugin> skipped,
                                          bool displayNameRequired)
{
    // A login of only spaces counts as missing. The password is not trimmed, so a password of
    // spaces passes.
    if (login.trimmed().isEmpty() || password.isEmpty())
        return fail(error, tr("Proszę uzupełnić pola loginu i hasła"));

    // The lookup is exact-case. An unknown protocol yields no description; then the flags are 0,
    // no login rule runs, and neither host nor port is required.
    ProtocolInfo *description = findProtocolInfo(protocol, false);
    const int requirements = description ? description->getFlags() : 0;
    // A description whose name is jabber in any case, or whose name is null, skips the login rule
    // here.
    if (description && !description->getName().isNull()
        && description->getName().toLower() != QLatin1String("jabber")
        && !checkLogin(error, description, login)) {
        return false;
    }
    if (host.isEmpty() && (requirements & ProtocolInfo::NeedsHost))
        return fail(error, tr("Adres hosta jest wymagany"));
    if (port.isEmpty() && (requirements & ProtocolInfo::NeedsPort))
        return fail(error, tr("Port jest wymagany"));
    if (!resource.isEmpty() && resource.contains(QLatin1Char('/')))
        return fail(error, tr("Zasób zawiera niedozwolone znaki"));
    if (displayNameRequired && displayName.isEmpty())
        return fail(error, tr("Proszę podać nazwę wyświetlaną!"));

    // Each account is tested for a display-name clash before its login, so an account that matches
    // on both reports the name.
    for (const QSharedPointer<ProtocolPlugin> &account :
         AccountsLoader::getInstance()->getProtocolAccounts(false)) {
        if (account == skipped)
            continue;
        if (account->getDisplayName() == displayName)
            return fail(error, tr("Konto o podanej nazwie już istnieje!"));
        ProtocolInfo *existing = account->getProtocolInfo();
        // A login clash needs both protocols described and their first strings equal. loginsEqual
        // then decides, with the account's "host" property standing for its host.
        if (existing && description
            && existing->getFirstString() == description->getFirstString()
            && loginsEqual(account->getLogin(), account->property("host").toString(), login,
                           host, description->getName())) {
            return fail(error, tr("Konto o podanym loginie i protokole już istnieje!"));
        }
    }
    return true;
}

bool AccountsValidator::validateImAccount(QString &error, const QString &protocol,
                                          const QString &login, const QString &password,
                                          const QString &host, const QString &resource,
                                          const QString &port)
{
    return validateImAccount(error, protocol, login, password, host, resource, port, QString(),
                             QSharedPointer<ProtocolPlugin>(), false);
}

bool AccountsValidator::validateCommunityAccount(QString &error, const QString &portal,
                                                 const QString &login, const QString &password,
                                                 const QString &displayName,
                                                 QSharedPointer<CommunityPlugin> skipped,
                                                 QSharedPointer<CommunityPlugin> edited)
{
    // Unlike the IM check, the login is not trimmed here, so a login of spaces passes.
    if (login.isEmpty() || password.isEmpty())
        return fail(error, tr("Proszę uzupełnić login i hasło"));
    // A display name is required, and compared with other accounts, only when an account is being
    // edited.
    if (edited && displayName.isEmpty())
        return fail(error, tr("Proszę podać nazwę wyświetlaną!"));
    for (const QSharedPointer<CommunityPlugin> &account :
         AccountsLoader::getInstance()->getCommunityAccounts()) {
        // Both the skipped and the edited account are left out of the clash scan.
        if (account == skipped || account == edited)
            continue;
        if (edited && account->getDisplayName() == displayName)
            return fail(error, tr("Konto o podanej nazwie już istnieje"));
        // The same login on a different portal is allowed.
        if (account->getLogin() == login && account->getPortalName() == portal)
            return fail(error, tr("Konto o podanym loginie na wybranym portalu już istnieje!"));
    }
    return true;
}

bool AccountsValidator::validateCommunityAccount(QString &error, const QString &portal,
                                                 const QString &login, const QString &password)
{
    return validateCommunityAccount(error, portal, login, password, QString(),
                                    QSharedPointer<CommunityPlugin>(),
                                    QSharedPointer<CommunityPlugin>());
}

bool AccountsValidator::validateMailAccount(QString &error, const QString &provider,
                                            const QString &email, const QString &password,
                                            const QString &host, const QString &displayName,
                                            QSharedPointer<MailboxPlugin> skipped,
                                            QSharedPointer<MailboxPlugin> edited)
{
    // Only a null provider counts as not chosen.
    if (provider.isNull())
        return fail(error, tr("Proszę wybrać serwer pocztowy!"));
    if (email.isEmpty() || password.isEmpty())
        return fail(error, tr("Proszę podać adres e-mail i hasło!"));
    if (displayName.contains(separator))
        return fail(error, tr("Nazwa zawiera niedozwolone znaki."));
    // Only the "CUSTOM" provider requires a host.
    if (provider == QLatin1String("CUSTOM") && host.isEmpty())
        return fail(error, tr("Adres serwera nie może być pusty"));
    const QRegExp address(QStringLiteral("\\S+@\\S+\\.\\S+"));
    if (!address.exactMatch(email) || email.count(QLatin1Char('@')) > 1)
        return fail(error, tr("Niepoprawny adres e-mail"));
    if (edited && displayName.isEmpty())
        return fail(error, tr("Proszę podać nazwę wyświetlaną!"));
    for (const QSharedPointer<MailboxPlugin> &account :
         AccountsLoader::getInstance()->getMailboxAccounts()) {
        if (account == skipped || account == edited)
            continue;
        if (edited && account->getDisplayName() == displayName)
            return fail(error, tr("Konto o podanej nazwie już istnieje!"));
        // Addresses clash regardless of provider.
        if (account->getLogin() == email)
            return fail(error, tr("Konto o podanym adresie e-mail już istnieje!"));
    }
    return true;
}

bool AccountsValidator::validateMailAccount(QString &error, const QString &provider,
                                            const QString &email, const QString &password)
{
    return validateMailAccount(error, provider, email, password, QString(), QString(),
                               QSharedPointer<MailboxPlugin>(), QSharedPointer<MailboxPlugin>());
}

bool AccountsValidator::validateFeedAccount(QString &error, const QString &url,
                                            const QString &displayName,
                                            QSharedPointer<FeedPlugin> skipped,
                                            QSharedPointer<FeedPlugin> edited)
{
    // Name and address are both required for feeds, whether or not an account is edited.
    if (displayName.isEmpty() || url.isEmpty())
        return fail(error, tr("Proszę podać nazwę i adres!"));
    if (displayName.contains(separator))
        return fail(error, tr("Nazwa zawiera niedozwolone znaki."));
    for (const QSharedPointer<FeedPlugin> &account :
         AccountsLoader::getInstance()->getFeedAccounts()) {
        if (account == skipped || account == edited)
            continue;
        // Unlike the community, mail and blog checks, feeds compare display names even when no
        // account is being edited.
        if (account->getDisplayName() == displayName)
            return fail(error, tr("Konto o podanej nazwie już istnieje!"));
        if (account->getUrl() == url)
            return fail(error, tr("Konto o podanym adresie już istnieje!"));
    }
    return true;
}

bool AccountsValidator::validateBlogAccount(QString &error, BlogInfo *blog,
                                            const QString &accountName, const QString &second,
                                            const QString &displayName,
                                            QSharedPointer<BlogPlugin> skipped,
                                            QSharedPointer<BlogPlugin> edited)
{
    if (!blog)
        return fail(error, tr("Proszę wybrać blog!"));
    if (accountName.isEmpty() || second.isEmpty())
        return fail(error, tr("Proszę podać konto i wybrać blog!"));
    if (displayName.contains(separator))
        return fail(error, tr("Nazwa zawiera niedozwolone znaki."));
    // Rejects any of ! @ * ( ) $ ^ anywhere in the account name.
    if (accountName.contains(QRegExp(QStringLiteral("(!|@|\\*|\\(|\\)|\\$|\\^)"))))
        return fail(error, tr("Nazwa konta zawiera niedozwolone znaki!"));
    if (edited && displayName.isEmpty())
        return fail(error, tr("Proszę podać nazwę wyświetlaną!"));
    // getUrlPattern returns a QString by value, so replace leaves the BlogInfo unchanged. Every
    // "%1" is filled: pattern "%1/%1" with name "ann" gives "ann/ann".
    const QString url = blog->getUrlPattern().replace(QLatin1String("%1"), accountName);
    for (const QSharedPointer<BlogPlugin> &account :
         AccountsLoader::getInstance()->getBlogAccounts()) {
        if (account == skipped || account == edited)
            continue;
        if (edited && account->getDisplayName() == displayName)
            return fail(error, tr("Konto o podanej nazwie już istnieje!"));
        // Clashes are found by the computed address, so the same account name on the same service
        // is refused.
        if (account->getUrl() == url)
            return fail(error, tr("Konto o podanym adresie już istnieje!"));
    }
    return true;
}

bool AccountsValidator::validateContact(QString &error, const QString &displayName,
                                        QSharedPointer<Contact> edited, const QString &login,
                                        const QString &protocol,
                                        QSharedPointer<ProtocolPlugin> account,
                                        const QStringList &acceptedLogins, bool skipLoginChecks)
{
    // The display name must be unique among contacts that are neither the edited one, internal nor
    // hidden. The login rules follow unless skipLoginChecks is set.
    if (displayName.isEmpty())
        return fail(error, tr("Proszę uzupełnić nazwę wyświetlaną"));
    for (const QSharedPointer<Contact> &contact :
         ContactsController::getInstance()->getContacts()) {
        if (contact == edited || contact->isInternal() || contact->isHidden())
            continue;
        if (contact->getName() == displayName)
            return fail(error, tr("Kontakt o podanej nazwie już istnieje!"));
    }
    if (skipLoginChecks)
        return true;
    return validateContactBeforeAddingToTable(error, login, protocol, account, acceptedLogins);
}

bool AccountsValidator::validateContactBeforeAddingToTable(QString &error, const QString &login,
                                                           const QString &protocol,
                                                           QSharedPointer<ProtocolPlugin> account,
                                                           const QStringList &acceptedLogins)
{
    // The checks run in the order account, login, protocol. The protocol string is only tested for
    // emptiness; the account's own description supplies the login rule.
    if (!account)
        return fail(error, tr("Proszę wybrać konto komunikatora"));
    if (login.isEmpty())
        return fail(error, tr("Proszę wpisać login"));
    if (protocol.isEmpty())
        return fail(error, tr("Proszę wybrać protokół"));
    if (ProtocolInfo *description = account->getProtocolInfo()) {
        if (!checkLogin(error, description, login))
            return false;
    }

    ContactsController *controller = ContactsController::getInstance();
    // The lookup is by login within this account only, so the same login on another account is no
    // clash.
    const QSharedPointer<ContactItem> item = controller->findContactItemById(login, account.data());
    // Logins listed in acceptedLogins pass even when taken.
    if (!item || acceptedLogins.contains(login))
        return true;
    const QSharedPointer<Contact> contact = item->getContact();
    const QString taken = tr("Kontakt o loginie: %1 dla tego konta już istnieje!").arg(login);
    // A hidden holder can be replaced. On a yes, the item is removed before its contact and the
    // check passes, so this validation itself changes the contact list. On a no, the check fails
    // as taken.
    if (contact && contact->isHidden()) {
        const QString question =
            tr("Login %1 należy do ukrytego kontaktu. Czy zastąpić ten kontakt nowym?")
                .arg(login);
        if (!questionPresenter(question))
            return fail(error, taken);
        controller->removeContactItem(item);
        controller->removeContact(contact);
        return true;
    }
    // Internal contacts, and items with no contact, do not block the login.
    if (contact && !contact->isInternal())
        return fail(error, taken);
    return true;
}

// Checks the name against the application's contacts controller.
bool AccountsValidator::validateGroupName(bool checkExisting, QString &error, QString name)
{
    return validateGroupName(checkExisting, error, name, *ContactsController::getInstance());
}

bool AccountsValidator::validateGroupName(bool checkExisting, QString &error,
                                          const QString &name, ContactsController &controller)
{
    // The rules run in this order: empty, whitespace only, separator, reserved standard group
    // names, then existing groups when checkExisting is set. For example, "  " fails the second
    // rule, not the first.
    if (name.isEmpty())
        return fail(error, tr("Proszę wpisać nazwę."));
    if (name.trimmed().isEmpty())
        return fail(error, tr("Nazwa nie może zawierać samych białych znaków."));
    if (name.contains(separator))
        return fail(error, tr("Nazwa zawiera niedozwolone znaki."));
    if (controller.getBlackListGroups().contains(name)) {
        return fail(error, tr("Jedna ze standardowych grup posiada taką nazwę.") + QLatin1Char('\n')
                               + tr("Wybierz inną."));
    }
    if (checkExisting && controller.containsGroupByName(name))
        return fail(error, tr("Grupa o podanej nazwie już istnieje!"));
    return true;
}

// Both logins are cut at the first '/', so resources never take part in the comparison.
bool AccountsValidator::loginsEqual(QString existingLogin, QString existingHost, QString newLogin,
                                    QString newHost, QString protocol)
{
    existingLogin = existingLogin.section(QLatin1Char('/'), 0, 0);
    newLogin = newLogin.section(QLatin1Char('/'), 0, 0);
    if (existingLogin == newLogin && newHost.isEmpty())
        return true;
    // Only for the protocols in this list, compared in lower case, are logins also compared by the
    // part before '@'.
    static const QStringList serverLogins = {QStringLiteral("gtalk"), QStringLiteral("yahoo"),
                                             QStringLiteral("velmora"), QStringLiteral("jabber")};
    if (!serverLogins.contains(protocol.toLower()))
        return false;
    existingLogin = existingLogin.section(QLatin1Char('@'), 0, 0);
    newLogin = newLogin.section(QLatin1Char('@'), 0, 0);
    if (newHost.isEmpty())
        return existingLogin == newLogin;
    return existingLogin == newLogin && existingHost == newHost;
}

// The lookup ignores case, unlike in validateImAccount. Returns false for an unknown protocol.
bool AccountsValidator::imNeedsHost(const QString &protocol)
{
    const ProtocolInfo *description = findProtocolInfo(protocol, true);
    return description && (description->getFlags() & ProtocolInfo::NeedsHost);
}
