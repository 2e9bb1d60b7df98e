/*
 * Keeps command prototypes in a hash keyed by namespace, a dot and the command name, and makes
 * commands by cloning them. Every createCommand overload builds that key and goes through cloneOf,
 * which sets each given property on the clone by name. The single instance is made on the first
 * getInstance and deleted by a static object when the program ends.
 */
#include "commandfactory.h"

#include <logline.h>

#include "Command/command.h"
#include "Plugin/plugin.h"
#include "Plugin/plugininfo.h"

CommandFactory *CommandFactory::instance = nullptr;

namespace {
// The hash holds only pointers, so the prototypes themselves survive deleteInstance.
struct CommandFactoryCleanup
{
    ~CommandFactoryCleanup() { CommandFactory::deleteInstance(); }
} commandFactoryCleanup;
} // namespace

Command *CommandFactory::createCommand(QString key, QHash<QString, QVariant> properties)
{
    return cloneOf(key, properties);
}

Command *CommandFactory::createCommand(QString name, QString nameSpace,
                                       QHash<QString, QVariant> properties)
{
    return cloneOf(keyOf(nameSpace, name), properties);
}

Command *CommandFactory::createCommand(QString name, QString nameSpace)
{
    return cloneOf(keyOf(nameSpace, name), {});
}

Command *CommandFactory::createCommand(QString name, QSharedPointer<Plugin> plugin,
                                       QHash<QString, QVariant> properties)
{
    // Without a plugin or its information object no key can be built, so the result is null.
    PluginInfo *info = plugin ? plugin->getInfo() : nullptr;
    return info ? cloneOf(keyOf(info->getName(), name), properties) : nullptr;
}

Command *CommandFactory::createCommand(QString name, QSharedPointer<Plugin> plugin)
{
    return createCommand(name, plugin, {});
}

void CommandFactory::registerCommand(Command *prototype, const QString &nameSpace)
{
    LOG_DEBUG() << "Registering prototype: " << prototype->getName();
    prototypes.insert(keyOf(nameSpace, prototype->getName()), prototype);
}

void CommandFactory::unregisterCommand(Command *prototype, const QString &nameSpace)
{
    LOG_DEBUG() << "Unregistering prototype: " << prototype->getName();
    // Removes by key, so it drops whatever prototype is filed there, even another object with the
    // same name.
    prototypes.remove(keyOf(nameSpace, prototype->getName()));
}

CommandFactory *CommandFactory::getInstance()
{
    if (!instance)
        instance = new CommandFactory;
    return instance;
}

void CommandFactory::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

QString CommandFactory::keyOf(const QString &nameSpace, const QString &name)
{
    // Example: namespace "Mail" and name "Check" give "Mail.Check"; a dot inside either part is
    // not escaped.
    return nameSpace + QLatin1Char('.') + name;
}

Command *CommandFactory::cloneOf(const QString &key, const QHash<QString, QVariant> &properties) const
{
    const Command *prototype = prototypes.value(key);
    if (!prototype)
        return nullptr;
    Command *command = prototype->clone();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        command->setProperty(it.key().toUtf8().constData(), it.value());
    return command;
}
