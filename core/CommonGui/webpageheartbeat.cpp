/*
 * Watches a frame's script for silence. enable exposes this object to the page and starts a script
 * interval that calls heartbeat, which restarts the stopwatch. A repeating timer calls check,
 * which emits heartbeatFailed whenever the stopwatch shows more silence than the limit. The
 * stopwatch reads the clock given to the constructor.
 */
#include "webpageheartbeat.h"

#include <QWebFrame>

#include <logline.h>

#include "schedulerclock.h"

// The heartbeat logs under the source name of the page it serves.
#define PAGE_LOG_DEBUG() LOG_DEBUG_AT("CommonGui/webpage.cpp", __LINE__)
#define PAGE_LOG_WARNING() LOG_WARNING_AT("CommonGui/webpage.cpp", __LINE__)

namespace {

constexpr int beatInterval = 3000;
constexpr int checkInterval = 1000;
// The limit spans three beat intervals; checked every 1000 ms, a failure is reported after between
// 9001 and about 10000 ms of silence.
constexpr qint64 longestSilence = 9000;

} // namespace

WebPageHeartbeat::WebPageHeartbeat(const SchedulerClock *clock)
    : lastHeartbeat(clock ? clock : SchedulerClock::system())
{
    connect(&checkTimer, &QTimer::timeout, this, &WebPageHeartbeat::check);
}

WebPageHeartbeat::~WebPageHeartbeat() = default;

const QTimer &WebPageHeartbeat::getCheckTimer() const
{
    return checkTimer;
}

void WebPageHeartbeat::heartbeat()
{
    lastHeartbeat.start();
}

void WebPageHeartbeat::check()
{
    // Not a one-time signal: until a beat or a new enable restarts the stopwatch, each later check
    // fails again.
    if (!enabled || lastHeartbeat.elapsed() <= longestSilence)
        return;
    qWarning().noquote().nospace() << Log::prefix(QStringLiteral("CommonGui/webpage.cpp"), __LINE__)
                         << "Javascript heartbeat check failed";
    emit heartbeatFailed();
}

void WebPageHeartbeat::enable(QWebFrame *frame)
{
    if (!frame) {
        PAGE_LOG_WARNING() << "!!! no frame to install the javascript heartbeat in";
        return;
    }
    PAGE_LOG_DEBUG() << "Installing javascript heartbeat";
    enabled = true;
    // Restarted here, so the page gets the full limit before its first beat.
    lastHeartbeat.start();
    frame->addToJavaScriptWindowObject(QStringLiteral("heartbeat"), this);
    // Any interval left by an earlier install in this window is cleared first, so reinstalling
    // never leaves two intervals calling in.
    frame->evaluateJavaScript(QStringLiteral(
        "if (window.__timerForHeartbeat) {clearInterval(window.__timerForHeartbeat); "
        "window.__timerForHeartbeat = null;}"));
    const QVariant interval = frame->evaluateJavaScript(
        QStringLiteral("window.__timerForHeartbeat = setInterval(function(){heartbeat.heartbeat()}, %1)")
            .arg(beatInterval));
    PAGE_LOG_DEBUG() << interval;
    if (!checkTimer.isActive())
        checkTimer.start(checkInterval);
}
