/*
 * Sets up settings for a profile, the event proxy and the plugin loader, and lets tests add
 * accounts and inspect what ran. Accounts are loaded by first writing their properties under
 * plugins.<plugin>.<key>. drainCommands waits until a marker queued after the pending commands has
 * run. commandRuns then reads the captured "StateCommand" log lines back into StateCommandRun
 * records, and tests compare them with records built by run(), using sorted() to ignore order.
 */
#include "presenceworld.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include "AccountState/accountstate.h"
#include "Command/command.h"
#include "Command/commandqueue.h"
#include "Plugin/communityplugin.h"
#include "Plugin/pluginloader.h"
#include "Plugin/protocolplugin.h"
#include "aessettingsdriver.h"
#include "eventproxyfactory.h"
#include "productinfo.h"
#include "settings.h"
#include "workerthread.h"

namespace {

const QString communityPlugin = QStringLiteral("fixturecommunity");

// Queued behind everything else; notes that the worker thread reached it.
class MarkerCommand : public Command
{
public:
    explicit MarkerCommand(QAtomicInt *reached)
        : Command(nullptr)
        , reached(reached)
    {
    }
    QString getName() const override { return QStringLiteral("Marker"); }
    void setTag(void *) override {}
    // A clone shares the same flag, so a copied marker signals too.
    Command *clone() const override { return new MarkerCommand(reached); }
    // The release store pairs with the acquire load in drainCommands, so work done before the
    // marker is visible once the flag is seen.
    void redo() override { reached->storeRelease(1); }

private:
    QAtomicInt *reached;
};

} // namespace

// Ordering looks only at account, then status, then description. Runs that differ only in thread
// or type names compare equivalent, and std::sort leaves their order unspecified.
bool StateCommandRun::operator<(const StateCommandRun &other) const
{
    return std::tie(account, status, description) < std::tie(other.account, other.status,
                                                             other.description);
}

bool StateCommandRun::operator==(const StateCommandRun &other) const
{
    // Equality, unlike ordering, compares all eight fields.
    return thread == other.thread && properties == other.properties && account == other.account
        && accountType == other.accountType && description == other.description
        && descriptionType == other.descriptionType && status == other.status
        && statusType == other.statusType;
}

// QtTest picks up this overload to print runs when a comparison fails.
char *toString(const StateCommandRun &run)
{
    return QTest::toString(QStringLiteral("%1 %2 account=%3 (%4) description=%5 (%6) status=%7 (%8)")
                               .arg(run.thread, run.properties, run.account, run.accountType,
                                    run.description, run.descriptionType, run.status,
                                    run.statusType));
}

State value(int state, const QString &description)
{
    // The state number is cast to Protocol::State as given. The second and fourth arguments are
    // left empty.
    return State(static_cast<Protocol::State>(state), QString(), description, QString());
}

QStringList sortedIds(const QList<AccountState *> &records)
{
    QStringList ids;
    for (const AccountState *record : records)
        ids << record->id;
    // Sorting lets tests compare ids regardless of the order of the records.
    ids.sort();
    return ids;
}

PresenceWorld::PresenceWorld(const QString &profile)
    : capture(new LogCapture())
{
    Settings::createInstance(
        QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())), profile);
    EventProxyFactory::getInstance();
    // The warning presenter is replaced with a no-op before the loader instance is first created.
    PluginLoader::setWarningPresenter([](const QString &) {});
    PluginLoader::getInstance();
}

PresenceWorld::~PresenceWorld()
{
    WorkerThread::deleteInstance();
    PluginLoader::deleteInstance();
}

Settings &PresenceWorld::settings()
{
    return *Settings::getInstance();
}

QStringList PresenceWorld::logLines() const
{
    return capture->lines();
}

QStringList PresenceWorld::linesSince(int mark, const QString &text) const
{
    // mark is a count of lines taken earlier from logLines().size(). With mark 10 and 15 lines,
    // only the last 5 are searched for text.
    return capture->lines().mid(mark).filter(text);
}

void PresenceWorld::setStatusOptions(bool useLast, const QVariant &defaultState,
                                     const QString &awayDescription)
{
    SettingsEntry status = settings()[QStringLiteral("userconfig.status")];
    // The flag is stored as the text "true" or "false", not as a bool.
    status[QStringLiteral("uselast")] = QVariant(useLast ? QStringLiteral("true")
                                                         : QStringLiteral("false"));
    status[QStringLiteral("default")] = defaultState;
    status[QStringLiteral("awaydescription")] = awayDescription;
}

QVariantMap PresenceWorld::imProperties(const QString &login, const QVariantMap &more)
{
    QVariantMap properties = more;
    // login always overrides any login in more. protocol is only filled in when more has none.
    properties.insert(QStringLiteral("login"), login);
    if (!properties.contains(QStringLiteral("protocol")))
        properties.insert(QStringLiteral("protocol"), ProductInfo::imProtocol());
    return properties;
}

QSharedPointer<Plugin> PresenceWorld::load(const QString &plugin, const QString &key,
                                           const QVariantMap &properties)
{
    // For example, plugins.fixturecommunity.<key> for a community account.
    const QString root = QStringLiteral("plugins.%1.%2").arg(plugin, key);
    SettingsEntry entry = settings()[root];
    entry = QVariant(QString());
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        entry[it.key()] = it.value();
    return PluginLoader::getInstance()->load(plugin, root, true);
}

QSharedPointer<ProtocolPlugin> PresenceWorld::addImAccount(const QString &key,
                                                           const QVariantMap &properties)
{
    // objectCast gives a null pointer when loading fails or the plugin is of another type.
    return load(ProductInfo::protocolPluginName(), key, properties).objectCast<ProtocolPlugin>();
}

QSharedPointer<CommunityPlugin> PresenceWorld::addCommunityAccount(const QString &key,
                                                                   const QVariantMap &properties)
{
    return load(communityPlugin, key, properties).objectCast<CommunityPlugin>();
}

bool PresenceWorld::drainCommands()
{
    QAtomicInt reached;
    CommandQueue::getInstance()->enqueue(new MarkerCommand(&reached));
    QElapsedTimer waited;
    waited.start();
    // QTest::qWait keeps processing events between checks. After 60 seconds without the marker,
    // the result is false.
    while (!reached.loadAcquire()) {
        if (waited.elapsed() > 60000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

QList<StateCommandRun> PresenceWorld::commandRuns() const
{
    // The eight captures are thread, properties, and account, description and status, each
    // followed by its type name. The values are percent-encoded, so they contain no spaces.
    static const QRegularExpression shape(QStringLiteral(
        "StateCommand thread=(\\S+) properties=(\\S*) account=(\\S*) \\((\\S*)\\) "
        "description=(\\S*) \\((\\S*)\\) status=(\\S*) \\((\\S*)\\)$"));
    const auto text = [](const QString &encoded) {
        // Only account, description and status are decoded. The type names are compared as logged.
        return QUrl::fromPercentEncoding(encoded.toLatin1());
    };
    QList<StateCommandRun> runs;
    for (const QString &line : capture->matching(QStringLiteral("StateCommand thread="))) {
        const QRegularExpressionMatch match = shape.match(line);
        if (!match.hasMatch()) {
            // A line with the prefix but another shape is warned about and skipped, so it shows up
            // as a missing run rather than a failure here.
            qWarning() << "Unreadable command line:" << line;
            continue;
        }
        runs.append({match.captured(1), match.captured(2), text(match.captured(3)),
                     match.captured(4), text(match.captured(5)), match.captured(6),
                     text(match.captured(7)), match.captured(8)});
    }
    return runs;
}

StateCommandRun PresenceWorld::run(const QString &account, const QString &description,
                                   int status)
{
    // The class of the scheduler's worker thread.
    return {QStringLiteral("WorkerThreadPriv"), QStringLiteral("account,description,status"), account,
            QStringLiteral("QString"), description, QStringLiteral("QString"),
            QString::number(status), QStringLiteral("int")};
}

QList<StateCommandRun> PresenceWorld::sorted(QList<StateCommandRun> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs;
}
