/*
 * Only the constructor and a typed view of the owner Plugin::toSharedPointer() creates.
 */
#include "Plugin/feedplugin.h"

FeedPlugin::FeedPlugin(QPointer<IPluginHelper> helper, QObject *parent)
    : BaseFeedPlugin(helper, parent)
{
}

FeedPlugin::~FeedPlugin() = default;

QSharedPointer<FeedPlugin> FeedPlugin::toSharedPointer()
{
    // The unchecked staticCast holds because this object is a FeedPlugin; null once the owner is
    // gone.
    return Plugin::toSharedPointer().staticCast<FeedPlugin>();
}
