/*
 * Builds, byte by byte in memory, a minimal 32-bit Windows PE image whose only section holds a
 * resource tree of single-colour icons, for the icon extraction tests. library() lays out the
 * resource directories first. It gets each resource's bytes from iconImage() and iconGroup(), then
 * appends them after the directories, with data entries that point at them. programFile() then
 * puts the DOS, PE and section headers in front of the finished section. sharedDirectories()
 * builds a tree whose directories all point at the same child. An offset inside the resource
 * section becomes an image address by adding sectionAddress, because programFile() maps the
 * section there.
 */
#include "iconlibrarywriter.h"

#include <QFile>
#include <QtEndian>

namespace {

// The address the resource section is mapped at; every data entry's address and the resource data
// directory use it.
constexpr quint32 sectionAddress = 0x1000;
// The header block is this long, and the section's raw data starts right after it. That is why
// programFile() can simply append the section to the headers.
constexpr int sectionFileOffset = 0x200;

void put16(QByteArray &bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void put32(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// A 32-bit icon image: header, pixels bottom-up, an all-clear AND mask.
QByteArray iconImage(const QColor &colour, int size)
{
    // Each mask row is padded to a whole number of 32-bit words, so a size of 32 gives 4 bytes per
    // row and a size of 33 gives 8.
    const int maskRow = ((size + 31) / 32) * 4;
    QByteArray image(40 + size * size * 4 + maskRow * size, '\0');
    put32(image, 0, 40);
    put32(image, 4, quint32(size));
    // The stored height is twice the icon height because it covers both the colour pixels and the
    // AND mask below them; 32 becomes 64.
    put32(image, 8, quint32(size * 2));
    put16(image, 12, 1);
    put16(image, 14, 32);
    // The image size counts pixels plus mask; for a size of 32 that is 4096 + 128 = 4224 bytes,
    // within a 4264-byte image.
    put32(image, 20, quint32(image.size() - 40));
    for (int pixel = 0; pixel < size * size; ++pixel) {
        char *at = image.data() + 40 + pixel * 4;
        // Pixels go in blue, green, red order with alpha 0xff, so every pixel is fully opaque in
        // the given colour.
        at[0] = char(colour.blue());
        at[1] = char(colour.green());
        at[2] = char(colour.red());
        at[3] = char(0xff);
    }
    return image;
}

// A group resource with one 14-byte directory entry after its 6-byte header, describing the single
// image resource imageId.
QByteArray iconGroup(int imageId, int size, int imageBytes)
{
    QByteArray group(6 + 14, '\0');
    put16(group, 2, 1);
    put16(group, 4, 1);
    // A width or height byte cannot hold 256, so sizes of 256 and more are written as 0.
    group[6] = char(size >= 256 ? 0 : size);
    group[7] = char(size >= 256 ? 0 : size);
    put16(group, 10, 1);
    put16(group, 12, 32);
    put32(group, 14, quint32(imageBytes));
    // This ID must equal the icon image's resource ID; library() passes i + 1 to match the image
    // IDs 1..n.
    put16(group, 18, quint16(imageId));
    return group;
}

// A PE32 program file with one ".rsrc" section holding the resources, which are laid out
// for the section's address.
QByteArray programFile(const QByteArray &resources)
{
    QByteArray section = resources;
    // Pads to a whole number of 0x200 bytes; the padded length is what the section header and the
    // resource data directory report.
    while (section.size() % 0x200)
        section.append('\0');

    const int peHeader = 0x40;
    // The optional header follows the 4-byte signature and the 20-byte file header.
    const int optional = peHeader + 4 + 20;
    const int optionalSize = 224;
    // The section table starts at 0x40 + 24 + 224 = 0x138 and its one 40-byte entry ends at 0x160,
    // well inside the 0x200 header block.
    const int sectionTable = optional + optionalSize;
    QByteArray file(sectionFileOffset, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    // Offset 0x3c of the DOS header tells readers where the PE signature starts.
    put32(file, 0x3c, peHeader);
    file.replace(peHeader, 4, QByteArray("PE\0\0", 4));
    put16(file, peHeader + 4, 0x14c);
    put16(file, peHeader + 6, 1);
    put16(file, peHeader + 20, optionalSize);
    put16(file, peHeader + 22, 0x2102);
    // 0x10b marks the optional header as PE32.
    put16(file, optional, 0x10b);
    put32(file, optional + 92, 16);
    // Data directories start 96 bytes into the optional header at 8 bytes each; index 2 is the
    // resource table, which points at the whole section.
    put32(file, optional + 96 + 2 * 8, sectionAddress);
    put32(file, optional + 96 + 2 * 8 + 4, quint32(section.size()));
    file.replace(sectionTable, 8, QByteArray(".rsrc\0\0\0", 8));
    put32(file, sectionTable + 8, quint32(section.size()));
    put32(file, sectionTable + 12, sectionAddress);
    put32(file, sectionTable + 16, quint32(section.size()));
    put32(file, sectionTable + 20, sectionFileOffset);
    put32(file, sectionTable + 36, 0x40000040u);
    return file + section;
}

} // namespace

// The section starts with fixed-size tables whose offsets are computed up front. The resource
// bytes are then appended one by one, so each data entry can record where its blob lands.
QByteArray IconLibraryWriter::library(const QList<QColor> &colours, int size, int languages)
{
    const int n = colours.size();
    // The resource section: root, two type directories, one language directory per
    // resource, the data entries, then the data.
    const int root = 0;
    // Worked for n = 7 and one language: icon types at 32, group types at 104, language
    // directories at 176 (24 bytes each), data entries at 512, and blob data from 736.
    const int iconTypes = root + 16 + 2 * 8;
    const int groupTypes = iconTypes + 16 + n * 8;
    const int languageDirectories = groupTypes + 16 + n * 8;
    const int languageDirectory = 16 + languages * 8;
    const int dataEntries = languageDirectories + 2 * n * languageDirectory;
    const int payload = dataEntries + 2 * n * 16;

    QByteArray section(payload, '\0');
    // A directory is a 16-byte header whose ID entry count sits at offset 14, followed by 8-byte
    // entries holding an ID and a target.
    const auto directory = [&section](int at, int count) { put16(section, at + 14, quint16(count)); };
    const auto entry = [&section](int at, quint32 id, quint32 target) {
        put32(section, at, id);
        put32(section, at + 4, target);
    };
    directory(root, 2);
    // Types 3 and 14 are the standard icon and icon group resource types; the high bit on a target
    // marks it as a subdirectory rather than a data entry.
    entry(root + 16, 3, 0x80000000u | quint32(iconTypes));
    entry(root + 24, 14, 0x80000000u | quint32(groupTypes));
    directory(iconTypes, n);
    directory(groupTypes, n);

    QList<QByteArray> blobs;
    // All images come first, then all groups. Blob r therefore belongs to resource r in the loop
    // below, and group i can read its image's size from blobs.at(i).
    for (int i = 0; i < n; ++i)
        blobs << iconImage(colours.at(i), size);
    for (int i = 0; i < n; ++i)
        blobs << iconGroup(i + 1, size, blobs.at(i).size());

    // Resources 0..n-1 are images with IDs 1..n and resources n..2n-1 are groups with IDs
    // 101..100+n; index is the position within its type directory.
    for (int r = 0; r < 2 * n; ++r) {
        const bool isGroup = r >= n;
        const int index = isGroup ? r - n : r;
        const int typeDirectory = isGroup ? groupTypes : iconTypes;
        const quint32 id = quint32(isGroup ? 101 + index : 1 + index);
        const int language = languageDirectories + r * languageDirectory;
        entry(typeDirectory + 16 + index * 8, id, 0x80000000u | quint32(language));
        directory(language, languages);
        const int dataEntry = dataEntries + r * 16;
        // No high bit here, so the first language points straight at this resource's own 16-byte
        // data entry.
        entry(language + 16, 0x409, quint32(dataEntry));
        // Further languages hold the next resource's data.
        for (int other = 1; other < languages; ++other)
            entry(language + 16 + other * 8, 0x415, quint32(dataEntries + (r + 1) % (2 * n) * 16));
        while (section.size() % 4)
            section.append('\0');
        // The address is taken before the blob is appended, so it is the blob's own offset plus
        // 0x1000; the first blob for n = 7 gets 0x1000 + 736.
        put32(section, dataEntry, sectionAddress + quint32(section.size()));
        put32(section, dataEntry + 4, quint32(blobs.at(r).size()));
        section.append(blobs.at(r));
    }
    return programFile(section);
}

// Every entry of the root points at the same name directory, every name entry points at the same
// language directory, and every language entry points at the same data entry. A full walk
// therefore meets entries³ paths that all lead to one 16×16 image; for entries = 2 that is 8
// paths.
QByteArray IconLibraryWriter::sharedDirectories(int entries)
{
    // Root, names and languages, one data entry, then one icon image.
    const int names = 16 + entries * 8;
    // For entries = 2: names at 32, languages at 64, the data entry at 96, and the image at 112.
    const int languages = names + 16 + entries * 8;
    const int dataEntry = languages + 16 + entries * 8;
    const QByteArray image = iconImage(Qt::red, 16);
    QByteArray section(dataEntry + 16, '\0');
    for (const int directory : {0, names, languages}) {
        // The count is cut to 16 bits, which is why the header limits entries to 65535.
        put16(section, directory + 14, quint16(entries));
        for (int i = 0; i < entries; ++i) {
            const int at = directory + 16 + i * 8;
            if (directory == 0) {
                put32(section, at, 3);
                put32(section, at + 4, 0x80000000u | quint32(names));
            } else if (directory == names) {
                put32(section, at, quint32(i + 1));
                put32(section, at + 4, 0x80000000u | quint32(languages));
            } else {
                // Language IDs run upward from 0x409 so that entries within one directory stay
                // distinct.
                put32(section, at, quint32(0x409 + i));
                put32(section, at + 4, quint32(dataEntry));
            }
        }
    }
    // The image is appended right after the data entry, so its address is the section's current
    // length plus 0x1000.
    put32(section, dataEntry, sectionAddress + quint32(section.size()));
    put32(section, dataEntry + 4, quint32(image.size()));
    return programFile(section + image);
}

bool IconLibraryWriter::write(const QString &path, const QList<QColor> &colours, int size)
{
    QFile file(path);
    // Succeeds only if the file opens for writing and QFile::write() doesn't return -1; the
    // library always has one language.
    return file.open(QIODevice::WriteOnly) && file.write(library(colours, size)) >= 0;
}

QList<QColor> IconLibraryWriter::statusColours()
{
    return {QColor(0, 200, 0), QColor(128, 128, 128), QColor(255, 160, 0), QColor(160, 80, 0),
            QColor(0, 0, 255),  QColor(200, 0, 0),     QColor(128, 0, 128)};
}
