// The main program's web page: its browser identity as a server on 127.0.0.1 receives it,
// alerts and console lines in the log, and the JavaScript heartbeat on real off-screen pages
// with a clock the test drives.

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrl>
#include <QWebFrame>
#include <QWebSettings>

#include "CommonGui/webpage.h"
#include "CommonGui/webpageheartbeat.h"
#include "localwebserver.h"
#include "logcapture.h"
#include "schedulerclock.h"
#include "testmain.h"

namespace {

const QString failedLine = QStringLiteral("Javascript heartbeat check failed");
const QString installLine = QStringLiteral("Installing javascript heartbeat");

class ManualClock : public SchedulerClock
{
public:
    qint64 msecsNow() const override { return now; }
    void advance(qint64 msecs) { now += msecs; }

private:
    qint64 now = 5000;
};

// Counts the installs that reach a subclass.
class CountingPage : public WebPage
{
public:
    using WebPage::WebPage;
    int installs = 0;
    void installJavascriptHeartbeat() override
    {
        ++installs;
        WebPage::installJavascriptHeartbeat();
    }
};

// The identity QtWebKit itself makes.
class PlainPage : public QWebPage
{
public:
    using QWebPage::userAgentForUrl;
};

QString heartbeatPage()
{
    return QStringLiteral(FIXTURES_DIR "/pages/heartbeat.html");
}

bool load(QWebPage &page, const QUrl &url, bool *ok = nullptr)
{
    QSignalSpy finished(&page, &QWebPage::loadFinished);
    page.mainFrame()->load(url);
    if (!finished.wait(20000) && finished.isEmpty())
        return false;
    if (ok)
        *ok = finished.first().first().toBool();
    return true;
}

QVariant run(QWebPage &page, const QString &script)
{
    return page.mainFrame()->evaluateJavaScript(script);
}

// An address on 127.0.0.1 where nothing listens.
QUrl closedAddress()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/gone").arg(port));
}

} // namespace

class TestWebPage : public QObject
{
    Q_OBJECT

private slots:
    void switchesScriptAndPluginsOnForItself()
    {
        WebPage page;
        QVERIFY(page.settings()->testAttribute(QWebSettings::JavascriptEnabled));
        QVERIFY(page.settings()->testAttribute(QWebSettings::PluginsEnabled));
        QCOMPARE(page.settings() == QWebSettings::globalSettings(), false);
    }

    void theServerReceivesTheRewrittenIdentity()
    {
        LocalWebServer server;
        QVERIFY(server.start());
        server.setPage("/who", 200, "text/html", "<html><body>who</body></html>");
        WebPage page;
        QVERIFY(load(page, server.url(QStringLiteral("/who"))));
        QCOMPARE(server.requestCount("/who"), 1);
        const QString sent = QString::fromLatin1(server.requests().first().field("User-Agent"));

        const QString base = PlainPage().userAgentForUrl(server.url(QStringLiteral("/who")));
        QVERIFY2(base.startsWith(QLatin1String("Mozilla/5.0 (")), qPrintable(base));
        const QString platform = base.left(base.indexOf(QLatin1Char(')')));
        QCOMPARE(sent, platform + QStringLiteral("; rv:1.9.1.2) Gecko/20090729 Firefox/3.5.2"));
        QVERIFY(!sent.contains(QLatin1String("AppleWebKit")));
    }

    void rewritesTheIdentity_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("sent");
        const QString tail = QStringLiteral("; rv:1.9.1.2) Gecko/20090729 Firefox/3.5.2");
        QTest::newRow("webkit") << QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/602.1 (KHTML, like Gecko) Version/10.0 Safari/602.1")
                                << QStringLiteral("Mozilla/5.0 (X11; Linux x86_64") + tail;
        QTest::newRow("several parts keep the first") << QStringLiteral("Mozilla/5.0 (A; B) (C) D")
                                                       << QStringLiteral("Mozilla/5.0 (A; B") + tail;
        QTest::newRow("any character for the point") << QStringLiteral("Mozilla/5x0 (Windows) X")
                                                      << QStringLiteral("Mozilla/5x0 (Windows") + tail;
        QTest::newRow("other browser") << QStringLiteral("Opera/9.80 (X11) Presto")
                                       << QStringLiteral("Opera/9.80 (X11) Presto");
        QTest::newRow("lower case") << QStringLiteral("mozilla/5.0 (X11) Gecko")
                                    << QStringLiteral("mozilla/5.0 (X11) Gecko");
        QTest::newRow("empty parentheses") << QStringLiteral("Mozilla/5.0 () Gecko")
                                           << QStringLiteral("Mozilla/5.0 () Gecko");
        QTest::newRow("no closing parenthesis") << QStringLiteral("Mozilla/5.0 (X11 Gecko")
                                                << QStringLiteral("Mozilla/5.0 (X11 Gecko");
        QTest::newRow("nothing after it") << QStringLiteral("Mozilla/5.0 (X11)")
                                          << QStringLiteral("Mozilla/5.0 (X11)");
        QTest::newRow("empty") << QString() << QString();
    }

    void rewritesTheIdentity()
    {
        QFETCH(QString, base);
        QFETCH(QString, sent);
        QCOMPARE(WebPage::rewriteUserAgent(base), sent);
    }

    void alertsAndConsoleLinesGoToTheLogWhileTheScriptGoesOn()
    {
        WebPage page;
        QVERIFY(load(page, QUrl::fromLocalFile(heartbeatPage())));
        LogCapture capture;
        QCOMPARE(run(page, QStringLiteral("alert('na \"dworze\"'); console.log('z konsoli'); 'dalej'")).toString(),
                 QStringLiteral("dalej"));
        QCOMPARE(run(page, QStringLiteral("var child = document.createElement('iframe');"
                                          "document.body.appendChild(child);"
                                          "child.contentWindow.alert('z ramki'); 'dalej'"))
                     .toString(),
                 QStringLiteral("dalej"));

        const QStringList alerts = capture.matching(QStringLiteral("!!! alert:"));
        QCOMPARE(alerts.size(), 2);
        QVERIFY2(alerts.at(0).contains(QLatin1String("CommonGui/webpage.cpp")), qPrintable(alerts.at(0)));
        QVERIFY2(alerts.at(0).endsWith(QLatin1String("!!! alert:  \"na \\\"dworze\\\"\"")), qPrintable(alerts.at(0)));
        QVERIFY2(alerts.at(1).endsWith(QLatin1String("!!! alert:  \"z ramki\"")), qPrintable(alerts.at(1)));
        const QStringList console = capture.matching(QStringLiteral("z konsoli"));
        QCOMPARE(console.size(), 1);
        QVERIFY2(console.first().endsWith(QLatin1String("\"z konsoli\"  (line:  1 , source:  \"\" )")),
                 qPrintable(console.first()));
    }

    void installsTheHeartbeatAfterEveryFinishedLoad()
    {
        CountingPage page;
        QCOMPARE(page.installs, 0);
        bool ok = false;
        QVERIFY(load(page, QUrl::fromLocalFile(heartbeatPage()), &ok));
        QVERIFY(ok);
        QCOMPARE(page.installs, 1);
        QCOMPARE(run(page, QStringLiteral("typeof heartbeat.heartbeat")).toString(),
                 QStringLiteral("function"));
        const QVariant interval = run(page, QStringLiteral("window.__timerForHeartbeat"));
        QCOMPARE(run(page, QStringLiteral("running()")).toList(), QVariantList{interval});
        QCOMPARE(run(page, QStringLiteral("delayOf(window.__timerForHeartbeat)")).toInt(), 3000);

        QVERIFY(load(page, closedAddress(), &ok));
        QVERIFY(!ok);
        QCOMPARE(page.installs, 2);
        QCOMPARE(run(page, QStringLiteral("typeof heartbeat.heartbeat")).toString(),
                 QStringLiteral("function"));
        QVERIFY(run(page, QStringLiteral("window.__timerForHeartbeat")).toInt() > 0);
    }

    void twoInstallsLeaveOneInterval()
    {
        WebPage page;
        QVERIFY(load(page, QUrl::fromLocalFile(heartbeatPage())));
        const QVariant first = run(page, QStringLiteral("window.__timerForHeartbeat"));
        LogCapture capture;
        page.installJavascriptHeartbeat();
        const QVariant second = run(page, QStringLiteral("window.__timerForHeartbeat"));
        QVERIFY(second != first);
        QCOMPARE(run(page, QStringLiteral("running()")).toList(), QVariantList{second});
        // The install logs its line and then the new interval's id alone.
        const QStringList lines = capture.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith(installLine));
        QVERIFY2(lines.at(1).endsWith(QStringLiteral(") QVariant(double, %1)").arg(second.toInt())),
                 qPrintable(lines.at(1)));
    }

    void thePagesIntervalKeepsItAlive()
    {
        ManualClock clock;
        CountingPage page(nullptr, &clock);
        QVERIFY(load(page, QUrl::fromLocalFile(heartbeatPage())));
        LogCapture capture;
        clock.advance(9001);
        run(page, QStringLiteral("fire(window.__timerForHeartbeat)"));
        page.installs = 0;
        run(page, QStringLiteral("heartbeat.check()"));
        QCOMPARE(page.installs, 0);
        QCOMPARE(capture.matching(failedLine), QStringList());
    }

    void silenceOfExactlyNineSecondsPasses()
    {
        ManualClock clock;
        WebPage page;
        QVERIFY(load(page, QUrl::fromLocalFile(heartbeatPage())));
        WebPageHeartbeat heartbeat(&clock);
        QSignalSpy failed(&heartbeat, &WebPageHeartbeat::heartbeatFailed);
        LogCapture capture;
        heartbeat.enable(page.mainFrame());

        clock.advance(9000);
        heartbeat.check();
        QCOMPARE(failed.count(), 0);
        clock.advance(1);
        heartbeat.check();
        QCOMPARE(failed.count(), 1);
        const QStringList warnings = capture.matching(failedLine);
        QCOMPARE(warnings.size(), 1);
        // The prefix, without the thread.
        QVERIFY2(warnings.first().contains(QRegularExpression(
                     QStringLiteral("^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[ CommonGui/webpage.cpp +: *\\d+ \\]: Javascript heartbeat check failed$"))),
                 qPrintable(warnings.first()));

        // Nobody answers: it fails at every check until a beat comes.
        heartbeat.check();
        QCOMPARE(failed.count(), 2);
        run(page, QStringLiteral("heartbeat.heartbeat()"));
        heartbeat.check();
        QCOMPARE(failed.count(), 2);
        clock.advance(9001);
        heartbeat.check();
        QCOMPARE(failed.count(), 3);
    }

    void checkBeforeAnyInstallDoesNothing()
    {
        ManualClock clock;
        WebPageHeartbeat heartbeat(&clock);
        QSignalSpy failed(&heartbeat, &WebPageHeartbeat::heartbeatFailed);
        LogCapture capture;
        clock.advance(60000);
        heartbeat.check();
        QCOMPARE(failed.count(), 0);
        QCOMPARE(capture.lines(), QStringList());
        QVERIFY(!heartbeat.getCheckTimer().isActive());
    }

    void aSilentPageWarnsOnceAndIsReinstalled()
    {
        ManualClock clock;
        CountingPage page(nullptr, &clock);
        QVERIFY(load(page, QUrl::fromLocalFile(heartbeatPage())));
        QCOMPARE(page.installs, 1);
        const QVariant before = run(page, QStringLiteral("window.__timerForHeartbeat"));
        LogCapture capture;

        clock.advance(9001);
        run(page, QStringLiteral("heartbeat.check()"));
        QCOMPARE(capture.matching(failedLine).size(), 1);
        QCOMPARE(page.installs, 2);
        const QVariant after = run(page, QStringLiteral("window.__timerForHeartbeat"));
        QVERIFY(after != before);
        QCOMPARE(run(page, QStringLiteral("running()")).toList(), QVariantList{after});

        // The reinstall restarted the clock.
        run(page, QStringLiteral("heartbeat.check()"));
        QCOMPARE(capture.matching(failedLine).size(), 1);
        QCOMPARE(page.installs, 2);
    }

    void theCheckTimerIsStartedByTheFirstInstallOnly()
    {
        WebPage page;
        QVERIFY(load(page, QUrl::fromLocalFile(heartbeatPage())));
        WebPageHeartbeat heartbeat;
        QVERIFY(!heartbeat.getCheckTimer().isActive());
        heartbeat.enable(page.mainFrame());
        QVERIFY(heartbeat.getCheckTimer().isActive());
        QCOMPARE(heartbeat.getCheckTimer().interval(), 1000);
        QVERIFY(!heartbeat.getCheckTimer().isSingleShot());
        QTRY_VERIFY_WITH_TIMEOUT(heartbeat.getCheckTimer().remainingTime() < 600, 5000);
        const int remaining = heartbeat.getCheckTimer().remainingTime();
        heartbeat.enable(page.mainFrame());
        // Restarted, it would have a whole second again.
        QVERIFY(heartbeat.getCheckTimer().remainingTime() <= remaining);
    }

    // Two silent pages share a clock. The heartbeat of the one deleted goes with it, so its
    // check (due before the kept page's: its timer started first) never reports; the kept
    // page reports its silence once.
    void aDestroyedPageNeverReportsItsHeartbeat()
    {
        ManualClock clock;
        auto *gone = new WebPage(nullptr, &clock);
        QVERIFY(load(*gone, QUrl::fromLocalFile(heartbeatPage())));
        // The page's script sees the heartbeat object itself.
        QPointer<QObject> goneHeartbeat =
            qvariant_cast<QObject *>(run(*gone, QStringLiteral("heartbeat")));
        QVERIFY(goneHeartbeat);
        QSignalSpy goneFailed(goneHeartbeat.data(), SIGNAL(heartbeatFailed()));
        WebPage kept(nullptr, &clock);
        QVERIFY(load(kept, QUrl::fromLocalFile(heartbeatPage())));
        QSignalSpy keptFailed(qvariant_cast<QObject *>(run(kept, QStringLiteral("heartbeat"))),
                              SIGNAL(heartbeatFailed()));
        LogCapture capture;

        delete gone;
        QVERIFY(!goneHeartbeat);
        clock.advance(9001);
        QTRY_COMPARE_WITH_TIMEOUT(keptFailed.count(), 1, 10000);
        QCOMPARE(goneFailed.count(), 0);
        QCOMPARE(capture.matching(failedLine).size(), 1);
    }

    void enableWithoutAFrameIsRefused()
    {
        ManualClock clock;
        WebPage page(nullptr, &clock);
        QVERIFY(load(page, QUrl::fromLocalFile(heartbeatPage())));
        const QVariant interval = run(page, QStringLiteral("window.__timerForHeartbeat"));
        LogCapture capture;
        // The page's script cannot hand over a null frame: the call fails in the script.
        QVERIFY(run(page, QStringLiteral("try { heartbeat.enable(null); 'went through' } "
                                         "catch (e) { 'refused' }"))
                    .toString()
                == QLatin1String("refused"));
        QCOMPARE(run(page, QStringLiteral("running()")).toList(), QVariantList{interval});

        WebPageHeartbeat alone(&clock);
        QSignalSpy failed(&alone, &WebPageHeartbeat::heartbeatFailed);
        alone.enable(nullptr);
        QCOMPARE(capture.matching(QStringLiteral("!!! no frame")).size(), 1);
        QCOMPARE(capture.matching(installLine).size(), 0);
        QVERIFY(!alone.getCheckTimer().isActive());
        clock.advance(20000);
        alone.check();
        QCOMPARE(failed.count(), 0);
    }
};

HOLLET_TEST_MAIN(TestWebPage)
#include "tst_webpage.moc"
