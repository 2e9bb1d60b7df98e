#ifndef HOLLET_PROTOCOLEVENT_STATETRANSFEREVENT_H
#define HOLLET_PROTOCOLEVENT_STATETRANSFEREVENT_H

// A file transfer changed its state. States not named here are the plugin's own.

#include "Protocol/ptransferevent.h"

namespace ProtocolEvent {

class StateTransferEvent : public TransferEvent
{
public:
    enum TransferEventState : int {
        TransferStateArchived = 3 // the archive records the transfer at this state
    };

    StateTransferEvent() = default;
    StateTransferEvent(SourcePointer source, QDateTime time, QSharedPointer<ImContactItem> sender,
                       QString transferId, QString accountId, QString filename,
                       QString localFilename, quint64 size, bool incoming,
                       TransferEventState state)
        : TransferEvent(std::move(source), std::move(time), std::move(sender),
                        std::move(transferId), std::move(accountId), std::move(filename),
                        std::move(localFilename), size, incoming),
          state(state)
    {
    }

    TransferEventState getState() const { return state; }

private:
    TransferEventState state = TransferEventState(0);
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::StateTransferEvent)

#endif
