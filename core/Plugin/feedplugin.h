#ifndef HOLLET_FEEDPLUGIN_H
#define HOLLET_FEEDPLUGIN_H

// A feed account (RSS or Atom): reports the entries and counts its checks find.

#include "Plugin/basefeedplugin.h"

#include "Feed/fcountevent.h"
#include "Feed/ffeedevent.h"

class FeedPlugin : public BaseFeedPlugin
{
    Q_OBJECT
    Q_INTERFACES(Plugin)
public:
    FeedPlugin(QPointer<IPluginHelper> helper, QObject *parent = nullptr);
    ~FeedPlugin() override;

    QSharedPointer<FeedPlugin> toSharedPointer();

signals:
    void feedFeed(FeedEvent::FeedEvent event);
    void feedCount(FeedEvent::CountEvent event);
};

#endif
