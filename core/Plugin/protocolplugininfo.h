#ifndef HOLLET_PROTOCOLPLUGININFO_H
#define HOLLET_PROTOCOLPLUGININFO_H

// Describes the instant-messaging plugin and the protocol kinds that it serves.

#include "Plugin/plugininfo.h"

class ProtocolInfo;

class ProtocolPluginInfo : public PluginInfo
{
    Q_OBJECT
    Q_INTERFACES(PluginInfo)
public:
    explicit ProtocolPluginInfo(QPointer<IPluginHelper> helper);
    ~ProtocolPluginInfo() override;

    // Never null; the list and its elements stay the plugin's.
    virtual QList<ProtocolInfo *> *getProtocolsInfo() = 0;
};

#endif
