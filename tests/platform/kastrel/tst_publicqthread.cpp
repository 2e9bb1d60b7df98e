#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <publicqthread.h>

#include "testmain.h"

class TestPublicQThread : public QObject
{
    Q_OBJECT
private slots:
    // The calling thread (here a worker) is held for at least the asked time.
    void sleepsTheCallingThread()
    {
        QElapsedTimer callerClock;
        qint64 sleptFor = -1;
        QThread *sleeper = QThread::create([&] {
            callerClock.start();
            PublicQThread::publicMSleep(120);
            sleptFor = callerClock.elapsed();
        });
        sleeper->start();
        QVERIFY(sleeper->wait(10000));
        QVERIFY2(sleptFor >= 120, qPrintable(QString::number(sleptFor)));
        delete sleeper;
    }
};

HOLLET_TEST_MAIN(TestPublicQThread)
#include "tst_publicqthread.moc"
