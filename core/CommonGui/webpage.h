#ifndef HOLLET_WEBPAGE_H
#define HOLLET_WEBPAGE_H

// The page of the main program's web views: script and plug-ins on, a fixed browser identity,
// alerts and console lines to the log, and a JavaScript heartbeat installed after every load.

#include <QWebPage>

#include "CommonGui/webpageheartbeat.h"

class SchedulerClock;

class WebPage : public QWebPage
{
    Q_OBJECT
public:
    // The heartbeat's silence is measured on the clock given, the steady clock by default.
    explicit WebPage(QObject *parent = nullptr, const SchedulerClock *clock = nullptr);
    ~WebPage() override;

    // The identity sent for base, an identity as QtWebKit makes it: the platform list of its
    // first parentheses kept, the rest a fixed Gecko tail; any other form unchanged.
    static QString rewriteUserAgent(const QString &base);

public slots:
    virtual void installJavascriptHeartbeat();
    virtual void javascriptHeartbeatFailed();

protected:
    void javaScriptAlert(QWebFrame *frame, const QString &message) override;
    void javaScriptConsoleMessage(const QString &message, int lineNumber,
                                  const QString &sourceId) override;
    QString userAgentForUrl(const QUrl &url) const override;

private:
    WebPageHeartbeat javascriptHeartbeat;
};

#endif
