/*
 * Stores one blog service's address pattern and two further texts, and fills the pattern with an
 * account name.
 */
#include "Plugin/bloginfo.h"

BlogInfo::BlogInfo(const QString &urlPattern, const QString &second, const QString &third)
    : urlPattern(urlPattern), secondString(second), thirdString(third)
{
}

QString BlogInfo::getUrlPattern() const
{
    return urlPattern;
}

// arg fills the lowest-numbered marker, so "%1" takes the account name.
QString BlogInfo::blogUrl(const QString &accountName) const
{
    return urlPattern.arg(accountName);
}

QString BlogInfo::getSecondString() const
{
    return secondString;
}

QString BlogInfo::getThirdString() const
{
    return thirdString;
}
