/*
 * Guards one network reply at a time. A single-shot timer aborts the reply when no progress comes
 * within the stall time, and a Content-Length or received count above the cap aborts it as
 * oversized. watch() moves the guard to a new reply, and breach() then tells why that reply ended.
 */
#include "downloadwatch.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <logline.h>

DownloadWatch::DownloadWatch(QObject *parent)
    : QObject(parent)
{
    stall.setSingleShot(true);
    stall.setInterval(30000);
    connect(&stall, &QTimer::timeout, this, [this] { end(Breach::Stalled); });
}

void DownloadWatch::setStallTime(int milliseconds)
{
    stall.setInterval(milliseconds);
}

int DownloadWatch::stallTime() const
{
    return stall.interval();
}

void DownloadWatch::watch(QNetworkReply *reply, qint64 size)
{
    // Detaching the previous reply keeps its late signals from restarting the timer or counting
    // against the new cap.
    if (watched)
        watched->disconnect(this);
    watched = reply;
    cap = size;
    reason = Breach::None;
    // Any answer's body counts against the cap, that of an error page too.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        received(0, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &DownloadWatch::received);
    connect(reply, &QNetworkReply::finished, &stall, &QTimer::stop);
    stall.start();
}

DownloadWatch::Breach DownloadWatch::breach() const
{
    return reason;
}

void DownloadWatch::received(qint64 bytes, qint64 announced)
{
    if (!watched || watched->isFinished())
        return;
    // With a cap of 1000, a Content-Length of 1200 ends the reply as Oversized before any byte
    // arrives.
    if (bytes > cap || announced > cap) {
        end(Breach::Oversized);
        return;
    }
    // Each progress restarts the timer, so the stall time counts from the latest data.
    stall.start();
}

void DownloadWatch::end(Breach why)
{
    stall.stop();
    // A reply that has already finished is neither aborted nor given a reason.
    if (!watched || watched->isFinished())
        return;
    LOG_DEBUG() << "!!! Download ended:" << (why == Breach::Stalled ? "no data for" : "more data than the")
                << (why == Breach::Stalled ? stall.interval() : cap)
                << (why == Breach::Stalled ? "ms" : "bytes it may bring");
    reason = why;
    watched->abort();
}
