#ifndef HOLLET_CONTROLLERHOLDER_H
#define HOLLET_CONTROLLERHOLDER_H

// The static holder of a process-wide controller: reads null once the controller is gone,
// and deletes the controller it still guards when the library is unloaded.

#include <QPointer>

template <class T>
class ControllerHolder
{
public:
    ControllerHolder() = default;
    ControllerHolder(const ControllerHolder &) = delete;
    ControllerHolder &operator=(const ControllerHolder &) = delete;
    ~ControllerHolder() { delete guarded.data(); }

    // The controller, made by the factory when there is none. A factory that throws leaves
    // the holder empty.
    template <class Factory>
    T *obtain(Factory make)
    {
        if (guarded.isNull())
            guarded = make();
        return guarded.data();
    }
    bool isNull() const { return guarded.isNull(); }

private:
    QPointer<T> guarded;
};

#endif
