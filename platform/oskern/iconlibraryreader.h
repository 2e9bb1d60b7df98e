#ifndef OSKERN_ICONLIBRARYREADER_H
#define OSKERN_ICONLIBRARYREADER_H

// Reads the icons of a Windows program file as data: its resources, the icon groups in them
// and each group's images, turned into an ICO file and decoded. Never loads the library.

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVector>

class IconLibraryReader
{
public:
    // Takes the file's bytes; isValid() tells whether its resources could be read.
    explicit IconLibraryReader(const QByteArray &file);

    bool isValid() const { return error.isEmpty(); }
    // Why the file or the last request could not be served.
    QString errorString() const { return error; }
    // The number of icon groups; group N is the N-th in the resource directory's order.
    int groupCount() const { return groups.size(); }
    // The group's images as an ICO file; empty (with errorString()) on failure.
    QByteArray iconFile(int group);
    // The group's image that suits the size best, scaled to it; null on failure.
    QImage icon(int group, const QSize &size);

    // Reads the library, writes the icon of the index as a PNG of that size; false with
    // the reason in error on failure.
    static bool extract(const QString &library, int index, const QSize &size,
                        const QString &pngFile, QString *error);

private:
    struct Resource
    {
        quint32 id = 0;
        quint32 offset = 0; // in the file
        quint32 size = 0;
    };

    bool readResources();
    // Offset in the file of a virtual address; false when no section holds the range.
    bool fileOffset(quint32 address, quint32 size, quint32 *offset) const;
    // The first entries of a resource directory, at most the given number, named ones
    // first, in directory order. A directory read before is refused.
    bool readDirectory(quint32 offset, quint32 most, QVector<QPair<quint32, quint32>> *entries);
    bool readLeaf(quint32 entry, Resource *resource);
    bool fail(const QString &reason);

    struct Section
    {
        quint32 address;
        quint32 virtualSize;
        quint32 rawSize;
        quint32 rawOffset;
    };

    QByteArray data;
    QString error;
    QVector<Section> sections;
    quint32 resourceOffset = 0; // the resource directory's start, in the file
    quint32 resourceSize = 0;
    QVector<Resource> groups;
    QVector<Resource> images;
    // The offsets of the directories read so far.
    QSet<quint32> directories;
};

#endif
