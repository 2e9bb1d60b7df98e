#ifndef HOLLET_MAILBOXPLUGININFO_H
#define HOLLET_MAILBOXPLUGININFO_H

// Describes a mailbox plugin.

#include "Plugin/plugininfo.h"

class MailboxPluginInfo : public PluginInfo
{
    Q_OBJECT
    Q_INTERFACES(PluginInfo)
public:
    MailboxPluginInfo(QPointer<IPluginHelper> helper, const QString &name);
    ~MailboxPluginInfo() override;

    QString getName() override;
    // None unless a plugin's own information class offers some.
    QList<Command *> *getPrototypes() override;

private:
    QString name;
};

#endif
