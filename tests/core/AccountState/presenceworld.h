#ifndef TESTS_PRESENCEWORLD_H
#define TESTS_PRESENCEWORLD_H

// What the presence code stands on, built for real: a scratch profile with its settings, the
// event hub, the plugin loader over the fixture plugins (with the scheduler and its worker
// thread) and a capture of every log line. Accounts are written to the settings and loaded
// the way the loader loads them; the fixture "StateCommand" runs are read back from the log.

#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "AccountState/state.h"
#include "logcapture.h"
#include "scratchprofile.h"

class AccountState;
class CommunityPlugin;
class Plugin;
class ProtocolPlugin;
class Settings;

// One run of the fixture "StateCommand" on the worker thread.
struct StateCommandRun
{
    QString thread;
    QString properties;
    QString account;
    QString accountType;
    QString description;
    QString descriptionType;
    QString status;
    QString statusType;

    bool operator<(const StateCommandRun &other) const;
    bool operator==(const StateCommandRun &other) const;
};

class PresenceWorld
{
public:
    // Create it in initTestCase, once the test library has installed its log handler.
    explicit PresenceWorld(const QString &profile);
    ~PresenceWorld();

    Settings &settings();
    // Every line so far; never cleared, so that positions in it stay valid.
    QStringList logLines() const;
    // The lines after the first mark lines that contain text.
    QStringList linesSince(int mark, const QString &text) const;
    void setStatusOptions(bool useLast, const QVariant &defaultState,
                          const QString &awayDescription);

    // Writes the account's properties (login and protocol among them) below
    // "plugins.<plugin>.<key>" and loads it without scheduling checks.
    QSharedPointer<ProtocolPlugin> addImAccount(const QString &key, const QVariantMap &properties);
    QSharedPointer<CommunityPlugin> addCommunityAccount(const QString &key,
                                                        const QVariantMap &properties);
    // The product's network, with the given login.
    static QVariantMap imProperties(const QString &login, const QVariantMap &more = {});

    // Returns once every command queued before the call has run on the worker thread.
    bool drainCommands();
    // The "StateCommand" runs logged so far, in the order they ran.
    QList<StateCommandRun> commandRuns() const;
    // A run on the worker thread with the properties the presence controller sets.
    static StateCommandRun run(const QString &account, const QString &description, int status);
    // Runs as the log shows them, in a stable order, for comparing sets.
    static QList<StateCommandRun> sorted(QList<StateCommandRun> runs);

private:
    QSharedPointer<Plugin> load(const QString &plugin, const QString &key,
                                const QVariantMap &properties);

    ScratchProfile scratch;
    QScopedPointer<LogCapture> capture;
};

char *toString(const StateCommandRun &run);

// A presence value as a state change builds it: no display names.
State value(int state, const QString &description);
// The records' ids, sorted, for comparing sets.
QStringList sortedIds(const QList<AccountState *> &records);

#endif
