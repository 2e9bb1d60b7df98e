#ifndef HOLLET_COMMAND_H
#define HOLLET_COMMAND_H

// A one-shot piece of work handed to the worker thread, which runs its redo() once and deletes it.

#include <QObject>
#include <QPointer>
#include <QUndoCommand>

#include "ipluginhelper.h"

class Command : public QObject, public QUndoCommand
{
    Q_OBJECT
public:
    explicit Command(QPointer<IPluginHelper> helper);
    ~Command() override;

    // Second half of the factory key.
    virtual QString getName() const = 0;
    virtual void setTag(void *tag) = 0;
    // A new command of the same kind, owned by the caller.
    virtual Command *clone() const = 0;

signals:
    void undoFinished();
    void redoFinished();

protected:
    QPointer<IPluginHelper> pluginHelper;
};

#endif
