/*
 * Gives a blog's header row a context menu whose two entries pass the row and the stored action
 * helper to one shared AccountHeaderActions, for deletion or editing.
 */
#include "blogmessagegroup.h"

#include <QAction>
#include <QMenu>

#include "Plugin/blogplugin.h"
#include "TreeView/accountheaderactions.h"

namespace {
// One shared set of actions for every blog header. It is bound to the blog account list, the
// plugin's URL getter, and the helper's delete and edit calls.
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
    // The menu is built once; later calls keep the stored one.
    if (getContextMenu())
        return;
    auto *menu = new QMenu;
    connect(addMenuEntry(menu, tr("Usuń blog"), QStringLiteral("actionDelete")), &QAction::triggered, this,
            &BlogMessageGroup::actionDelete);
    connect(addMenuEntry(menu, tr("Edytuj blog"), QStringLiteral("actionEdit")), &QAction::triggered, this,
            &BlogMessageGroup::actionEdit);
    setContextMenu(menu);
}

void BlogMessageGroup::actionDelete()
{
    // Any warning goes through showWarning, the same as for editing.
    actions.deleteAccount(*this, getActionHelper(), &showWarning);
}

void BlogMessageGroup::actionEdit()
{
    actions.editAccount(*this, getActionHelper(), &showWarning);
}
