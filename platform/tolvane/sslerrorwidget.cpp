/*
 * Shows modal message boxes for certificate problems: one that only informs before the connection
 * ends, and one that asks whether to connect anyway.
 */
#include "sslerrorwidget.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("SslErrorWidget", text);
}

int ask(QMessageBox::Icon icon, const QString &text, const QString &details,
        QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, translated("Błąd certyfikatu"), text, buttons);
    // The texts are shown as plain text, never as rich text.
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box.setInformativeText(details);
    // Closing the box does not quit the program even when it is the last window open.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    // Blocks until a button is chosen and returns that standard button.
    return box.exec();
}

} // namespace

void SslErrorWidget::critical(const QString &details)
{
    ask(QMessageBox::Critical,
        translated("Certyfikat serwera jest nieprawidłowy. Połączenie zostało przerwane."),
        details, QMessageBox::Ok);
}

bool SslErrorWidget::nonCritical(const QString &details)
{
    // Only an explicit Yes connects; any other answer returns false.
    return ask(QMessageBox::Warning,
               translated("Certyfikat serwera budzi zastrzeżenia. Czy mimo to połączyć się z serwerem?"),
               details, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}
