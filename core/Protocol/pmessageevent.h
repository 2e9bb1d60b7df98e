/*
 * Describes one message on an account: alias, account id, text, direction and a type word of
 * flags. Each is... method tests one bit through hasFlag, so a message can be, for instance, both
 * chat and begin-conversation. isSystem reports any bit outside chat and conference.
 */
#ifndef HOLLET_PROTOCOLEVENT_MESSAGEEVENT_H
#define HOLLET_PROTOCOLEVENT_MESSAGEEVENT_H

// A message sent or received on an instant-messaging account. Its type word is a set of
// flags, each tested on its own.

#include <QString>

#include "Protocol/pprotocolevent.h"

namespace ProtocolEvent {

class MessageEvent : public ProtocolEvent
{
public:
    // Each flag has a hex digit of its own. A type of 0x1000001 is a chat message that also begins
    // a conversation.
    enum MessageType : int {
        MessageTypeChat = 0x1,
        MessageTypeConference = 0x10,
        MessageTypeAddUser = 0x100,
        MessageTypeRemoveUser = 0x1000,
        MessageTypeBeginConversation = 0x1000000,
        MessageTypeEndConversation = 0x10000000
    };

    MessageEvent() = default;
    MessageEvent(SourcePointer source, QDateTime time, QSharedPointer<ImContactItem> sender,
                 QString alias, QString accountId, QString content, int type, bool incoming)
        : ProtocolEvent(std::move(source), std::move(time), std::move(sender)),
          alias(std::move(alias)),
          accountId(std::move(accountId)),
          content(std::move(content)),
          typeWord(type),
          incoming(incoming)
    {
    }

    QString getAlias() const { return alias; }
    QString getAccountId() const { return accountId; }
    QString getContent() const { return content; }
    int getType() const { return typeWord; }
    bool isIncoming() const { return incoming; }

    bool isChat() const { return hasFlag(MessageTypeChat); }
    bool isConference() const { return hasFlag(MessageTypeConference); }
    bool isAddUser() const { return hasFlag(MessageTypeAddUser); }
    bool isRemoveUser() const { return hasFlag(MessageTypeRemoveUser); }
    bool isBeginConversation() const { return hasFlag(MessageTypeBeginConversation); }
    bool isEndConversation() const { return hasFlag(MessageTypeEndConversation); }
    // Any flag besides chat and conference.
    bool isSystem() const
    {
        // Masks off chat and conference: 0x10000011 leaves 0x10000000, so it counts as a system
        // message, while 0x11 alone leaves 0 and does not.
        return (quint32(typeWord) & ~quint32(MessageTypeChat | MessageTypeConference)) != 0;
    }

private:
    bool hasFlag(MessageType flag) const { return (typeWord & flag) != 0; }

    QString alias;
    QString accountId;
    QString content;
    // Zero sets no flag, so a default event answers false to every is... test, isSystem included.
    int typeWord = 0;
    bool incoming = false;
};

} // namespace ProtocolEvent

Q_DECLARE_METATYPE(ProtocolEvent::MessageEvent)

#endif
