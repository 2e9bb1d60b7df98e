#ifndef HOLLET_BLOGINFO_H
#define HOLLET_BLOGINFO_H

// Describes one blog service: the address of a blog on it, "%1" standing for the
// account's name there, and two texts of the plugin's own.

#include <QString>

class BlogInfo
{
public:
    BlogInfo(const QString &urlPattern, const QString &second, const QString &third);

    QString getUrlPattern() const;
    // The blog address of the given account name.
    QString blogUrl(const QString &accountName) const;
    QString getSecondString() const;
    QString getThirdString() const;

private:
    QString urlPattern;
    QString secondString;
    QString thirdString;
};

#endif
