/*
 * Keeps an unseen page's scripts from blocking. Alerts are dropped, confirms and prompts are
 * declined, console messages are ignored, no new window is created, and a script that runs too
 * long is stopped.
 */
#include "offscreenwebpage.h"

#include <logline.h>

OffscreenWebPage::OffscreenWebPage(QObject *parent)
    : QWebPage(parent)
{
}

void OffscreenWebPage::javaScriptAlert(QWebFrame *, const QString &)
{
    LOG_DEBUG() << "Script alert of the off-screen page ignored";
}

bool OffscreenWebPage::javaScriptConfirm(QWebFrame *, const QString &)
{
    LOG_DEBUG() << "Script confirmation of the off-screen page refused";
    // False answers the dialog as if the user had cancelled it.
    return false;
}

bool OffscreenWebPage::javaScriptPrompt(QWebFrame *, const QString &, const QString &, QString *)
{
    LOG_DEBUG() << "Script prompt of the off-screen page refused";
    return false;
}

void OffscreenWebPage::javaScriptConsoleMessage(const QString &, int, const QString &)
{
}

QWebPage *OffscreenWebPage::createWindow(WebWindowType)
{
    return nullptr;
}

bool OffscreenWebPage::shouldInterruptJavaScript()
{
    LOG_WARNING() << "!!! A script of the off-screen page ran too long and was stopped";
    return true;
}
