/*
 * Stores the constructor's texts and flag bits unchanged and returns them as they are. Only the
 * host and port bits are read here.
 */
#include "Plugin/protocolinfo.h"

ProtocolInfo::ProtocolInfo(const QString &first, const QString &name, const QString &third,
                           int flags)
    : firstString(first), name(name), thirdString(third), flags(flags)
{
}

QString ProtocolInfo::getFirstString() const
{
    return firstString;
}

QString ProtocolInfo::getName() const
{
    return name;
}

QString ProtocolInfo::getThirdString() const
{
    return thirdString;
}

int ProtocolInfo::getFlags() const
{
    return flags;
}

bool ProtocolInfo::needsHost() const
{
    // Other bits are ignored. For example, flags 0xC sets both needsHost and needsPort, while 0x1
    // sets neither.
    return flags & NeedsHost;
}

bool ProtocolInfo::needsPort() const
{
    return flags & NeedsPort;
}
