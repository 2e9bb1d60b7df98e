// A question asked while no application object exists has no GUI thread to show it: the
// asker gets the handle's fall-back answer at once, whichever thread asks.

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
        const bool answered = asker->wait(20000);
        if (!answered) {
            // Lets the asker go, so that the test itself ends.
            handle.result.storeRelease(0);
            QVERIFY(asker->wait(20000));
        }
        QVERIFY(answered);
        QCOMPARE(handle.result.loadAcquire(), 1);
        QVERIFY(ActionMessageBox::queue.isEmpty());

        // Asked on the thread that would be the GUI thread.
        ActionHandle here;
        here.labels = QStringList{QStringLiteral("Accept")};
        here.defaultResult = 0;
        ask(&here);
        QCOMPARE(here.result.loadAcquire(), 0);
    }
};

QTEST_APPLESS_MAIN(TestActionMessageBoxWithoutApplication)
#include "tst_actionmessageboxwithoutapplication.moc"
