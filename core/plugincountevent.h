#ifndef HOLLET_PLUGINCOUNTEVENT_H
#define HOLLET_PLUGINCOUNTEVENT_H

// A count that a checking account reports (new mails, feed entries, blog entries).

#include <QDateTime>

template <class Root>
class PluginCountEvent : public Root
{
public:
    PluginCountEvent() = default;
    PluginCountEvent(typename Root::SourcePointer source, QDateTime time, unsigned int count)
        : Root(std::move(source), std::move(time)), count(count)
    {
    }

    unsigned int getCount() const { return count; }

private:
    unsigned int count = 0;
};

#endif
