/*
 * A fixed record of three texts given at construction and read back unchanged; nothing here gives
 * them a meaning.
 */
#include "Plugin/mailboxinfo.h"

MailboxInfo::MailboxInfo(const QString &first, const QString &second, const QString &third)
    : firstString(first), secondString(second), thirdString(third)
{
}

QString MailboxInfo::getFirstString() const
{
    return firstString;
}

QString MailboxInfo::getSecondString() const
{
    return secondString;
}

QString MailboxInfo::getThirdString() const
{
    return thirdString;
}
