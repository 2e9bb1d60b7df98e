#ifndef HOLLET_MAILBOXINFO_H
#define HOLLET_MAILBOXINFO_H

// Describes one mail provider; its three texts are the plugin's own.

#include <QString>

class MailboxInfo
{
public:
    MailboxInfo(const QString &first, const QString &second, const QString &third);

    QString getFirstString() const;
    QString getSecondString() const;
    QString getThirdString() const;

private:
    QString firstString;
    QString secondString;
    QString thirdString;
};

#endif
