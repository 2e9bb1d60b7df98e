#ifndef HOLLET_REGEXPPROTOCOLINFO_H
#define HOLLET_REGEXPPROTOCOLINFO_H

// A protocol kind whose logins must match one regular expression as a whole.

#include "Plugin/protocolinfo.h"

#include <QRegExp>

class RegexpProtocolInfo : public ProtocolInfo
{
public:
    RegexpProtocolInfo(const QString &first, const QString &name, const QString &third,
                       int flags, const QString &loginPattern);

    // Leaves message as it is.
    bool checkLogin(const QString &login, QString *message) override;

private:
    QRegExp loginPattern;
};

#endif
