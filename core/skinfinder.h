#ifndef HOLLET_SKINFINDER_H
#define HOLLET_SKINFINDER_H

// Finds the skins installed in the data directory.

#include <QString>

class SkinFinder
{
public:
    // "standard2" when it is installed complete (and not the skin asked about), else "standard".
    static QString getStandardSkin(QString name);
};

#endif
