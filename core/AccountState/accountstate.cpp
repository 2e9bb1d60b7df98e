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
    if (account && account->getId() != id)
        account.reset();
    if (!account && AccountsLoader::hasInstance())
        account = AccountsLoader::getInstance()->getProtocolAccountById(id);
    if (!account)
        return;
    account->setProperty(QStringLiteral("lastDescription"), QVariant(state.description), false);
    account->setProperty(QStringLiteral("lastState"), QVariant(static_cast<int>(state.state)),
                         false);
}

bool AccountState::isOutdated() const
{
    const QSharedPointer<ProtocolPlugin> account = plugin.toStrongRef();
    return account && account->getId() != id;
}
