/*
 * Holds what every file-transfer event shares: a transfer id, the account id, the file name and a
 * local file name, the size and whether the transfer is incoming. The progress and state transfer
 * events derive from it and pass these values through unchanged.
 */
#ifndef HOLLET_PROTOCOLEVENT_TRANSFEREVENT_H
#define HOLLET_PROTOCOLEVENT_TRANSFEREVENT_H

// A file transfer with a contact.

#include <QString>

#include "Protocol/pprotocolevent.h"

namespace ProtocolEvent {

class TransferEvent : public ProtocolEvent
{
public:
    TransferEvent() = default;
    TransferEvent(SourcePointer source, QDateTime time, QSharedPointer<ImContactItem> sender,
                  QString transferId, QString accountId, QString filename, QString localFilename,
                  quint64 size, bool incoming)
        : ProtocolEvent(std::move(source), std::move(time), std::move(sender)),
          transferId(std::move(transferId)),
          accountId(std::move(accountId)),
          filename(std::move(filename)),
          localFilename(std::move(localFilename)),
          size(size),
          incoming(incoming)
    {
    }

    QString getTransferId() const { return transferId; }
    QString getAccountId() const { return accountId; }
    QString getFilename() const { return filename; }
    QString getLocalFilename() const { return localFilename; }
    quint64 getSize() const { return size; }
    bool isIncoming() const { return incoming; }

private:
    QString transferId;
    QString accountId;
    QString filename;
    QString localFilename;
    // Unsigned 64-bit, so sizes past 4 GiB fit; a default event reports 0.
    quint64 size = 0;
    bool incoming = false;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::TransferEvent)

#endif
