/*
 * Blog account base that forwards construction and offers a blog-typed shared pointer.
 */
#include "Plugin/blogplugin.h"

BlogPlugin::BlogPlugin(QPointer<IPluginHelper> helper, QObject *parent)
    : BaseFeedPlugin(helper, parent)
{
}

BlogPlugin::~BlogPlugin() = default;

QSharedPointer<BlogPlugin> BlogPlugin::toSharedPointer()
{
    // The static cast does no runtime check on the Plugin pointer.
    return Plugin::toSharedPointer().staticCast<BlogPlugin>();
}
