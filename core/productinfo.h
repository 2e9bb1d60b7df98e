#ifndef HOLLET_PRODUCTINFO_H
#define HOLLET_PRODUCTINFO_H

// Fixed names of the product's own networks and plugins.

#include <QString>

namespace ProductInfo {

// The plugin that serves the instant-messaging networks; heads its accounts in the settings.
inline QString protocolPluginName() { return QStringLiteral("velmoraprotocol"); }
// The product's instant-messaging protocols, as accounts name them (lower case).
inline QString imProtocol() { return QStringLiteral("velmora"); }
inline QString ircProtocol() { return QStringLiteral("voradavazi"); }
// The current IM domain; also the account server's default host.
inline QString imDomain() { return QStringLiteral("velmora.pl"); }
// Where format-1 settings placed the product's IM and IRC accounts.
inline QString oldImDomain() { return QStringLiteral("im.velmora.pl"); }
inline QString oldIrcHost() { return QStringLiteral("irc.velmora.pl"); }

} // namespace ProductInfo

#endif
