// A question waits for the GUI thread of the application object that it was asked of: once
// that object is gone the question ends with the handle's fall-back answer, even when another
// application object has been made since. The test makes and deletes its own application
// objects.

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QThread>
#include <QtTest>

#include "actionhandle.h"
#include "actionmessagebox.h"

namespace {

int waiting()
{
    QMutexLocker locker(&ActionMessageBox::mutex);
    return ActionMessageBox::queue.size();
}

} // namespace

class TestActionMessageBoxApplicationGoing : public QObject
{
    Q_OBJECT

private slots:
    void questionEndsWithItsApplication()
    {
        QVERIFY(!QCoreApplication::instance());
        int argc = 1;
        char name[] = "tst_actionmessageboxapplicationgoing";
        char *argv[] = {name, nullptr};
        QScopedPointer<QCoreApplication> asked(new QCoreApplication(argc, argv));

        ActionHandle handle;
        handle.labels = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
        handle.defaultResult = 1;
        QScopedPointer<QThread> asker(QThread::create([&handle] {
            ActionMessageBox::show(QMessageBox::Question, QStringLiteral("title"),
                                   QStringLiteral("text"), &handle);
        }));
        asker->start();
        // The asker has read the application and waits for its GUI thread.
        QTRY_COMPARE_WITH_TIMEOUT(waiting(), 1, 20000);

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "the application went, the fall-back answer 1 is taken")));
        asked.reset();
        QScopedPointer<QCoreApplication> next(new QCoreApplication(argc, argv));

        const bool answered = asker->wait(20000);
        if (!answered) {
            // Lets the asker go, so that the test itself ends.
            handle.result.storeRelease(0);
            QVERIFY(asker->wait(20000));
        }
        QVERIFY(answered);
        QCOMPARE(handle.result.loadAcquire(), 1);
        QCOMPARE(waiting(), 0);
    }
};

QTEST_APPLESS_MAIN(TestActionMessageBoxApplicationGoing)
#include "tst_actionmessageboxapplicationgoing.moc"
