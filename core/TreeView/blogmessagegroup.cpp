#include "blogmessagegroup.h"

#include "Plugin/blogplugin.h"
#include "TreeView/accountheaderactions.h"

namespace {
const AccountHeaderActions<BlogPlugin> actions(&AccountsLoader::getBlogAccounts, &BlogPlugin::getUrl,
                                           &WebTreeActionHelper::deleteBlogAccounts,
                                           &WebTreeActionHelper::editBlogAccount);
} // namespace

BlogMessageGroup::BlogMessageGroup(const QString &name, const QString &login, const QString &listName)
    : MessageGroup(name, login, listName)
{
}

BlogMessageGroup::BlogMessageGroup(const QString &login, bool mailbox)
    : MessageGroup(login, mailbox)
{
}

BlogMessageGroup::~BlogMessageGroup() = default;

void BlogMessageGroup::createContextMenu()
{
    if (getContextMenu())
        return;
    setContextMenu(AccountHeaderActions<BlogPlugin>::makeMenu(this, tr("Usuń blog"), tr("Edytuj blog"), true));
}

void BlogMessageGroup::actionDelete()
{
    actions.deleteAccount(*this, getActionHelper());
}

void BlogMessageGroup::actionEdit()
{
    actions.editAccount(*this, getActionHelper());
}
