#ifndef HOLLET_QUEUEDTHREAD_H
#define HOLLET_QUEUEDTHREAD_H

// A thread with its own event loop that runs one pass of loop() per tick until it is stopped.

#include <QMutex>
#include <QThread>

class QueuedThread : public QThread
{
    Q_OBJECT
public:
    QueuedThread();
    // Neither stops nor waits: the owner stops the thread and waits for it first.
    ~QueuedThread() override;

    // Tick in milliseconds, read once when the thread starts.
    virtual int getDefaultInterval() const;
    // The thread ends after its next tick; returns at once.
    virtual void stop();

protected:
    void run() override;
    virtual void loop() = 0;

private slots:
    void timerEvent(QTimerEvent *event) override;

private:
    bool stopped;
    QMutex stopMutex;
    // A pass waiting in a nested event loop must not be entered again by the next tick.
    bool inLoop;
};

#endif
