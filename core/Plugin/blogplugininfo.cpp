/*
 * Describes a blog plugin by name and offers no command prototypes.
 */
#include "Plugin/blogplugininfo.h"

BlogPluginInfo::BlogPluginInfo(QPointer<IPluginHelper> helper, const QString &name)
    : PluginInfo(helper), name(name)
{
}

BlogPluginInfo::~BlogPluginInfo() = default;

QString BlogPluginInfo::getName()
{
    return name;
}

QList<Command *> *BlogPluginInfo::getPrototypes()
{
    // Returns null rather than an empty list.
    return nullptr;
}
