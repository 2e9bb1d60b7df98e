#ifndef HOLLET_PLUGINEVENT_H
#define HOLLET_PLUGINEVENT_H

// The root of the event values an account plugin reports: the account, held weakly, and
// the time. Events are never posted; they travel by value through signals.

#include <QDateTime>
#include <QEvent>
#include <QWeakPointer>

template <class Source>
class PluginEvent : public QEvent
{
public:
    using SourcePointer = QWeakPointer<Source>;

    PluginEvent() : QEvent(QEvent::None) {}
    PluginEvent(SourcePointer source, QDateTime time)
        : QEvent(QEvent::None), source(std::move(source)), time(std::move(time))
    {
    }

    SourcePointer getSource() const { return source; }
    QDateTime getTime() const { return time; }

private:
    SourcePointer source;
    QDateTime time;
};

#endif
