/*
 * Runs the community module: one controller, made on first request, lists the community accounts,
 * draws their icons and links on the filter bar and filters the community list by account. An
 * account is named by its id, which is the portal name, "::" and the login; getPluginFromLink
 * splits a link back into those parts, and rows are matched through their source id. Switching an
 * account on only emits its stored events through addToCommunityList for a receiver to add.
 * Switching it off or changing accounts removes rows here, prunes the groups left empty and
 * redraws the list.
 */
#include "communitypluginscontroller.h"

#include <QHash>
#include <QSet>

#include <logline.h>

#include "Plugin/accountsloader.h"
#include "Plugin/communityplugin.h"
#include "SkinUtils/skinxmlparser.h"
#include "TreeView/communityitem.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/webtreeitem.h"
#include "database.h"
#include "PluginsControllers/skiniconmatch.h"

namespace {
const QString module = QStringLiteral("community");
// Passed as the count limit so that up to 99999 stored events of the portal are requested, in
// practice all of them.
const int allStoredEvents = 99999;

QString accountId(const CommunityPlugin &account)
{
    // For example, portal "Site" and login "bob" give "Site::bob".
    return account.getPortalName() + QStringLiteral("::") + account.getLogin();
}

// Takes the community rows that the test picks out of the list in one pass and releases them.
template <class Picks>
void takeOut(EmbeddedTreeView *list, Picks picks)
{
    // Rows are gathered before any removal so the list does not change during the walk, and
    // deleteLater destroys them from the event loop rather than at once.
    QList<WebTreeItem *> leaving;
    const QList<WebTreeItem *> rows = list->getAllItems();
    for (WebTreeItem *row : rows) {
        // qobject_cast gives null for rows that are not CommunityItem, so those rows always stay.
        const auto *community = qobject_cast<CommunityItem *>(row);
        if (community && picks(*community))
            leaving.append(row);
    }
    list->remove(leaving);
    for (WebTreeItem *row : qAsConst(leaving))
        row->deleteLater();
}
} // namespace

ControllerHolder<CommunityPluginsController> CommunityPluginsController::instance;

CommunityPluginsController *CommunityPluginsController::getInstance()
{
    return instance.obtain([] { return new CommunityPluginsController(); });
}

bool CommunityPluginsController::hasInstance()
{
    // Reads the holder only, so it cannot bring back a controller that is already gone.
    return !instance.isNull();
}

CommunityPluginsController::CommunityPluginsController()
{
    listAccounts(AccountsLoader::getInstance()->getCommunityAccounts());
    iconsDir = QStringLiteral("communityicons");
    // A row asks for its account's icon only while the controller lives: a row drawn during
    // shut-down never brings it back.
    CommunityItem::setActiveIconLookup([](const QString &sourceId) {
        return hasInstance() ? getInstance()->getActiveIcon(sourceId) : QString();
    });
}

CommunityPluginsController::~CommunityPluginsController() = default;

void CommunityPluginsController::reloadAccounts()
{
    LOG_DEBUG() << "reload accounts";
    accounts.clear();
    const QSharedPtrList<CommunityPlugin> registered =
        AccountsLoader::getInstance()->getCommunityAccounts();
    for (const QSharedPointer<CommunityPlugin> &account : registered) {
        LOG_DEBUG() << "add plugin";
        // Unlike the other modules, accounts are appended here one by one, as weak pointers to
        // their TimeoutPlugin base.
        accounts.append(account.staticCast<TimeoutPlugin>().toWeakRef());
    }
}

QWeakPointer<TimeoutPlugin> CommunityPluginsController::getPluginFromLink(QString link)
{
    // For example, "Site::bob" splits at 4 into portal "Site" and login "bob". Without "::", both
    // parts are the whole link.
    const int split = link.indexOf(QStringLiteral("::"));
    const QString portal = split < 0 ? link : link.left(split);
    const QString login = split < 0 ? link : link.mid(split + 2);
    return findAccount<CommunityPlugin>([&](const CommunityPlugin *account) {
        return account->getPortalName() == portal && account->getLogin() == login;
    });
}

QWeakPointer<TimeoutPlugin> CommunityPluginsController::onClickedIcon(QString link)
{
    return switchAccount(link);
}

QString CommunityPluginsController::getActiveIcon(QString link)
{
    return getActiveIconFile(getPluginFromLink(link).toStrongRef());
}

QString CommunityPluginsController::getFileIconForPlugin(QSharedPointer<CommunityPlugin> account,
                                                         bool active)
{
    SkinXMLParser *skin = SkinXMLParser::getInstance();
    return skinIconMatch(skin->getCommunityFilterIconNames(), *skin->getCommunityFilterIcons(),
                         account->getPortalName(), active);
}

QString CommunityPluginsController::getDefaultActiveIcon(QSharedPointer<TimeoutPlugin> account)
{
    // A null account, or no skin icon matching its portal, falls back to the bundled default.
    const QString file = account
        ? getFileIconForPlugin(account.staticCast<CommunityPlugin>(), true)
        : QString();
    return file.isEmpty() ? dataFile(QStringLiteral("/img/community/filtericons/active.png")) : file;
}

QString CommunityPluginsController::getDefaultInactiveIcon(QSharedPointer<TimeoutPlugin> account)
{
    const QString file = account
        ? getFileIconForPlugin(account.staticCast<CommunityPlugin>(), false)
        : QString();
    return file.isEmpty() ? dataFile(QStringLiteral("/img/community/filtericons/inactive.png"))
                          : file;
}

TimeoutPluginController::IconMap *CommunityPluginsController::getIconsFromSkin()
{
    return SkinXMLParser::getInstance()->getCommunityFilterIcons();
}

void CommunityPluginsController::setIconOnPage(QSharedPointer<TimeoutPlugin> account)
{
    if (account)
        drawIcon(module, account, accountId(*account.staticCast<CommunityPlugin>()));
}

void CommunityPluginsController::setUrlOnPage(QSharedPointer<TimeoutPlugin> account)
{
    if (!account)
        return;
    const auto community = account.staticCast<CommunityPlugin>();
    // For example, portal "Site" and login "bob" give "community/filter/Site::bob".
    drawLink(module, account,
             QStringLiteral("community/filter/%1::%2")
                 .arg(community->getPortalName())
                 .arg(community->getLogin()));
}

void CommunityPluginsController::unsetIconPlaceOnPage(int position)
{
    unsetIconPlaceOnPageJS(iconElementId(module, position));
}

void CommunityPluginsController::filterAddPluginToList(EmbeddedTreeView *,
                                                       QSharedPointer<TimeoutPlugin> account)
{
    Database *database = Database::getInstance();
    // Without a database an empty list is still emitted. The list argument is not used here.
    emit addToCommunityList(database ? database->getLastEventsForPortal(account->getId(),
                                                                         allStoredEvents)
                                     : QSharedPtrList<CommunityEvent::Event>());
}

void CommunityPluginsController::filterDeletePluginFromList(EmbeddedTreeView *list,
                                                            QSharedPointer<TimeoutPlugin> account)
{
    const QString id = accountId(*account.staticCast<CommunityPlugin>());
    // A row leaves only when its source id equals the account id built by accountId.
    takeOut(list, [&id](const CommunityItem &row) { return row.getSourceId() == id; });
    removeEmptyGroups(list);
    list->buildTree();
    list->collapsBuildedTree();
}

void CommunityPluginsController::removeWrongNotificationsAfterChange(
    EmbeddedTreeView *list, QSharedPointer<CommunityPlugin> account)
{
    if (!list || !account)
        return;
    // Ids of the accounts still alive in the controller's list; expired weak pointers add nothing.
    QSet<QString> owned;
    for (const QWeakPointer<TimeoutPlugin> &entry : qAsConst(accounts)) {
        const QSharedPointer<TimeoutPlugin> listed = entry.toStrongRef();
        if (listed)
            owned.insert(listed->getId());
    }
    const QString portal = account->getPortalName();
    // Rows of other portals are never touched. Rows of this portal stay only while their source id
    // is one of the listed ids.
    takeOut(list, [&](const CommunityItem &row) {
        return row.getPortalName() == portal && !owned.contains(row.getSourceId());
    });
    removeEmptyGroups(list);
    list->buildTree();
    list->collapsBuildedTree();
}

void CommunityPluginsController::removeEmptyGroups(EmbeddedTreeView *list)
{
    // One pass in list order: a group is empty when no listed row hangs under it, counting
    // the groups taken out earlier in the pass as gone.
    const QList<WebTreeItem *> rows = list->getAllItems();
    QHash<WebTreeItem *, int> children;
    for (WebTreeItem *row : rows) {
        for (WebTreeItem *parent : row->getParents())
            ++children[parent];
    }
    QList<WebTreeItem *> empty;
    for (WebTreeItem *row : rows) {
        // Groups are recognised by class name through the meta-object. value() gives 0 for a row
        // that no other row names as its parent.
        if (!row->inherits("GroupTreeItem") || children.value(row) > 0)
            continue;
        empty.append(row);
        for (WebTreeItem *parent : row->getParents())
            --children[parent];
    }
    list->remove(empty);
    for (WebTreeItem *group : qAsConst(empty))
        group->deleteLater();
}
