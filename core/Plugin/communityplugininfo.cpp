/*
 * Holds the name and portal name a community plugin reports; its accounts build their ids from the
 * portal name, and thirdString is stored without being read here.
 */
#include "Plugin/communityplugininfo.h"

CommunityPluginInfo::CommunityPluginInfo(QPointer<IPluginHelper> helper, const QString &name,
                                         const QString &portalName, const QString &thirdString)
    : PluginInfo(helper), name(name), portalName(portalName), thirdString(thirdString)
{
}

CommunityPluginInfo::~CommunityPluginInfo() = default;

QString CommunityPluginInfo::getName()
{
    return name;
}

QList<Command *> *CommunityPluginInfo::getPrototypes()
{
    return nullptr;
}

QString CommunityPluginInfo::getPortalName() const
{
    return portalName;
}
