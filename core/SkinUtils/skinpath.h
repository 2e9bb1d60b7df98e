#ifndef HOLLET_SKINUTILS_SKINPATH_H
#define HOLLET_SKINUTILS_SKINPATH_H

// Keeps the names a skin gives inside the skin's folders: file names from skin files and
// icon lists, and the skin, file and language names that become path components.

#include <QString>

class SkinPath
{
public:
    SkinPath() = delete;

    // Whether directory joined with name stays inside boundary (by default the directory
    // itself): the name is relative (no leading separator, no drive) and its ".." steps
    // never end above the boundary. An empty name stays (it names the directory itself).
    static bool staysInside(const QString &directory, const QString &name,
                            const QString &boundary = QString());
    // Whether a name can be one path component: not "." or "..", no "/" or "\", no NUL. An
    // empty name is allowed (callers treat it as "none").
    static bool isPlainName(const QString &name);
};

#endif
