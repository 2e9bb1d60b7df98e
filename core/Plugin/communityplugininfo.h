#ifndef HOLLET_COMMUNITYPLUGININFO_H
#define HOLLET_COMMUNITYPLUGININFO_H

// Describes the plugin of one community portal; its accounts take the portal name from it.

#include "Plugin/plugininfo.h"

class CommunityPluginInfo : public PluginInfo
{
    Q_OBJECT
    Q_INTERFACES(PluginInfo)
public:
    // thirdString is the plugin's own; the host does not read it.
    CommunityPluginInfo(QPointer<IPluginHelper> helper, const QString &name,
                        const QString &portalName, const QString &thirdString);
    ~CommunityPluginInfo() override;

    QString getName() override;
    // None unless a plugin's own information class offers some.
    QList<Command *> *getPrototypes() override;
    QString getPortalName() const;

private:
    QString name;
    QString portalName;
    QString thirdString;
};

#endif
