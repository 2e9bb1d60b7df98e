/*
 * Adds a progress value to a transfer event. Everything else, from the transfer id to the
 * direction, goes to TransferEvent unchanged.
 */
#ifndef HOLLET_PROTOCOLEVENT_PROGRESSTRANSFEREVENT_H
#define HOLLET_PROTOCOLEVENT_PROGRESSTRANSFEREVENT_H

// How far a file transfer has got.

#include <QVariant>

#include "Protocol/ptransferevent.h"

namespace ProtocolEvent {

class ProgressTransferEvent : public TransferEvent
{
public:
    ProgressTransferEvent() = default;
    ProgressTransferEvent(SourcePointer source, QDateTime time,
                          QSharedPointer<ImContactItem> sender, QString transferId,
                          QString accountId, QString filename, QString localFilename,
                          quint64 size, bool incoming, double progress)
        : TransferEvent(std::move(source), std::move(time), std::move(sender),
                        std::move(transferId), std::move(accountId), std::move(filename),
                        std::move(localFilename), size, incoming),
          progress(progress)
    {
    }

    double getProgress() const { return progress.toDouble(); }

private:
    QVariant progress = 0.0;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::ProgressTransferEvent)

#endif
