/*
 * Builds the command that retires a plugin by name on the worker thread. It reaches the loader
 * only through the shared lifeline, and only under the lifeline's lock.
 */
#include "Plugin/pluginunloadcommand.h"

#include "Plugin/pluginloader.h"

#include <logline.h>

PluginUnloadCommand::PluginUnloadCommand(QPointer<IPluginHelper> helper,
                                         const QString &pluginName,
                                         std::shared_ptr<PluginLoader::Lifeline> lifeline)
    : Command(helper), pluginName(pluginName), lifeline(std::move(lifeline))
{
}

// The lifeline is taken from whichever loader exists when the command is built. If there is none,
// it stays null and redo does nothing.
PluginUnloadCommand::PluginUnloadCommand(QPointer<IPluginHelper> helper,
                                         const QString &pluginName)
    : PluginUnloadCommand(helper, pluginName, PluginLoader::lifelineOfInstance())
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
    // The copy shares this command's name and lifeline, so it acts on the same loader. The tag is
    // dropped, as setTag ignores it.
    PluginUnloadCommand *copy = new PluginUnloadCommand(pluginHelper, pluginName, lifeline);
    for (const QByteArray &name : dynamicPropertyNames())
        copy->setProperty(name.constData(), property(name.constData()));
    return copy;
}

void PluginUnloadCommand::redo()
{
    LOG_DEBUG() << "Unloading plugin";
    if (!lifeline)
        return;
    // Held while the loader works: its destruction waits, then leaves the command nothing.
    QMutexLocker locker(&lifeline->mutex);
    // A null loader means the loader's destruction has begun. The false result for a record that
    // has already gone is not used.
    if (lifeline->loader)
        lifeline->loader->unloadLib(pluginName);
}

QString PluginUnloadCommand::getPluginName() const
{
    return pluginName;
}
