// 50 consecutive scrape checks of a local 200 KB page through the off-screen page service:
// the check thread's wall time per check and the GUI thread's longest block.
// Goal: under 150 ms per check, no GUI block over 50 ms.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtCrypto>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <offscreenpageserver.h>

#include "CheckTasks/checktaskpagescrapper.h"
#include "Community/cmessageevent.h"
#include "Community/retriever.h"
#include "Plugin/communityplugin.h"
#include "Plugin/pluginerror.h"
#include "ipluginhelper.h"
#include "localwebserver.h"

namespace {

// Fifty counted checks; the loop runs one more, and that first run only warms the page up.
constexpr int checks = 50;
// The GUI timer's interval; every gap between ticks beyond this counts as blocking.
constexpr int tickMs = 5;

// A minimal account that gives the scrapper fixed names; its own check and validate tasks are
// null, because the benchmark builds its scrapper directly.
class BenchPlugin : public CommunityPlugin
{
    Q_OBJECT
public:
    BenchPlugin()
        : CommunityPlugin(nullptr)
    {
    }
    QString getLogin() const override { return QStringLiteral("bench"); }
    QString getDisplayName() const override { return QStringLiteral("Bench"); }
    QSharedPointer<CheckTask> getCheckTask() override { return QSharedPointer<CheckTask>(); }
    QSharedPointer<CheckTask> getValidateTask() override { return QSharedPointer<CheckTask>(); }
};

class NewsProcessor : public Community::Retriever
{
    Q_OBJECT
public:
    NewsProcessor(QWeakPointer<CommunityPlugin> plugin, QUrl address)
        : Retriever(plugin)
        , address(address)
    {
    }
    // Starts the retriever first, then loads the page; onPageLoaded follows from that load.
    void start() override
    {
        Retriever::start();
        load(address);
    }
    void onPageLoaded(QUrl) override
    {
        // Once the retriever is no longer running, a late page load requests nothing.
        if (isRunning())
            requestMap({QStringLiteral("li.news .title")});
    }
    void onMap(QHash<QString, QStringList> map) override
    {
        if (!isRunning())
            return;
        // Each element matching the selector becomes one event, so the per-check event count
        // equals the page's news items; with no matches the check still finishes OK with no
        // events.
        for (const QString &title : map.value(QStringLiteral("li.news .title"))) {
            auto *event = new CommunityEvent::MessageEvent(QStringLiteral("bench::bench"),
                                                           CommunityEvent::Event::NotificationType(1));
            event->setTopic(title);
            emitEvent(event);
        }
        finish(StatusOK);
    }

private:
    QUrl address;
};

class NewsScrapper : public CheckTaskPageScrapper
{
    Q_OBJECT
public:
    // The base class takes the account as a TimeoutPlugin, and the same account is kept as a
    // CommunityPlugin so that each processor can be built for it.
    NewsScrapper(QWeakPointer<CommunityPlugin> plugin, QUrl address)
        : CheckTaskPageScrapper(QWeakPointer<TimeoutPlugin>(plugin))
        , account(plugin)
        , address(address)
    {
    }
    QString toString() const override { return QStringLiteral("BenchScrapper"); }
    PageProcessor *createPageProcessor() override { return new NewsProcessor(account, address); }

private:
    QWeakPointer<CommunityPlugin> account;
    QUrl address;
};

// Builds a list of news items, each holding one title span, and stops once the page reaches at
// least 200 * 1024 bytes.
QByteArray bigPage()
{
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>news</title></head><body><ul>";
    // The size is tested before each append, so the page can overshoot by up to one item, and the
    // closing tags are added after that.
    for (int i = 0; page.size() < 200 * 1024; ++i) {
        page += "<li class=\"news\"><span class=\"sender\">Osoba " + QByteArray::number(i)
            + "</span> <span class=\"title\">Wiadomość numer " + QByteArray::number(i)
            + "</span><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p></li>\n";
    }
    return page + "</ul></body></html>";
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });

    LocalWebServer web;
    // Without the local server there is no page to check, so the benchmark exits with status 1.
    if (!web.start())
        return 1;
    const QByteArray page = bigPage();
    web.setPage("/news.html", 200, "text/html; charset=utf-8", page);
    OffscreenPageServer server(CheckTaskWebPage::serverName());

    // The GUI thread's longest gap between two ticks of a short timer.
    QElapsedTimer sinceTick;
    qint64 longestBlock = 0;
    QTimer ticker;
    ticker.setInterval(tickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Measures blocking as the gap since the last tick minus the interval; for example, a 65
        // ms gap records 60 ms. The restart makes each gap count only once.
        longestBlock = std::max(longestBlock, sinceTick.restart() - tickMs);
    });

    QThread checkThread;
    checkThread.start();
    QSharedPointer<BenchPlugin> plugin = (new BenchPlugin)->toSharedPointer().staticCast<BenchPlugin>();
    QSharedPointer<NewsScrapper> task = QSharedPointer<NewsScrapper>::create(
        plugin.staticCast<CommunityPlugin>().toWeakRef(), web.url(QStringLiteral("/news.html")));
    // After the move, the queued calls to the task below run on the check thread.
    task->migrateToThread(&checkThread);

    // These counters are atomic because the direct connections increment them on the check thread
    // while this thread reads them.
    std::atomic<int> finished{0};
    std::atomic<int> events{0};
    std::atomic<int> failures{0};
    QList<qint64> times;
    QElapsedTimer checkClock;
    QObject::connect(plugin.data(), &CommunityPlugin::retrievedEvent, plugin.data(), [&] { ++events; },
                     Qt::DirectConnection);
    QObject::connect(plugin.data(), &Plugin::connectionError, plugin.data(), [&] { ++failures; },
                     Qt::DirectConnection);
    QObject::connect(plugin.data(), &TimeoutPlugin::checkFinished, plugin.data(),
                     [&] {
                         times << checkClock.elapsed();
                         ++finished;
                     },
                     Qt::DirectConnection);

    NewsScrapper *target = task.data();
    // The first check warms the page up and is not counted.
    for (int check = 0; check <= checks; ++check) {
        // Snapshot of the count; the wait below ends only when this check has reported its finish.
        const int before = finished;
        QMetaObject::invokeMethod(target, [&checkClock, target] {
            // Starting the clock on the check thread, immediately before start, keeps the queue
            // delay out of the time.
            checkClock.start();
            target->start();
        }, Qt::QueuedConnection);
        // Once the warm-up check has ended, its time is dropped and GUI block tracking begins, so
        // both figures cover only the 50 counted checks.
        if (check == 1) {
            times.clear();
            longestBlock = 0;
            sinceTick.start();
            ticker.start();
        }
        // The 50 ms cap lets the ticker fire during waits and the finish count be read again.
        while (finished == before)
            app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Let the check thread's tick see the end, as the scheduler would, before the next.
        QMetaObject::invokeMethod(target, [target] { target->afterFinish(); }, Qt::BlockingQueuedConnection);
    }
    ticker.stop();

    qint64 total = 0;
    for (qint64 time : times)
        total += time;
    QList<qint64> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    // The events counter is never reset, so the warm-up check's events are included and the total
    // is divided by checks + 1.
    printf("page size: %d bytes, news items per check: %d\n", int(page.size()), events / (checks + 1));
    printf("checks: %d, failed: %d\n", int(times.size()), int(failures));
    // With 50 sorted times, index 25 is the upper of the two middle values.
    printf("check thread wall time per check: mean %.1f ms, median %lld ms, max %lld ms (goal < 150 ms)\n",
           double(total) / times.size(), sorted.at(sorted.size() / 2), sorted.last());
    printf("GUI thread longest block: %lld ms (goal <= 50 ms)\n", longestBlock);

    // The task and plugin are released on the check thread, and this thread blocks until that
    // finishes before quitting the thread.
    QMetaObject::invokeMethod(QAbstractEventDispatcher::instance(&checkThread), [&] {
        task.reset();
        plugin.reset();
    }, Qt::BlockingQueuedConnection);
    checkThread.quit();
    checkThread.wait();
    return 0;
}

#include "main.moc"
