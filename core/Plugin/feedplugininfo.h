#ifndef HOLLET_FEEDPLUGININFO_H
#define HOLLET_FEEDPLUGININFO_H

// Describes a feed plugin.

#include "Plugin/plugininfo.h"

class FeedPluginInfo : public PluginInfo
{
    Q_OBJECT
    Q_INTERFACES(PluginInfo)
public:
    FeedPluginInfo(QPointer<IPluginHelper> helper, const QString &name);
    ~FeedPluginInfo() override;

    QString getName() override;
    // None unless a plugin's own information class offers some.
    QList<Command *> *getPrototypes() override;

private:
    QString name;
};

#endif
