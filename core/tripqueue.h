#ifndef HOLLET_TRIPQUEUE_H
#define HOLLET_TRIPQUEUE_H

// Runs steps in the thread of a receiver object, in the order they were queued, a batch (a
// trip) at a time, while the queuing thread goes on; it runs ahead by a few trips at most.
// The queuing thread alone makes and frees the steps, so that neither thread frees what the
// other allocated. The receiver may go at any time: only its own thread looks at it.

#include <QList>
#include <QPointer>
#include <QSemaphore>

#include <functional>
#include <memory>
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
    // gone, drops its steps unrun. Called while the receiver surely lives.
    void setReceiver(QObject *receiver);
    // Runs the step where the receiver lives, after the trips sent before, and waits for it;
    // false, unrun, with no receiver or once it is gone.
    bool call(const std::function<bool()> &step);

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
    // Read in the receiver's thread only, where the receiver is deleted.
    QPointer<QObject> receiver;
    // Lives in the receiver's thread as long as the queue: trips and calls are posted to it.
    std::unique_ptr<QObject> relay;
    std::vector<Trip> trips;
    int filling = 0;
    int onTheirWay = 0;
    QSemaphore returned;
};

#endif
