/*
 * Gives a feed's header row a context menu. Both of its entries go to one shared
 * AccountHeaderActions, set up with the loader's feed account list, the plugin's URL getter, and
 * the helper's feed delete and edit calls.
 */
#include "feedmessagegroup.h"

#include <QAction>
#include <QMenu>

#include "Plugin/feedplugin.h"
#include "TreeView/accountheaderactions.h"

namespace {
// Built once for the file, so every feed group uses the same bound functions.
const AccountHeaderActions<FeedPlugin> actions(&AccountsLoader::getFeedAccounts, &FeedPlugin::getUrl,
                                               &WebTreeActionHelper::deleteFeedAccounts,
                                               &WebTreeActionHelper::editFeedAccount);
} // namespace

FeedMessageGroup::FeedMessageGroup(const QString &name, const QString &login, const QString &listName)
    : MessageGroup(name, login, listName)
{
}

FeedMessageGroup::FeedMessageGroup(const QString &login, bool mailbox)
    : MessageGroup(login, mailbox)
{
}

FeedMessageGroup::~FeedMessageGroup() = default;

void FeedMessageGroup::createContextMenu()
{
    // A menu already set is kept, so repeated calls add no second pair of entries.
    if (getContextMenu())
        return;
    auto *menu = new QMenu;
    connect(addMenuEntry(menu, tr("Usuń kanał"), QStringLiteral("actionDelete")), &QAction::triggered, this,
            &FeedMessageGroup::actionDelete);
    connect(addMenuEntry(menu, tr("Edytuj kanał"), QStringLiteral("actionEdit")), &QAction::triggered, this,
            &FeedMessageGroup::actionEdit);
    setContextMenu(menu);
}

void FeedMessageGroup::actionDelete()
{
    // Hands this row, its stored helper and showWarning to the shared actions.
    actions.deleteAccount(*this, getActionHelper(), &showWarning);
}

void FeedMessageGroup::actionEdit()
{
    actions.editAccount(*this, getActionHelper(), &showWarning);
}
