#ifndef HOLLET_SKINFINDER_H
#define HOLLET_SKINFINDER_H

// Finds the skins of the program's and the profile's skin directories, chooses the standard
// skin, and locates a skin's directory, style sheets and screenshot.

#include <QDir>
#include <QString>
#include <QStringList>

class SkinFinder
{
public:
    SkinFinder();

    // The program skin directory, absolute, ending with "/".
    QString getSkinsDirectory() const;
    // The skins of the program directory, then those of the profile, each in name order
    // ignoring case; a folder counts when it holds its "<name>.xml".
    QStringList getAllSkins() const;
    // "standard2" when it is installed complete (and not the skin asked about), else "standard".
    static QString getStandardSkin(QString name);
    static QString addXMLEnd(const QString &name);
    static QString removeXMLEnd(const QString &name);
    // The skin's folder, the program's copy first; with no such skin, the profile skin
    // directory. Names that are not one plain path component give an empty string.
    QString getDirectoryForSkin(const QString &name) const;
    // The skin's "css" folder, or its folder when it has none.
    QString getCSSDirForSkin(const QString &name) const;
    // The skin's "<name>_screenshot.png" (letter case ignored), or an empty string.
    QString getScreenshotForSkin(const QString &name) const;

private:
    // The skin's folder as a directory; false when the name is refused or, with no profile
    // open, the program does not hold it.
    bool skinDirectory(const QString &name, QDir *directory) const;

    QDir programSkinDir;
    QDir profileSkinDir;
    // No profile open: there is no profile skin directory to read.
    bool hasProfile;
};

#endif
