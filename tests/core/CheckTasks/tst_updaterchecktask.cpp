// The update query against a local update service on the configured scheme and port.

#include <QtTest>

#include "localwebserver.h"
#include "testmain.h"
#include "updaterchecktask.h"
#include "updaterhelper.h"

class TestUpdaterCheckTask : public QObject
{
    Q_OBJECT

private:
    LocalWebServer web;

    void serve(int status, const QByteArray &body, bool held = false)
    {
        LocalWebServer::Response response;
        response.status = status;
        response.fields.append(qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml")));
        response.body = body;
        response.held = held;
        web.setRoute("/update.xml", response);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(web.start());
        UpdaterHelper::setUpdateServer(web.url());
    }

    void cleanupTestCase()
    {
        UpdaterHelper::setUpdateServer(QUrl());
    }

    void outcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("error");
        QTest::newRow("good answer") << 200 << QByteArray("<update code=\"200\" version=\"2.0\"/>") << 200 << false;
        QTest::newRow("other code") << 200 << QByteArray("<update code=\"304\"/>") << 304 << true;
        QTest::newRow("unreadable") << 200 << QByteArray("<html>maintenance</html>") << -1 << true;
        QTest::newRow("HTTP error, judged by the body") << 404 << QByteArray("<update code=\"200\"/>") << 200
                                                        << false;
    }

    void outcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(bool, error);
        serve(status, body);
        UpdaterCheckTask task;
        bool runningAtSignal = false;
        connect(&task, &UpdaterCheckTask::finished, this, [&] { runningAtSignal = task.isRunning(); });
        QSignalSpy finished(&task, &UpdaterCheckTask::finished);
        task.start();
        QVERIFY(task.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.first().at(0).toInt(), code);
        QCOMPARE(finished.first().at(1).toBool(), error);
        QVERIFY(runningAtSignal);
        QVERIFY(!task.isRunning());
        QVERIFY(web.requests().constLast().target.startsWith("/update.xml?version="));
    }

    void transferFailure()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        QUrl address = web.url();
        address.setPort(closed.serverPort());
        closed.close();
        UpdaterHelper::setUpdateServer(address);
        UpdaterCheckTask task;
        UpdaterHelper::setUpdateServer(web.url());
        QSignalSpy finished(&task, &UpdaterCheckTask::finished);
        task.start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.first().at(0).toInt(), 0);
        QCOMPARE(finished.first().at(1).toBool(), true);
    }

    void schemeIsHonoured()
    {
        QUrl secure = web.url();
        secure.setScheme(QStringLiteral("https"));
        UpdaterHelper::setUpdateServer(secure);
        UpdaterCheckTask task;
        UpdaterHelper::setUpdateServer(web.url());
        serve(200, "<update code=\"200\"/>");
        QSignalSpy finished(&task, &UpdaterCheckTask::finished);
        task.start();
        // A plain server cannot answer a TLS handshake: the configured scheme was used.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.first().at(1).toBool(), true);
    }

    void abortAndCancelAreSilent_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("abort") << false;
        QTest::newRow("cancel") << true;
    }

    void abortAndCancelAreSilent()
    {
        QFETCH(bool, cancel);
        serve(200, "<update code=\"200\"/>", true);
        UpdaterCheckTask task;
        QSignalSpy finished(&task, &UpdaterCheckTask::finished);
        task.start();
        QTRY_COMPARE_WITH_TIMEOUT(web.heldCount(), 1, 30000);
        if (cancel)
            task.cancel();
        else
            task.abort();
        QVERIFY(!task.isRunning());
        web.releaseHeld();
        QTest::qWait(200);
        QCOMPARE(finished.count(), 0);
    }

    void onlyTheLastRequestIsReported()
    {
        serve(200, "<update code=\"200\"/>", true);
        UpdaterCheckTask task;
        QSignalSpy finished(&task, &UpdaterCheckTask::finished);
        task.start();
        task.start();
        QTRY_COMPARE_WITH_TIMEOUT(web.heldCount(), 2, 30000);
        QCOMPARE(web.releaseHeld(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QTest::qWait(200);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(task.toString(), QStringLiteral("UpdaterCheckTask"));
    }
};

HOLLET_TEST_MAIN(TestUpdaterCheckTask)
#include "tst_updaterchecktask.moc"
