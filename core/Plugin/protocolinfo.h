#ifndef HOLLET_PROTOCOLINFO_H
#define HOLLET_PROTOCOLINFO_H

// One instant-messaging protocol kind that a protocol plugin serves: its name, what an
// account form needs and which logins it accepts.

#include <QString>

class ProtocolInfo
{
public:
    enum Flag {
        NeedsHost = 0x4,
        NeedsPort = 0x8,
    };

    // first and third are the plugin's own texts; the host does not read them.
    ProtocolInfo(const QString &first, const QString &name, const QString &third, int flags);

    virtual ~ProtocolInfo() = default;

    // Whether login is acceptable; may explain a refusal in message.
    virtual bool checkLogin(const QString &login, QString *message) = 0;

    QString getFirstString() const;
    QString getName() const;
    QString getThirdString() const;
    int getFlags() const;
    bool needsHost() const;
    bool needsPort() const;

private:
    QString firstString;
    QString name;
    QString thirdString;
    int flags;
};

#endif
