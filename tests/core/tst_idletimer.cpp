// The idle timer over a scripted source of idle seconds and a test clock: the away
// threshold, settings changes through the hub, a failing source, and the real poll.

#include <QtTest>

#include <dlfcn.h>

#include <idlesource.h>

#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "idletimer.h"
#include "idletimerfactory.h"
#include "scratchprofile.h"
#include "settings.h"
#include "settingstestutil.h"
#include "testmain.h"

namespace {

// Base of the scripted clock; tests move it with addSecs, so only offsets from it matter.
const QDateTime start(QDate(2012, 3, 25), QTime(1, 30), Qt::UTC);

// Answers each poll with the next scripted value; the clock moves only when told.
struct Script
{
    // Readings in poll order. Once they are used up the last one repeats, and an empty list reads
    // as 0, so {30, -1} yields 30, -1, -1 and so on.
    QList<int> seconds;
    QDateTime now = start;
    // Counts polls and indexes seconds; pollRunsOnItsOwn reads it to see that the timer's own poll
    // ran.
    int polls = 0;

    // The returned function reads this Script's fields through this, so changes to seconds made
    // after setSources show up on the next poll.
    IdleTimer::InactiveSeconds source()
    {
        return [this] {
            const int value = seconds.value(polls, seconds.isEmpty() ? 0 : seconds.constLast());
            ++polls;
            return value;
        };
    }
    // Returns now as it is at each call. The clock stands still until a test assigns now, as
    // failingSourceCountsFromConstruction does between polls.
    IdleTimer::Clock clock()
    {
        return [this] { return now; };
    }
};

} // namespace

class TestIdleTimer : public QObject
{
    Q_OBJECT

    ScratchProfile scratch;
    // Shared hub; its onStatusSettingsChanged relay is how the timers in these tests learn that
    // status settings changed.
    EventProxy *hub = nullptr;

    // Writes both status keys as text, with the away time in minutes, then calls the hub relay.
    // Tests such as thresholdChangedWhileIdle expect an existing timer to use the new values on
    // its next poll.
    void configure(const QString &awayTime, bool autoAway)
    {
        Settings &settings = *Settings::getInstance();
        settings[QStringLiteral("userconfig.status.awaytime")] = awayTime;
        settings[QStringLiteral("userconfig.status.autoaway")] =
            autoAway ? QStringLiteral("true") : QStringLiteral("false");
        hub->onStatusSettingsChanged();
    }

    // One poll; returns what it emitted: "" nothing, "T" timeout(), "B" idleTouch().
    static QString poll(IdleTimer &timer)
    {
        QString emitted;
        const QMetaObject::Connection away =
            connect(&timer, &IdleTimer::timeout, [&emitted] { emitted += QLatin1Char('T'); });
        const QMetaObject::Connection back =
            connect(&timer, &IdleTimer::idleTouch, [&emitted] { emitted += QLatin1Char('B'); });
        // Invoking onTimer by name with a direct connection runs one poll synchronously, so both
        // connections see exactly that poll and are removed right after.
        QMetaObject::invokeMethod(&timer, "onTimer", Qt::DirectConnection);
        disconnect(away);
        disconnect(back);
        return emitted;
    }

private slots:
    // Creates the settings singleton on an offline driver before any timer is built, under the
    // profile name "idle".
    void initTestCase()
    {
        QVERIFY(Settings::createInstance(SettingsTest::offlineDriver(), QStringLiteral("idle")));
        hub = EventProxyFactory::getInstance();
    }

    // Deletes the settings singleton created in initTestCase.
    void cleanupTestCase() { delete Settings::getInstance(); }

    // 15 minutes is 900 s. A reading of 900 is not yet away and 901 is, so the threshold must be
    // exceeded, not just reached.
    void freshProfileDefaults()
    {
        // A new profile has auto-away on with 15 minutes: the poll runs from the start.
        IdleTimer timer;
        QVERIFY(timer.isPolling());
        Script script;
        script.seconds = {900, 901};
        timer.setSources(script.source(), script.clock());
        QCOMPARE(poll(timer), QString());
        QCOMPARE(poll(timer), QStringLiteral("T"));
    }

    // At 15 minutes (900 s), 901 gives T, 950 and 2000 stay away with nothing, and 0 gives B. At 0
    // minutes one idle second is enough. A negative time makes even a reading of 0 away, and later
    // readings emit nothing because the state is already away. "soon" behaves like 0.
    void threshold_data()
    {
        QTest::addColumn<QString>("awayTime");
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<QStringList>("emitted");

        QTest::newRow("15 minutes") << "15" << QList<int>{0, 900, 901, 950, 2000, 0, 3}
                                    << QStringList{"", "", "T", "", "", "B", ""};
        QTest::newRow("0 minutes") << "0" << QList<int>{0, 1, 5, 0, 0}
                                   << QStringList{"", "T", "", "B", ""};
        QTest::newRow("negative") << "-1" << QList<int>{0, 0, 100000}
                                  << QStringList{"T", "", ""};
        QTest::newRow("not a number reads as 0") << "soon" << QList<int>{0, 1}
                                                 << QStringList{"", "T"};
    }

    // Settings are written before the timer exists; getTimeIdle then reports the last reading
    // taken.
    void threshold()
    {
        QFETCH(QString, awayTime);
        QFETCH(QList<int>, seconds);
        QFETCH(QStringList, emitted);

        configure(awayTime, true);
        IdleTimer timer;
        Script script;
        script.seconds = seconds;
        timer.setSources(script.source(), script.clock());
        QStringList got;
        for (int i = 0; i < seconds.size(); ++i)
            got << poll(timer);
        QCOMPARE(got, emitted);
        QCOMPARE(timer.getTimeIdle(), seconds.constLast());
    }

    // Every reading fails, so idle time comes from the clock, counted from start. 900 s gives
    // nothing and 901 s gives T; at 5000 s the timer is already away, emits nothing and reports
    // 5000.
    void failingSourceCountsFromConstruction()
    {
        configure(QStringLiteral("15"), true);
        IdleTimer timer;
        Script script;
        script.seconds = {-1};
        timer.setSources(script.source(), script.clock());
        script.now = start.addSecs(900);
        QCOMPARE(poll(timer), QString());
        script.now = start.addSecs(901);
        QCOMPARE(poll(timer), QStringLiteral("T"));
        script.now = start.addSecs(5000);
        QCOMPARE(poll(timer), QString());
        QCOMPARE(timer.getTimeIdle(), 5000);
    }

    // With a 60 s threshold, the first poll reads 30 at start. The next reading fails with the
    // clock 31 s on, so idle becomes 30 + 31 = 61, past 60, which gives T.
    void failingSourceKeepsTheLastReading()
    {
        configure(QStringLiteral("1"), true);
        IdleTimer timer;
        Script script;
        script.seconds = {30, -1};
        timer.setSources(script.source(), script.clock());
        QCOMPARE(poll(timer), QString());
        script.now = start.addSecs(31);
        QCOMPARE(poll(timer), QStringLiteral("T"));
        QCOMPARE(timer.getTimeIdle(), 61);
    }

    // The reading stays at 1000. A 900 s threshold is exceeded, giving T. Raising it to 1200 s
    // puts the user back, giving B. Lowering it to 960 s makes them away again.
    void thresholdChangedWhileIdle()
    {
        configure(QStringLiteral("15"), true);
        IdleTimer timer;
        Script script;
        script.seconds = {1000};
        timer.setSources(script.source(), script.clock());
        QCOMPARE(poll(timer), QStringLiteral("T"));
        configure(QStringLiteral("20"), true);
        QCOMPARE(poll(timer), QStringLiteral("B"));
        configure(QStringLiteral("16"), true);
        QCOMPARE(poll(timer), QStringLiteral("T"));
    }

    void autoAwayOffThenOn()
    {
        configure(QStringLiteral("15"), true);
        IdleTimer timer;
        Script script;
        script.seconds = {1000, 0};
        timer.setSources(script.source(), script.clock());
        QCOMPARE(poll(timer), QStringLiteral("T"));

        // The spies start after the first T, so they count only what follows.
        QSignalSpy away(&timer, &IdleTimer::timeout);
        QSignalSpy back(&timer, &IdleTimer::idleTouch);
        configure(QStringLiteral("15"), false);
        QVERIFY(!timer.isPolling());
        // Switched off, the user's return is not announced; the state stays idle.
        QCOMPARE(poll(timer), QString());
        QCOMPARE(away.count() + back.count(), 0);

        // Turning auto-away back on announces nothing by itself. The next poll, reading 0, emits
        // B, and the one after emits nothing.
        configure(QStringLiteral("15"), true);
        QVERIFY(timer.isPolling());
        QCOMPARE(back.count(), 0);
        QCOMPARE(poll(timer), QStringLiteral("B"));
        QCOMPARE(poll(timer), QString());
    }

    void offAtConstructionDoesNotPoll()
    {
        configure(QStringLiteral("15"), false);
        IdleTimer timer;
        QVERIFY(!timer.isPolling());
    }

    // Waits up to 30 s until the poll period has under 400 ms left. The settings change must
    // restart the period, leaving more than 600 ms.
    void settingsChangeRestartsThePeriod()
    {
        configure(QStringLiteral("15"), true);
        IdleTimer timer;
        QVERIFY(timer.isPolling());
        QTRY_VERIFY_WITH_TIMEOUT(timer.remainingPollTime() < 400, 30000);
        hub->onStatusSettingsChanged();
        QVERIFY(timer.isPolling());
        QVERIFY2(timer.remainingPollTime() > 600, qPrintable(QString::number(timer.remainingPollTime())));
    }

    // A threshold of 0 and a constant reading of 5 make the first poll emit T. The QTRY wait runs
    // the event loop, so the timer's own poll fires.
    void pollRunsOnItsOwn()
    {
        configure(QStringLiteral("0"), true);
        IdleTimer timer;
        Script script;
        script.seconds = {5};
        timer.setSources(script.source(), script.clock());
        QSignalSpy away(&timer, &IdleTimer::timeout);
        QTRY_COMPARE_WITH_TIMEOUT(away.count(), 1, 30000);
        QVERIFY(script.polls >= 1);
    }

    // The C-linkage function that main programs call answers from the idle timer's own
    // source: without a display, "not idle".
    void cLinkageIdleSeconds()
    {
        using Function = int (*)();
        // RTLD_DEFAULT searches the symbols already loaded into the process, so the function must
        // be exported by something this test is linked with.
        const auto found = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, "idletimer_inactive_seconds_windows"));
        QVERIFY(found);
        const QByteArray display = qgetenv("DISPLAY");
        // Both values are read before DISPLAY is restored and before any compare. A failing
        // compare returns from the test and would otherwise leave the variable unset for later
        // tests. isNull separates an unset variable from an empty one, so only a value that was
        // set gets put back.
        qunsetenv("DISPLAY");
        const int withoutDisplay = found();
        const int fromTheSource = IdleSource::inactiveSeconds();
        if (!display.isNull())
            qputenv("DISPLAY", display);
        QCOMPARE(withoutDisplay, 0);
        QCOMPARE(fromTheSource, 0);
    }

    // Repeated getInstance() calls must give one timer, which polls under the 15-minute auto-away
    // setting. A direct poll through the real source must then leave the idle time at 0.
    void factoryKeepsOneTimer()
    {
        configure(QStringLiteral("15"), true);
        IdleTimer *timer = IdleTimerFactory::getInstance();
        QVERIFY(timer);
        QCOMPARE(IdleTimerFactory::getInstance(), timer);
        QVERIFY(timer->isPolling());
        // Without a display the platform reports "not idle": the idle time stays put.
        qunsetenv("DISPLAY");
        QMetaObject::invokeMethod(timer, "onTimer", Qt::DirectConnection);
        QCOMPARE(timer->getTimeIdle(), 0);
    }
};

// The moc include after this line is needed because TestIdleTimer declares Q_OBJECT inside this
// .cpp file.
HOLLET_TEST_MAIN(TestIdleTimer)
#include "tst_idletimer.moc"
