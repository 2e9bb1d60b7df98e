/*
 * A plain holder of a user message and a weak link to its account that never keeps the account
 * alive; the default one has an empty message and a null account.
 */
#include "Plugin/pluginerror.h"

#include "Plugin/plugin.h"

PluginError::PluginError() = default;

PluginError::PluginError(const QString &message, const QWeakPointer<Plugin> &plugin)
    : message(message), plugin(plugin)
{
}

QString PluginError::getMessage() const
{
    return message;
}

QWeakPointer<Plugin> PluginError::getPlugin() const
{
    return plugin;
}
