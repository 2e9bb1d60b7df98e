#ifndef ARCHIVETESTACCOUNT_H
#define ARCHIVETESTACCOUNT_H

// An instant-messaging account for the archive tests: it answers conversation aliases
// with the contact items it was given for them.

#include <QHash>

#include <ContactList/imcontactitem.h>
#include <ContactList/metacontact.h>

#include "contactbuilders.h"
#include "testaccount.h"

class ArchiveTestAccount : public TestAccount
{
    Q_OBJECT
public:
    using TestAccount::TestAccount;

    static QSharedPointer<ArchiveTestAccount> make(const QString &id, const QString &protocol)
    {
        return (new ArchiveTestAccount(id, protocol))
            ->toSharedPointer()
            .staticCast<ArchiveTestAccount>();
    }

    // A contact item of this account owned by a meta contact of the given name.
    QSharedPointer<ImContactItem> addContact(const QString &alias, const QString &name,
                                             const QString &login, const QString &resource = {})
    {
        const QSharedPointer<ImContactItem> item = makeImItem(login, toSharedPointer(), resource);
        contacts << makeMetaContact(name, {item});
        aliases[alias] << item;
        return item;
    }

    // Breaks the account's and its items' hold on each other.
    void forget()
    {
        for (const auto &items : qAsConst(aliases)) {
            for (const auto &item : items)
                item->setPlugin(QSharedPointer<ProtocolPlugin>());
        }
        aliases.clear();
        contacts.clear();
    }

    QList<QSharedPointer<ImContactItem>> findContactItemsByAlias(QString alias) override
    {
        return aliases.value(alias);
    }

private:
    QHash<QString, QList<QSharedPointer<ImContactItem>>> aliases;
    QList<QSharedPointer<Contact>> contacts;
};

#endif
