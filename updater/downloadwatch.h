#ifndef UPDATER_DOWNLOADWATCH_H
#define UPDATER_DOWNLOADWATCH_H

// Ends a download that goes wrong on the way: one that brings, or announces, more bytes
// than it may, and one that stalls, no byte arriving for the stall time. Watches one reply
// at a time.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkReply;

class DownloadWatch : public QObject
{
    Q_OBJECT
public:
    enum class Breach { None, Oversized, Stalled };

    explicit DownloadWatch(QObject *parent = nullptr);

    // 30 s unless set.
    void setStallTime(int milliseconds);
    int stallTime() const;

    // Watches reply, which may bring size bytes at most, from now until it finishes. Call it
    // before any other connection to the reply, so that the watch acts first.
    void watch(QNetworkReply *reply, qint64 size);
    // Why the watch aborted the last reply it watched; None when it did not.
    Breach breach() const;

private:
    void received(qint64 bytes, qint64 announced);
    void end(Breach reason);

    QTimer stall;
    QPointer<QNetworkReply> watched;
    qint64 cap = 0;
    Breach reason = Breach::None;
};

#endif
