/*
 * Holds the name a mailbox plugin reports; its null prototype list makes the loader register no
 * commands for it.
 */
#include "Plugin/mailboxplugininfo.h"

MailboxPluginInfo::MailboxPluginInfo(QPointer<IPluginHelper> helper, const QString &name)
    : PluginInfo(helper), name(name)
{
}

MailboxPluginInfo::~MailboxPluginInfo() = default;

QString MailboxPluginInfo::getName()
{
    return name;
}

QList<Command *> *MailboxPluginInfo::getPrototypes()
{
    return nullptr;
}
