#include "Plugin/regexpprotocolinfo.h"

RegexpProtocolInfo::RegexpProtocolInfo(const QString &first, const QString &name,
                                       const QString &third, int flags,
                                       const QString &loginPattern)
    : ProtocolInfo(first, name, third, flags),
      loginPattern(loginPattern, Qt::CaseSensitive, QRegExp::RegExp)
{
}

bool RegexpProtocolInfo::checkLogin(const QString &login, QString *)
{
    // exactMatch() writes the match state, so a copy keeps this object reentrant.
    QRegExp pattern(loginPattern);
    return pattern.exactMatch(login);
}
