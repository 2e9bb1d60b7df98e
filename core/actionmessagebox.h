#ifndef HOLLET_ACTIONMESSAGEBOX_H
#define HOLLET_ACTIONMESSAGEBOX_H

// A message box that any thread may ask for: the asking thread queues its question and waits
// for the answer in its ActionHandle; the GUI thread shows one waiting question per loop().

#include <QList>
#include <QMessageBox>
#include <QRecursiveMutex>
#include <QString>

class ActionHandle;

class ActionMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    // One waiting question; the handle stays the asker's.
    struct Data
    {
        QMessageBox::Icon icon = QMessageBox::Information;
        QString title;
        QString text;
        ActionHandle *handle = nullptr;
    };

    // One button per label of the handle, or "Tak" and "Nie" without a handle (which then
    // records no answer). GUI thread only.
    ActionMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                     ActionHandle *handle);
    ~ActionMessageBox() override;

    // Asks the question and returns once the handle holds the answer. The handle needs a
    // label, a fall-back answer other than -1 and no answer yet; otherwise the request is
    // refused at once. On the GUI thread the box is shown right away. Without a GUI thread
    // (no application object, or one being torn down, also while the question waits) the
    // handle takes its fall-back answer, with a warning.
    static void show(QMessageBox::Icon icon, const QString &title, const QString &text,
                     ActionHandle *handle);
    using QMessageBox::show;
    // Shows the oldest waiting question, modal, and returns when it is answered; returns at
    // once when none waits. GUI thread only.
    static void loop();

    // Guards the queue only.
    static QRecursiveMutex mutex;
    static QList<Data> queue;

protected slots:
    // Records the clicked button's answer in the handle.
    void invoke();

private slots:
    void onFinished();

private:
    // Shows a box owned by the caller's frame and waits for it to close.
    static void runLocal(const Data &request);

    ActionHandle *handle;
    // A box on the heap goes once answered; one in a caller's frame must not.
    bool deleteWhenAnswered;
};

#endif
