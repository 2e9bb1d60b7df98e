/*
 * Base of the per-plugin description objects: keeps the helper as a guarded pointer and the three
 * paths the loader sets at registration, returned unchanged. It has no QObject parent, so its
 * holder deletes it; the loader does so when the plugin is unloaded.
 */
#include "Plugin/plugininfo.h"

#include "ipluginhelper.h"

PluginInfo::PluginInfo(QPointer<IPluginHelper> helper)
    : QObject(nullptr), helper(helper)
{
}

PluginInfo::~PluginInfo() = default;

QPointer<IPluginHelper> PluginInfo::getHelper() const
{
    return helper;
}

QString PluginInfo::getLibPath() const
{
    return libPath;
}

QString PluginInfo::getPluginPath() const
{
    return pluginPath;
}

QString PluginInfo::getPluginSettingsPath() const
{
    return pluginSettingsPath;
}

void PluginInfo::setLibPath(const QString &path)
{
    libPath = path;
}

void PluginInfo::setPluginPath(const QString &path)
{
    pluginPath = path;
}

void PluginInfo::setPluginSettingsPath(const QString &path)
{
    pluginSettingsPath = path;
}
