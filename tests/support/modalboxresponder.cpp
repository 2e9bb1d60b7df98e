/*
 * Watches for modal message boxes and answers them. A 10 ms timer polls the active modal widget.
 * Each new visible QMessageBox is written into boxes, then answered with the oldest queued text.
 * The answer is a click on the button whose text matches once ampersands are removed, or an Escape
 * key press when the queue is empty or no button matches.
 */
#include "modalboxresponder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

// The same word marks Escape in the queue and in Box::answer, so click("Escape") presses the key
// and does not click a button with that text.
const QString escape = QStringLiteral("Escape");

QString plain(QString text)
{
    // Drops mnemonic markers, so click("&Yes") matches a button shown as "Yes" and the other way
    // round.
    return text.remove(QLatin1Char('&'));
}

} // namespace

ModalBoxResponder::ModalBoxResponder()
{
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &ModalBoxResponder::poll);
    timer.start();
}

ModalBoxResponder::~ModalBoxResponder() = default;

void ModalBoxResponder::click(const QString &buttonText)
{
    answers << buttonText;
}

void ModalBoxResponder::pressEscape()
{
    answers << escape;
}

void ModalBoxResponder::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // current holds the last box handled, so a box still open at the next tick is not answered
    // twice. Because it is a QPointer, it goes null once that box is deleted.
    if (!box || box == current || !box->isVisible())
        return;
    current = box;

    Box seen;
    seen.icon = box->icon();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.format = box->textFormat();
    for (const QAbstractButton *button : box->buttons())
        seen.buttons << button->text();
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text();
    seen.parent = box->parentWidget();
    seen.quitOnClose = box->testAttribute(Qt::WA_QuitOnClose);
    seen.answer = answers.isEmpty() ? escape : answers.takeFirst();
    boxes << seen;

    if (seen.answer != escape) {
        for (QAbstractButton *button : box->buttons()) {
            if (plain(button->text()) == plain(seen.answer)) {
                button->click();
                return;
            }
        }
        // No button carried the queued text, so the record is changed to match the Escape pressed
        // next.
        boxes.last().answer = escape;
    }
    QTest::keyClick(box, Qt::Key_Escape);
}
