// OpenSocial checks end to end against a local OAuth 1.0 service: the request token, its
// authorisation by a page processor on the real off-screen page, the access token stored
// enciphered, signed GET/POST/PUT with the body hash, JSON replies and the failures.

#include <QFile>
#include <QThread>
#include <QtTest>

#include <offscreenpageserver.h>

#include "aessettingsdriver.h"
#include "opensocialfakes.h"
#include "Plugin/pluginhelper.h"
#include "scratchprofile.h"
#include "settings.h"
#include "settingshelper.h"
#include "testmain.h"

// Runs OpenSocial check tasks end to end against a local OAuth service and an off-screen page
// server, with plugin and task working on a separate check thread. Each test gets a fresh service,
// plugin and task from init(), scripts the REST requests and replies, and starts the task by a
// queued call. It then compares the shared log, the service's counters and recorded calls, and the
// saved settings file. A message handler records every Qt message so secrets can be searched for.
// RUN_CHECK() clears the log, starts one check and polls up to 60000 ms for checkFinished.
#define RUN_CHECK()                                                                                \
    do {                                                                                           \
        startCheck();                                                                              \
        QTRY_VERIFY_WITH_TIMEOUT(log.read().contains(QStringLiteral("checkFinished")), 60000);     \
    } while (false)

namespace {

const QString profile = QStringLiteral("opensocial");
const QString password = QStringLiteral("Secret-123");
// Settings prefix of the plugin's keys: init() writes the login under it and cleanup() removes the
// whole subtree, so tokens stored by one test never reach the next.
const QString root = QStringLiteral("plugins.opensocial.tester");
// Exact log line of a failed connection, expected by several failures rows and by the abort and
// refused-exchange tests.
const QString connectionError = QStringLiteral("connectionError:Błąd połączenia");

// Text of every Qt message since init() cleared it, scanned by pageAuthorisationEndToEnd for
// tokens and secrets.
SharedLog messages;
QtMessageHandler previousHandler = nullptr;

// Copies each message into messages, then hands it to the handler installed before this one, so
// normal output and QTest's own handling are kept.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    messages.write(message);
    previousHandler(type, context, message);
}

// Receives the window requests in the GUI thread, as the main program's factory does.
class WindowFactory : public QObject
{
    Q_OBJECT
public:
    // Counts window requests that carried a plugin; tests poll it with QTRY_COMPARE, so the count
    // may rise after the check has already logged checkFinished.
    int requests = 0;

public slots:
    // A null plugin is not counted, so a request for a plugin already destroyed leaves the count
    // unchanged.
    void showAuthorizationWindow(QSharedPointer<CommunityPlugin> plugin)
    {
        if (plugin)
            ++requests;
    }
};

} // namespace

// The scratch profile, check thread and page server live for the whole test case, while service,
// plugin and task are rebuilt in init() and dropped in cleanup().
class TestCheckTaskOpenSocial : public QObject
{
    Q_OBJECT

private:
    ScratchProfile scratch;
    QThread checkThread;
    QScopedPointer<PluginHelper> helper;
    QScopedPointer<OffscreenPageServer> pageServer;
    QScopedPointer<LocalOAuthServer> service;
    QSharedPointer<TestOpenSocialPlugin> plugin;
    QSharedPointer<TestOpenSocialTask> task;
    WindowFactory factory;
    // Shared log of plugin and task, written on the check thread and read here; init() moves what
    // plugin init wrote into initLines before clearing it.
    SharedLog log;
    QStringList initLines;

    // Starts one check on the check thread; RUN_CHECK() waits for its end.
    void startCheck()
    {
        // Cleared before the start so RUN_CHECK() cannot see a checkFinished left over from an
        // earlier run.
        log.clear();
        TestOpenSocialTask *target = task.data();
        // Queued, so start() runs on the check thread after migrateToThread() has moved the task
        // there; the fixture keeps task alive while the call is pending.
        QMetaObject::invokeMethod(target, [target] { target->start(); }, Qt::QueuedConnection);
    }

    // Runs a call in the check thread, where plugin and task live.
    void onCheckThread(std::function<void()> call)
    {
        // Posts call to the check thread's event dispatcher and blocks until it has run there, so
        // whatever it changed is visible on return; calling this from the check thread itself
        // would deadlock.
        QMetaObject::invokeMethod(QAbstractEventDispatcher::instance(&checkThread), call,
                                  Qt::BlockingQueuedConnection);
    }

    // Builds one scripted REST request; body defaults to empty, as the GET requests leave it.
    static ScriptedRequest request(const QByteArray &method, const QString &path, const QVariantMap &body = {})
    {
        ScriptedRequest scripted;
        scripted.method = method;
        scripted.path = path;
        scripted.body = body;
        return scripted;
    }

    // Returns the raw stored settings text so tests can check which names and values appear in
    // clear; an unreadable file gives an empty string.
    QString settingsFileText() const
    {
        QFile file(Settings::getInstance()->fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    // Registers the shared-pointer type so window requests can cross threads, derives the settings
    // key from profile and password (0 is the expected result) and creates the single Settings
    // instance before anything reads settings.
    void initTestCase()
    {
        qRegisterMetaType<QSharedPointer<CommunityPlugin>>("QSharedPointer<CommunityPlugin>");
        QString keyHex;
        QCOMPARE(SettingsHelper::getLocalSettingsKey(profile, password, keyHex), 0);
        Settings *settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, keyHex)), profile);
        QVERIFY(settings);
        helper.reset(new PluginHelper(nullptr, nullptr, nullptr, nullptr, settings, nullptr));
        pageServer.reset(new OffscreenPageServer(CheckTaskWebPage::serverName()));
        CommunityPlugin::setAuthorizationWindowFactory(&factory);
        checkThread.start();
        // Waits until the thread owns an event dispatcher, since onCheckThread() posts to it and
        // would get null before the thread runs.
        QTRY_VERIFY(QAbstractEventDispatcher::instance(&checkThread));
        previousHandler = qInstallMessageHandler(recordMessage);
    }

    // Restores the earlier handler, then stops the check thread before the page server and
    // Settings are destroyed, so no check code runs against them.
    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        checkThread.quit();
        checkThread.wait();
        pageServer.reset();
        delete Settings::getInstance();
    }

    void init()
    {
        // A new service per test starts its token counters, scripted replies and recorded calls at
        // zero; the consumer secret holds '/', '=' and '&', which signing must encode.
        service.reset(new LocalOAuthServer("test-consumer", "consumer secret/=&"));
        QVERIFY(service->start());
        (*Settings::getInstance())[root + QStringLiteral(".login")] = QStringLiteral("tester");
        // The plugin creates its own shared pointer; staticCast returns the test type.
        plugin = (new TestOpenSocialPlugin(helper.data(), *service, &log))
                     ->toSharedPointer()
                     .staticCast<TestOpenSocialPlugin>();
        // The task holds only a weak reference to the plugin and receives the service's authorise
        // address.
        task = QSharedPointer<TestOpenSocialTask>::create(plugin.toWeakRef(),
                                                          service->url(QStringLiteral("/oauth/authorize")).toString(),
                                                          &log);
        // Assigned before init() so plugin initialisation already sees its task.
        plugin->task = task;
        plugin->init();
        // From here the task runs on the check thread, so tests reach it through startCheck() or
        // onCheckThread().
        task->migrateToThread(&checkThread);
        messages.clear();
        factory.requests = 0;
        // Whatever plugin init logged is kept for initRunsTheVariablesOncePerPluginInit, then
        // cleared so each test's log starts empty.
        initLines = log.read();
        log.clear();
    }

    void cleanup()
    {
        // Both pointers are dropped on the check thread where the objects live, and the blocking
        // call finishes before the settings are cleared and the service is stopped.
        onCheckThread([this] {
            task.reset();
            plugin.reset();
        });
        Settings::getInstance()->remove(root);
        service.reset();
    }

    // Plugin init logs initVariables exactly once and leaves the check task uninitialised.
    void initRunsTheVariablesOncePerPluginInit()
    {
        QCOMPARE(initLines.count(QStringLiteral("initVariables")), 1);
        QVERIFY(!plugin->wasCheckTaskInitialized());
    }

    // Default method: request token, authorisation by the page processor, exchange for the access
    // token, then three signed REST calls whose JSON replies are parsed.
    void pageAuthorisationEndToEnd()
    {
        task->requests = {request("GET", QStringLiteral("/people/@me")),
                          request("POST", QStringLiteral("/activities/@me"), {{"title", "Cześć"}}),
                          request("PUT", QStringLiteral("/status/@me"), {{"mood", "happy"}})};
        // A space and a comma in a query parameter must survive both the request and the signature
        // check below.
        task->requests[0].parameters.insert("fields", "name,thumbnail url");
        service->setRestReply("/rest/people/@me", 200, "{\"entry\":{\"name\":\"Tester\"}}");
        service->setRestReply("/rest/activities/@me", 200, "{\"created\":true}");
        // An array reply checks that replies other than JSON objects are kept too.
        service->setRestReply("/rest/status/@me", 200, "[1,2,3]");
        RUN_CHECK();

        QCOMPARE(log.read(), (QStringList{"checkStarted", "processor made", "afterAuthorization:1:5000:stored=access-1",
                                          "retrieveData", "connectionOK", "checkFinished"}));
        QCOMPARE(service->requestTokensIssued(), 1);
        QCOMPARE(service->accessTokensIssued(), 1);
        QCOMPARE(service->signatureFailures(), 0);
        QVERIFY(plugin->hasValidAccessToken());
        // After the exchange the request token is neither valid nor authorised any more.
        QVERIFY(!plugin->isRequestTokenAuthorized());
        QVERIFY(!plugin->hasValidRequestToken());

        // The requests go out side by side: the server may see them in any order.
        QMap<QByteArray, LocalOAuthServer::RestCall> calls;
        for (const LocalOAuthServer::RestCall &call : service->restCalls()) {
            QVERIFY2(call.signatureValid, call.method.constData());
            calls.insert(call.method, call);
        }
        // QMap sorts its keys, so this holds whatever order the three calls arrived in.
        QCOMPARE(calls.keys(), (QList<QByteArray>{"GET", "POST", "PUT"}));
        QCOMPARE(calls["GET"].parameters.value("fields"), QByteArray("name,thumbnail url"));
        // Only the PUT carries a body hash, and it must match the body; GET and POST go out
        // without one.
        QVERIFY(!calls["GET"].hasBodyHash);
        QCOMPARE(calls["POST"].contentType, QByteArray("application/json"));
        // The non-ASCII title checks that the JSON body keeps UTF-8 text intact.
        QCOMPARE(QJsonDocument::fromJson(calls["POST"].body).toVariant().toMap().value("title").toString(),
                 QStringLiteral("Cześć"));
        QVERIFY(!calls["POST"].hasBodyHash);
        QVERIFY(calls["PUT"].hasBodyHash);
        QVERIFY(calls["PUT"].bodyHashValid);

        QList<QVariant> replies = task->receivedReplies();
        QCOMPARE(replies.size(), 3);
        // The array reply arrives as a list of ints.
        QVERIFY(replies.contains(QVariant(QVariantList{1, 2, 3})));

        // Stored, and stored enciphered.
        QCOMPARE(plugin->property(QStringLiteral("access_token")).toString(), QStringLiteral("access-1"));
        // The file is written out so its raw text can be searched: the key name appears in clear,
        // but neither the token value nor its secret does.
        QVERIFY(Settings::getInstance()->saveXml());
        const QString file = settingsFileText();
        QVERIFY(file.contains(QStringLiteral("access_token")));
        QVERIFY(!file.contains(QStringLiteral("access-1")));
        QVERIFY(!file.contains(QStringLiteral("access secret")));

        // No token, secret or signed address reaches a log line.
        for (const QString &line : messages.read()) {
            // Token values, secrets and OAuth parameter names are each searched for in every
            // recorded message.
            for (const char *secret : {"request-1", "access-1", "access secret", "request secret",
                                       "oauth_signature", "oauth_token", "consumer secret"})
                QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
        }
    }

    // With an access token already stored, the check skips the request token and authorisation and
    // goes directly to retrieveData.
    void storedTokenGoesStraightToTheData()
    {
        plugin->setProperty(QStringLiteral("access_token"), QStringLiteral("kept"), true);
        plugin->setProperty(QStringLiteral("access_token_secret"), QStringLiteral("kept secret"), true);
        RUN_CHECK();
        QCOMPARE(log.read(), (QStringList{"checkStarted", "retrieveData", "connectionOK", "checkFinished"}));
        QCOMPARE(service->requestTokensIssued(), 0);
    }

    // Method 0 asks for a window instead of using the page processor: the check ends cancelled,
    // without a connection status, and keeps the request token for the window.
    void windowMethodAsksForTheWindowAndEndsWithoutStatus()
    {
        task->method = 0;
        RUN_CHECK();
        QCOMPARE(log.read(), (QStringList{"checkStarted", "checkCancelled", "checkFinished"}));
        QCOMPARE(service->requestTokensIssued(), 1);
        // The request reaches the factory asynchronously in the GUI thread, hence the polling.
        QTRY_COMPARE(factory.requests, 1);
        QVERIFY(plugin->hasValidRequestToken());
        // The next check offers the same request token again.
        RUN_CHECK();
        // No new token is issued: the kept request token is offered with a second window request.
        QCOMPARE(service->requestTokensIssued(), 1);
        QTRY_COMPARE(factory.requests, 2);
    }

    // Columns: the status the service returns for token requests (0 for none), whether the task
    // has a processor, whether the processor approves, a REST path answered with 500, and the
    // expected error line.
    void failures_data()
    {
        QTest::addColumn<int>("tokenFailure");
        QTest::addColumn<bool>("withProcessor");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QByteArray>("restFailure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("accessFailureAnnounced");
        QTest::newRow("request token refused") << 401 << true << true << QByteArray() << connectionError << false;
        // Without a processor a distinct error line is expected rather than connectionError.
        QTest::newRow("no processor") << 0 << false << true << QByteArray()
                                      << QStringLiteral("connectionError:Procedura logowania niezdefiniowana")
                                      << false;
        QTest::newRow("authorisation denied") << 0 << true << false << QByteArray() << connectionError << false;
        QTest::newRow("REST request fails") << 0 << true << true << QByteArray("/rest/people/@me")
                                            << connectionError << false;
    }

    // Whatever fails, checkFinished is the last line, the task stops and no request token is left
    // authorised.
    void failures()
    {
        QFETCH(int, tokenFailure);
        QFETCH(bool, withProcessor);
        QFETCH(bool, approve);
        QFETCH(QByteArray, restFailure);
        QFETCH(QString, error);
        service->setTokenFailure(tokenFailure);
        task->withProcessor = withProcessor;
        task->approve = approve;
        task->requests = {request("GET", QStringLiteral("/people/@me"))};
        if (!restFailure.isEmpty())
            service->setRestReply(restFailure, 500, "{\"error\":\"broken\"}");
        RUN_CHECK();
        const QStringList lines = log.read();
        // The whole log is printed on failure so the failing step can be seen.
        QVERIFY2(lines.contains(error), qPrintable(lines.join(" | ")));
        QCOMPARE(lines.last(), QStringLiteral("checkFinished"));
        // Polled, since the task finishes on the check thread.
        QTRY_VERIFY(!task->isRunning());
        QVERIFY(!plugin->isRequestTokenAuthorized());
    }

    // The first run with method 0 only obtains a request token; the test then marks it authorised
    // and makes the service refuse the exchange. The second run goes straight to the exchange,
    // announces afterAuthorization with 0 and an empty stored token, logs connectionError and
    // drops all three token states.
    void failedAccessTokenIsAnnouncedAndStartsOver()
    {
        // An authorised request token that the service then refuses to exchange.
        task->method = 0;
        RUN_CHECK();
        onCheckThread([this] { plugin->requestTokenAuthorizedForTest(); });
        service->setTokenFailure(401);
        RUN_CHECK();
        const QStringList lines = log.read();
        QCOMPARE(lines, (QStringList{"checkStarted", "afterAuthorization:0:5000:stored=", connectionError,
                                     "checkFinished"}));
        QVERIFY(!plugin->hasValidRequestToken());
        QVERIFY(!plugin->isRequestTokenAuthorized());
        QVERIFY(!plugin->hasValidAccessToken());
    }

    // Loading and then destroying a stored token on the check thread clears the property and the
    // file text and does not announce afterAuthorization.
    void destroyingTheTokenAnnouncesNothing()
    {
        plugin->setProperty(QStringLiteral("access_token"), QStringLiteral("kept"), true);
        plugin->setProperty(QStringLiteral("access_token_secret"), QStringLiteral("kept secret"), true);
        onCheckThread([this] {
            plugin->loadAccessToken();
            plugin->destroyAccessToken();
        });
        QVERIFY(!log.read().join(' ').contains(QStringLiteral("afterAuthorization")));
        QCOMPARE(plugin->property(QStringLiteral("access_token")).toString(), QString());
        QVERIFY(!plugin->hasValidAccessToken());
        QVERIFY(Settings::getInstance()->saveXml());
        QVERIFY(!settingsFileText().contains(QStringLiteral("kept")));
    }

    // A window closed before any token exists logs only the authorisation error line, without
    // checkStarted or checkFinished.
    void closedWindowWithoutTokenIsAnAuthorisationError()
    {
        onCheckThread([this] { plugin->onAuthorizationWindowClose(); });
        QCOMPARE(log.read(), QStringList{"connectionError:Błąd autoryzacji użytkownika"});
    }

    // Space, '?', '#' and a non-ASCII letter are percent-encoded as UTF-8 bytes, so they stay in
    // the path instead of starting a query or fragment, and the signature is computed over the
    // encoded path.
    void pathsArePercentEncoded()
    {
        task->requests = {request("GET", QStringLiteral("/albums/zdjęcia i filmy?x#y"))};
        service->setRestReply("/rest/albums/zdj%C4%99cia%20i%20filmy%3Fx%23y", 200, "{}");
        RUN_CHECK();
        const QList<LocalOAuthServer::RestCall> calls = service->restCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].path, QByteArray("/rest/albums/zdj%C4%99cia%20i%20filmy%3Fx%23y"));
        QVERIFY(calls[0].signatureValid);
        QVERIFY(log.read().contains(QStringLiteral("connectionOK")));
    }

    // A reply that arrives for an aborted run must not count as an answer for the next run.
    void repliesOfAnEarlierRunDoNotCount()
    {
        task->requests = {request("GET", QStringLiteral("/slow"))};
        // A held reply is not sent until releaseHeld(), so the first run is still waiting when it
        // is aborted.
        service->setHeldRest("/rest/slow", 200, "{\"run\":1}");
        startCheck();
        QTRY_COMPARE_WITH_TIMEOUT(service->heldCount(), 1, 60000);
        // The call blocks, so the error line is already logged when it returns.
        onCheckThread([this] { task->abort(); });
        QVERIFY(log.read().contains(connectionError));

        // The second run waits for two answers of its own; the first run's comes in between.
        task->clearReplies();
        task->requests = {request("GET", QStringLiteral("/second")), request("GET", QStringLiteral("/third"))};
        service->setHeldRest("/rest/second", 200, "{\"run\":2}");
        service->setHeldRest("/rest/third", 200, "{\"run\":2}");
        startCheck();
        // Three held replies: the first run's /slow plus the two of this run.
        QTRY_COMPARE_WITH_TIMEOUT(service->heldCount(), 3, 60000);
        // All three are released together, so the stale reply arrives among the new ones.
        QCOMPARE(service->releaseHeld(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(log.read().contains(QStringLiteral("checkFinished")), 60000);
        // Only this run's two replies are stored, each carrying run 2, and no request is left
        // pending, so the stale reply was neither counted nor awaited.
        QTRY_COMPARE(task->receivedReplies().size(), 2);
        for (const QVariant &reply : task->receivedReplies())
            QCOMPARE(reply.toMap().value("run").toInt(), 2);
        QVERIFY(log.read().contains(QStringLiteral("connectionOK")));
        QCOMPARE(task->getPendingRequests(), 0);
    }
};

HOLLET_TEST_MAIN(TestCheckTaskOpenSocial)
#include "tst_checktaskopensocial.moc"
