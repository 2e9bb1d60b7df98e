/*
 * Creates test accounts and records the ids of contact items given to them and taken from them in
 * the public added and removed lists.
 */
#include "testaccount.h"

#include <ContactList/protocolcontactitem.h>
#include <Plugin/accountsloader.h>

QSharedPointer<ProtocolPlugin> TestAccount::make(const QString &id, const QString &protocol,
                                                 bool registered)
{
    const QSharedPointer<ProtocolPlugin> account = (new TestAccount(id, protocol))->toSharedPointer();
    // Registration lets code find the account by its id, as items do when given an account id
    // string.
    if (registered)
        AccountsLoader::getInstance()->addAccount(account);
    return account;
}

void TestAccount::addContactItem(QSharedPointer<ProtocolContactItem> item, bool)
{
    added.append(item->getId());
}

void TestAccount::removeContactItem(QSharedPointer<ProtocolContactItem> item)
{
    removed.append(item->getId());
}
