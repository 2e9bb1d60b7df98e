#ifndef HOLLET_DISPLAYSTATES_H
#define HOLLET_DISPLAYSTATES_H

// The presence records of the loaded accounts by account id, each made with its start state,
// and the two global values. It owns every record it made and both global values: a record
// dropped from the table or replaced in it stays valid, for the global values and callers may
// still hold it, until the table goes.

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <memory>
#include <vector>

class AccountState;
class CommunityPlugin;
class GlobalState;
class ProtocolPlugin;
class StateSettings;

class DisplayStates
{
public:
    DisplayStates();
    ~DisplayStates();

    // Each takes ownership.
    void addGlobalIcon(GlobalState *icon);
    void addGlobalDescription(GlobalState *description);

    // The new "im" record, or null for a null or temporary account. A record already held
    // under the id is replaced in the table and left as it was.
    AccountState *addAccount(QSharedPointer<ProtocolPlugin> plugin, StateSettings &settings);
    void addAccount(QSharedPointer<CommunityPlugin> plugin, StateSettings &settings);

    AccountState *getAccount(QString id) const;
    QList<AccountState *> getAccounts() const;
    // The records named by ids, each once, in the table's order; every record for "*".
    QList<AccountState *> getAccounts(const QList<QString> &ids) const;

    void removeAccount(QSharedPointer<ProtocolPlugin> plugin);
    void removeAccount(QSharedPointer<CommunityPlugin> plugin);
    void removeAccount(AccountState *account);
    // Every record made from the account, in the table or not, asks it for its id again.
    void forgetIds(const QSharedPointer<ProtocolPlugin> &plugin);

    QHash<QString, AccountState *> accounts;
    GlobalState *globalIcon = nullptr;
    GlobalState *globalDescription = nullptr;

private:
    Q_DISABLE_COPY(DisplayStates)

    AccountState *registerAccount(AccountState *account);

    std::vector<std::unique_ptr<AccountState>> records;
    std::vector<std::unique_ptr<GlobalState>> globals;
};

#endif
