// The update service's address, the question put to it and the reading of its answer.

#include <QtTest>

#include <updaterhelper.h>

#include "testmain.h"

class TestUpdaterHelper : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        UpdaterHelper::setUpdateServer(QUrl());
        QCoreApplication::setApplicationVersion(QString());
    }

    void server_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");

        QTest::newRow("unset") << "" << "http://update.velmora.pl" << "update.velmora.pl";
        QTest::newRow("with port") << "http://127.0.0.1:8081" << "http://127.0.0.1:8081"
                                   << "127.0.0.1:8081";
        QTest::newRow("https, no port") << "https://mirror.example.org" << "https://mirror.example.org"
                                        << "mirror.example.org";
        QTest::newRow("path, query and credentials dropped")
            << "https://jan:secret@mirror.example.org:444/x/y?z=1" << "https://mirror.example.org:444"
            << "mirror.example.org:444";
        QTest::newRow("IPv6 host keeps its brackets") << "http://[::1]:9000" << "http://[::1]:9000"
                                                      << "[::1]:9000";
        QTest::newRow("other scheme refused") << "ftp://127.0.0.1:21" << "http://update.velmora.pl"
                                              << "update.velmora.pl";
        QTest::newRow("no host refused") << "http://" << "http://update.velmora.pl"
                                         << "update.velmora.pl";
    }

    void server()
    {
        QFETCH(QString, configured);
        QFETCH(QString, server);
        QFETCH(QString, host);

        UpdaterHelper::setUpdateServer(QUrl(configured));
        QCOMPARE(UpdaterHelper::updateServer(), QUrl(server));
        QCOMPARE(UpdaterHelper::updateHost(), host);
    }

    void request_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("request");

        QTest::newRow("short answer") << "2.1.0" << false << "update.xml?version=2.1.0&full=0";
        QTest::newRow("whole product") << "2.1.0" << true << "update.xml?version=2.1.0&full=1";
        QTest::newRow("no version") << "" << true << "update.xml?version=0&full=1";
        QTest::newRow("version text encoded") << "2.1 beta&x=1" << false
                                              << "update.xml?version=2.1%20beta%26x%3D1&full=0";
    }

    void request()
    {
        QFETCH(QString, version);
        QFETCH(bool, full);
        QFETCH(QString, request);

        QCoreApplication::setApplicationVersion(version);
        QCOMPARE(UpdaterHelper::updateRequest(full), request);
        // It follows the host and a "/": together they make one well-formed address.
        const QUrl url(QStringLiteral("https://") + UpdaterHelper::updateHost() + QLatin1Char('/')
                       + request);
        QVERIFY(url.isValid());
        QCOMPARE(url.path(), QStringLiteral("/update.xml"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded),
                 version.isEmpty() ? QStringLiteral("0") : version);
    }

    void response_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");

        QTest::newRow("good") << QByteArray("<update code=\"200\" version=\"2.0\"/>") << 200;
        QTest::newRow("good, with terms")
            << QByteArray("<?xml version=\"1.0\"?>\n<update code=\"200\"><terms version=\"1.1\"/></update>")
            << 200;
        QTest::newRow("other code") << QByteArray("<update code=\"304\"/>") << 304;
        QTest::newRow("code not a number") << QByteArray("<update code=\"ok\"/>") << -1;
        QTest::newRow("no code") << QByteArray("<update/>") << -1;
        QTest::newRow("other root") << QByteArray("<html><update code=\"200\"/></html>") << -1;
        QTest::newRow("not XML") << QByteArray("maintenance") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }

    void response()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QCOMPARE(UpdaterHelper::parseResponse(body), code);
    }
};

HOLLET_TEST_MAIN(TestUpdaterHelper)
#include "tst_updaterhelper.moc"
