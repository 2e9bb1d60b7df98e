#ifndef KASTREL_BASEUTILS_H
#define KASTREL_BASEUTILS_H

// Where the application keeps its data and its profiles.

#include <QString>

class BaseUtils
{
public:
    BaseUtils() = delete;

    // The data directory (skins, sounds, page templates): absolute, "/" separators, no
    // trailing separator. "data" beside the executable unless set.
    static QString getDataDir();
    static void setDataDir(const QString &path);

    // The directory that holds one folder per profile. The user's application data
    // location unless set.
    static QString getProfilesDir();
    static void setProfilesDir(const QString &path);
};

#endif
