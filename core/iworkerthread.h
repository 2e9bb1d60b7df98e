#ifndef HOLLET_IWORKERTHREAD_H
#define HOLLET_IWORKERTHREAD_H

// What plugins may call on the background scheduler; it has one implementer.

#include <QObject>

class IWorkerThread : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IWorkerThread() override = default;
};

#endif
