/*
 * Holds the name a feed plugin reports; its null prototype list makes the loader register no
 * commands for it.
 */
#include "Plugin/feedplugininfo.h"

FeedPluginInfo::FeedPluginInfo(QPointer<IPluginHelper> helper, const QString &name)
    : PluginInfo(helper), name(name)
{
}

FeedPluginInfo::~FeedPluginInfo() = default;

QString FeedPluginInfo::getName()
{
    return name;
}

QList<Command *> *FeedPluginInfo::getPrototypes()
{
    return nullptr;
}
