#include "tripqueue.h"

#include <QThread>

#include <memory>

namespace {

// Hands a trip back once it has run, or once it was dropped unrun with its receiver.
class TripReturn
{
public:
    explicit TripReturn(QSemaphore &returned)
        : returned(returned)
    {
    }
    ~TripReturn() { returned.release(); }
    TripReturn(const TripReturn &) = delete;
    TripReturn &operator=(const TripReturn &) = delete;

private:
    QSemaphore &returned;
};

} // namespace

TripQueue::TripQueue(int stepsPerTrip, int tripsAhead)
    : stepsPerTrip(stepsPerTrip)
    , tripsAhead(tripsAhead)
    , trips(tripsAhead)
{
}

TripQueue::~TripQueue()
{
    settle();
}

void TripQueue::setReceiver(QObject *object)
{
    receiver = object;
    relay.reset();
    if (!object)
        return;
    relay.reset(new QObject);
    relay->moveToThread(object->thread());
}

bool TripQueue::call(const std::function<bool()> &step)
{
    if (!relay)
        return false;
    const auto guarded = [this, &step] { return receiver && step(); };
    if (inReceiverThread())
        return guarded();
    bool result = false;
    QMetaObject::invokeMethod(relay.get(), guarded, Qt::BlockingQueuedConnection, &result);
    return result;
}

void TripQueue::queue(std::function<void()> step)
{
    Trip &trip = trips[filling];
    trip.append(std::move(step));
    if (trip.size() >= stepsPerTrip)
        send();
}

void TripQueue::finish()
{
    send();
    settle();
}

bool TripQueue::inReceiverThread() const
{
    return relay && QThread::currentThread() == relay->thread();
}

void TripQueue::send()
{
    Trip &trip = trips[filling];
    if (trip.isEmpty())
        return;
    if (!relay || inReceiverThread()) {
        for (const std::function<void()> &step : qAsConst(trip)) {
            if (!receiver)
                break;
            step();
        }
        trip.clear();
        return;
    }
    const Trip *steps = &trip;
    // Only the call holds the hand-back, so that it goes when the call does.
    QMetaObject::invokeMethod(
        relay.get(),
        [this, steps, handBack = std::make_shared<TripReturn>(returned)] {
            for (const std::function<void()> &step : *steps) {
                if (!receiver)
                    return;
                step();
            }
        },
        Qt::QueuedConnection);
    ++onTheirWay;
    filling = (filling + 1) % tripsAhead;
    if (onTheirWay == tripsAhead) {
        // Trips run in the order they were sent: the one to be filled next is the oldest.
        returned.acquire();
        --onTheirWay;
        trips[filling].clear();
    }
}

void TripQueue::settle()
{
    returned.acquire(onTheirWay);
    onTheirWay = 0;
    for (Trip &trip : trips)
        trip.clear();
}
