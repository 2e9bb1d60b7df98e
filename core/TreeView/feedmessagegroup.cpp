#include "feedmessagegroup.h"

#include "Plugin/feedplugin.h"
#include "TreeView/accountheaderactions.h"

namespace {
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
    if (getContextMenu())
        return;
    setContextMenu(AccountHeaderActions<FeedPlugin>::makeMenu(this, tr("Usuń kanał"), tr("Edytuj kanał"), true));
}

void FeedMessageGroup::actionDelete()
{
    actions.deleteAccount(*this, getActionHelper());
}

void FeedMessageGroup::actionEdit()
{
    actions.editAccount(*this, getActionHelper());
}
