#ifndef HOLLET_PLUGINUNLOADCOMMAND_H
#define HOLLET_PLUGINUNLOADCOMMAND_H

// Retires one plugin on the worker thread: its accounts, its record and its library. It
// keeps the plugin's name and looks the record up when it runs, so a record that has gone
// meanwhile is simply not there. It acts only on the loader it was made for, and only while
// that loader lives: it never makes one.

#include <memory>

#include "Command/command.h"
#include "Plugin/pluginloader.h"

class PluginUnloadCommand : public Command
{
public:
    // For the loader whose lifeline is given.
    PluginUnloadCommand(QPointer<IPluginHelper> helper, const QString &pluginName,
                        std::shared_ptr<PluginLoader::Lifeline> lifeline);
    // For the loader that exists now, if any.
    PluginUnloadCommand(QPointer<IPluginHelper> helper, const QString &pluginName);

    QString getName() const override;
    void setTag(void *tag) override;
    Command *clone() const override;
    void redo() override;

    QString getPluginName() const;

private:
    QString pluginName;
    const std::shared_ptr<PluginLoader::Lifeline> lifeline;
};

#endif
