#ifndef HOLLET_TRIPQUEUE_H
#define HOLLET_TRIPQUEUE_H

// Runs steps in the thread of a receiver object, in the order they were queued, a batch (a
// trip) at a time, while the queuing thread goes on; it runs ahead by a few trips at most.
// The queuing thread alone makes and frees the steps, so that neither thread frees what the
// other allocated.

#include <QList>
#include <QPointer>
#include <QSemaphore>

#include <functional>
#include <vector>

class TripQueue
{
public:
    TripQueue(int stepsPerTrip, int tripsAhead);
    // Waits for every trip still on its way.
    ~TripQueue();
    TripQueue(const TripQueue &) = delete;
    TripQueue &operator=(const TripQueue &) = delete;

    // Steps run where the receiver lives; a queue with no receiver, or whose receiver is
    // gone, drops its steps unrun.
    void setReceiver(QObject *receiver);

    void queue(std::function<void()> step);
    // Sends the waiting steps and returns once every step queued so far has run, or was
    // dropped with the receiver.
    void finish();

private:
    using Trip = QList<std::function<void()>>;

    bool inReceiverThread() const;
    void send();
    // Waits for every trip on its way; their steps are freed here.
    void settle();

    const int stepsPerTrip;
    const int tripsAhead;
    QPointer<QObject> receiver;
    std::vector<Trip> trips;
    int filling = 0;
    int onTheirWay = 0;
    QSemaphore returned;
};

#endif
