#ifndef TESTS_ICONLIBRARYWRITER_H
#define TESTS_ICONLIBRARYWRITER_H

// Writes small Windows program files whose resources hold one icon group per colour, each
// icon a square of that one colour, for the icon extraction tests.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

class IconLibraryWriter
{
public:
    IconLibraryWriter() = delete;

    // A PE32 file with one ".rsrc" section: icon images 1..n and icon groups 101..100+n.
    // Each resource comes in the given number of languages; only the first holds its own
    // data, the others the next resource's.
    static QByteArray library(const QList<QColor> &colours, int size = 32, int languages = 1);
    // A crafted file whose directories share their entries: each of the root's icon type
    // entries names the one name directory, and each name the one language directory; each
    // directory holds the given number of entries (at most 65535).
    static QByteArray sharedDirectories(int entries);
    static bool write(const QString &path, const QList<QColor> &colours, int size = 32);
    // The seven status colours the tests use, one per icon index.
    static QList<QColor> statusColours();
};

#endif
