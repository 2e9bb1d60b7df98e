/*
 * Supplies the feed module's controller: a single instance, made on first request, lists the feed
 * accounts and fills in the shared feed-module controller's hooks with RSS rows and feed headers.
 * Its module name "rss" shapes its filter-bar links and icon element ids. addToRssList places one
 * new entry under its feed's header through placeRow.
 */
#include "feedpluginscontroller.h"

#include <logline.h>

#include "Plugin/accountsloader.h"
#include "Plugin/feedplugin.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/feedmessagegroup.h"
#include "TreeView/rssitem.h"
#include "database.h"

ControllerHolder<FeedPluginsController> FeedPluginsController::instance;

FeedPluginsController *FeedPluginsController::getInstance()
{
    return instance.obtain([] { return new FeedPluginsController(); });
}

// The second removal log line is empty, so filterDeletePluginFromList logs just once for feeds.
FeedPluginsController::FeedPluginsController()
    : FeedModuleController({QStringLiteral("rss"), QStringLiteral("rssicons"),
                            QStringLiteral("/img/rss/filtericons/active.png"),
                            QStringLiteral("/img/rss/filtericons/inactive.png"),
                            &SkinXMLParser::getRssFilterIcons,
                            QStringLiteral("PluginsControllers/feedpluginscontroller.cpp"),
                            QStringLiteral("FeedPluginsController::filterDeletePluginFromList"),
                            QString()})
{
    listAccounts(AccountsLoader::getInstance()->getFeedAccounts());
}

FeedPluginsController::~FeedPluginsController() = default;

void FeedPluginsController::reloadAccounts()
{
    // After clearing, the list holds only what listAccounts adds from the loader's current feed
    // accounts.
    accounts.clear();
    listAccounts(AccountsLoader::getInstance()->getFeedAccounts());
}

QList<WebTreeItem *> FeedPluginsController::newestEntryRows(BaseFeedPlugin *account)
{
    QList<WebTreeItem *> rows;
    Database *database = Database::getInstance();
    if (!database)
        return rows;
    const QList<FeedEvent::FeedEvent> entries =
        database->getLastFeeds(account->getUrl(), newestEntries);
    for (const FeedEvent::FeedEvent &entry : entries) {
        // Entries whose source weak pointer no longer resolves are logged and get no row.
        if (!entry.getSource().toStrongRef()) {
            LOG_DEBUG() << "Feed entry without a registered account left out:" << account->getUrl();
            continue;
        }
        // Unlike blog rows, no body or link is set here; the row is built from the entry alone.
        rows << new RssItem(entry);
    }
    return rows;
}

MessageGroup *FeedPluginsController::newHeader(BaseFeedPlugin *account)
{
    // The header is named by the display name and carries the feed's address, which removal looks
    // up.
    return new FeedMessageGroup(account->getDisplayName(), account->getUrl(),
                                QStringLiteral("rsslist"));
}

void FeedPluginsController::addToRssList(EmbeddedTreeView *list, QString name, RssItem *row,
                                         QSharedPointer<FeedPlugin> account)
{
    placeRow(list, name, row, account.data());
}
