#ifndef HOLLET_PLUGINUNLOADCOMMAND_H
#define HOLLET_PLUGINUNLOADCOMMAND_H

// Retires one plugin on the worker thread: its accounts, its record and its library. It
// keeps the plugin's name and looks the record up when it runs, so a record that has gone
// meanwhile is simply not there.

#include "Command/command.h"

class PluginUnloadCommand : public Command
{
public:
    PluginUnloadCommand(QPointer<IPluginHelper> helper, const QString &pluginName);

    QString getName() const override;
    void setTag(void *tag) override;
    Command *clone() const override;
    void redo() override;

    QString getPluginName() const;

private:
    QString pluginName;
};

#endif
