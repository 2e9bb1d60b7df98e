#ifndef HOLLET_BLOGPLUGININFO_H
#define HOLLET_BLOGPLUGININFO_H

// Describes a blog plugin.

#include "Plugin/plugininfo.h"

class BlogPluginInfo : public PluginInfo
{
    Q_OBJECT
    Q_INTERFACES(PluginInfo)
public:
    BlogPluginInfo(QPointer<IPluginHelper> helper, const QString &name);
    ~BlogPluginInfo() override;

    QString getName() override;
    // None unless a plugin's own information class offers some.
    QList<Command *> *getPrototypes() override;

private:
    QString name;
};

#endif
