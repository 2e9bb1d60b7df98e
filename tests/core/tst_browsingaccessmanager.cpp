// The web views' network access against a local web server: the identities, the encoding
// rule, the gadget redirect, and the report of hosts that were not found.

#include <QNetworkReply>
#include <QtTest>

#include "browsingaccessmanager.h"
#include "localwebserver.h"
#include "Plugin/logcapture.h"
#include "testmain.h"

namespace {

// The User-Agent sent for most hosts, which the tests compare byte for byte with what the server
// receives.
const QByteArray browserIdentity =
    "Mozilla/5.0 (Windows; U; Windows NT 6.0; pl-PL) AppleWebKit/531.21.8 (KHTML, like Gecko) "
    "Version/4.0.4 Safari/531.21.10";
// The User-Agent sent to the two portal hosts.
const QByteArray legacyIdentity = "Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 5.0)";

} // namespace

class TestBrowsingAccessManager : public QObject
{
    Q_OBJECT

    LocalWebServer web;

    // The port changes with each run, so every host that must reach the local server is built from
    // it.
    QString serverAddress() const { return QStringLiteral("127.0.0.1:%1").arg(web.serverPort()); }

    // Hosts with the gadget gateway and the product's web host on the local server.
    BrowsingAccessManager::Hosts localHosts(const QString &firstPortal = QString(),
                                            const QString &secondPortal = QString()) const
    {
        // Hosts is filled in field order: the two portals, the gadget gateway, the events host
        // named in the gadget's url parameter, and the product's web host.
        return {firstPortal, secondPortal, serverAddress(), QStringLiteral("events.example"),
                serverAddress()};
    }

    static QNetworkReply *fetch(QNetworkAccessManager &manager, const QNetworkRequest &request)
    {
        QNetworkReply *reply = manager.get(request);
        // QTRY_VERIFY returns from its function on failure, which a function returning a pointer
        // cannot do, hence the void lambda. On timeout, the reply comes back unfinished and later
        // checks fail.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000); }();
        return reply;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(web.start());
        web.setPage("/page", 200, "text/html", "<p>page</p>");
        web.setPage("/empty.html", 200, "text/html", "");
        web.setPage("/opensocial/ifr", 200, "text/html", "<p>gadget</p>");
    }

    // setHosts is static and shared by all managers, so each test resets it and leaves no hosts
    // behind for the next.
    void cleanup() { BrowsingAccessManager::setHosts({}); }

    void requestsAsTheServerSeesThem_data()
    {
        QTest::addColumn<QString>("firstPortal");
        QTest::addColumn<QString>("secondPortal");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QByteArray>("arrivedAt");

        // A request for this exact path and url at the gateway host is served as /empty.html, even
        // when more parameters follow. On another host, or with another url, it passes unchanged.
        const QString gadget = QStringLiteral("/opensocial/ifr?url=http://events.example/events");
        QTest::newRow("any host") << "" << "" << "127.0.0.1" << "/page" << browserIdentity << QByteArray("/page");
        QTest::newRow("first portal") << "localhost" << "" << "localhost" << "/page" << legacyIdentity
                                      << QByteArray("/page");
        QTest::newRow("second portal") << "" << "localhost" << "localhost" << "/page" << legacyIdentity
                                       << QByteArray("/page");
        // Portals are matched by the host text in the URL, not by the address it resolves to, so
        // asking by address gets the browser identity.
        QTest::newRow("portal named by name, asked by address")
            << "localhost" << "" << "127.0.0.1" << "/page" << browserIdentity << QByteArray("/page");
        QTest::newRow("gadget address, and more") << "" << "" << "127.0.0.1" << gadget + "&view=home"
                                                  << browserIdentity << QByteArray("/empty.html");
        QTest::newRow("gadget path on another host")
            << "" << "" << "localhost" << gadget << browserIdentity
            << QByteArray("/opensocial/ifr?url=http://events.example/events");
        QTest::newRow("other events address")
            << "" << "" << "127.0.0.1" << "/opensocial/ifr?url=http://other.example/events" << browserIdentity
            << QByteArray("/opensocial/ifr?url=http://other.example/events");
    }

    void requestsAsTheServerSeesThem()
    {
        QFETCH(QString, firstPortal);
        QFETCH(QString, secondPortal);
        QFETCH(QString, host);
        QFETCH(QString, target);
        QFETCH(QByteArray, identity);
        QFETCH(QByteArray, arrivedAt);

        BrowsingAccessManager::setHosts(localHosts(firstPortal, secondPortal));
        BrowsingAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(web.serverPort()).arg(target)));
        // The page's own User-Agent must be replaced on the wire by the manager's identity.
        request.setRawHeader("User-Agent", "the page's own");
        const QNetworkRequest asGiven = request;
        // Exactly one request must arrive, so the gadget rewrite happens before sending, not as a
        // redirect round trip.
        const int before = web.requests().size();
        QScopedPointer<QNetworkReply> reply(fetch(manager, request));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(web.requests().size(), before + 1);
        const LocalWebServer::Request seen = web.requests().constLast();
        QCOMPARE(seen.target, arrivedAt);
        QCOMPARE(seen.field("User-Agent"), identity);
        // For these local hosts, Accept-Encoding is never forced to identity.
        QVERIFY(seen.field("Accept-Encoding") != "identity");
        // The caller's request object is left as it was.
        QCOMPARE(request, asGiven);
        QCOMPARE(request.rawHeader("User-Agent"), QByteArray("the page's own"));
    }

    void rulesByHost_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<bool>("identityEncoding");

        QTest::newRow("facebook as a subdomain") << "http://facebook.example.invalid/" << browserIdentity << true;
        QTest::newRow("facebook as the domain") << "http://www.facebook.invalid/" << browserIdentity << true;
        // The rows that match do so because the word appears anywhere in the host. The next row,
        // with the word misspelled, gets neither rule.
        QTest::newRow("facebook inside a word") << "http://notfacebookish.invalid/" << browserIdentity << true;
        QTest::newRow("no host word") << "http://faceb00k.invalid/" << browserIdentity << false;
        // With the hosts reset to an empty Hosts, the portal rule still applies to these default
        // hosts.
        QTest::newRow("first portal by default") << "http://www.nk.pl/" << legacyIdentity << false;
        QTest::newRow("second portal by default") << "http://grono.net/" << legacyIdentity << false;
    }

    void rulesByHost()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, identity);
        QFETCH(bool, identityEncoding);

        BrowsingAccessManager manager;
        QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
        // reply->request() gives the request as the manager changed it, so its headers are checked
        // without any answer from the network; abort() then ends the lookup.
        const QNetworkRequest sent = reply->request();
        reply->abort();
        QCOMPARE(sent.rawHeader("User-Agent"), identity);
        QCOMPARE(sent.rawHeader("Accept-Encoding") == "identity", identityEncoding);
    }

    void missingHostIsReported()
    {
        BrowsingAccessManager manager;
        QSignalSpy notFound(&manager, &BrowsingAccessManager::notFoundHost);
        LogCapture log;
        const QUrl nowhere(QStringLiteral("http://nowhere.invalid/x"));
        QScopedPointer<QNetworkReply> reply(fetch(manager, QNetworkRequest(nowhere)));
        QCOMPARE(reply->error(), QNetworkReply::HostNotFoundError);
        // A host that is not found gives exactly one signal, carrying the requested URL, and one
        // log line whose text includes the manager's source name.
        QCOMPARE(notFound.count(), 1);
        QCOMPARE(notFound.first().at(0).toUrl(), nowhere);
        QCOMPARE(log.matching(QStringLiteral("emiting not Found Host")).size(), 1);
        QVERIFY(log.matching(QStringLiteral("emiting not Found Host")).constFirst().contains(
            QStringLiteral("browsingaccessmanager")));
    }

    void otherEndingsAreNotReported_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused connection") << true;
        QTest::newRow("success") << false;
    }

    void otherEndingsAreNotReported()
    {
        QFETCH(bool, refused);
        QUrl url = web.url(QStringLiteral("/page"));
        QTcpServer closed;
        if (refused) {
            // listen() picks a free local port; closing the server right away leaves a port where
            // the connection is expected to be refused.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url.setPort(closed.serverPort());
            closed.close();
        }
        BrowsingAccessManager manager;
        QSignalSpy notFound(&manager, &BrowsingAccessManager::notFoundHost);
        QScopedPointer<QNetworkReply> reply(fetch(manager, QNetworkRequest(url)));
        QCOMPARE(reply->error(), refused ? QNetworkReply::ConnectionRefusedError : QNetworkReply::NoError);
        // Only a host that is not found is reported; a refused connection or a success emits
        // nothing.
        QCOMPARE(notFound.count(), 0);
    }
};

HOLLET_TEST_MAIN(TestBrowsingAccessManager)
#include "tst_browsingaccessmanager.moc"
