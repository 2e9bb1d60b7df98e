#ifndef HOLLET_COMMANDQUEUE_H
#define HOLLET_COMMANDQUEUE_H

// The process-wide first-in, first-out queue through which any thread hands commands to the
// worker thread; closed for good when the worker thread stops.

#include <QMutex>
#include <QQueue>

class Command;

class CommandQueue
{
public:
    CommandQueue();
    // Deletes every command still waiting, unrun.
    ~CommandQueue();

    // Takes ownership; a closed queue deletes the command at once.
    void enqueue(Command *const &command);
    // The oldest command, now owned by the caller, or null.
    Command *dequeue();
    void setEnabled(bool enabled);

    static CommandQueue *getInstance();
    static void deleteInstance();

private:
    Q_DISABLE_COPY(CommandQueue)

    QMutex mutex;
    QQueue<Command *> commands;
    bool enabled;

    static CommandQueue *instance;
};

#endif
