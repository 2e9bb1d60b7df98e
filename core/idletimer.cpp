/*
 * Turns the platform's idle-seconds reading into a last-activity time once a second while
 * auto-away is on. The idle flag makes timeout() fire once when idle time first passes the away
 * time, and idleTouch() fire once when it falls back within it.
 */
#include "idletimer.h"

#include <idlesource.h>

#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "settings.h"

namespace {
constexpr int pollInterval = 1000;
}

extern "C" int idletimer_inactive_seconds_windows()
{
    return IdleSource::inactiveSeconds();
}

IdleTimer::IdleTimer(QObject *parent)
    : QObject(parent)
    , inactiveSeconds(&idletimer_inactive_seconds_windows)
    , clock(&QDateTime::currentDateTime)
{
    lastActivity = clock();
    connect(&timer, &QTimer::timeout, this, &IdleTimer::onTimer);
    connect(EventProxyFactory::getInstance(), &EventProxy::statusSettingsChanged, this,
            &IdleTimer::onStatusSettingsChanged);
    onStatusSettingsChanged();
}

IdleTimer::~IdleTimer() = default;

void IdleTimer::setSources(InactiveSeconds inactiveSeconds, Clock clock)
{
    this->inactiveSeconds = std::move(inactiveSeconds);
    this->clock = std::move(clock);
    lastActivity = this->clock();
}

int IdleTimer::getTimeIdle() const
{
    return static_cast<int>(lastActivity.secsTo(clock()));
}

bool IdleTimer::isPolling() const
{
    return timer.isActive();
}

int IdleTimer::remainingPollTime() const
{
    return timer.remainingTime();
}

void IdleTimer::onTimer()
{
    const int seconds = inactiveSeconds();
    if (seconds >= 0)
        lastActivity = clock().addSecs(-seconds);
    if (!autoAway)
        return;
    const int idleSeconds = getTimeIdle();
    const int threshold = awayTime * 60;
    // awayTime is in minutes, so 5 gives a threshold of 300. The comparison is strict, so exactly
    // 300 idle seconds is not yet away.
    if (!idle && idleSeconds > threshold) {
        idle = true;
        emit timeout();
    } else if (idle && idleSeconds <= threshold) {
        idle = false;
        emit idleTouch();
    }
}

void IdleTimer::onStatusSettingsChanged()
{
    Settings *settings = Settings::getInstance();
    awayTime = (*settings)[QStringLiteral("userconfig.status.awaytime")]->toInt();
    autoAway = (*settings)[QStringLiteral("userconfig.status.autoaway")]->toBool();
    if (autoAway)
        timer.start(pollInterval);
    else
        timer.stop();
}
