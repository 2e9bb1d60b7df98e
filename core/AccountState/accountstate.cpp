#include "AccountState/accountstate.h"

#include "AccountState/globalstate.h"
#include "Plugin/accountsloader.h"
#include "Plugin/protocolplugin.h"

AccountState::AccountState(QString id, QString pluginName, State state, QString kind)
    : QObject(nullptr)
    , id(std::move(id))
    , pluginName(std::move(pluginName))
    , previousState(state)
    , currentState(state)
    , autoAway(false)
    , kind(std::move(kind))
    , mainAccount(false)
{
}

AccountState::~AccountState() = default;

bool AccountState::isAutoAwayState() const
{
    return autoAway;
}

void AccountState::addParent(GlobalState *parent)
{
    if (parent)
        parents.append(parent);
}

void AccountState::setParentNewState(State)
{
    const QList<GlobalState *> told = parents;
    for (GlobalState *parent : told)
        parent->changeGlobal(QVariant(static_cast<int>(currentState.state)));
}

void AccountState::accountChanged(State state)
{
    currentState = state;
}

void AccountState::setNewState(State state, bool autoAwayChange)
{
    if (state == currentState)
        return;
    if (autoAwayChange) {
        // Going away on its own: the value before is what the return brings back.
        autoAway = true;
        previousState = currentState;
        currentState = state;
    } else if (autoAway) {
        // Any other change while away on its own is the return: the value before auto-away
        // comes back, whatever was asked for, and nothing is saved.
        currentState = previousState;
        autoAway = false;
    } else {
        previousState = currentState;
        currentState = state;
        saveLastState(currentState);
    }
}

void AccountState::saveLastState(State state)
{
    // A search of the registry by id per change would make a change of every account grow
    // with the square of their number.
    QSharedPointer<ProtocolPlugin> account = plugin.toStrongRef();
    const bool own = account && accountId(*account) == id;
    if (!own)
        account.reset();
    if (!account && AccountsLoader::hasInstance())
        account = AccountsLoader::getInstance()->getProtocolAccountById(id);
    if (!account)
        return;
    const quint64 before = account->propertiesRevision();
    account->setProperty(QStringLiteral("lastDescription"), QVariant(state.description), false);
    account->setProperty(QStringLiteral("lastState"), QVariant(static_cast<int>(state.state)),
                         false);
    // These two writes leave the id as it was; any other write in between asks again.
    if (own && seenRevision == before && account->propertiesRevision() == before + 2)
        seenRevision = before + 2;
}

bool AccountState::isOutdated() const
{
    const QSharedPointer<ProtocolPlugin> account = plugin.toStrongRef();
    return account && accountId(*account) != id;
}

void AccountState::forgetAccountId()
{
    seenAccount = nullptr;
}

QString AccountState::accountId(const ProtocolPlugin &account) const
{
    // The count is read before the id: a write meanwhile makes the next call ask again.
    const quint64 revision = account.propertiesRevision();
    if (&account != seenAccount || revision != seenRevision) {
        seenId = account.getId();
        seenAccount = &account;
        seenRevision = revision;
    }
    return seenId;
}
