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
    static QByteArray library(const QList<QColor> &colours, int size = 32);
    static bool write(const QString &path, const QList<QColor> &colours, int size = 32);
    // The seven status colours the tests use, one per icon index.
    static QList<QColor> statusColours();
};

#endif
