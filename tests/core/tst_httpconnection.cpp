#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>

#include <httpconnection.h>
#include <httprequestheader.h>

#include "localhttpsserver.h"
#include "testcertificate.h"
#include "testmain.h"

using Events = QList<QPair<QString, QVariantList>>;

class TestHttpConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void headerText();
    void queue_data();
    void queue();
    void failureDropsQueued();

private:
    // Appends every signal of the connection to events while context lives.
    static void log(HttpConnection &connection, const QObject *context, Events *events);
    static bool isDone(const Events &events);

    // Certificate and key made once in initTestCase. The https row serves with them, and the
    // default CA list trusts the certificate.
    TestCertificate m_certificate;
};

void TestHttpConnection::initTestCase()
{
    m_certificate = TestCertificate::create(QStringLiteral("127.0.0.1"));
    QVERIFY2(!m_certificate.isNull(), "openssl made no certificate");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Changes the default for SSL sockets created from now on anywhere in this process, which
    // includes the socket HttpConnection opens for the https row.
    configuration.setCaCertificates(configuration.caCertificates() << m_certificate.certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

// The lambdas capture a pointer to the test's local events list. Tying them to context, a local
// that dies with the test, removes them before that list goes away.
void TestHttpConnection::log(HttpConnection &connection, const QObject *context, Events *events)
{
    QObject::connect(&connection, &HttpConnection::requestStarted, context, [events](int id) {
        events->append({QStringLiteral("started"), {id}});
    });
    QObject::connect(&connection, &HttpConnection::requestFinished, context,
                     [events](int id, bool error) {
                         events->append({QStringLiteral("finished"), {id, error}});
                     });
    QObject::connect(&connection, &HttpConnection::done, context, [events](bool error) {
        events->append({QStringLiteral("done"), {error}});
    });
}

// True only once done is the latest event; an empty list counts as not done.
bool TestHttpConnection::isDone(const Events &events)
{
    return !events.isEmpty() && events.constLast().first == QLatin1String("done");
}

void TestHttpConnection::headerText()
{
    HttpRequestHeader header(QStringLiteral("POST"), QStringLiteral("/a/b.php?x=1"));
    header.setValue(QStringLiteral("Host"), QStringLiteral("example.test"));
    header.setValue(QStringLiteral("Accept"), QStringLiteral("text/plain"));
    header.setContentLength(10);
    // A field set again keeps its place and its first spelling.
    header.setValue(QStringLiteral("accept"), QStringLiteral("*/*"));
    header.setContentLength(12);

    QCOMPARE(header.toString(), QStringLiteral("POST /a/b.php?x=1 HTTP/1.1\r\n"
                                               "Host: example.test\r\n"
                                               "Accept: */*\r\n"
                                               "content-length: 12\r\n"
                                               "\r\n"));
    QCOMPARE(header.value(QStringLiteral("ACCEPT")), QStringLiteral("*/*"));
}

void TestHttpConnection::queue_data()
{
    QTest::addColumn<bool>("secure");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestHttpConnection::queue()
{
    QFETCH(bool, secure);

    LocalHttpsServer server(secure ? m_certificate.certificate : QSslCertificate(),
                            secure ? m_certificate.key : QSslKey());
    QVERIFY(server.start());
    // This is the reply that lastResponseStatus and readAll check below: status 201 with body
    // "made".
    server.setReply(201, "made");

    HttpConnection connection;
    // setHost gets an id of its own and shows up as a started/finished pair in the event list,
    // though the server records no request for it.
    const int hostId = connection.setHost(
        QStringLiteral("127.0.0.1"),
        secure ? HttpConnection::ConnectionModeHttps : HttpConnection::ConnectionModeHttp,
        server.serverPort());
    HttpRequestHeader post(QStringLiteral("POST"), QStringLiteral("/form.php?step=2"));
    post.setValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    post.setValue(QStringLiteral("Content-type"), QStringLiteral("text/plain"));
    post.setValue(QStringLiteral("X-Order"), QStringLiteral("first"));
    // 4 matches the length of the body "data" passed on the next line.
    post.setContentLength(4);
    const int postId = connection.request(post, "data");
    const int getId = connection.request(
        HttpRequestHeader(QStringLiteral("GET"), QStringLiteral("/page.php")));
    // Ids rise in call order, which lets the expected list below be written from them.
    QVERIFY(hostId < postId && postId < getId);

    const QObject context;
    Events events;
    log(connection, &context, &events);
    // Waits up to 30 seconds; the wait runs the event loop that drives the connection.
    QTRY_VERIFY_WITH_TIMEOUT(isDone(events), 30000);
    // Strictly serial: each request finishes without error before the next starts, and a single
    // done(false) closes the queue.
    const Events expected = {
        {QStringLiteral("started"), {hostId}},  {QStringLiteral("finished"), {hostId, false}},
        {QStringLiteral("started"), {postId}},  {QStringLiteral("finished"), {postId, false}},
        {QStringLiteral("started"), {getId}},   {QStringLiteral("finished"), {getId, false}},
        {QStringLiteral("done"), {false}},
    };
    QCOMPARE(events, expected);
    QCOMPARE(connection.lastResponseStatus(), 201);
    // readAll returns the last response's body and empties it, so the second call gets nothing.
    QCOMPARE(connection.readAll(), QByteArray("made"));
    QCOMPARE(connection.readAll(), QByteArray());

    // Only the two requests reach the server, in queue order and with their headers and body
    // intact.
    const QList<LocalHttpsServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).path, QByteArray("/form.php?step=2"));
    QCOMPARE(requests.at(0).body, QByteArray("data"));
    QCOMPARE(requests.at(0).field("Content-type"), QByteArray("text/plain"));
    QCOMPARE(requests.at(0).field("X-Order"), QByteArray("first"));
    QCOMPARE(requests.at(1).method, QByteArray("GET"));
    QCOMPARE(requests.at(1).path, QByteArray("/page.php"));
}

void TestHttpConnection::failureDropsQueued()
{
    // Listening and then closing gives a local port that was free a moment ago, so connecting to
    // it is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    HttpConnection connection;
    const int hostId = connection.setHost(QStringLiteral("127.0.0.1"),
                                          HttpConnection::ConnectionModeHttp, port);
    const HttpRequestHeader get(QStringLiteral("GET"), QStringLiteral("/"));
    const int failingId = connection.request(get);
    // Its id is not kept: after the failing request the expected list has no entry for this one,
    // and done(true) follows directly.
    connection.request(get);

    const QObject context;
    Events events;
    log(connection, &context, &events);
    QTRY_VERIFY_WITH_TIMEOUT(isDone(events), 30000);
    const Events expected = {
        {QStringLiteral("started"), {hostId}},    {QStringLiteral("finished"), {hostId, false}},
        {QStringLiteral("started"), {failingId}}, {QStringLiteral("finished"), {failingId, true}},
        {QStringLiteral("done"), {true}},
    };
    QCOMPARE(events, expected);
    // No response arrived, so the status stays 0, while errorString must describe the failure.
    QCOMPARE(connection.lastResponseStatus(), 0);
    QVERIFY(!connection.errorString().isEmpty());
}

HOLLET_TEST_MAIN(TestHttpConnection)
#include "tst_httpconnection.moc"
