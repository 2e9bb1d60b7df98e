/*
 * Builds presence records from plugins and owns them for the table's whole life. addAccount works
 * out each start state from StateSettings and the plugin's stored properties. The vector of
 * records keeps every record ever made, while the accounts hash is the lookup that replacement and
 * removal change. forgetIds walks every record, so outdated ones also re-read their id.
 */
#include "AccountState/displaystates.h"

#include <QSet>

#include <logline.h>

#include "AccountState/accountstate.h"
#include "AccountState/globalstate.h"
#include "AccountState/statesettings.h"
#include "Plugin/communityplugin.h"
#include "Plugin/protocolplugin.h"
#include "productinfo.h"
#include "settings.h"

namespace {

const QString imKind = QStringLiteral("im");
const QString communityKind = QStringLiteral("community");

bool isTemporary(const Plugin &plugin)
{
    return plugin.property(QStringLiteral("temporary")).toBool();
}

void logAdded(const AccountState &account)
{
    LOG_DEBUG().noquote() << QLatin1String("Dodaje konto: ") + account.id
            + QLatin1String(" state=") + QString::number(account.currentState.state)
            + QLatin1String(" descr=") + account.currentState.description;
}

// A main account is one of the product's own network whose login, up to the first "@",
// is the profile's name.
bool isMainAccount(const ProtocolPlugin &plugin)
{
    if (plugin.getProtocol() != ProductInfo::imProtocol())
        return false;
    // The login up to the first "@", or all of it when there is none; "abc@host" gives "abc".
    const QString loginPart = plugin.getLogin().split(QLatin1Char('@')).first();
    return loginPart == Settings::getInstance()->getProfile();
}

} // namespace

DisplayStates::DisplayStates() = default;

DisplayStates::~DisplayStates() = default;

void DisplayStates::addGlobalIcon(GlobalState *icon)
{
    globals.emplace_back(icon);
    globalIcon = icon;
}

void DisplayStates::addGlobalDescription(GlobalState *description)
{
    globals.emplace_back(description);
    globalDescription = description;
}

AccountState *DisplayStates::addAccount(QSharedPointer<ProtocolPlugin> plugin,
                                        StateSettings &settings)
{
    if (!plugin || isTemporary(*plugin))
        return nullptr;
    int start = settings.defaultState;
    // With useLast, the stored "lastState" wins over defaultState. An empty value gives available,
    // "3" gives 3, and text that is not a number gives 0.
    if (settings.useLast) {
        const QString last = plugin->property(QStringLiteral("lastState")).toString();
        start = last.isEmpty() ? Protocol::StateAvailable : last.toInt();
    }
    // The last description is used whatever useLast says.
    const State state(static_cast<Protocol::State>(start), QString(),
                      plugin->property(QStringLiteral("lastDescription")).toString(),
                      plugin->getDisplayName());
    AccountState *account = new AccountState(plugin->getId(), plugin->getName(), state,
                                             imKind);
    // Only instant-messaging records keep their plugin, which forgetIds matches by shared pointer.
    account->plugin = plugin;
    logAdded(*account);
    account->mainAccount = isMainAccount(*plugin);
    return registerAccount(account);
}

void DisplayStates::addAccount(QSharedPointer<CommunityPlugin> plugin, StateSettings &settings)
{
    if (!plugin || isTemporary(*plugin))
        return;
    // Community records always start at defaultState with no description.
    const State state(static_cast<Protocol::State>(settings.defaultState), QString(), QString(),
                      plugin->getDisplayName());
    AccountState *account = new AccountState(plugin->getId(), plugin->getName(), state,
                                             communityKind);
    logAdded(*account);
    registerAccount(account);
}

AccountState *DisplayStates::registerAccount(AccountState *account)
{
    // records keeps ownership. insert replaces any pointer held under the same id, and the
    // replaced record stays alive in records.
    records.emplace_back(account);
    accounts.insert(account->id, account);
    return account;
}

AccountState *DisplayStates::getAccount(QString id) const
{
    return accounts.value(id);
}

QList<AccountState *> DisplayStates::getAccounts() const
{
    return accounts.values();
}

QList<AccountState *> DisplayStates::getAccounts(const QList<QString> &ids) const
{
    // A "*" anywhere in ids returns every record.
    if (ids.contains(QStringLiteral("*")))
        return getAccounts();
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    QList<AccountState *> found;
    // Walking the table visits each record once, so duplicate ids still yield a single entry.
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it) {
        if (wanted.contains(it.value()->id))
            found.append(it.value());
    }
    return found;
}

void DisplayStates::removeAccount(QSharedPointer<ProtocolPlugin> plugin)
{
    // The plugin's present id is used, so an entry filed under an older id stays.
    if (plugin)
        accounts.remove(plugin->getId());
}

void DisplayStates::removeAccount(QSharedPointer<CommunityPlugin> plugin)
{
    if (plugin)
        accounts.remove(plugin->getId());
}

void DisplayStates::removeAccount(AccountState *account)
{
    if (account)
        accounts.remove(account->id);
}

void DisplayStates::forgetIds(const QSharedPointer<ProtocolPlugin> &plugin)
{
    if (!plugin)
        return;
    // Records no longer in the table are visited too.
    for (const std::unique_ptr<AccountState> &account : records) {
        if (account->plugin == plugin)
            account->forgetAccountId();
    }
}
