// The presence controller's answers to account changes and to the protocol plugins' state
// and connection reports.

#include "AccountState/accountstatecontroller.h"

#include <logline.h>

#include "AccountState/accountstate.h"
#include "AccountState/globalstate.h"
#include "Plugin/communityplugin.h"
#include "Plugin/protocolplugin.h"

// A null record, from a null or temporary account, is skipped. GlobalState appends duplicates, so
// each call must pass a newly made record. It joins only the global icon's members.
void AccountStateController::joinGlobalState(AccountState *account)
{
    if (account)
        displayStates.globalIcon->addAccount(account);
}

// forgetIds runs first so that older records built from this plugin ask for their id again.
// addAccount then makes a fresh record, replacing any record held under the same id in the table.
void AccountStateController::onAccountImAdded(QSharedPointer<ProtocolPlugin> plugin)
{
    // An account added again may come back under another id.
    displayStates.forgetIds(plugin);
    joinGlobalState(displayStates.addAccount(plugin, stateSettings));
}

// Only the table entry under the plugin's present id goes. DisplayStates still owns the record,
// and the global icon's member list is not touched.
void AccountStateController::onAccountImDeleted(QSharedPointer<ProtocolPlugin> plugin)
{
    displayStates.removeAccount(plugin);
}

// Community records never join the global state, so global changes leave them alone.
void AccountStateController::onAccountCommunityAdded(QSharedPointer<CommunityPlugin> plugin)
{
    displayStates.addAccount(plugin, stateSettings);
}

void AccountStateController::onAccountCommunityDeleted(QSharedPointer<CommunityPlugin> plugin)
{
    displayStates.removeAccount(plugin);
}

void AccountStateController::onAccountCommunityChanged(QSharedPointer<CommunityPlugin> plugin)
{
    if (!plugin)
        return;
    const QString id = plugin->getId();
    if (AccountState *account = displayStates.getAccount(id)) {
        // Only the shown name changes; presence and description carry over through accountChanged.
        State renamed = account->currentState;
        renamed.accountName = plugin->getDisplayName();
        account->accountChanged(renamed);
    } else {
        displayStates.addAccount(plugin, stateSettings);
    }
    const QString oldId = plugin->property(QStringLiteral("OldId")).toString();
    if (oldId.isEmpty())
        return;
    // An "OldId" that names the account's present id leaves its record in place.
    if (oldId != id)
        displayStates.removeAccount(displayStates.getAccount(oldId));
    // Clearing the property keeps a later change from removing the old id again. With id "b" and
    // OldId "a", the record for "a" leaves the table and the property is emptied.
    plugin->setProperty(QStringLiteral("OldId"), QVariant(QString()), false);
}

// The refresh flag is not used. Every edit resends the record's present state and description to
// the plugin, without auto-away or a description notice.
void AccountStateController::onAccountImChanged(QSharedPointer<ProtocolPlugin> plugin, bool)
{
    if (!plugin)
        return;
    // An edit may have renamed the account, also by its settings alone.
    displayStates.forgetIds(plugin);
    AccountState *account = displayStates.getAccount(plugin->getId());
    if (!account) {
        // A renamed account: its new record takes part in global changes from now on.
        joinGlobalState(displayStates.addAccount(plugin, stateSettings));
        return;
    }
    State renamed = account->currentState;
    renamed.accountName = plugin->getDisplayName();
    account->accountChanged(renamed);
    changeSingleState(account->id, account->currentState.state,
                      account->currentState.description, false, false);
}

void AccountStateController::onProtocolAccountState(ProtocolEvent::StateEvent event)
{
    LOG_DEBUG() << "onProtocolAccountState()";
    // A report queued while its account went away has nobody left to apply it to.
    const QSharedPointer<ProtocolPlugin> plugin = event.getSource().toStrongRef();
    if (!plugin)
        return;
    // Temporary accounts have no record, since addAccount refuses them, so their reports are
    // dropped.
    if (plugin->property(QStringLiteral("temporary")).toBool()) {
        LOG_DEBUG() << "Temporary, nic nie robie bo po co ? ;)";
        return;
    }
    AccountState *account = displayStates.getAccount(plugin->getId());
    if (!account) {
        // It reports under an id without a record: its other records may be outdated.
        displayStates.forgetIds(plugin);
        account = displayStates.addAccount(plugin, stateSettings);
        joinGlobalState(account);
        if (!account)
            return;
    }
    // The report brings presence, its text and description, with an empty account name.
    const State reported(event.getNewState(), event.getNewStateAsString(), event.getNewText(),
                         QString());
    if (account->currentState == reported)
        return;
    account->setNewState(reported, false);
    // The parent takes the value after setNewState has applied it, so both agree before observers
    // hear of it.
    account->setParentNewState(account->currentState);
    emit accountStateChanged(account->id, account->currentState);
}

void AccountStateController::onProtocolConnection(ProtocolEvent::ConnectionEvent event)
{
    LOG_DEBUG() << "onProtocolConnection";
    if (event.getType() != ProtocolEvent::ConnectionEvent::ConnectionTypeAccount)
        return;
    AccountState *account = nullptr;
    {
        // The strong reference lives only for the id lookup, so the plugin is not held while the
        // state changes.
        const QSharedPointer<ProtocolPlugin> plugin = event.getSource().toStrongRef();
        if (!plugin)
            return;
        account = displayStates.getAccount(plugin->getId());
    }
    if (!account)
        return;
    switch (event.getCause()) {
    case ProtocolEvent::ConnectionEvent::ConnectionCauseDisconnected: {
        LOG_DEBUG() << "onProtocolConnection() Disconnected";
        // An account already offline is left as is, so repeated disconnect reports emit no
        // duplicate signal.
        if (account->currentState.state == Protocol::StateOffline)
            return;
        // The description is kept; only the presence becomes offline.
        const State offline(Protocol::StateOffline, QString(), account->currentState.description,
                            QString());
        account->setNewState(offline, false);
        account->setParentNewState(account->currentState);
        emit accountStateChanged(account->id, account->currentState);
        break;
    }
    case ProtocolEvent::ConnectionEvent::ConnectionCauseConnected:
        LOG_DEBUG() << "onProtocolConnectiion Connected()";
        // A reconnect asks for the previous presence again. For example, a previous away with
        // "brb" is sent to the plugin once more, unless the previous state was offline.
        if (account->previousState.state == Protocol::StateOffline)
            return;
        changeSingleState(account->id, account->previousState.state,
                          account->previousState.description, false, false);
        break;
    default:
        break;
    }
}
