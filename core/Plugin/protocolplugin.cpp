/*
 * Narrows the base class's info object and shared pointer to the protocol types. Validation here
 * means enabling the account, then connecting it.
 */
#include "Plugin/protocolplugin.h"

#include "Plugin/protocolplugininfo.h"

ProtocolPlugin::ProtocolPlugin(QPointer<IPluginHelper> helper, QObject *parent)
    : Plugin(helper, parent)
{
}

ProtocolPlugin::~ProtocolPlugin() = default;

ProtocolPluginInfo *ProtocolPlugin::getInfo() const
{
    // The cast is unchecked, so the info must really be a ProtocolPluginInfo.
    return static_cast<ProtocolPluginInfo *>(Plugin::getInfo());
}

QSharedPointer<ProtocolPlugin> ProtocolPlugin::toSharedPointer()
{
    return Plugin::toSharedPointer().staticCast<ProtocolPlugin>();
}

void ProtocolPlugin::validateConnection()
{
    setEnabled(true);
    connect();
}
