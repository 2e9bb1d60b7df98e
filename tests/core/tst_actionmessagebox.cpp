// Questions from background threads shown by the GUI thread, answered from a GUI-thread timer
// that clicks a button of the open box or closes it.

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "actionhandle.h"
#include "actionmessagebox.h"
#include "testmain.h"

namespace {

// Adds nothing to ActionHandle::Action; the tests need only distinct objects whose addresses go
// into a handle's action list.
class Action : public ActionHandle::Action
{
};

// Returns the captions in QMessageBox::buttons() order, which is the order the tests compare
// against and index into.
QStringList buttonTexts(const QMessageBox *box)
{
    QStringList texts;
    for (const QAbstractButton *button : box->buttons())
        texts << button->text();
    return texts;
}

QAbstractButton *buttonAt(const QMessageBox *box, int index)
{
    // QList::value gives a null pointer for an index out of range instead of asserting.
    return box->buttons().value(index);
}

int waiting()
{
    // The queue is shared with asking threads, so its size is read under the same static mutex
    // that ActionMessageBox uses.
    QMutexLocker locker(&ActionMessageBox::mutex);
    return ActionMessageBox::queue.size();
}

// Acts once on the next message box that opens, from the GUI thread's event loop.
class Answerer : public QObject
{
public:
    using Step = std::function<void(ActionMessageBox *)>;

    // The timer belongs to the constructing thread, here the GUI thread. It ticks only while
    // something spins that thread's events (exec, loop or a QTRY macro), and polls every 20 ms
    // until a modal ActionMessageBox is active.
    explicit Answerer(Step step)
        : step(std::move(step))
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            // Until the box is shown modally, activeModalWidget is null or another widget, so the
            // cast yields null and the tick does nothing.
            auto *box = qobject_cast<ActionMessageBox *>(QApplication::activeModalWidget());
            if (!box || done)
                return;
            // done is set and the timer stopped before step runs, so any later tick, even one
            // delivered while step spins events, returns at once and only one box is acted on.
            done = true;
            timer.stop();
            // The text, captions and format are read before step answers and closes the box.
            seenTexts << box->text();
            seenButtons = buttonTexts(box);
            seenFormat = box->textFormat();
            this->step(box);
        });
        timer.start(20);
    }

    Step step;
    QTimer timer;
    // Stays false when show() or loop() returned without ever opening a box, which the tests
    // check.
    bool done = false;
    QStringList seenTexts;
    QStringList seenButtons;
    Qt::TextFormat seenFormat = Qt::AutoText;
};

Answerer::Step clickAt(int index)
{
    // For example, clickAt(1) on buttons {Jeden, Dwa} leaves handle.result at 1, as
    // twoThreadsAnsweredInQueueOrder checks.
    return [index](ActionMessageBox *box) { buttonAt(box, index)->click(); };
}

} // namespace

class TestActionMessageBox : public QObject
{
    Q_OBJECT

private:
    // Compared only by address; fill alternates them, so three actions give {first, second,
    // first}.
    Action first;
    Action second;

    void fill(ActionHandle &handle, const QStringList &labels, int actions)
    {
        handle.labels = labels;
        // 7 lies outside every button index the tests use, so a fall-back answer cannot be
        // mistaken for a click.
        handle.defaultResult = 7;
        for (int i = 0; i < actions; ++i)
            handle.actions << (i % 2 ? &second : &first);
    }

    // Asks from a thread of its own; the thread ends when show() returns.
    QThread *askFromThread(const QString &text, ActionHandle *handle)
    {
        // The lambda copies the handle pointer, so the caller must keep the handle alive until
        // wait() on the returned thread succeeds.
        QThread *asker = QThread::create([text, handle] {
            ActionMessageBox::show(QMessageBox::Question, QStringLiteral("Pytanie"), text, handle);
        });
        asker->start();
        // The thread has no parent; the caller waits for it and deletes it.
        return asker;
    }

private slots:
    void emptyQueueReturnsAtOnce()
    {
        QCOMPARE(waiting(), 0);
        // With nothing queued, loop() must return without opening a box, or the test would block
        // with no Answerer running.
        ActionMessageBox::loop();
        QVERIFY(!QApplication::activeModalWidget());
    }

    void twoThreadsAnsweredInQueueOrder()
    {
        ActionHandle firstHandle;
        ActionHandle secondHandle;
        fill(firstHandle, {QStringLiteral("Jeden"), QStringLiteral("Dwa")}, 2);
        fill(secondHandle, {QStringLiteral("Jeden"), QStringLiteral("Dwa")}, 2);
        QThread *firstAsker = askFromThread(QStringLiteral("pierwsze"), &firstHandle);
        // Waiting for the first asker to enqueue before starting the second fixes the queue order
        // the rest of the test relies on.
        QTRY_COMPARE(waiting(), 1);
        QThread *secondAsker = askFromThread(QStringLiteral("drugie"), &secondHandle);
        QTRY_COMPARE(waiting(), 2);

        Answerer answerFirst(clickAt(1));
        // One loop() answers only the head of the queue. The first asker then ends, while the
        // second still blocks with result -1, the value a new handle starts with.
        ActionMessageBox::loop();
        QCOMPARE(answerFirst.seenTexts, QStringList(QStringLiteral("pierwsze")));
        QVERIFY(firstAsker->wait(10000));
        QCOMPARE(firstHandle.result.loadAcquire(), 1);
        QVERIFY(!secondAsker->isFinished());
        QCOMPARE(secondHandle.result.loadAcquire(), -1);

        // The main program flushes deferred deletions while the box closes: the box in loop's
        // own frame is no target of one.
        Answerer answerSecond([](ActionMessageBox *box) {
            buttonAt(box, 0)->click();
            // A null receiver delivers the pending deferred deletions of every object in this
            // thread while loop() is still running.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        ActionMessageBox::loop();
        QCOMPARE(answerSecond.seenTexts, QStringList(QStringLiteral("drugie")));
        QVERIFY(secondAsker->wait(10000));
        QCOMPARE(secondHandle.result.loadAcquire(), 0);
        // Both answers leave the shared queue empty, so no question carries over into later tests.
        QCOMPARE(waiting(), 0);
        // Deleted only after wait() succeeded, since destroying a QThread that is still running is
        // not allowed.
        delete firstAsker;
        delete secondAsker;
    }

    void labels_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("click");
        // shown holds the captions on the buttons, kept holds handle.labels after show() returns,
        // and result holds the expected answer for the clicked button.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("result");
        const QString yes = QObject::tr("Tak");
        const QString no = QObject::tr("Nie");
        // "Y&es" is shown as the translated yes text and also rewritten to it in the handle.
        // "&Later" is shown as "Later" but kept with its ampersand, and clicking it gives 1.
        QTest::newRow("yes with &, plain label with &")
            << QStringList{QStringLiteral("Y&es"), QStringLiteral("&Later")} << 2 << 1
            << QStringList{yes, QStringLiteral("Later")} << QStringList{yes, QStringLiteral("&Later")}
            << 1;
        // Both labels become the yes text, and clicking the second still gives 0, the first
        // answer.
        QTest::newRow("yes and accept answer the first")
            << QStringList{QStringLiteral("Yes"), QStringLiteral("Accept")} << 2 << 1
            << QStringList{yes, yes} << QStringList{yes, yes} << 0;
        QTest::newRow("no words") << QStringList{QStringLiteral("&No"), QStringLiteral("Can&cel")} << 2
                                  << 0 << QStringList{no, no} << QStringList{no, no} << 0;
        // Lower-case "yes" is left as it is, so the word matching is case-sensitive.
        QTest::newRow("lower-case yes") << QStringList{QStringLiteral("yes")} << 1 << 0
                                        << QStringList{QStringLiteral("yes")}
                                        << QStringList{QStringLiteral("yes")} << 0;
        // Clicking the third label, which has no action behind it, gives the fall-back 7.
        QTest::newRow("more labels than actions")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << 2 << 2
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << 7;
        QTest::newRow("no actions") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 0 << 0
                                    << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                    << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 7;
    }
    // Asked on the GUI thread, where show() runs the box itself.
    void labels()
    {
        QFETCH(QStringList, labels);
        QFETCH(int, actions);
        QFETCH(int, click);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, kept);
        QFETCH(int, result);
        ActionHandle handle;
        fill(handle, labels, actions);
        // Created before show(), because show() on the GUI thread runs the box itself and returns
        // only once the box is answered.
        Answerer answer(clickAt(click));
        ActionMessageBox::show(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("pytanie"),
                               &handle);
        QVERIFY(answer.done);
        QCOMPARE(answer.seenButtons, shown);
        QCOMPARE(handle.labels, kept);
        QCOMPARE(handle.result.loadAcquire(), result);
        QCOMPARE(waiting(), 0);
    }

    void textIsPlain()
    {
        ActionHandle handle;
        fill(handle, {QStringLiteral("OK")}, 1);
        // Markup and a link with a script address must reach the box unchanged and be shown as
        // plain text, not rendered.
        const QString markup = QStringLiteral("<b>gruby</b> <a href=\"javascript:x()\">link</a>");
        Answerer answer(clickAt(0));
        ActionMessageBox::show(QMessageBox::Information, QStringLiteral("t"), markup, &handle);
        QCOMPARE(answer.seenFormat, Qt::PlainText);
        QCOMPARE(answer.seenTexts, QStringList(markup));
    }

    void closedWithoutAButton_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("close");
        QTest::newRow("rejected") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << false;
        QTest::newRow("window closed") << QStringList{QStringLiteral("a")} << true;
    }
    void closedWithoutAButton()
    {
        QFETCH(QStringList, labels);
        QFETCH(bool, close);
        ActionHandle handle;
        fill(handle, labels, labels.size());
        QThread *asker = askFromThread(QStringLiteral("zamknij"), &handle);
        QTRY_COMPARE(waiting(), 1);
        // Neither reject() nor close() clicks a button, so in both rows the handle gets
        // defaultResult 7.
        Answerer answer([close](ActionMessageBox *box) {
            if (close)
                box->close();
            else
                box->reject();
        });
        ActionMessageBox::loop();
        QVERIFY(answer.done);
        QVERIFY(asker->wait(10000));
        QCOMPARE(handle.result.loadAcquire(), 7);
        delete asker;
    }

    void refusedRequests_data()
    {
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("defaultResult");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("nullHandle");
        // The result column is both the preset handle.result and the expected one. A request with
        // a null handle, no labels, no fall-back, or an existing answer such as 3 leaves it
        // untouched.
        QTest::newRow("null handle") << 1 << 7 << -1 << true;
        QTest::newRow("no labels") << 0 << 7 << -1 << false;
        QTest::newRow("no fall-back answer") << 1 << -1 << -1 << false;
        QTest::newRow("answered already") << 1 << 7 << 3 << false;
    }
    // Refused at once: the asker returns although nobody shows anything.
    void refusedRequests()
    {
        QFETCH(int, labels);
        QFETCH(int, defaultResult);
        QFETCH(int, result);
        QFETCH(bool, nullHandle);
        ActionHandle handle;
        for (int i = 0; i < labels; ++i)
            handle.labels << QStringLiteral("x");
        handle.defaultResult = defaultResult;
        handle.result.storeRelease(result);
        QThread *asker = askFromThread(QStringLiteral("odmowa"), nullHandle ? nullptr : &handle);
        // The asker returns although nobody calls loop(), so the request was never queued, which
        // waiting() confirms.
        QVERIFY(asker->wait(10000));
        delete asker;
        QCOMPARE(waiting(), 0);
        QCOMPARE(handle.result.loadAcquire(), result);
    }

    void boxWithoutHandle()
    {
        // Without a handle, the box offers just the yes and no texts, with Yes and No roles.
        ActionMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"), nullptr);
        QCOMPARE(buttonTexts(&box), QStringList({QObject::tr("Tak"), QObject::tr("Nie")}));
        QCOMPARE(box.buttonRole(buttonAt(&box, 0)), QMessageBox::YesRole);
        QCOMPARE(box.buttonRole(buttonAt(&box, 1)), QMessageBox::NoRole);
        // Closing this box must not count toward quitting the application.
        QVERIFY(!box.testAttribute(Qt::WA_QuitOnClose));
        Answerer answer(clickAt(1));
        box.exec();
        QVERIFY(answer.done);
        QCOMPARE(box.clickedButton(), buttonAt(&box, 1));
    }

    void boxOnTheHeapGoesOnceAnswered()
    {
        ActionHandle handle;
        fill(handle, {QStringLiteral("a"), QStringLiteral("b")}, 2);
        QPointer<ActionMessageBox> box =
            new ActionMessageBox(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"),
                                 &handle);
        // open() does not block, so the test clicks the button itself, directly on the GUI thread.
        box->open();
        buttonAt(box, 1)->click();
        // The result is written during the click. The box deletes itself later, so QTRY spins
        // events until the QPointer turns null.
        QCOMPARE(handle.result.loadAcquire(), 1);
        QTRY_VERIFY(!box);
    }

    void handleCopy()
    {
        ActionHandle handle;
        fill(handle, {QStringLiteral("a")}, 1);
        handle.extras << QVariant(1);
        handle.result.storeRelease(0);
        // A copy carries labels, actions, defaultResult and the current result, but not extras.
        const ActionHandle copy(handle);
        QCOMPARE(copy.labels, handle.labels);
        QCOMPARE(copy.actions, handle.actions);
        QCOMPARE(copy.defaultResult, 7);
        QCOMPARE(copy.result.loadAcquire(), 0);
        QVERIFY(copy.extras.isEmpty());
        // A new handle starts with both result and defaultResult at -1, which marks the request as
        // not answered and as having no fall-back.
        QCOMPARE(ActionHandle().result.loadAcquire(), -1);
        QCOMPARE(ActionHandle().defaultResult, -1);
    }
};

HOLLET_TEST_MAIN(TestActionMessageBox)
#include "tst_actionmessagebox.moc"
