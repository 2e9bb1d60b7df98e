#include "Plugin/pluginunloadcommand.h"

#include "Plugin/pluginloader.h"

#include <logline.h>

PluginUnloadCommand::PluginUnloadCommand(QPointer<IPluginHelper> helper,
                                         const QString &pluginName)
    : Command(helper), pluginName(pluginName)
{
}

QString PluginUnloadCommand::getName() const
{
    return QStringLiteral("PluginUnloadCommand");
}

void PluginUnloadCommand::setTag(void *tag)
{
    Q_UNUSED(tag)
}

Command *PluginUnloadCommand::clone() const
{
    PluginUnloadCommand *copy = new PluginUnloadCommand(pluginHelper, pluginName);
    for (const QByteArray &name : dynamicPropertyNames())
        copy->setProperty(name.constData(), property(name.constData()));
    return copy;
}

void PluginUnloadCommand::redo()
{
    LOG_DEBUG() << "Unloading plugin";
    // A loader that has gone is not built again on the worker thread.
    if (PluginLoader::hasInstance())
        PluginLoader::getInstance()->unloadLib(pluginName);
}

QString PluginUnloadCommand::getPluginName() const
{
    return pluginName;
}
