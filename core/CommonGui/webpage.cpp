/*
 * Sets up a QtWebKit page for the program's views and keeps a JavaScript heartbeat in its main
 * frame. Every finished load, and every heartbeat failure, installs the heartbeat again, so a page
 * whose script went silent gets a new interval.
 */
#include "webpage.h"

#include <QRegExp>
#include <QWebFrame>
#include <QWebSettings>

#include <logline.h>

WebPage::WebPage(QObject *parent, const SchedulerClock *clock)
    : QWebPage(parent)
    , javascriptHeartbeat(clock)
{
    settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    settings()->setAttribute(QWebSettings::PluginsEnabled, true);
    connect(this, &QWebPage::loadFinished, this, &WebPage::installJavascriptHeartbeat);
    connect(&javascriptHeartbeat, &WebPageHeartbeat::heartbeatFailed, this,
            &WebPage::javascriptHeartbeatFailed);
}

WebPage::~WebPage() = default;

QString WebPage::rewriteUserAgent(const QString &base)
{
    // Qt 4 pattern rules: the point of "5.0" stands for any character.
    QRegExp pattern(QStringLiteral("^(Mozilla/5.0 \\([^\\)]+)\\).+$"));
    // Example: an identity starting "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit" keeps
    // "Mozilla/5.0 (X11; Linux x86_64" and gets the fixed tail; text with nothing after the
    // closing parenthesis is not matched and comes back unchanged.
    return QString(base).replace(pattern, QStringLiteral("\\1; rv:1.9.1.2) Gecko/20090729 Firefox/3.5.2"));
}

void WebPage::installJavascriptHeartbeat()
{
    // Only the top frame gets the heartbeat; child frames are not watched.
    javascriptHeartbeat.enable(mainFrame());
}

void WebPage::javascriptHeartbeatFailed()
{
    // Recovery reinstalls the heartbeat in the current main frame; the page is not reloaded.
    installJavascriptHeartbeat();
}

void WebPage::javaScriptAlert(QWebFrame *, const QString &message)
{
    LOG_DEBUG() << "!!! alert: " << message;
}

void WebPage::javaScriptConsoleMessage(const QString &message, int lineNumber, const QString &sourceId)
{
    LOG_DEBUG() << message << " (line: " << lineNumber << ", source: " << sourceId << ")";
}

QString WebPage::userAgentForUrl(const QUrl &url) const
{
    return rewriteUserAgent(QWebPage::userAgentForUrl(url));
}
