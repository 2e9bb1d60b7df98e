/*
 * Gives a mailbox's header row a two-entry menu, delete and edit. Both slots pass the row, the
 * stored action helper and the warning function to one shared table of mailbox account actions.
 */
#include "mailmessagegroup.h"

#include <QAction>
#include <QMenu>

#include "Plugin/mailboxplugin.h"
#include "TreeView/accountheaderactions.h"

namespace {
// One table serves every mailbox row. It is built from the loaded mailbox accounts, each plugin's
// login, and the helper's delete and edit calls.
const AccountHeaderActions<MailboxPlugin> actions(&AccountsLoader::getMailboxAccounts, &MailboxPlugin::getLogin,
                                                  &WebTreeActionHelper::deleteMailAccounts,
                                                  &WebTreeActionHelper::editMailAccount);
} // namespace

MailMessageGroup::MailMessageGroup(const QString &name, const QString &login, const QString &listName)
    : MessageGroup(name, login, listName)
{
}

MailMessageGroup::MailMessageGroup(const QString &login, bool mailbox)
    : MessageGroup(login, mailbox)
{
}

MailMessageGroup::~MailMessageGroup() = default;

void MailMessageGroup::createContextMenu()
{
    // A second call keeps the menu already built, so entries and connections are not added twice.
    if (getContextMenu())
        return;
    auto *menu = new QMenu;
    connect(addMenuEntry(menu, tr("Usuń konto pocztowe")), &QAction::triggered, this,
            &MailMessageGroup::actionDelete);
    connect(addMenuEntry(menu, tr("Edytuj konto pocztowe")), &QAction::triggered, this,
            &MailMessageGroup::actionEdit);
    setContextMenu(menu);
}

void MailMessageGroup::actionDelete()
{
    actions.deleteAccount(*this, getActionHelper(), &showWarning);
}

void MailMessageGroup::actionEdit()
{
    actions.editAccount(*this, getActionHelper(), &showWarning);
}
