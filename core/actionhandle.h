#ifndef HOLLET_ACTIONHANDLE_H
#define HOLLET_ACTIONHANDLE_H

// A question that a background thread asks through ActionMessageBox: the button labels, the
// actions that count as answers, the fall-back answer and, once given, the answer.

#include <QAtomicInt>
#include <QList>
#include <QStringList>
#include <QVariant>

class ActionHandle
{
public:
    // The asker's own action objects derive from it; the box only counts them.
    class Action
    {
    public:
        virtual ~Action();
    };

    ActionHandle();
    // Copies labels, actions, the fall-back answer and the answer; extras start empty.
    ActionHandle(const ActionHandle &other);
    ActionHandle &operator=(const ActionHandle &) = delete;

    // One button per label, in order; yes and no labels become the Polish words.
    QStringList labels;
    // A click on button i answers i only when i is below the number of actions.
    QList<Action *> actions;
    QList<QVariant> extras;
    // Recorded when a click names no counted action or the box closes without one.
    int defaultResult;
    // -1 while the question is open; written once, from the GUI thread.
    QAtomicInt result;
};

#endif
