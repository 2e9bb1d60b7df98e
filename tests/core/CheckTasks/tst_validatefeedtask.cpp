// Feed and blog address validation over a local HTTP server: media types, redirect chains,
// error statuses, a server that never answers, abort and cancel.

#include <QtTest>

#include "CheckTasks/validatefeedtask.h"
#include "Plugin/basefeedplugin.h"
#include "Plugin/pluginerror.h"
#include "ieventproxy.h"
#include "ipluginhelper.h"
#include "localwebserver.h"
#include "testmain.h"

namespace {

class TestFeedPlugin : public BaseFeedPlugin
{
    Q_OBJECT
public:
    TestFeedPlugin()
        : BaseFeedPlugin(nullptr)
    {
        connect(this, &TimeoutPlugin::checkStarted, this, [this] { log << QStringLiteral("checkStarted"); });
        connect(this, &TimeoutPlugin::checkFinished, this, [this] { log << QStringLiteral("checkFinished"); });
        connect(this, &TimeoutPlugin::checkCancelled, this, [this] { log << QStringLiteral("checkCancelled"); });
        connect(this, &Plugin::connectionOK, this, [this] { log << QStringLiteral("OK"); });
        connect(this, &Plugin::connectionError, this,
                [this](QSharedPointer<Plugin>, QSharedPointer<PluginError> error) { log << error->getMessage(); });
    }

    QString getId() const override { return QStringLiteral("feed"); }
    void connectToEventProxy(QPointer<IEventProxy>) override {}
    void disconnectFromEventProxy(QPointer<IEventProxy>) override {}
    QString getUrl() const override { return url; }
    QString getDisplayName() const override { return QStringLiteral("Feed"); }
    QSharedPointer<CheckTask> getCheckTask() override { return task; }
    QSharedPointer<CheckTask> getValidateTask() override { return task; }

    QString url;
    QSharedPointer<CheckTask> task;
    QStringList log;
};

const QString notFeed = QStringLiteral("Podany adres nie wskazuje na kanał RSS bądź Atom");
const QString notBlog = QStringLiteral("Podany adres nie jest poprawnym adresem bloga");
const QString connectionError = QStringLiteral("Błąd połączenia");
const QString redirectError =
    QStringLiteral("Serwer przekierowuje żądanie w sposób uniemożliwiający jego zrealizowanie");

} // namespace

class TestValidateFeedTask : public QObject
{
    Q_OBJECT

private:
    LocalWebServer web;
    QSharedPointer<TestFeedPlugin> plugin;
    QSharedPointer<ValidateFeedTask> task;

    QString address(const QString &path) const { return web.url(path).toString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(web.start());
        web.setPage("/rss", 200, "application/rss+xml; charset=utf-8", "<rss/>");
        web.setPage("/atom", 200, "application/atom+xml", "<feed/>");
        web.setPage("/xml", 200, "text/xml", "not even xml");
        web.setPage("/appxml", 200, "application/xml", "<x/>");
        web.setPage("/html", 200, "text/html", "<rss/>");
        web.setPage("/upper", 200, "Text/XML", "<rss/>");
        web.setPage("/blank", 200, "text/xml ; charset=utf-8", "<rss/>");
        web.setPage("/rdf", 200, "application/rdf+xml", "<rdf/>");
        web.setPage("/none", 200, QByteArray(), "<rss/>");
        web.setPage("/broken", 500, "text/xml", "<rss/>");
        web.setPage("/gone", 410, "text/xml", "<rss/>");
        web.setPage("/nocontent", 302, "text/xml", "");
        for (int step = 1; step <= 6; ++step)
            web.setRedirect("/hop" + QByteArray::number(step), "/hop" + QByteArray::number(step - 1));
        web.setRedirect("/hop0", "/rss");
        web.setRedirect("/dir/relative", "../atom", 301);
        web.setRedirect("/tofile", "file:///etc/hostname");
        web.setSilent("/silent");
    }

    void init()
    {
        plugin = (new TestFeedPlugin)->toSharedPointer().staticCast<TestFeedPlugin>();
        task = QSharedPointer<ValidateFeedTask>::create(plugin.toWeakRef());
        plugin->task = task;
    }

    void cleanup()
    {
        task.reset();
        plugin.reset();
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("blog");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("rss with parameters") << "/rss" << false << "OK";
        QTest::newRow("atom") << "/atom" << false << "OK";
        QTest::newRow("text/xml, body not read") << "/xml" << false << "OK";
        QTest::newRow("application/xml") << "/appxml" << false << "OK";
        QTest::newRow("html") << "/html" << false << notFeed;
        QTest::newRow("html for a blog") << "/html" << true << notBlog;
        QTest::newRow("capitals") << "/upper" << false << notFeed;
        QTest::newRow("blank before the semicolon") << "/blank" << false << notFeed;
        QTest::newRow("rdf") << "/rdf" << false << notFeed;
        QTest::newRow("no content type") << "/none" << false << notFeed;
        QTest::newRow("404") << "/missing" << false << notFeed;
        QTest::newRow("404 for a blog") << "/missing" << true << notBlog;
        QTest::newRow("500") << "/broken" << false << connectionError;
        QTest::newRow("410") << "/gone" << false << connectionError;
        QTest::newRow("302 without a target") << "/nocontent" << false << "OK";
        QTest::newRow("1 redirect") << "/hop0" << false << "OK";
        QTest::newRow("5 redirects") << "/hop4" << false << "OK";
        QTest::newRow("6 redirects") << "/hop5" << false << redirectError;
        QTest::newRow("relative redirect") << "/dir/relative" << false << "OK";
        QTest::newRow("redirect to a local file") << "/tofile" << false << redirectError;
    }

    void verdicts()
    {
        QFETCH(QString, path);
        QFETCH(bool, blog);
        QFETCH(QString, verdict);
        plugin->url = address(path);
        task->setBlogCheckTask(blog);
        task->start();
        QVERIFY(task->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!task->isRunning(), 30000);
        QCOMPARE(plugin->log, (QStringList{"checkStarted", verdict, "checkFinished"}));
    }

    void redirectCountStartsAgainWithEveryRun()
    {
        plugin->url = address(QStringLiteral("/hop4"));
        for (int run = 0; run < 2; ++run) {
            plugin->log.clear();
            task->start();
            QTRY_VERIFY_WITH_TIMEOUT(!task->isRunning(), 30000);
            QCOMPARE(plugin->log, (QStringList{"checkStarted", "OK", "checkFinished"}));
        }
    }

    void addressWithoutWebSchemeGetsHttp_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("requested");
        QTest::newRow("no scheme") << "example.org/feed" << "http://example.org/feed";
        QTest::newRow("capital scheme") << "HTTP://example.org/feed" << "http://HTTP://example.org/feed";
        QTest::newRow("https") << "https://example.org/feed" << "https://example.org/feed";
    }

    void addressWithoutWebSchemeGetsHttp()
    {
        QFETCH(QString, entered);
        QFETCH(QString, requested);
        plugin->url = entered;
        QCOMPARE(task->getUrl(), QUrl(requested));
    }

    void schemelessAddressIsFetched()
    {
        plugin->url = address(QStringLiteral("/rss")).mid(int(qstrlen("http://")));
        task->start();
        QTRY_VERIFY_WITH_TIMEOUT(!task->isRunning(), 30000);
        QCOMPARE(plugin->log, (QStringList{"checkStarted", "OK", "checkFinished"}));
    }

    void refusedConnection()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        plugin->url = QStringLiteral("http://127.0.0.1:%1/feed").arg(port);
        task->start();
        QTRY_VERIFY_WITH_TIMEOUT(!task->isRunning(), 30000);
        QCOMPARE(plugin->log, (QStringList{"checkStarted", connectionError, "checkFinished"}));
    }

    void silentServer_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("abort at the time limit") << true
                                                 << QStringList{"checkStarted", connectionError, "checkFinished"};
        QTest::newRow("cancel for an urgent task")
            << false << QStringList{"checkStarted", "checkCancelled", "checkFinished"};
    }

    void silentServer()
    {
        QFETCH(bool, abort);
        QFETCH(QStringList, log);
        plugin->url = address(QStringLiteral("/silent"));
        const int before = web.requestCount("/silent");
        task->start();
        QTRY_COMPARE_WITH_TIMEOUT(web.requestCount("/silent"), before + 1, 30000);
        QVERIFY(task->isRunning());
        if (abort)
            task->abort();
        else
            task->cancel();
        QVERIFY(!task->isRunning());
        QCOMPARE(plugin->log, log);
        // Neither does anything without a request.
        task->abort();
        task->cancel();
        QCOMPARE(plugin->log, log);
    }

    void toStringHidesThePassword()
    {
        plugin->url = QStringLiteral("http://user:secret@example.org/feed");
        QCOMPARE(task->toString(), QStringLiteral("ValidateFeedTask(http://user@example.org/feed)"));
        plugin.reset();
        QCOMPARE(task->toString(), QStringLiteral("ValidateFeedTask()"));
    }
};

HOLLET_TEST_MAIN(TestValidateFeedTask)
#include "tst_validatefeedtask.moc"
