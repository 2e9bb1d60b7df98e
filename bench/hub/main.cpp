// Relays 100,000 protocol messages through the event hub to five direct listeners and one
// queued listener in another thread, and the same through a plain Qt signal; prints both.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>

#include "eventproxy.h"
#include "eventproxyfactory.h"

namespace {

constexpr int messageCount = 100000;
constexpr int directListeners = 5;

// Stands in for a protocol plugin, or for a plain object with the same signal.
class Source : public QObject
{
    Q_OBJECT
signals:
    void protocolMessage(ProtocolEvent::MessageEvent event);
};

class Listener : public QObject
{
    Q_OBJECT
public slots:
    void onProtocolMessage(ProtocolEvent::MessageEvent event)
    {
        length += event.getContent().size();
        received.fetch_add(1, std::memory_order_release);
    }

public:
    std::atomic<int> received{0};
    qint64 length = 0;
};

// Emits every message and waits until the queued listener has taken the last one.
qint64 run(Source &source, QObject *emitter, Listener &queued)
{
    Listener direct[directListeners];
    for (Listener &listener : direct)
        QObject::connect(emitter, SIGNAL(protocolMessage(ProtocolEvent::MessageEvent)),
                         &listener, SLOT(onProtocolMessage(ProtocolEvent::MessageEvent)));
    queued.received = 0;
    QObject::connect(emitter, SIGNAL(protocolMessage(ProtocolEvent::MessageEvent)), &queued,
                     SLOT(onProtocolMessage(ProtocolEvent::MessageEvent)), Qt::QueuedConnection);

    const ProtocolEvent::MessageEvent event({}, QDateTime::currentDateTimeUtc(), {},
                                            QStringLiteral("alias"), QStringLiteral("account"),
                                            QStringLiteral("hello there"), 1, true);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < messageCount; ++i)
        emit source.protocolMessage(event);
    while (queued.received.load(std::memory_order_acquire) < messageCount)
        QThread::yieldCurrentThread();
    const qint64 elapsed = timer.nsecsElapsed();

    QObject::disconnect(emitter, nullptr, &queued, nullptr);
    for (const Listener &listener : direct) {
        if (listener.received != messageCount)
            std::fprintf(stderr, "a direct listener missed messages\n");
    }
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    EventProxy *hub = EventProxyFactory::getInstance();

    QThread thread;
    Listener queued;
    queued.moveToThread(&thread);
    thread.start();

    Source plugin;
    QObject::connect(&plugin, SIGNAL(protocolMessage(ProtocolEvent::MessageEvent)), hub,
                     SLOT(onProtocolMessage(ProtocolEvent::MessageEvent)));
    Source plain;

    // One warm-up round of each, then the measured rounds.
    run(plain, &plain, queued);
    run(plugin, hub, queued);
    const qint64 plainNs = run(plain, &plain, queued);
    const qint64 hubNs = run(plugin, hub, queued);

    thread.quit();
    thread.wait();

    std::printf("%d protocol messages, %d direct listeners and 1 queued listener\n",
                messageCount, directListeners);
    std::printf("plain signal: %8.1f ms  (%6.0f ns per message)\n", plainNs / 1e6,
                double(plainNs) / messageCount);
    std::printf("event hub:    %8.1f ms  (%6.0f ns per message)\n", hubNs / 1e6,
                double(hubNs) / messageCount);
    std::printf("hub / plain:  %8.2f\n", double(hubNs) / double(plainNs));
    return 0;
}

#include "main.moc"
