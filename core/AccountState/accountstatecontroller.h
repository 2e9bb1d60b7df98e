#ifndef HOLLET_ACCOUNTSTATECONTROLLER_H
#define HOLLET_ACCOUNTSTATECONTROLLER_H

// The process-wide presence controller: keeps the presence of every instant-messaging and
// community account and the global state, applies changes through the protocol plugins'
// "StateCommand" or a community account's mood, follows the plugins' reports and the
// account changes, and switches to away while the user is idle. GUI thread only.

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "AccountState/displaystates.h"
#include "AccountState/state.h"
#include "AccountState/statesettings.h"
#include "Protocol/pconnectionevent.h"
#include "Protocol/pstateevent.h"

class AccountState;
class CommunityPlugin;
class GlobalStateDescription;
class GlobalStateIcon;
class ProtocolPlugin;

class AccountStateController : public QObject
{
    Q_OBJECT
public:
    // Made on the first call, which must come from the GUI thread once the profile's
    // settings, the event hub and the loaded accounts exist.
    static AccountStateController *getInstance();
    // Whether the controller exists; never makes one.
    static bool hasInstance();

    ~AccountStateController() override;

    GlobalStateIcon *getGlobalStateIcon() const;
    GlobalStateDescription *getGlobalStateDescription() const;
    QList<AccountState *> getAccounts() const;
    // A copy of the account's current value; presence 0 with empty texts for an unknown id.
    State getCurrentState(QString id) const;

    // member is a SLOT() or SIGNAL() signature; each call makes one more connection.
    void registerAccountObserver(QObject *receiver, const char *member);
    void unregisterAccountObserver(QObject *receiver, const char *member);
    void registerDescriptionObserver(QObject *receiver, const char *member);
    void registerGlobalStateIconObserver(QObject *receiver, const char *member);
    void registerGlobalStateDescriptionObserver(QObject *receiver, const char *member);

    // Makes the named accounts ("*": all) the ones that share the global description.
    void setAccountDescriptionIds(const QList<QString> &ids);
    QList<QString> getAccountDescriptionLastIds() const;
    QList<QString> getAccountDescriptionLastIdsCommunityOnly() const;
    QList<QString> getAccountDescriptionLastIdsIMOnly() const;

    // Records the value and hands it to the account's plugin, also when it is unchanged.
    void changeSingleState(QString id, Protocol::State state, QString description, bool autoAway,
                           bool notifyDescription);
    // Every instant-messaging account of the global state takes the state, each keeping its
    // description.
    void changeGlobalAccountState(Protocol::State state);
    // The named accounts ("*": all) take the description and become the global
    // description's members.
    void changeGlobalAccountDescription(QList<QString> ids, QString description);
    // Asks every instant-messaging account to go offline; records change when they report.
    void disconnectAllImAccounts();
    // Gives a community account the description as its mood.
    void changeSingleDescription(QString id, QString description);

public slots:
    void onAccountImAdded(QSharedPointer<ProtocolPlugin> plugin);
    void onAccountImDeleted(QSharedPointer<ProtocolPlugin> plugin);
    void onAccountImChanged(QSharedPointer<ProtocolPlugin> plugin, bool refresh);
    void onAccountCommunityAdded(QSharedPointer<CommunityPlugin> plugin);
    void onAccountCommunityDeleted(QSharedPointer<CommunityPlugin> plugin);
    void onAccountCommunityChanged(QSharedPointer<CommunityPlugin> plugin);
    void onProtocolAccountState(ProtocolEvent::StateEvent event);
    void onProtocolConnection(ProtocolEvent::ConnectionEvent event);
    void onIdle();
    void onBack();

signals:
    void accountStateChanged(QString id, State state);
    void globalDescriptionChanged(QString description);
    void descriptionChanged();

private:
    AccountStateController();
    Q_DISABLE_COPY(AccountStateController)

    static void deleteAtExit();

    void loadAccounts();
    void loadGlobalStates();
    void loadList();
    void connectToEventProxy();
    void applyStartStates();

    void changePluginState(AccountState *account, Protocol::State state, QString description);
    void changeStateIdle(bool idle);
    // A member of the global state that the table still holds under its id, and that still
    // acts on its account (not the old record of a renamed one).
    bool isCurrent(const AccountState *account) const;
    // A record made after start-up for an instant-messaging account joins the global state.
    void joinGlobalState(AccountState *account);
    QList<QString> descriptionIds(const QString &kind) const;

    DisplayStates displayStates;
    StateSettings stateSettings;

    static AccountStateController *instance;
};

#endif
