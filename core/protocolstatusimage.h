#ifndef HOLLET_PROTOCOLSTATUSIMAGE_H
#define HOLLET_PROTOCOLSTATUSIMAGE_H

// The image that shows a protocol's presence state: a local-file URL from the current
// skin, its profile copy, or the skin's common "default" protocol folder.

#include <QString>

#include "Protocol/protocolstate.h"
#include "Protocol/pstateevent.h"

class ProtocolStatusImage
{
public:
    ProtocolStatusImage() = delete;

    // The image name without ".png"; with description set, its "_description" variant.
    static QString getImagePath(const QString &protocol, const QString &image, bool description);
    static QString getImagePath(const QString &protocol, Protocol::State state, bool description);
    // For the event's account, new state and whether it carries a description; an event
    // whose account is gone gets the default "unset" image.
    static QString getImagePath(const ProtocolEvent::StateEvent &event);

    // The image name a state is shown with.
    static QString imageName(Protocol::State state);
};

#endif
