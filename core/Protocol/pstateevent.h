/*
 * Records a presence change of a contact or of the account as before and after pairs: the state, a
 * text and a status text for each side. The two ...AsString getters pass the stored states to
 * Protocol::getStateAsString. States without a display name, such as the default StateUnset,
 * therefore yield empty strings.
 */
#ifndef HOLLET_PROTOCOLEVENT_STATEEVENT_H
#define HOLLET_PROTOCOLEVENT_STATEEVENT_H

// A presence change of a contact or of the account itself, with the descriptions before
// and after.

#include <QString>

#include "Protocol/pprotocolevent.h"
#include "Protocol/protocolstate.h"

namespace ProtocolEvent {

class StateEvent : public ProtocolEvent
{
public:
    StateEvent() = default;
    // Arguments come as old then new for each pair. The four texts are all QString, so passing
    // oldText where oldStatusText belongs compiles without any warning.
    StateEvent(SourcePointer source, QDateTime time, QSharedPointer<ImContactItem> sender,
               Protocol::State oldState, Protocol::State newState, QString oldText,
               QString newText, QString oldStatusText, QString newStatusText)
        : ProtocolEvent(std::move(source), std::move(time), std::move(sender)),
          oldState(oldState),
          newState(newState),
          oldText(std::move(oldText)),
          newText(std::move(newText)),
          oldStatusText(std::move(oldStatusText)),
          newStatusText(std::move(newStatusText))
    {
    }

    Protocol::State getOldState() const { return oldState; }
    Protocol::State getNewState() const { return newState; }
    QString getOldText() const { return oldText; }
    QString getNewText() const { return newText; }
    QString getOldStatusText() const { return oldStatusText; }
    QString getNewStatusText() const { return newStatusText; }
    QString getOldStateAsString() const { return Protocol::getStateAsString(oldState); }
    QString getNewStateAsString() const { return Protocol::getStateAsString(newState); }

private:
    Protocol::State oldState = Protocol::StateUnset;
    Protocol::State newState = Protocol::StateUnset;
    QString oldText;
    QString newText;
    QString oldStatusText;
    QString newStatusText;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::StateEvent)

#endif
