#ifndef HOLLET_IDLETIMER_H
#define HOLLET_IDLETIMER_H

// Measures, while auto-away is on, how long the user has left keyboard and mouse alone:
// timeout() once the away time has passed, idleTouch() once the user is back.

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// Whole seconds since the user's last keyboard or mouse input, or -1 when the system cannot
// tell; the idle timer's own source. Main programs call it by this name.
extern "C" int idletimer_inactive_seconds_windows();

class IdleTimer : public QObject
{
    Q_OBJECT
public:
    // Whole seconds since the user's last input, or -1 when the system cannot tell.
    using InactiveSeconds = std::function<int()>;
    using Clock = std::function<QDateTime()>;

    // Reads the status settings and follows the hub's statusSettingsChanged(); the idle
    // seconds come from the platform, the time from the system clock.
    explicit IdleTimer(QObject *parent = nullptr);
    ~IdleTimer() override;

    // Replaces where the idle seconds and the present time come from; the idle time counts
    // again from the new clock's present.
    void setSources(InactiveSeconds inactiveSeconds, Clock clock);

    // Whole seconds from the last known input to now.
    int getTimeIdle() const;
    // Whether the once-a-second poll runs (it does while auto-away is on), and the
    // milliseconds to its next round.
    bool isPolling() const;
    int remainingPollTime() const;

signals:
    void idleTouch();
    void timeout();

protected slots:
    void onTimer();
    void onStatusSettingsChanged();

private:
    int awayTime = 0;
    QTimer timer;
    bool idle = false;
    bool autoAway = false;
    QDateTime lastActivity;
    InactiveSeconds inactiveSeconds;
    Clock clock;
};

#endif
