// An account whose last owner is a queued signal when the application object is destroyed
// must not stop the process from ending.

#include <QtTest>

#include "testmain.h"

class TestPluginTeardown : public QObject
{
    Q_OBJECT

private slots:
    void applicationEndsWithAnAccountInAQueuedSignal()
    {
        QProcess child;
        child.start(QCoreApplication::applicationDirPath()
                        + QStringLiteral("/plugin-teardown-child"),
                    QStringList());
        QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
        const bool ended = child.waitForFinished(30000);
        if (!ended) {
            child.kill();
            child.waitForFinished(30000);
        }
        QVERIFY2(ended, "the application's teardown did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(child.readAllStandardOutput().contains("application gone"));
    }
};

HOLLET_TEST_MAIN(TestPluginTeardown)
#include "tst_pluginteardown.moc"
