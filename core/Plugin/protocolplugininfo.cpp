/*
 * Defines the constructor, which passes the helper on to PluginInfo, and a default destructor.
 */
#include "Plugin/protocolplugininfo.h"

ProtocolPluginInfo::ProtocolPluginInfo(QPointer<IPluginHelper> helper)
    : PluginInfo(helper)
{
}

ProtocolPluginInfo::~ProtocolPluginInfo() = default;
