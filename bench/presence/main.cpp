// Prints what the presence controller costs in the GUI thread with 300 instant-messaging and
// 50 community accounts of the fixture plugins, each against a floor measured in the same
// run: 300 times the work no presence change can do without (two property writes, a command
// made, its three properties set and queued). Also how long the worker thread takes to run the
// commands of a global change. GUI-thread figures are that thread's CPU time, the quickest of
// several runs, so that other work on the machine does not blur them.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtCrypto>

#include <atomic>
#include <ctime>

#include <baseutils.h>

#include "AccountState/accountstatecontroller.h"
#include "Command/command.h"
#include "Command/commandfactory.h"
#include "Command/commandqueue.h"
#include "Plugin/accountsloader.h"
#include "Plugin/pluginloader.h"
#include "Plugin/protocolplugin.h"
#include "aessettingsdriver.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "productinfo.h"
#include "settings.h"
#include "workerthread.h"

namespace {

constexpr int imCount = 300;
constexpr int communityCount = 50;
constexpr int cycles = 1000;
constexpr int repeats = 9;

std::atomic<int> commandsRun{0};

// Lines go nowhere, as a main program without a log would have it; the fixture command's
// runs are counted.
void countCommands(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("StateCommand thread=")))
        ++commandsRun;
}

// Takes every waiting command back off the queue, unrun, so that later runs are timed alone.
void emptyQueue()
{
    while (Command *command = CommandQueue::getInstance()->dequeue())
        delete command;
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// CPU time of the calling thread.
class CpuTimer
{
public:
    CpuTimer() { restart(); }
    void restart() { started = now(); }
    double ms() const { return (now() - started) / 1e6; }

private:
    static qint64 now()
    {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    }
    qint64 started = 0;
};

// One run of step, with the queue emptied after it.
template <class Step>
double timed(Step step, int run)
{
    const CpuTimer timer;
    step(run);
    const double took = timer.ms();
    emptyQueue();
    return took;
}

double quickestOf(double best, double took)
{
    return best < 0 ? took : qMin(best, took);
}

QString ms(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral(" ms");
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    BaseUtils::setProfilesDir(dir.path());
    qInstallMessageHandler(countCommands);

    Settings *settings = Settings::createInstance(
        QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
        QStringLiteral("bench"));
    const QString imPlugin = ProductInfo::protocolPluginName();
    for (int i = 0; i < imCount; ++i) {
        SettingsEntry entry = (*settings)[QStringLiteral("plugins.%1.im%2").arg(imPlugin).arg(i)];
        entry[QStringLiteral("login")] = i == 0 ? QStringLiteral("bench") : QStringLiteral("im%1").arg(i);
        entry[QStringLiteral("protocol")] = ProductInfo::imProtocol();
        entry[QStringLiteral("lastState")] = 2;
        entry[QStringLiteral("lastDescription")] = QStringLiteral("opis %1").arg(i);
    }
    for (int i = 0; i < communityCount; ++i) {
        SettingsEntry entry = (*settings)[QStringLiteral("plugins.fixturecommunity.c%1").arg(i)];
        entry[QStringLiteral("login")] = QStringLiteral("c%1").arg(i);
        entry[QStringLiteral("firstCheckDelay")] = 3600000;
    }
    (*settings)[QStringLiteral("plugins.%1.extra").arg(imPlugin)][QStringLiteral("login")] =
        QStringLiteral("extra");
    (*settings)[QStringLiteral("plugins.%1.extra.protocol").arg(imPlugin)] = ProductInfo::imProtocol();

    EventProxy *hub = EventProxyFactory::getInstance();
    PluginLoader::setWarningPresenter([](const QString &) {});
    PluginLoader *loader = PluginLoader::getInstance();
    loader->enableModule(QStringLiteral("community"));
    QList<QSharedPointer<ProtocolPlugin>> accounts;
    for (int i = 0; i < imCount; ++i)
        accounts << loader->load(imPlugin, QStringLiteral("plugins.%1.im%2").arg(imPlugin).arg(i), true)
                        .objectCast<ProtocolPlugin>();
    // Made later, announced and withdrawn again and again.
    const QSharedPointer<ProtocolPlugin> extra =
        loader->load(imPlugin, QStringLiteral("plugins.%1.extra").arg(imPlugin), true)
            .objectCast<ProtocolPlugin>();
    AccountsLoader::getInstance()->removeAccount(extra);
    out << AccountsLoader::getInstance()->getProtocolAccounts(true).size() << " instant-messaging and "
        << AccountsLoader::getInstance()->getCommunityAccounts().size() << " community accounts\n";

    const CpuTimer timer;
    AccountStateController *controller = AccountStateController::getInstance();
    const double construction = timer.ms();
    emptyQueue();

    // The floor: what 300 changes cannot do without.
    CommandFactory *factory = CommandFactory::getInstance();
    CommandQueue *queue = CommandQueue::getInstance();
    QStringList ids;
    for (const QSharedPointer<ProtocolPlugin> &account : qAsConst(accounts))
        ids << account->getId();
    const auto floorRun = [&](int run) {
        const QString description = QStringLiteral("opis %1").arg(run);
        for (int i = 0; i < accounts.size(); ++i) {
            const QSharedPointer<ProtocolPlugin> &account = accounts.at(i);
            account->setProperty(QStringLiteral("lastDescription"), QVariant(description), false);
            account->setProperty(QStringLiteral("lastState"), QVariant(2 + run % 2), false);
            Command *command = factory->createCommand(QStringLiteral("StateCommand"), imPlugin);
            command->setProperty("account", QVariant(ids.at(i)));
            command->setProperty("description", QVariant(description));
            command->setProperty("status", QVariant(2 + run % 2));
            queue->enqueue(command);
        }
    };
    // Each run changes every account, so each writes their last states.
    const auto changeAll = [controller](int run) {
        controller->changeGlobalAccountState(run % 2 ? Protocol::StateInvisible
                                                     : Protocol::StateDoNotDisturb);
    };
    const auto goAway = [controller](int) { controller->onIdle(); };
    const auto comeBack = [controller](int) { controller->onBack(); };

    // Interleaved, so that the floor and the steps meet the same conditions.
    double floor = -1, global = -1, idle = -1, back = -1;
    for (int i = 0; i < repeats; ++i) {
        floor = quickestOf(floor, timed(floorRun, i));
        // Auto-away switches available accounts only.
        controller->changeGlobalAccountState(Protocol::StateAvailable);
        emptyQueue();
        idle = quickestOf(idle, timed(goAway, i));
        back = quickestOf(back, timed(comeBack, i));
        global = quickestOf(global, timed(changeAll, i));
    }

    const int runBefore = commandsRun;
    controller->changeGlobalAccountState(Protocol::StateAvailable);
    QElapsedTimer drain;
    drain.start();
    double firstRun = -1;
    while (commandsRun < runBefore + imCount) {
        if (firstRun < 0 && commandsRun > runBefore)
            firstRun = msSince(drain);
        QThread::msleep(1);
    }
    const double lastRun = msSince(drain);

    // Measured again right before the cycles, so that both sides meet the same conditions.
    double beforeCycles = -1;
    for (int i = 0; i < repeats; ++i)
        beforeCycles = quickestOf(beforeCycles, timed(changeAll, i));
    for (int i = 0; i < cycles; ++i) {
        hub->onAccountImAdded(extra);
        hub->onAccountImDeleted(extra);
    }
    double afterCycles = -1;
    for (int i = 0; i < repeats; ++i)
        afterCycles = quickestOf(afterCycles, timed(changeAll, i));

    out << "quickest of " << repeats << " runs each\n";
    out << "floor (300 x two property writes, command made, three properties, queued): "
        << ms(floor) << '\n';
    out << "changeGlobalAccountState: " << ms(global) << ", " << QString::number(global / floor, 'f', 2)
        << "x floor (goal within 3x and under 20 ms)\n";
    out << "onIdle: " << ms(idle) << ", " << QString::number(idle / floor, 'f', 2)
        << "x floor (goal within 3x and under 20 ms)\n";
    out << "onBack: " << ms(back) << ", " << QString::number(back / floor, 'f', 2)
        << "x floor (goal within 3x and under 20 ms)\n";
    out << "global change's commands on the worker thread: first ran after " << ms(firstRun)
        << ", last after " << ms(lastRun) << " (the worker drains its queue once every 100 ms tick)\n";
    out << "changeGlobalAccountState after " << cycles << " add/delete cycles: " << ms(afterCycles)
        << ", " << QString::number(afterCycles / beforeCycles, 'f', 2) << "x the same change before them ("
        << ms(beforeCycles) << ", goal within 1.2x)\n";
    out << "construction with 300 start commands: " << ms(construction) << " (goal under 50 ms)\n";
    out.flush();

    WorkerThread::deleteInstance();
    PluginLoader::deleteInstance();
    return 0;
}
