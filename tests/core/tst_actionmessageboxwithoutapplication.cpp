// A question asked while no application object exists has no GUI thread to show it: the
// asker gets the handle's fall-back answer at once, whichever thread asks. A question waits
// for the GUI thread of the application object that it was asked of: once that object is gone
// the question ends with the fall-back answer, even when another application object has been
// made since. That test makes and deletes its own application objects.

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QThread>
#include <QtTest>

#include "actionhandle.h"
#include "actionmessagebox.h"

namespace {

void ask(ActionHandle *handle)
{
    ActionMessageBox::show(QMessageBox::Question, QStringLiteral("title"), QStringLiteral("text"),
                           handle);
}

int waiting()
{
    QMutexLocker locker(&ActionMessageBox::mutex);
    return ActionMessageBox::queue.size();
}

// Whether the asker returns from show() by itself; one that does not is let go, so that the
// test itself ends.
bool returnsByItself(QThread *asker, ActionHandle &handle)
{
    if (asker->wait(20000))
        return true;
    handle.result.storeRelease(0);
    asker->wait();
    return false;
}

} // namespace

class TestActionMessageBoxWithoutApplication : public QObject
{
    Q_OBJECT

private slots:
    void answeredWithTheFallBack()
    {
        QVERIFY(!QCoreApplication::instance());
        ActionHandle handle;
        handle.labels = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
        handle.defaultResult = 1;
        QScopedPointer<QThread> asker(QThread::create([&handle] { ask(&handle); }));
        asker->start();
        QVERIFY(returnsByItself(asker.data(), handle));
        QCOMPARE(handle.result.loadAcquire(), 1);
        QCOMPARE(waiting(), 0);

        // Asked on the thread that would be the GUI thread.
        ActionHandle here;
        here.labels = QStringList{QStringLiteral("Accept")};
        here.defaultResult = 0;
        ask(&here);
        QCOMPARE(here.result.loadAcquire(), 0);
    }

    void questionEndsWithItsApplication()
    {
        QVERIFY(!QCoreApplication::instance());
        int argc = 1;
        char name[] = "tst_actionmessageboxwithoutapplication";
        char *argv[] = {name, nullptr};
        QScopedPointer<QCoreApplication> asked(new QCoreApplication(argc, argv));

        ActionHandle handle;
        handle.labels = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
        handle.defaultResult = 1;
        QScopedPointer<QThread> asker(QThread::create([&handle] { ask(&handle); }));
        asker->start();
        // The asker has read the application and waits for its GUI thread.
        QTRY_COMPARE_WITH_TIMEOUT(waiting(), 1, 20000);

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "the application went, the fall-back answer 1 is taken")));
        asked.reset();
        QScopedPointer<QCoreApplication> next(new QCoreApplication(argc, argv));

        QVERIFY(returnsByItself(asker.data(), handle));
        QCOMPARE(handle.result.loadAcquire(), 1);
        QCOMPARE(waiting(), 0);
    }
};

QTEST_APPLESS_MAIN(TestActionMessageBoxWithoutApplication)
#include "tst_actionmessageboxwithoutapplication.moc"
