// The presence controller's construction, getters, observers and state changes.

#include "AccountState/accountstatecontroller.h"

#include <QCoreApplication>

#include <logline.h>

#include "AccountState/accountstate.h"
#include "AccountState/globalstatedescription.h"
#include "AccountState/globalstateicon.h"
#include "Command/command.h"
#include "Command/commandfactory.h"
#include "Command/commandqueue.h"
#include "Plugin/accountsloader.h"
#include "Plugin/communityplugin.h"
#include "Plugin/protocolplugin.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "idletimer.h"
#include "idletimerfactory.h"
#include "settings.h"

namespace {

// Compared with AccountState::kind to route each record. changePluginState acts only on these two
// values, and changeStateIdle acts only on "im".
const QString imKind = QStringLiteral("im");
const QString communityKind = QStringLiteral("community");

// The loaded community account with the id; none once the registry has gone at shut-down.
QSharedPointer<CommunityPlugin> communityAccount(const QString &id)
{
    // At shut-down the registry may already be gone, so every caller checks the returned pointer
    // before calling setMood.
    if (!AccountsLoader::hasInstance())
        return QSharedPointer<CommunityPlugin>();
    return AccountsLoader::getInstance()->getCommunityAccountById(id);
}

} // namespace

AccountStateController *AccountStateController::instance = nullptr;

// Creates the controller lazily on first use. The post routine is registered only once, even if a
// later call builds a new controller after deleteAtExit.
AccountStateController *AccountStateController::getInstance()
{
    if (instance)
        return instance;
    static const bool exitHandlerRegistered = [] {
        qAddPostRoutine(&AccountStateController::deleteAtExit);
        return true;
    }();
    Q_UNUSED(exitHandlerRegistered)
    AccountStateController *made = new AccountStateController();
    // If a controller was set as the instance while made was being built, that controller is
    // deleted and made takes its place.
    if (instance && instance != made)
        delete instance;
    instance = made;
    return instance;
}

bool AccountStateController::hasInstance()
{
    return instance != nullptr;
}

// Runs as a Qt post routine when the application object is destroyed, so the controller outlives
// every ordinary user of getInstance().
void AccountStateController::deleteAtExit()
{
    delete instance;
    // hasInstance() must not report the deleted controller to code that runs later.
    instance = nullptr;
}

// The order matters. Settings come first because addAccount reads them. The global states need the
// account records. loadList fills the description state that loadGlobalStates made.
// applyStartStates runs last because it reads useLast and defaultState.
AccountStateController::AccountStateController()
    : QObject(nullptr)
{
    // The hub's account signals and the observers reach this thread, or leave it, queued.
    qRegisterMetaType<State>("State");
    qRegisterMetaType<QSharedPointer<ProtocolPlugin>>("QSharedPointer<ProtocolPlugin>");
    LOG_DEBUG() << "init AccountStateController()";
    stateSettings.loadSettings();
    loadAccounts();
    loadGlobalStates();
    loadList();
    connectToEventProxy();
    applyStartStates();
}

AccountStateController::~AccountStateController() = default;

void AccountStateController::loadAccounts()
{
    AccountsLoader *registry = AccountsLoader::getInstance();
    for (const QSharedPointer<ProtocolPlugin> &plugin : registry->getProtocolAccounts(false))
        displayStates.addAccount(plugin, stateSettings);
    for (const QSharedPointer<CommunityPlugin> &plugin : registry->getCommunityAccounts())
        displayStates.addAccount(plugin, stateSettings);
}

// Every record joins the icon, but only main accounts get the icon as a parent, so only their
// changes reach it through setParentNewState. The description state gets no parents;
// changeSingleState sets its value directly.
void AccountStateController::loadGlobalStates()
{
    GlobalStateIcon *icon = new GlobalStateIcon();
    GlobalStateDescription *description = new GlobalStateDescription();
    displayStates.addGlobalIcon(icon);
    displayStates.addGlobalDescription(description);
    for (AccountState *account : displayStates.getAccounts()) {
        icon->addAccount(account);
        if (account->mainAccount)
            account->addParent(icon);
    }
}

// The setting holds ids joined by "|". For example, "a|b" selects records "a" and "b". An empty
// setting leaves the description state with no members.
void AccountStateController::loadList()
{
    const QString list =
        (*Settings::getInstance())[QStringLiteral("userconfig.status.descriptionlist")]
            ->toString();
    if (list.isEmpty())
        return;
    setAccountDescriptionIds(list.split(QLatin1Char('|')));
}

void AccountStateController::connectToEventProxy()
{
    EventProxy *hub = EventProxyFactory::getInstance();
    connect(hub, &EventProxy::protocolAccountState, this,
            &AccountStateController::onProtocolAccountState);
    connect(hub, &EventProxy::accountImAdded, this, &AccountStateController::onAccountImAdded);
    connect(hub, &EventProxy::accountImChanged, this, &AccountStateController::onAccountImChanged);
    connect(hub, &EventProxy::accountImDeleted, this, &AccountStateController::onAccountImDeleted);
    connect(hub, &EventProxy::protocolConnection, this,
            &AccountStateController::onProtocolConnection);
    connect(hub, &EventProxy::statusSettingsChanged, &stateSettings,
            &StateSettings::loadSettings);
    connect(hub, &EventProxy::accountCommunityAdded, this,
            &AccountStateController::onAccountCommunityAdded);
    connect(hub, &EventProxy::accountCommunityChanged, this,
            &AccountStateController::onAccountCommunityChanged);
    connect(hub, &EventProxy::accountCommunityDeleted, this,
            &AccountStateController::onAccountCommunityDeleted);
    connect(IdleTimerFactory::getInstance(), &IdleTimer::timeout, this,
            &AccountStateController::onIdle);
    connect(IdleTimerFactory::getInstance(), &IdleTimer::idleTouch, this,
            &AccountStateController::onBack);
}

// Community records are skipped here. Each IM record is set either to its saved last state or to
// the configured default, and always keeps its saved description. If a main account is new, its
// description is then sent as the mood to every community account.
void AccountStateController::applyStartStates()
{
    QString newMainDescription;
    bool newMainAccount = false;
    for (AccountState *account : displayStates.getAccounts()) {
        // Copied because changeSingleState replaces currentState.
        const State start = account->currentState;
        if (account->kind == communityKind)
            continue;
        if (account->mainAccount) {
            const QSharedPointer<ProtocolPlugin> plugin =
                AccountsLoader::getInstance()->getProtocolAccountById(account->id);
            if (plugin && plugin->isNewAccount()) {
                newMainDescription = start.description;
                newMainAccount = true;
            }
        }
        const Protocol::State state = stateSettings.useLast
            ? start.state
            : static_cast<Protocol::State>(stateSettings.defaultState);
        changeSingleState(account->id, state, start.description, false, false);
    }
    if (!newMainAccount)
        return;
    for (AccountState *account : displayStates.getAccounts()) {
        if (account->kind == communityKind)
            changeSingleDescription(account->id, newMainDescription);
    }
}

// The cast relies on loadGlobalStates having stored a GlobalStateIcon here. The description getter
// below relies on the same for GlobalStateDescription.
GlobalStateIcon *AccountStateController::getGlobalStateIcon() const
{
    return static_cast<GlobalStateIcon *>(displayStates.globalIcon);
}

GlobalStateDescription *AccountStateController::getGlobalStateDescription() const
{
    return static_cast<GlobalStateDescription *>(displayStates.globalDescription);
}

QList<AccountState *> AccountStateController::getAccounts() const
{
    return displayStates.getAccounts();
}

// An unknown id gives a default-constructed State.
State AccountStateController::getCurrentState(QString id) const
{
    const AccountState *account = displayStates.getAccount(id);
    return account ? account->currentState : State();
}

// This is a string-based connection, so member must come from SLOT or SIGNAL with a signature
// taking (QString, State). Registering the same pair twice delivers each change twice.
void AccountStateController::registerAccountObserver(QObject *receiver, const char *member)
{
    connect(this, SIGNAL(accountStateChanged(QString, State)), receiver, member);
}

void AccountStateController::unregisterAccountObserver(QObject *receiver, const char *member)
{
    disconnect(this, SIGNAL(accountStateChanged(QString, State)), receiver, member);
}

void AccountStateController::registerDescriptionObserver(QObject *receiver, const char *member)
{
    connect(this, SIGNAL(descriptionChanged()), receiver, member);
}

void AccountStateController::registerGlobalStateIconObserver(QObject *receiver,
                                                             const char *member)
{
    connect(displayStates.globalIcon, SIGNAL(globalStateChanged()), receiver, member);
}

void AccountStateController::registerGlobalStateDescriptionObserver(QObject *receiver,
                                                                    const char *member)
{
    connect(displayStates.globalDescription, SIGNAL(globalStateChanged()), receiver, member);
}

// Replaces the membership of the description state; accounts not named in ids stop following it.
void AccountStateController::setAccountDescriptionIds(const QList<QString> &ids)
{
    GlobalState *description = displayStates.globalDescription;
    description->clearAccounts();
    for (AccountState *account : displayStates.getAccounts(ids))
        description->addAccount(account);
}

// A null kind selects every member. An empty but non-null kind would select only records whose
// kind is empty.
QList<QString> AccountStateController::descriptionIds(const QString &kind) const
{
    QList<QString> ids;
    for (const AccountState *account : displayStates.globalDescription->getAccounts()) {
        if (kind.isNull() || account->kind == kind)
            ids.append(account->id);
    }
    return ids;
}

QList<QString> AccountStateController::getAccountDescriptionLastIds() const
{
    return descriptionIds(QString());
}

QList<QString> AccountStateController::getAccountDescriptionLastIdsCommunityOnly() const
{
    return descriptionIds(communityKind);
}

QList<QString> AccountStateController::getAccountDescriptionLastIdsIMOnly() const
{
    return descriptionIds(imKind);
}

// The order matters here. sameDescription is read before setNewState can replace currentState, and
// the parents are told afterwards, so they see the value setNewState left. Observers and the
// plugin get the requested state and description, which can differ from currentState when the call
// ends an auto-away.
void AccountStateController::changeSingleState(QString id, Protocol::State state,
                                               QString description, bool autoAway,
                                               bool notifyDescription)
{
    LOG_DEBUG().noquote() << QLatin1String("changeSingleState id=") + id
            + QLatin1String(" state=") + QString::number(state) + QLatin1String(" desc=")
            + description;
    const State requested(state, QString(), description, QString());
    AccountState *account = displayStates.getAccount(id);
    if (!account)
        return;
    const bool sameDescription = account->currentState.description == description;
    account->setNewState(requested, autoAway);
    account->setParentNewState(account->currentState);
    // A main account sets the global description on every change, even when the description is
    // unchanged.
    if (account->mainAccount)
        displayStates.globalDescription->changeGlobal(QVariant(description));
    emit accountStateChanged(id, requested);
    changePluginState(account, state, description);
    if (notifyDescription && !sameDescription)
        emit descriptionChanged();
}

// For an IM record, a StateCommand is built by plugin name and queued; records of renamed accounts
// send nothing. For a community record, only the description goes out as the mood, and the state
// is not used.
void AccountStateController::changePluginState(AccountState *account, Protocol::State state,
                                               QString description)
{
    if (account->kind == imKind) {
        if (account->isOutdated())
            return;
        Command *command =
            CommandFactory::getInstance()->createCommand(QStringLiteral("StateCommand"),
                                                         account->pluginName);
        if (!command) {
            LOG_WARNING() << "StateCommand = NULL";
            return;
        }
        command->setProperty("account", QVariant(account->id));
        command->setProperty("description", QVariant(description));
        command->setProperty("status", QVariant(static_cast<int>(state)));
        LOG_DEBUG().noquote() << QLatin1String("cmd property: ")
                + command->property("account").toString();
        CommandQueue::getInstance()->enqueue(command);
    } else if (account->kind == communityKind) {
        if (const QSharedPointer<CommunityPlugin> plugin = communityAccount(account->id))
            plugin->setMood(description);
    }
}

// A record counts only if it is still the table's entry for its id and its account has not since
// taken another id.
bool AccountStateController::isCurrent(const AccountState *account) const
{
    return displayStates.getAccount(account->id) == account && !account->isOutdated();
}

void AccountStateController::changeGlobalAccountState(Protocol::State state)
{
    for (AccountState *account : displayStates.globalIcon->getAccounts()) {
        // A deleted account's record stays a member; the table tells which records count.
        if (account->kind == communityKind || !isCurrent(account))
            continue;
        changeSingleState(account->id, state, account->currentState.description, false, false);
        LOG_DEBUG().noquote() << QLatin1String("id=") + account->id
                + QLatin1String(" newState=") + QString::number(state) + QLatin1String(" desc=")
                + account->currentState.description;
    }
}

// The selected records become the only members. Each record keeps its own state and takes the new
// description. descriptionChanged is emitted once at the end, because the per-record calls pass
// false for notifyDescription.
void AccountStateController::changeGlobalAccountDescription(QList<QString> ids,
                                                            QString description)
{
    const QList<AccountState *> selected = displayStates.getAccounts(ids);
    GlobalState *global = displayStates.globalDescription;
    global->clearAccounts();
    for (AccountState *account : selected) {
        global->addAccount(account);
        changeSingleState(account->id, account->currentState.state, description, false, false);
        if (account->mainAccount)
            global->changeGlobal(QVariant(description));
    }
    emit descriptionChanged();
}

// Only the plugins are told to go offline. The records keep their states, and no signal is
// emitted.
void AccountStateController::disconnectAllImAccounts()
{
    for (AccountState *account : displayStates.globalIcon->getAccounts()) {
        if (account->kind != communityKind && isCurrent(account))
            changePluginState(account, Protocol::StateOffline, account->currentState.description);
    }
}

// Only a loaded community account takes the mood; any other id is ignored.
void AccountStateController::changeSingleDescription(QString id, QString description)
{
    if (const QSharedPointer<CommunityPlugin> plugin = communityAccount(id))
        plugin->setMood(description);
}

void AccountStateController::onIdle()
{
    changeStateIdle(true);
}

void AccountStateController::onBack()
{
    changeStateIdle(false);
}

// When idle, only IM records that are Available go to the auto-away state, with the away
// description and the auto-away flag set. On return, only records still at that state with the
// flag set are restored. For example: Available, then idle, sets away with previousState
// Available; the return call reaches setNewState's auto-away branch, which restores Available. A
// manual change made while away already ended the auto-away, and that record is left alone here.
void AccountStateController::changeStateIdle(bool idle)
{
    for (AccountState *account : displayStates.getAccounts()) {
        if (account->kind != imKind)
            continue;
        if (idle) {
            if (account->currentState.state == Protocol::StateAvailable)
                changeSingleState(account->id,
                                  static_cast<Protocol::State>(stateSettings.autoAwayState),
                                  stateSettings.awayDescription, true, false);
        } else if (account->currentState.state == stateSettings.autoAwayState
                   && account->isAutoAwayState()) {
            // setNewState restores previousState by itself in this case. The previous values are
            // passed so that observers and the plugin receive them.
            changeSingleState(account->id, account->previousState.state,
                              account->previousState.description, false, false);
        }
    }
}
