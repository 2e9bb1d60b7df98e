#ifndef TESTS_MODALBOXRESPONDER_H
#define TESTS_MODALBOXRESPONDER_H

// Answers the modal message boxes a test runs into: it watches for the active modal widget,
// writes down what each box shows, then clicks the next queued button (by its text) or
// presses Escape. A box with no answer queued gets Escape, so a test never hangs on one.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class ModalBoxResponder : public QObject
{
    Q_OBJECT
public:
    struct Box
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        // The buttons' texts, by role, each role's in the order they were added.
        QStringList buttons;
        QString defaultButton;
        // The parent widget, and whether closing the box may end the application.
        QWidget *parent = nullptr;
        bool quitOnClose = true;
        // What was done: the clicked text, or "Escape".
        QString answer;
    };

    ModalBoxResponder();
    ~ModalBoxResponder() override;

    // Queues the answer for the next box: click the button with that text ("&" ignored).
    void click(const QString &buttonText);
    void pressEscape();

    // Every box seen, oldest first.
    QList<Box> boxes;

private:
    void poll();

    QTimer timer;
    QStringList answers;
    QPointer<QWidget> current;
};

#endif
