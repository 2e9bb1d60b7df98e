/*
 * Keeps a plain list of member records that it neither owns nor deduplicates, while subclasses
 * supply the value and announce it.
 */
#include "AccountState/globalstate.h"

GlobalState::GlobalState()
    : QObject(nullptr)
{
}

GlobalState::~GlobalState() = default;

void GlobalState::addAccount(AccountState *account)
{
    accounts.append(account);
}

void GlobalState::removeAccount(AccountState *account)
{
    accounts.removeOne(account);
}

void GlobalState::clearAccounts()
{
    accounts.clear();
}

QList<AccountState *> GlobalState::getAccounts() const
{
    return accounts;
}
