/*
 * Passes events found by a page processor on to the account's plugin. The constructor chains this
 * signal to the plugin's signal of the same signature, and emitEvent attaches a strong reference
 * to the plugin.
 */
#include "Community/retriever.h"

#include "Community/cevent.h"
#include "Plugin/communityplugin.h"

namespace Community {

Retriever::Retriever(QWeakPointer<CommunityPlugin> plugin)
    : plugin(plugin)
{
    // If the plugin has already gone at construction, no connection is made.
    if (const QSharedPointer<CommunityPlugin> account = plugin.toStrongRef()) {
        connect(this,
                SIGNAL(retrievedEvent(QSharedPointer<CommunityEvent::Event>,QSharedPointer<CommunityPlugin>)),
                account.data(),
                SIGNAL(retrievedEvent(QSharedPointer<CommunityEvent::Event>,QSharedPointer<CommunityPlugin>)),
                Qt::DirectConnection);
    }
}

Retriever::~Retriever() = default;

void Retriever::emitEvent(QSharedPointer<CommunityEvent::Event> event)
{
    const QSharedPointer<CommunityPlugin> account = plugin.toStrongRef();
    if (!account)
        return;
    emit retrievedEvent(event, account);
}

void Retriever::emitEvent(CommunityEvent::Event *event)
{
    // The shared pointer made here owns the event, so if the plugin has gone the event is deleted
    // when this call returns; callers must not delete it or wrap it again.
    emitEvent(QSharedPointer<CommunityEvent::Event>(event));
}

} // namespace Community
