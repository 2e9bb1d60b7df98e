/*
 * Guards the queue with one mutex, so any thread may enqueue or dequeue, and a flag set by
 * setEnabled closes it. The single instance is made on the first getInstance and deleted, with its
 * waiting commands, by a static object at program end.
 */
#include "commandqueue.h"

#include <logline.h>

#include "Command/command.h"

CommandQueue *CommandQueue::instance = nullptr;

namespace {
// Frees the queue with its waiting commands when the library goes away.
struct CommandQueueCleanup
{
    ~CommandQueueCleanup() { CommandQueue::deleteInstance(); }
} commandQueueCleanup;
} // namespace

CommandQueue::CommandQueue()
    : enabled(true)
{
}

CommandQueue::~CommandQueue()
{
    // dequeue takes the lock for each command, and the loop ends at the first null it returns.
    while (Command *command = dequeue())
        delete command;
}

void CommandQueue::enqueue(Command *const &command)
{
    {
        QMutexLocker locker(&mutex);
        if (enabled) {
            commands.enqueue(command);
            return;
        }
    }
    // A refused command is deleted after the lock is released.
    if (command) {
        LOG_DEBUG() << "Command queue closed, dropping" << command->getName();
        delete command;
    }
}

Command *CommandQueue::dequeue()
{
    QMutexLocker locker(&mutex);
    return commands.isEmpty() ? nullptr : commands.dequeue();
}

void CommandQueue::setEnabled(bool enabled)
{
    QMutexLocker locker(&mutex);
    this->enabled = enabled;
}

CommandQueue *CommandQueue::getInstance()
{
    if (!instance)
        instance = new CommandQueue;
    return instance;
}

void CommandQueue::deleteInstance()
{
    delete instance;
    instance = nullptr;
}
