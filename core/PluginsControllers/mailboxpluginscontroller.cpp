/*
 * Runs the mail module: one controller, made on first request, lists the mailbox accounts, shows
 * them on the mail filter bar and fills the mail list. A mailbox is named by its login throughout:
 * its link ends in the login, its icon is drawn under it, and its list header is keyed by it.
 * Unlike the feed modules, this class does its own header creation and row placement, and it
 * connects each message row's delete signal to the list. Filter icons are picked from the skin by
 * provider, with bundled defaults.
 */
#include "mailboxpluginscontroller.h"

#include "Plugin/accountsloader.h"
#include "Plugin/mailboxplugin.h"
#include "PluginsControllers/skiniconmatch.h"
#include "SkinUtils/skinxmlparser.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/mailmessagegroup.h"
#include "TreeView/messageitem.h"
#include "database.h"

namespace {
const QString module = QStringLiteral("mail");
// Mailboxes with this provider are read through getLastFromCustomProvider, and their rows are
// marked custom.
const QString customProvider = QStringLiteral("CUSTOM");
const int newestMails = 10;

// A mailbox's header, keyed by its login and named by its display name, else by the login.
MailMessageGroup *newHeader(const QString &login, const QString &name)
{
    // The login fills both key arguments. The name is replaced only when the display name is
    // non-empty, so an unnamed mailbox shows its login.
    auto *header = new MailMessageGroup(login, login, QStringLiteral("maillist"));
    if (!name.isEmpty())
        header->setName(name);
    return header;
}
} // namespace

ControllerHolder<MailboxPluginsController> MailboxPluginsController::instance;

MailboxPluginsController *MailboxPluginsController::getInstance()
{
    return instance.obtain([] { return new MailboxPluginsController(); });
}

MailboxPluginsController::MailboxPluginsController()
{
    listAccounts(AccountsLoader::getInstance()->getMailboxAccounts());
    iconsDir = QStringLiteral("mailicons");
}

MailboxPluginsController::~MailboxPluginsController() = default;

void MailboxPluginsController::reloadAccounts()
{
    accounts.clear();
    listAccounts(AccountsLoader::getInstance()->getMailboxAccounts());
}

QWeakPointer<TimeoutPlugin> MailboxPluginsController::getPluginFromLink(QString link)
{
    // The whole link must equal the login; nothing is split off.
    return findAccount<MailboxPlugin>(
        [&link](const MailboxPlugin *account) { return account->getLogin() == link; });
}

QWeakPointer<TimeoutPlugin> MailboxPluginsController::onClickedIcon(QString link)
{
    return switchAccount(link);
}

QString MailboxPluginsController::getFileIconForPlugin(QSharedPointer<MailboxPlugin> account,
                                                       bool active)
{
    SkinXMLParser *skin = SkinXMLParser::getInstance();
    // Matches skin icon names against the mailbox's provider.
    return skinIconMatch(skin->getMailFilterIconNames(), *skin->getMailFilterIcons(),
                         account->getProvider(), active);
}

QString MailboxPluginsController::getDefaultActiveIcon(QSharedPointer<TimeoutPlugin> account)
{
    const QString file =
        account ? getFileIconForPlugin(account.staticCast<MailboxPlugin>(), true) : QString();
    // A null account, or no skin icon for the provider, falls back to the bundled default.
    return file.isEmpty() ? dataFile(QStringLiteral("/img/mail/filtericons/active.png")) : file;
}

QString MailboxPluginsController::getDefaultInactiveIcon(QSharedPointer<TimeoutPlugin> account)
{
    const QString file =
        account ? getFileIconForPlugin(account.staticCast<MailboxPlugin>(), false) : QString();
    return file.isEmpty() ? dataFile(QStringLiteral("/img/mail/filtericons/inactive.png")) : file;
}

TimeoutPluginController::IconMap *MailboxPluginsController::getIconsFromSkin()
{
    return SkinXMLParser::getInstance()->getMailFilterIcons();
}

void MailboxPluginsController::setIconOnPage(QSharedPointer<TimeoutPlugin> account)
{
    if (account)
        drawIcon(module, account, account.staticCast<MailboxPlugin>()->getLogin());
}

void MailboxPluginsController::setUrlOnPage(QSharedPointer<TimeoutPlugin> account)
{
    if (account)
        drawLink(module, account,
                 QStringLiteral("mail/filter/") + account.staticCast<MailboxPlugin>()->getLogin());
}

void MailboxPluginsController::unsetIconPlaceOnPage(int position)
{
    unsetIconPlaceOnPageJS(iconElementId(module, position));
}

void MailboxPluginsController::filterAddPluginToList(EmbeddedTreeView *list,
                                                     QSharedPointer<TimeoutPlugin> account)
{
    MailboxPlugin *mailbox = account.staticCast<MailboxPlugin>().data();
    const QString login = mailbox->getLogin();
    const QString provider = mailbox->getProvider();
    const bool custom = provider == customProvider;
    Database *database = Database::getInstance();
    QList<MailboxEvent::MessageEvent> mails;
    // Custom mailboxes are read whatever their login and provider. Others need both to be
    // non-null, though empty strings pass. With no database, or a null login or provider, mails
    // stays empty and only the header is added.
    if (database && custom)
        mails = database->getLastFromCustomProvider(mailbox, newestMails);
    else if (database && !login.isNull() && !provider.isNull())
        mails = database->getLastFromLoginProvider(mailbox, newestMails);
    for (const MailboxEvent::MessageEvent &mail : qAsConst(mails)) {
        auto *row = new MessageItem(mail.getFrom(), login, mail.getSubject(), mail.getTime());
        if (custom)
            row->setCustom(true);
        // The first row makes the login's header; later rows find it by login.
        placeRow(list, login, mailbox->getDisplayName(), row);
    }
    // Adds the header on its own when no mail made one, so the mailbox still shows in the list.
    if (!list->getGroupByName(login))
        list->appendItem(newHeader(login, mailbox->getDisplayName()),
                         static_cast<WebTreeItem *>(nullptr));
    list->buildTree();
    list->collapsBuildedTree();
}

void MailboxPluginsController::addToMailList(EmbeddedTreeView *list, QString login, MessageItem *row)
{
    // The display name is looked up every time but is used only when the header has to be created.
    placeRow(list, login, displayNameOf(login), row);
}

void MailboxPluginsController::placeRow(EmbeddedTreeView *list, const QString &login,
                                        const QString &name, MessageItem *row)
{
    // Connected before placement, so every placed row, under a new or an existing header, can ask
    // the list to delete it.
    connect(row, &MessageItem::messageDelete, list, &EmbeddedTreeView::onItemDelete);
    if (list->getGroups().contains(login)) {
        list->appendItem(row, login);
        return;
    }
    MailMessageGroup *header = newHeader(login, name);
    list->appendItem(header, static_cast<WebTreeItem *>(nullptr));
    list->appendItem(row, header);
}

QString MailboxPluginsController::displayNameOf(const QString &login)
{
    // Tries the controller's live accounts first, then every mailbox from the loader. An empty
    // result makes newHeader keep the login as the name.
    const QSharedPointer<TimeoutPlugin> listed = getPluginFromLink(login).toStrongRef();
    if (listed)
        return listed.staticCast<MailboxPlugin>()->getDisplayName();
    for (const QSharedPointer<MailboxPlugin> &account :
         AccountsLoader::getInstance()->getMailboxAccounts()) {
        if (account && account->getLogin() == login)
            return account->getDisplayName();
    }
    return QString();
}

void MailboxPluginsController::filterDeletePluginFromList(EmbeddedTreeView *list,
                                                          QSharedPointer<TimeoutPlugin> account)
{
    const QString login = account.staticCast<MailboxPlugin>()->getLogin();
    // The header is found by the login, the same key the rows were placed under.
    removeHeaderWithRows(list, login);
}
