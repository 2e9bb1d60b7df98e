/*
 * Lets any thread ask the user a question. A worker thread appends its request to the shared queue
 * under the mutex and polls its handle every half second. The GUI thread takes one request per
 * loop() call, shows a modal box and writes the answer into the handle, which ends the worker's
 * wait. A question asked on the GUI thread itself skips the queue and is shown at once.
 */
#include "actionmessagebox.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <logline.h>
#include <publicqthread.h>

#include "actionhandle.h"

namespace {

// Milliseconds between the waiting thread's checks of the handle and of the application.
constexpr unsigned long pollInterval = 500;

QString withoutAmpersands(QString label)
{
    // Mnemonic ampersands are removed, so "&Yes" is recognised as "Yes".
    return label.remove(QLatin1Char('&'));
}

// No application object, or one being torn down: no GUI thread will show a question.
bool hasNoGuiThread(const QPointer<QCoreApplication> &application)
{
    return !application || QCoreApplication::closingDown();
}

bool isRunnable(const ActionHandle *handle)
{
    // A fall-back of -1 could never end the wait, since -1 marks a question that is still open.
    return handle && !handle->labels.isEmpty() && handle->defaultResult != -1
        && handle->result.loadAcquire() == -1;
}

} // namespace

QRecursiveMutex ActionMessageBox::mutex;
QList<ActionMessageBox::Data> ActionMessageBox::queue;

ActionMessageBox::ActionMessageBox(QMessageBox::Icon icon, const QString &title,
                                   const QString &text, ActionHandle *handle)
    : QMessageBox(icon, title, text, QMessageBox::NoButton, nullptr,
                  Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , handle(handle)
    , deleteWhenAnswered(true)
{
    // Questions carry outside text: it is shown as it stands, never as markup.
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_QuitOnClose, false);
    if (!handle) {
        addButton(new QPushButton(tr("Tak")), QMessageBox::YesRole);
        addButton(new QPushButton(tr("Nie")), QMessageBox::NoRole);
        return;
    }
    QStringList &labels = handle->labels;
    for (int i = 0; i < labels.size(); ++i) {
        QString shown = withoutAmpersands(labels.at(i));
        // Each recognised label is written back into the handle, so that the label stored on the
        // button and the handle's list still match when invoke looks up the click.
        if (shown == QLatin1String("Accept") || shown == QLatin1String("Yes")) {
            shown = QObject::tr("Tak");
            labels[i] = shown;
        }
        shown = withoutAmpersands(shown);
        if (shown == QLatin1String("Cancel") || shown == QLatin1String("No")) {
            shown = QObject::tr("Nie");
            labels[i] = shown;
        }
        QPushButton *button = new QPushButton(shown);
        // invoke finds the answer from this label's position in the handle's list. With two equal
        // labels, both buttons answer the first position.
        button->setProperty("label", labels.at(i));
        addButton(button, QMessageBox::AcceptRole);
        connect(button, &QPushButton::clicked, this, &ActionMessageBox::invoke);
    }
    // Closed without a button (reject(), the window's close): the fall-back answer.
    connect(this, &QDialog::finished, this, &ActionMessageBox::onFinished);
}

ActionMessageBox::~ActionMessageBox() = default;

void ActionMessageBox::show(QMessageBox::Icon icon, const QString &title, const QString &text,
                            ActionHandle *handle)
{
    if (!isRunnable(handle)) {
        LOG_WARNING() << "!!! ActionMessageBox: question refused, it needs an open handle with"
                         " labels and a fall-back answer:" << title;
        return;
    }
    // Read once: an application object deleted from here on is seen as gone, never used.
    const QPointer<QCoreApplication> application = QCoreApplication::instance();
    QThread *const guiThread = application ? application->thread() : nullptr;
    if (!guiThread || hasNoGuiThread(application)) {
        LOG_WARNING() << "!!! ActionMessageBox: no GUI thread to ask, the fall-back answer"
                      << handle->defaultResult << "is taken:" << title;
        handle->result.storeRelease(handle->defaultResult);
        return;
    }
    const Data request{icon, title, text, handle};
    if (QThread::currentThread() == guiThread) {
        // Sleeping here would keep loop() from ever showing the question.
        runLocal(request);
        return;
    }
    {
        QMutexLocker locker(&mutex);
        queue.append(request);
    }
    while (handle->result.loadAcquire() == -1) {
        PublicQThread::publicMSleep(pollInterval);
        if (!hasNoGuiThread(application))
            continue;
        // The application went while the question waited: nobody will show it now.
        QMutexLocker locker(&mutex);
        // Walks backwards so that removing an entry does not skip the next one; every entry with
        // this handle goes.
        for (int i = queue.size() - 1; i >= 0; --i) {
            if (queue.at(i).handle == handle)
                queue.removeAt(i);
        }
        // Checked again because the GUI thread may have answered meanwhile, and such an answer is
        // kept.
        if (handle->result.loadAcquire() == -1) {
            LOG_WARNING() << "!!! ActionMessageBox: the application went, the fall-back answer"
                          << handle->defaultResult << "is taken:" << title;
            handle->result.storeRelease(handle->defaultResult);
        }
    }
}

void ActionMessageBox::loop()
{
    Data request;
    {
        QMutexLocker locker(&mutex);
        if (queue.isEmpty())
            return;
        // The request is taken out under the mutex but shown after the mutex is released, so other
        // threads can queue questions while this one is open.
        request = queue.takeFirst();
    }
    runLocal(request);
}

void ActionMessageBox::runLocal(const Data &request)
{
    ActionMessageBox box(request.icon, request.title, request.text, request.handle);
    box.deleteWhenAnswered = false;
    box.exec();
}

void ActionMessageBox::invoke()
{
    if (!handle)
        return;
    int answer = handle->defaultResult;
    if (const QAbstractButton *button = clickedButton()) {
        // With labels "Open", "Save" and "Skip", two actions and a fall-back of 5, "Save" answers
        // 1, while "Skip" answers 5 because index 2 is not below 2.
        const int index = handle->labels.indexOf(button->property("label").toString());
        if (index >= 0 && index < handle->actions.size())
            answer = index;
    }
    handle->result.storeRelease(answer);
    if (deleteWhenAnswered)
        deleteLater();
}

void ActionMessageBox::onFinished()
{
    // A click has already gone through invoke, so only a close without a button records the
    // fall-back here; each box answers once.
    if (!clickedButton())
        invoke();
}
