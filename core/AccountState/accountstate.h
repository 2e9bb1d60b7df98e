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
    // account): such a record no longer acts on that account.
    bool isOutdated() const;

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
};

#endif
