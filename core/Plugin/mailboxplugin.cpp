/*
 * Only the constructor and the owner cast; the unchecked staticCast holds because the object is a
 * MailboxPlugin.
 */
#include "Plugin/mailboxplugin.h"

MailboxPlugin::MailboxPlugin(QPointer<IPluginHelper> helper, QObject *parent)
    : TimeoutPlugin(helper, parent)
{
}

MailboxPlugin::~MailboxPlugin() = default;

QSharedPointer<MailboxPlugin> MailboxPlugin::toSharedPointer()
{
    return Plugin::toSharedPointer().staticCast<MailboxPlugin>();
}
