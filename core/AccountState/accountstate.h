#ifndef HOLLET_ACCOUNTSTATE_H
#define HOLLET_ACCOUNTSTATE_H

// The presence record of one account: its current and previous value, whether auto-away set
// the current one, and the global values that follow it. A change made other than by
// auto-away is kept as the account's last state for the next start.

#include <QList>
#include <QObject>
#include <QString>
#include <QWeakPointer>

#include "AccountState/state.h"

class GlobalState;
class ProtocolPlugin;

class AccountState : public QObject
{
    Q_OBJECT
public:
    // kind is "im" or "community"; both values start as state.
    AccountState(QString id, QString pluginName, State state, QString kind);
    ~AccountState() override;

    bool isAutoAwayState() const;
    // Null is ignored; a parent already present is appended again.
    void addParent(GlobalState *parent);
    // Every parent takes the state number of currentState; the argument is not read.
    void setParentNewState(State state);
    // Replaces currentState only: no save, the parents are not told.
    void accountChanged(State state);
    // The one way a value moves into previousState; see the rules in the source.
    void setNewState(State state, bool autoAwayChange);
    // Writes "lastDescription", then "lastState" (as a number) to the account's plugin
    // properties, unenciphered: to the plugin the record was made from while it lives and
    // still has the record's id, otherwise to the loaded protocol account with the record's
    // id, if there is one.
    void saveLastState(State state);
    // Whether the record was made from an account that now goes by another id (a renamed
    // account): such a record no longer acts on that account. The account is asked for its id
    // again only once its properties were written other than by this record, or after
    // forgetAccountId().
    bool isOutdated() const;
    // The account may go by another id than the record last saw (it was announced as added or
    // changed, or it reported under an id without a record): the next check asks it again.
    void forgetAccountId();

    QString id;
    QString pluginName;
    State previousState;
    State currentState;
    bool autoAway;
    QList<GlobalState *> parents;
    QString kind;
    bool mainAccount;
    // The instant-messaging account the record was made from, if any.
    QWeakPointer<ProtocolPlugin> plugin;

private:
    // The account's id as last asked; asking reads the account's settings, and a change of
    // every account asks about each of them.
    QString accountId(const ProtocolPlugin &account) const;

    mutable QString seenId;
    mutable const ProtocolPlugin *seenAccount = nullptr;
    mutable quint64 seenRevision = 0;
};

#endif
