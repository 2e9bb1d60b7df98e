#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>

#include <memory>

#include <httpconnection.h>
#include <aessettingsdriver.h>
#include <settings.h>
#include <settingshelper.h>

#include "localhttpsserver.h"
#include "scratchprofile.h"
#include "testcertificate.h"
#include "testmain.h"

namespace {

const QString user = QStringLiteral("jan kowalski ł");
const QString password = QStringLiteral("a&b=c+d%e");
const QByteArray encodedForm("username=jan%20kowalski%20%C5%82&password=a%26b%3Dc%2Bd%25e");

} // namespace

class TestSettingsServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void accountServer_data();
    void accountServer();
    void checkSettings_data();
    void checkSettings();
    void remoteKey_data();
    void remoteKey();
    void upload_data();
    void upload();
    void uploadRefused_data();
    void uploadRefused();

private:
    // Points the account server at a new local server with the named certificate, or at a
    // closed port for "down" (and returns no server then).
    std::unique_ptr<LocalHttpsServer> serve(const QString &certificate, int status,
                                            const QByteArray &body);

    QMap<QString, TestCertificate> m_certificates;
    std::unique_ptr<ScratchProfile> m_profile;
};

void TestSettingsServer::initTestCase()
{
    // "trusted" and "otherName" are added to the trusted authorities, "untrusted" is not.
    const QList<QPair<QString, QString>> made = {
        {QStringLiteral("trusted"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("otherName"), QStringLiteral("elsewhere.invalid")},
        {QStringLiteral("untrusted"), QStringLiteral("127.0.0.1")},
    };
    m_certificates = TestCertificate::createSet(
        made, {QStringLiteral("trusted"), QStringLiteral("otherName")});
    QVERIFY2(!m_certificates.isEmpty(), "openssl made no certificate");

    // The profile gets its settings key as the application gives it one: by the local check.
    m_profile = std::make_unique<ScratchProfile>();
    const QString profilePassword = QStringLiteral("haslo123");
    QString keyHex;
    QCOMPARE(SettingsHelper::getLocalSettingsKey(QStringLiteral("p"), profilePassword, keyHex), 0);
    Settings *const settings = Settings::createInstance(
        QSharedPointer<SettingsDriver>(new AesSettingsDriver(profilePassword, keyHex)),
        QStringLiteral("p"));
    SettingsEntry secret = (*settings)[QStringLiteral("tests.secret")];
    secret = QStringLiteral("plain-secret-value");
    secret.setAttribute(QStringLiteral("encrypted"), QStringLiteral("true"));
}

void TestSettingsServer::cleanup()
{
    SettingsHelper::setAccountServer(QUrl());
}

void TestSettingsServer::cleanupTestCase()
{
    delete BaseSettings::instance.data();
    m_profile.reset();
}

std::unique_ptr<LocalHttpsServer> TestSettingsServer::serve(const QString &certificate, int status,
                                                            const QByteArray &body)
{
    if (certificate == QLatin1String("down")) {
        QTcpServer closed;
        if (closed.listen(QHostAddress::LocalHost))
            SettingsHelper::setAccountServer(
                QUrl(QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort())));
        return nullptr;
    }
    const TestCertificate used = m_certificates.value(certificate);
    auto server = std::make_unique<LocalHttpsServer>(used.certificate, used.key);
    if (!server->start())
        return nullptr;
    server->setReply(status, body);
    SettingsHelper::setAccountServer(server->url());
    return server;
}

void TestSettingsServer::accountServer_data()
{
    QTest::addColumn<QUrl>("given");
    QTest::addColumn<QUrl>("used");
    QTest::addColumn<bool>("warned");

    const QUrl product(QStringLiteral("https://velmora.pl"));
    QTest::newRow("unset") << QUrl() << product << false;
    QTest::newRow("local with port")
        << QUrl(QStringLiteral("https://127.0.0.1:8443/some/path?q=1#f"))
        << QUrl(QStringLiteral("https://127.0.0.1:8443")) << false;
    QTest::newRow("credentials dropped") << QUrl(QStringLiteral("https://user:secret@host.test"))
                                         << QUrl(QStringLiteral("https://host.test")) << false;
    QTest::newRow("plain http refused")
        << QUrl(QStringLiteral("http://127.0.0.1:8080")) << product << true;
}

void TestSettingsServer::accountServer()
{
    QFETCH(QUrl, given);
    QFETCH(QUrl, used);
    QFETCH(bool, warned);

    if (warned)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("must be an https address.*"
                                                               "\"http://127.0.0.1:8080\"$")));
    SettingsHelper::setAccountServer(given);
    QCOMPARE(SettingsHelper::accountServer(), used);
}

void TestSettingsServer::checkSettings_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("sent");

    QTest::newRow("stored, body not read") << "trusted" << false << 200 << QByteArray("BAD_AUTH")
                                           << int(ServerResultOk) << true;
    QTest::newRow("no settings") << "trusted" << false << 200 << QByteArray()
                                 << int(ServerResultNoSettings) << true;
    QTest::newRow("not found") << "trusted" << false << 404 << QByteArray("x")
                               << int(ServerResultBadStatus) << true;
    QTest::newRow("server error, empty") << "trusted" << false << 500 << QByteArray()
                                         << int(ServerResultBadStatus) << true;
    QTest::newRow("server down") << "down" << false << 0 << QByteArray()
                                 << int(ServerResultBadStatus) << false;
    QTest::newRow("untrusted certificate refused") << "untrusted" << false << 200 << QByteArray("x")
                                                   << int(ServerResultBadStatus) << false;
    QTest::newRow("ssl state: none") << "trusted" << true << 200 << QByteArray("x")
                                     << int(ServerResultOtherError) << true;
    QTest::newRow("ssl state: down") << "down" << true << 0 << QByteArray()
                                     << int(ServerResultOtherError) << false;
    QTest::newRow("ssl state: level 1") << "otherName" << true << 200 << QByteArray("x")
                                        << int(ServerResultSslLevel1) << false;
    QTest::newRow("ssl state: level 2") << "untrusted" << true << 200 << QByteArray("x")
                                        << int(ServerResultSslLevel2) << false;
}

void TestSettingsServer::checkSettings()
{
    QFETCH(QString, certificate);
    QFETCH(bool, flag);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    QFETCH(bool, sent);

    const std::unique_ptr<LocalHttpsServer> server = serve(certificate, status, body);
    QCOMPARE(SettingsHelper::checkSettingsOnServer(user, password, flag), result);

    const QList<LocalHttpsServer::Request> requests =
        server ? server->requests() : QList<LocalHttpsServer::Request>();
    QCOMPARE(requests.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(requests.first().method, QByteArray("POST"));
        QCOMPARE(requests.first().path, QByteArray("/account_management/settings.php"));
        QCOMPARE(requests.first().body, encodedForm + "&action=get");
    }
}

void TestSettingsServer::remoteKey_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("key");

    const QString before = QStringLiteral("before");
    const QString fetched = QStringLiteral("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    const QByteArray encoded("oKGio6SlpqeoqaqrrK2urw==");

    QTest::newRow("key") << "trusted" << false << 200 << encoded << int(ServerResultOk) << fetched;
    QTest::newRow("key split by junk") << "trusted" << false << 200
                                       << QByteArray("oKGio6Sl pqeoq\naqrrK2u*rw==\n")
                                       << int(ServerResultOk) << fetched;
    QTest::newRow("refused") << "trusted" << false << 200 << QByteArray("BAD_AUTH")
                             << int(ServerResultBadAuthorization) << before;
    QTest::newRow("refused up to a zero byte")
        << "trusted" << false << 200 << QByteArray("BAD_AUTH\0tail", 13)
        << int(ServerResultBadAuthorization) << before;
    QTest::newRow("empty with 500") << "trusted" << false << 500 << QByteArray()
                                    << int(ServerResultBadAuthorization) << before;
    QTest::newRow("other body with 403") << "trusted" << false << 403 << QByteArray("denied")
                                         << int(ServerResultBadStatus) << before;
    QTest::newRow("refusal and line break, 403") << "trusted" << false << 403
                                                 << QByteArray("BAD_AUTH\n")
                                                 << int(ServerResultBadStatus) << before;
    QTest::newRow("refusal and line break, 200") << "trusted" << false << 200
                                                 << QByteArray("BAD_AUTH\n")
                                                 << int(ServerResultBadKey) << before;
    QTest::newRow("15 bytes") << "trusted" << false << 200 << QByteArray("oKGio6SlpqeoqaqrrK2u")
                              << int(ServerResultBadKey) << before;
    QTest::newRow("17 bytes") << "trusted" << false << 200
                              << QByteArray("oKGio6SlpqeoqaqrrK2ur7A=") << int(ServerResultBadKey)
                              << before;
    QTest::newRow("nothing decodes") << "trusted" << false << 200 << QByteArray("!!!")
                                     << int(ServerResultBadKey) << before;
    QTest::newRow("server down") << "down" << false << 0 << QByteArray()
                                 << int(ServerResultOtherError) << before;
    QTest::newRow("level 1 refused") << "otherName" << false << 200 << encoded
                                     << int(ServerResultSslLevel1) << before;
    QTest::newRow("level 2 refused") << "untrusted" << false << 200 << encoded
                                     << int(ServerResultSslLevel2) << before;
    QTest::newRow("level 2 accepted") << "untrusted" << true << 200 << encoded
                                      << int(ServerResultOk) << fetched;
}

void TestSettingsServer::remoteKey()
{
    QFETCH(QString, certificate);
    QFETCH(bool, flag);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    QFETCH(QString, key);

    const std::unique_ptr<LocalHttpsServer> server = serve(certificate, status, body);
    QString keyHex = QStringLiteral("before");
    QCOMPARE(SettingsHelper::getRemoteSettingsKey(user, password, keyHex, flag), result);
    QCOMPARE(keyHex, key);

    // The form leaves only over an exchange that goes on.
    const QList<LocalHttpsServer::Request> requests =
        server ? server->requests() : QList<LocalHttpsServer::Request>();
    QCOMPARE(requests.size(), result == ServerResultOtherError || result >= ServerResultSslLevel2
                                  ? 0 : 1);
    for (const LocalHttpsServer::Request &request : requests) {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/account_management/key.php"));
        QCOMPARE(request.body, encodedForm);
    }
}

void TestSettingsServer::upload_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("compact");

    QTest::newRow("credentials in UTF-8") << user << QStringLiteral("hasło&=+% \"x\"") << false;
    QTest::newRow("compact document") << QStringLiteral("jan") << QStringLiteral("pw1") << true;
    QTest::newRow("boundary word without dashes")
        << QStringLiteral("AaB03x") << QStringLiteral("-AaB03x") << false;
}

void TestSettingsServer::upload()
{
    QFETCH(QString, userName);
    QFETCH(QString, secret);
    QFETCH(bool, compact);

    const QByteArray reply("stored");
    const std::unique_ptr<LocalHttpsServer> server = serve(QStringLiteral("trusted"), 200, reply);
    QVERIFY(server);
    const QByteArray document = Settings::getInstance()->exportXml(compact);
    QVERIFY(!document.isEmpty());
    const QByteArray body = "--AaB03x\r\n"
                            "content-disposition: form-data; name=\"username\"\r\n\r\n"
        + userName.toUtf8()
        + "\r\n--AaB03x\r\n"
          "content-disposition: form-data; name=\"password\"\r\n\r\n"
        + secret.toUtf8()
        + "\r\n--AaB03x\r\n"
          "content-disposition: form-data; name=\"action\"\r\n\r\n"
          "set\r\n--AaB03x\r\n"
          "content-disposition: form-data; name=\"settings\"; filename=\"settings.xml\"\r\n"
          "Content-Transfer-Encoding: binary\r\n\r\n"
        + document + "\r\n--AaB03x--";
    const QString headerText =
        QLatin1String("POST /account_management/settings.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Content-type: multipart/form-data, boundary=AaB03x\r\n"
                      "Cache-Control: no-cache\r\nAccept: */*\r\ncontent-length: ")
        + QString::number(body.size()) + QLatin1String("\r\n\r\n");

    HttpConnection connection;
    QSignalSpy started(&connection, &HttpConnection::requestStarted);
    QSignalSpy finished(&connection, &HttpConnection::requestFinished);
    QSignalSpy done(&connection, &HttpConnection::done);
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(
                             QStringLiteral("\\[ settingshelper +: 206 \\]: .*"
                                            // The stream puts a space of its own
                                            // between the two.
                                            "Settings export - sended header:  ")
                             + QRegularExpression::escape(QString(headerText)
                                                              .replace(QLatin1String("\r\n"),
                                                                       QLatin1String("\\r\\n"))
                                                              .prepend(QLatin1Char('"'))
                                                              .append(QLatin1Char('"')))
                             + QLatin1Char('$')));
    const int id =
        SettingsHelper::exportSettingsToServerAsync(connection, userName, secret, compact);
    QVERIFY(started.isEmpty()); // queued only
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
    QCOMPARE(done.first().first().toBool(), false);

    // The host command first, then the post whose id was returned.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QCOMPARE(finished.at(1).at(0).toInt(), id);
    QVERIFY(finished.at(0).at(0).toInt() < id);
    QCOMPARE(connection.lastResponseStatus(), 200);
    QCOMPARE(connection.readAll(), reply);

    QCOMPARE(server->requests().size(), 1);
    const LocalHttpsServer::Request request = server->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/account_management/settings.php"));
    QCOMPARE(request.field("Host"), QByteArray("127.0.0.1"));
    QCOMPARE(request.field("Content-type"), QByteArray("multipart/form-data, boundary=AaB03x"));
    QCOMPARE(request.field("Cache-Control"), QByteArray("no-cache"));
    QCOMPARE(request.field("Accept"), QByteArray("*/*"));
    QCOMPARE(request.field("Content-Length"), QByteArray::number(body.size()));
    QCOMPARE(request.body, body);
    QVERIFY(request.body.endsWith("\r\n--AaB03x--"));
    // The secret entry travels, enciphered only.
    QVERIFY(request.body.contains("<secret encrypted=\"true\">"));
    QVERIFY(!request.body.contains("plain-secret-value"));
}

void TestSettingsServer::uploadRefused_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("part");

    QTest::newRow("user name") << QStringLiteral("a--AaB03xb") << QStringLiteral("pw1")
                               << QString() << QStringLiteral("username");
    QTest::newRow("password") << QStringLiteral("jan") << QStringLiteral("x\r\n--AaB03x--")
                              << QString() << QStringLiteral("password");
    QTest::newRow("settings") << QStringLiteral("jan") << QStringLiteral("pw1")
                              << QStringLiteral("note --AaB03x note")
                              << QStringLiteral("settings");
}

void TestSettingsServer::uploadRefused()
{
    QFETCH(QString, userName);
    QFETCH(QString, secret);
    QFETCH(QString, note);
    QFETCH(QString, part);

    Settings *const settings = Settings::getInstance();
    (*settings)[QStringLiteral("tests.note")] = note;
    HttpConnection connection;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Settings export refused: the value of ")
                                            + part + QStringLiteral(" contains the form's part "
                                                                    "delimiter$")));
    const int id = SettingsHelper::exportSettingsToServerAsync(connection, userName, secret, false);
    settings->remove(QStringLiteral("tests.note"));
    QCOMPARE(id, -1);
    // Nothing was queued: the next command gets the first id.
    QCOMPARE(connection.setHost(QStringLiteral("127.0.0.1")), 1);
}

HOLLET_TEST_MAIN(TestSettingsServer)
#include "tst_settingsserver.moc"
