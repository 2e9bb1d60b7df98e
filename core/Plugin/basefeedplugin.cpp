/*
 * Only forwards its helper and parent to the timed-check base class.
 */
#include "Plugin/basefeedplugin.h"

BaseFeedPlugin::BaseFeedPlugin(QPointer<IPluginHelper> helper, QObject *parent)
    : TimeoutPlugin(helper, parent)
{
}

BaseFeedPlugin::~BaseFeedPlugin() = default;
