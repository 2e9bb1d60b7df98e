/*
 * Runs SyncHTTP against a local server that answers over HTTP or HTTPS and checks the status,
 * body, SSL error level and error text, along with the request the server received. initTestCase
 * makes four certificates once, and each test starts its own server with the certificate it needs.
 * Across the SSL tests the level is 0 for a trusted certificate, 1 for a host name mismatch alone,
 * and 2 when the issuer is untrusted, with or without a mismatch. The accept flag passed to post
 * or get decides whether a nonzero level lets the request go on.
 */
#include <QSslConfiguration>
#include <QTcpServer>

#include <synchttp.h>

#include "localhttpsserver.h"
#include "testcertificate.h"
#include "testmain.h"

class TestSyncHttp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reply_data();
    void reply();
    void noServer();
    void timeout();
    void sslLevels_data();
    void sslLevels();
    void nonCriticalOnly_data();
    void nonCriticalOnly();

private:
    // Keyed by the names given in initTestCase; value() with any other name gives a default
    // TestCertificate.
    QMap<QString, TestCertificate> m_certificates;
};

void TestSyncHttp::initTestCase()
{
    // "trusted" and "otherName" are added to the trusted authorities; the rest are not.
    const QList<QPair<QString, QString>> made = {
        {QStringLiteral("trusted"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("otherName"), QStringLiteral("elsewhere.invalid")},
        {QStringLiteral("untrusted"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("untrustedOtherName"), QStringLiteral("elsewhere.invalid")},
    };
    m_certificates = TestCertificate::createSet(
        made, {QStringLiteral("trusted"), QStringLiteral("otherName")});
    // An empty map means the certificates could not be made, and every secure row and SSL test
    // depends on them.
    QVERIFY2(!m_certificates.isEmpty(), "openssl made no certificate");
}

void TestSyncHttp::reply_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("usePost");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    // The explicit length 11 keeps the embedded zero byte and the text after it, so the body must
    // come back byte for byte and not stop at the zero.
    QTest::newRow("https post 200") << true << true << 200 << QByteArray("stored\0data", 11);
    QTest::newRow("https post 404") << true << true << 404 << QByteArray("missing");
    // An error status with an empty body is still a completed exchange: the call returns true and
    // reports the status as received.
    QTest::newRow("https post 500 empty") << true << true << 500 << QByteArray();
    QTest::newRow("http post 200") << false << true << 200 << QByteArray("plain");
    QTest::newRow("https get 200") << true << false << 200 << QByteArray("fetched");
}

void TestSyncHttp::reply()
{
    QFETCH(bool, secure);
    QFETCH(bool, usePost);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    const TestCertificate certificate =
        secure ? m_certificates.value(QStringLiteral("trusted")) : TestCertificate();
    LocalHttpsServer server(certificate.certificate, certificate.key);
    QVERIFY(server.start());
    server.setReply(status, body);
    QUrl url = server.url();
    url.setPath(QStringLiteral("/account_management/page.php"));
    url.setQuery(QStringLiteral("a=1"));

    SyncHTTP http;
    http.setTimeout(20000);
    // The form is already percent-encoded and must reach the server's request body unchanged.
    const QByteArray form("username=jan%20kowalski&password=x%26y");
    QVERIFY(usePost ? http.post(url, form, false) : http.get(url, false));
    QCOMPARE(http.statusCode, status);
    QCOMPARE(http.responseBody, body);
    QVERIFY(!http.hasSslError());
    QCOMPARE(http.sslErrorLevel(), 0);
    QVERIFY(http.errorString().isEmpty());

    QCOMPARE(server.requests().size(), 1);
    const LocalHttpsServer::Request request = server.requests().constFirst();
    QCOMPARE(request.method, usePost ? QByteArray("POST") : QByteArray("GET"));
    // The path and the query set on the url reach the server together as one request target.
    QCOMPARE(request.path, QByteArray("/account_management/page.php?a=1"));
    QCOMPARE(request.body, usePost ? form : QByteArray());
    if (usePost)
        QCOMPARE(request.field("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestSyncHttp::noServer()
{
    // Listening and then closing yields a local port that was free a moment ago, so the connection
    // attempt is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    SyncHTTP http;
    http.setTimeout(20000);
    // These stale values are set on purpose: the failed post must reset the status to 0 and empty
    // the body.
    http.statusCode = 200;
    http.responseBody = "left over";
    QVERIFY(!http.post(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(port)), "a=b", true));
    QCOMPARE(http.statusCode, 0);
    QVERIFY(http.responseBody.isEmpty());
    QVERIFY(!http.hasSslError());
    QVERIFY(!http.errorString().isEmpty());
}

void TestSyncHttp::timeout()
{
    const TestCertificate certificate = m_certificates.value(QStringLiteral("trusted"));
    LocalHttpsServer server(certificate.certificate, certificate.key);
    QVERIFY(server.start());
    // The silent server accepts the connection but never answers, so only the 300 ms timeout can
    // end the request.
    server.setSilent(true);

    SyncHTTP http;
    http.setTimeout(300);
    QVERIFY(!http.post(server.url(), "a=b", false));
    QCOMPARE(http.statusCode, 0);
    QVERIFY(http.responseBody.isEmpty());
    QVERIFY(!http.hasSslError());
    QCOMPARE(http.errorString(), QStringLiteral("Serwer nie odpowiedział w wyznaczonym czasie."));
}

void TestSyncHttp::sslLevels_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("level");

    for (const bool accept : {false, true}) {
        const QString suffix = accept ? QStringLiteral(" accepted") : QStringLiteral(" refused");
        // Builds row names such as "trusted refused" and "trusted accepted", so each certificate
        // is tried with both values of accept.
        const auto row = [&suffix](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QLatin1String(name) + suffix));
        };
        row("trusted") << "trusted" << accept << 0;
        row("host name mismatch") << "otherName" << accept << 1;
        row("self-signed") << "untrusted" << accept << 2;
        row("self-signed and mismatch") << "untrustedOtherName" << accept << 2;
    }
}

void TestSyncHttp::sslLevels()
{
    QFETCH(QString, certificate);
    QFETCH(bool, accept);
    QFETCH(int, level);

    const TestCertificate used = m_certificates.value(certificate);
    LocalHttpsServer server(used.certificate, used.key);
    QVERIFY(server.start());
    server.setReply(200, "ok");

    SyncHTTP http;
    http.setTimeout(20000);
    // For example, "self-signed refused" has level 2 and accept false, so post returns false, the
    // status is 0, the body is empty and the server sees no request. "self-signed accepted" goes
    // on and gets 200 and "ok".
    const bool goesOn = level == 0 || accept;
    QCOMPARE(http.post(server.url(), "a=b", accept), goesOn);
    QCOMPARE(http.hasSslError(), level != 0);
    QCOMPARE(http.sslErrorLevel(), level);
    QCOMPARE(http.statusCode, goesOn ? 200 : 0);
    QCOMPARE(http.responseBody, goesOn ? QByteArray("ok") : QByteArray());
    // A refused certificate ends the exchange before the form leaves.
    QCOMPARE(server.requests().size(), goesOn ? 1 : 0);
}

void TestSyncHttp::nonCriticalOnly_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("level");

    QTest::newRow("trusted") << "trusted" << true << true << 0;
    // With setAcceptNonCriticalOnly, an accepted mismatch reports level 0 and no SSL error, as if
    // the certificate were clean. A refused mismatch reports level 1, and a self-signed
    // certificate stays at level 2 and fails even when accepted.
    QTest::newRow("host name mismatch accepted as clean") << "otherName" << true << true << 0;
    QTest::newRow("host name mismatch, not accepted") << "otherName" << false << false << 1;
    QTest::newRow("self-signed never accepted") << "untrusted" << true << false << 2;
    QTest::newRow("self-signed and mismatch never accepted") << "untrustedOtherName" << true << false
                                                             << 2;
}

void TestSyncHttp::nonCriticalOnly()
{
    QFETCH(QString, certificate);
    QFETCH(bool, accept);
    QFETCH(bool, goesOn);
    QFETCH(int, level);

    const TestCertificate used = m_certificates.value(certificate);
    LocalHttpsServer server(used.certificate, used.key);
    QVERIFY(server.start());
    server.setReply(200, "ok");

    SyncHTTP http;
    http.setTimeout(20000);
    http.setAcceptNonCriticalOnly(true);
    QCOMPARE(http.get(server.url(), accept), goesOn);
    QCOMPARE(http.hasSslError(), level != 0);
    QCOMPARE(http.sslErrorLevel(), level);
    QCOMPARE(http.statusCode, goesOn ? 200 : 0);
    QCOMPARE(http.responseBody, goesOn ? QByteArray("ok") : QByteArray());
    // The error text is empty exactly when the request went on.
    QCOMPARE(http.errorString().isEmpty(), goesOn);
    QCOMPARE(server.requests().size(), goesOn ? 1 : 0);
}

HOLLET_TEST_MAIN(TestSyncHttp)
#include "tst_synchttp.moc"
