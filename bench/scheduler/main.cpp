// Prints the worker thread's CPU time per tick and the log lines per tick with 300 scheduled
// checks that all finish at once, then on quiet ticks with the same 300 checks waiting.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSharedPointer>
#include <QTextStream>
#include <QThread>
#include <QVector>

#include <atomic>
#include <ctime>

#include "Command/command.h"
#include "Command/commandqueue.h"
#include "checktask.h"
#include "workerthread.h"

namespace {

constexpr int accountCount = 300;
// Each phase enqueues one probe more than its tick count, because report measures the gaps between
// neighbouring probes: 200 busy ticks take 201 probes.
constexpr int busyTicks = 200;
constexpr int quietTicks = 100;

// Atomic because the message handler runs on both the main and the worker thread; logLines counts
// every line from any thread.
std::atomic<qint64> logLines{0};
std::atomic<qint64> workerLogLines{0};
// Stays null until the first probe runs, so lines logged before then count in logLines only.
std::atomic<QThread *> workerThread{nullptr};
std::atomic<int> checksEnded{0};

// Installed as the message handler: the text is dropped and only counted, and counted again when
// it comes from the recorded worker thread.
void countLine(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++logLines;
    if (QThread::currentThread() == workerThread.load())
        ++workerLogLines;
}

// Reads the CPU clock of whichever thread calls it; called from ProbeCommand::redo, it gives the
// worker thread's time, joined into nanoseconds.
qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A check that ends as soon as it starts.
class InstantTask : public CheckTask
{
public:
    // The number gives the name, so 7 yields "account7".
    explicit InstantTask(int number)
        : name(QStringLiteral("account%1").arg(number))
    {
    }
    QString toString() const override { return name; }
    void start() override {}
    void abort() override {}
    void cancel() override {}
    bool isRunning() const override { return false; }
    // Counts finished checks; main waits for this to reach all 300 before the quiet phase.
    void afterFinish() override { ++checksEnded; }

private:
    const QString name;
};

// One snapshot taken by a probe: worker CPU time and both line counters at that moment.
struct Sample
{
    qint64 cpu = 0;
    qint64 lines = 0;
    qint64 workerLines = 0;
};

// Runs at the start of one tick each and notes where the worker thread stands.
class ProbeCommand : public Command
{
public:
    // Holds raw pointers into runTicks' samples and counter; runTicks does not return until every
    // probe has counted itself done. A clone writes to the same sample.
    ProbeCommand(Sample *sample, std::atomic<int> *done)
        : Command(QPointer<IPluginHelper>())
        , sample(sample)
        , done(done)
    {
    }
    QString getName() const override { return QStringLiteral("ProbeCommand"); }
    void setTag(void *) override {}
    Command *clone() const override { return new ProbeCommand(sample, done); }
    void redo() override
    {
        // Recorded first, so lines from the worker are counted from the first probe onwards.
        workerThread = QThread::currentThread();
        sample->cpu = threadCpuNanoseconds();
        sample->lines = logLines;
        sample->workerLines = workerLogLines;
        ++*done;
    }

private:
    Sample *sample;
    std::atomic<int> *done;
};

void waitFor(const std::atomic<int> &done, int count)
{
    // Keeps the main thread's events served while it polls, at most 50 ms of event processing,
    // then a 20 ms sleep per turn.
    while (done < count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

void report(QTextStream &out, const char *phase, const QVector<Sample> &samples)
{
    // Gaps are measured between neighbours: with 201 samples, ticks is 200; if worker CPU went
    // from 10 ms to 30 ms, cpuPerTick is 0.1 ms.
    const int ticks = samples.size() - 1;
    qint64 worst = 0;
    // worst is the largest CPU time spent between any two neighbouring probes.
    for (int i = 0; i < ticks; ++i)
        worst = qMax(worst, samples.at(i + 1).cpu - samples.at(i).cpu);
    const double cpuPerTick = double(samples.last().cpu - samples.first().cpu) / ticks / 1e6;
    const double linesPerTick = double(samples.last().lines - samples.first().lines) / ticks;
    const double workerLinesPerTick =
        double(samples.last().workerLines - samples.first().workerLines) / ticks;
    out << phase << ": " << ticks << " ticks, worker CPU " << QString::number(cpuPerTick, 'f', 4)
        << " ms/tick (worst " << QString::number(worst / 1e6, 'f', 3) << " ms), log lines "
        << QString::number(linesPerTick, 'f', 1) << "/tick (worker thread "
        << QString::number(workerLinesPerTick, 'f', 1) << ")\n";
    out.flush();
}

QVector<Sample> runTicks(int ticks)
{
    // Sized once before any pointer is taken, so the addresses handed to the probes stay fixed.
    QVector<Sample> samples(ticks + 1);
    std::atomic<int> done{0};
    for (Sample &sample : samples)
        CommandQueue::getInstance()->enqueue(new ProbeCommand(&sample, &done));
    waitFor(done, samples.size());
    return samples;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    qInstallMessageHandler(countLine);

    WorkerThread *scheduler = WorkerThread::getInstance();
    // tasks owns the checks; the scheduler is given weak references only, so this list keeps the
    // checks alive.
    QList<QSharedPointer<CheckTask>> tasks;
    for (int i = 0; i < accountCount; ++i) {
        tasks.append(QSharedPointer<CheckTask>(new InstantTask(i)));
        scheduler->schedule(tasks.last().toWeakRef(), 0, 300000, false);
    }
    out << accountCount << " scheduled checks, due at once, each ending as it starts\n";
    report(out, "busy (one hand-off and one result per tick)", runTicks(busyTicks));
    // Waits for all 300 checks to end, so quiet ticks carry no check results.
    waitFor(checksEnded, accountCount);
    report(out, "quiet (all 300 waiting for their interval)", runTicks(quietTicks));

    WorkerThread::deleteInstance();
    // Restores Qt's default handler once the worker is gone.
    qInstallMessageHandler(nullptr);
    return 0;
}
