/*
 * Implements what the feed and blog controllers share, driven by the Texts each passes in and by
 * the two hooks each fills in. An account is named by its address. Its filter-bar link is the
 * module name, "/filter/" and the address, and getPluginFromLink reads the address back after the
 * first "filter/". Switching an account on builds rows through newestEntryRows and hangs them
 * under a header from newHeader via placeRow; switching it off removes the account's header by
 * address.
 */
#include "feedmodulecontroller.h"

#include <baseutils.h>
#include <logline.h>

#include "Plugin/basefeedplugin.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/messagegroup.h"

namespace {
const QString marker = QStringLiteral("filter/");
}

FeedModuleController::FeedModuleController(Texts moduleTexts)
    : texts(std::move(moduleTexts))
{
    // Hands the module's icon directory to the base class field that the icon code reads.
    iconsDir = texts.iconsDir;
}

FeedModuleController::~FeedModuleController() = default;

QWeakPointer<TimeoutPlugin> FeedModuleController::getPluginFromLink(QString link)
{
    const int at = link.indexOf(marker);
    const int length = link.size() - at - marker.size();
    // For example, "rss/filter/feed.xml" has size 19 and "filter/" is found at 4, so length is 19
    // - 4 - 7 = 8 and the address is "feed.xml".
    return getPluginFromAddress(length < 0 ? link : link.right(length));
}

QWeakPointer<TimeoutPlugin> FeedModuleController::getPluginFromAddress(QString address)
{
    return findAccount<BaseFeedPlugin>(
        [&address](const BaseFeedPlugin *account) { return account->getUrl() == address; });
}

QWeakPointer<TimeoutPlugin> FeedModuleController::onClickedIcon(QString link)
{
    return switchAccount(link);
}

QString FeedModuleController::getDefaultActiveIcon(QSharedPointer<TimeoutPlugin>)
{
    return dataFile(texts.defaultActiveIcon);
}

QString FeedModuleController::getDefaultInactiveIcon(QSharedPointer<TimeoutPlugin>)
{
    return dataFile(texts.defaultInactiveIcon);
}

TimeoutPluginController::IconMap *FeedModuleController::getIconsFromSkin()
{
    // Calls the member function the subclass chose, such as getRssFilterIcons or
    // getBlogFilterIcons.
    return (SkinXMLParser::getInstance()->*texts.skinIcons)();
}

void FeedModuleController::setIconOnPage(QSharedPointer<TimeoutPlugin> account)
{
    if (account)
        drawIcon(texts.module, account, account.staticCast<BaseFeedPlugin>()->getUrl());
}

void FeedModuleController::setUrlOnPage(QSharedPointer<TimeoutPlugin> account)
{
    if (account)
        drawLink(texts.module, account,
                 texts.module + QLatin1Char('/') + marker
                     + account.staticCast<BaseFeedPlugin>()->getUrl());
}

void FeedModuleController::unsetIconPlaceOnPage(int position)
{
    unsetIconPlaceOnPageJS(iconElementId(texts.module, position));
}

void FeedModuleController::filterAddPluginToList(EmbeddedTreeView *list,
                                                 QSharedPointer<TimeoutPlugin> account)
{
    auto *feed = static_cast<BaseFeedPlugin *>(account.data());
    const QString name = feed->getDisplayName();
    const QList<WebTreeItem *> rows = newestEntryRows(feed);
    for (WebTreeItem *row : rows)
        placeRow(list, name, row, feed);
    // An account with no stored entries still gets its header, so it shows in the list. The header
    // is skipped when a group of that name already exists.
    if (rows.isEmpty() && !list->getGroups().contains(name))
        list->appendItem(newHeader(feed), static_cast<WebTreeItem *>(nullptr));
    list->buildTree();
    list->collapsBuildedTree();
}

void FeedModuleController::placeRow(EmbeddedTreeView *list, const QString &name, WebTreeItem *row,
                                    BaseFeedPlugin *account)
{
    // Groups are looked up by display name, so accounts that share a display name share one
    // header.
    if (list->getGroups().contains(name)) {
        list->appendItem(row, name);
        return;
    }
    MessageGroup *header = newHeader(account);
    // The header goes in as a root row first, so the row can then hang under it.
    list->appendItem(header, static_cast<WebTreeItem *>(nullptr));
    list->appendItem(row, header);
}

void FeedModuleController::filterDeletePluginFromList(EmbeddedTreeView *list,
                                                      QSharedPointer<TimeoutPlugin> account)
{
    Log::line(qDebug(), texts.logSource, __LINE__) << qPrintable(texts.removalLine);
    const QString address = account.staticCast<BaseFeedPlugin>()->getUrl();
    // The feed module passes an empty second line, so it logs only once.
    if (!texts.removalAfterCastLine.isEmpty())
        Log::line(qDebug(), texts.logSource, __LINE__) << qPrintable(texts.removalAfterCastLine);
    removeHeaderWithRows(list, address);
}
