#ifndef HOLLET_ACCOUNTHEADERACTIONS_H
#define HOLLET_ACCOUNTHEADERACTIONS_H

// What the account header rows of the mail, feed and blog lists do with their two menu
// entries, for every account kind alike: find the row's account, then hand it to the host's
// delete or edit operation, showing the message of a failure the host throws.

#include <QCoreApplication>
#include <QPointer>
#include <QSharedPointer>

#include <exception.h>
#include <logline.h>

#include "Plugin/accountsloader.h"
#include "TreeView/messagegroup.h"
#include "TreeView/webtreeactionhelper.h"
#include "qsharedptrlist.h"

template <class Plugin>
class AccountHeaderActions
{
public:
    using Accounts = QSharedPtrList<Plugin> (AccountsLoader::*)();
    using Key = QString (Plugin::*)() const;
    using Delete = void (WebTreeActionHelper::*)(QList<QSharedPointer<Plugin>>);
    using Edit = void (WebTreeActionHelper::*)(QSharedPointer<Plugin>);

    // The registry's list of the kind, the account's key (what a header's login holds) and
    // the host's two operations for the kind.
    AccountHeaderActions(Accounts accounts, Key key, Delete remove, Edit edit)
        : accounts(accounts), key(key), remove(remove), edit(edit)
    {
    }

    // The account whose key is the row's login; for a row without a login, or a login no
    // account has, the first whose display name is the row's non-empty name, exactly; else
    // null. An empty name would find an account that merely has no display name.
    QSharedPointer<Plugin> find(const MessageGroup &row) const
    {
        const QSharedPtrList<Plugin> all = (AccountsLoader::getInstance()->*accounts)();
        const QString login = row.getLogin();
        if (!login.isEmpty()) {
            for (const QSharedPointer<Plugin> &account : all) {
                if (account && ((*account).*key)() == login)
                    return account;
            }
        }
        const QString name = row.getName();
        if (name.isEmpty())
            return QSharedPointer<Plugin>();
        for (const QSharedPointer<Plugin> &account : all) {
            if (account && account->getDisplayName() == name)
                return account;
        }
        return QSharedPointer<Plugin>();
    }

    // How a failure's message is shown: a title and the message.
    using Warn = void (*)(const QString &title, const QString &text);

    // Hands a one-entry list with the row's account, null or not, to the host's delete.
    void deleteAccount(MessageGroup &row, WebTreeActionHelper *helper, Warn warn) const
    {
        if (!helper)
            return;
        const QSharedPointer<Plugin> account = find(row);
        guarded(row, warn, [&] { (helper->*remove)(QSharedPtrList<Plugin>{account}); });
    }

    // Hands the row's account, null or not, to the host's edit.
    void editAccount(MessageGroup &row, WebTreeActionHelper *helper, Warn warn) const
    {
        if (!helper)
            return;
        const QSharedPointer<Plugin> account = find(row);
        guarded(row, warn, [&] { (helper->*edit)(account); });
    }

private:
    // Runs the call; the base library's Exception it throws is shown, titled in the row
    // class's words, and goes no further.
    template <class Call>
    static void guarded(MessageGroup &row, Warn warn, Call call)
    {
        const QString title = QCoreApplication::translate(row.metaObject()->className(), "Ostrzeżenie");
        const QPointer<MessageGroup> alive(&row);
        try {
            call();
        } catch (Exception *failure) {
            const QString message = failure->getMessage();
            delete failure;
            warn(title, message);
            // The warning ran an event loop: the row may be gone now, and is not touched again.
            if (!alive)
                LOG_DEBUG() << "Account header deleted while its warning was shown";
        }
    }

    const Accounts accounts;
    const Key key;
    const Delete remove;
    const Edit edit;
};

#endif
