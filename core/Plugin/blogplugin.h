#ifndef HOLLET_BLOGPLUGIN_H
#define HOLLET_BLOGPLUGIN_H

// A blog account: reports the entries and counts its checks find.

#include "Plugin/basefeedplugin.h"

#include "Blog/bcountevent.h"
#include "Blog/bfeedevent.h"

class BlogPlugin : public BaseFeedPlugin
{
    Q_OBJECT
    Q_INTERFACES(Plugin)
public:
    BlogPlugin(QPointer<IPluginHelper> helper, QObject *parent = nullptr);
    ~BlogPlugin() override;

    QSharedPointer<BlogPlugin> toSharedPointer();

signals:
    void blogFeed(BlogEvent::FeedEvent event);
    void blogCount(BlogEvent::CountEvent event);
};

#endif
