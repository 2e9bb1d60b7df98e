/*
 * Constructs the Command base with no parent object and no parent undo command.
 */
#include "command.h"

Command::Command(QPointer<IPluginHelper> helper)
    : QObject(nullptr)
    , QUndoCommand(nullptr)
    , pluginHelper(helper)
{
}

Command::~Command() = default;
