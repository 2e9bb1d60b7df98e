#ifndef HOLLET_WEBPAGEHEARTBEAT_H
#define HOLLET_WEBPAGEHEARTBEAT_H

// A frame's JavaScript heartbeat: the page's script calls heartbeat() every 3000 ms, and a
// check every 1000 ms emits heartbeatFailed() once more than 9000 ms have passed in silence.

#include <QObject>
#include <QTimer>

#include "stopwatch.h"

class QWebFrame;
class SchedulerClock;

class WebPageHeartbeat : public QObject
{
    Q_OBJECT
public:
    // The silence is measured on the clock given, the machine's steady clock by default.
    explicit WebPageHeartbeat(const SchedulerClock *clock = nullptr);
    ~WebPageHeartbeat() override;

    // The timer that runs check(); started by the first enable and never stopped.
    const QTimer &getCheckTimer() const;

public slots:
    virtual void heartbeat();
    virtual void check();
    // Exposes this object as "heartbeat" in the frame's window and (re)starts the page's
    // interval that calls it. A null frame is refused with a warning.
    virtual void enable(QWebFrame *frame);

signals:
    void heartbeatFailed();

private:
    bool enabled = false;
    Stopwatch lastHeartbeat;
    QTimer checkTimer;
};

#endif
