#include "mailmessagegroup.h"

#include "Plugin/mailboxplugin.h"
#include "TreeView/accountheaderactions.h"

namespace {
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
    if (getContextMenu())
        return;
    setContextMenu(AccountHeaderActions<MailboxPlugin>::makeMenu(this, tr("Usuń konto pocztowe"), tr("Edytuj konto pocztowe"), false));
}

void MailMessageGroup::actionDelete()
{
    actions.deleteAccount(*this, getActionHelper());
}

void MailMessageGroup::actionEdit()
{
    actions.editAccount(*this, getActionHelper());
}
