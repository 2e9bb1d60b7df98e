#ifndef HOLLET_RETRIEVER_H
#define HOLLET_RETRIEVER_H

// The page processor base through which a portal's processor hands every community event it
// finds to the account's plugin, and so to the event hub.

#include <QSharedPointer>
#include <QWeakPointer>

#include <pageprocessor.h>

class CommunityPlugin;

namespace CommunityEvent {
class Event;
}

namespace Community {

class Retriever : public PageProcessor
{
    Q_OBJECT
public:
    explicit Retriever(QWeakPointer<CommunityPlugin> plugin);
    ~Retriever() override;

    // Dropped when the plugin has gone.
    void emitEvent(QSharedPointer<CommunityEvent::Event> event);
    // Takes ownership of a new event.
    void emitEvent(CommunityEvent::Event *event);

signals:
    void retrievedEvent(QSharedPointer<CommunityEvent::Event> event,
                        QSharedPointer<CommunityPlugin> plugin);

private:
    QWeakPointer<CommunityPlugin> plugin;
};

} // namespace Community

#endif
