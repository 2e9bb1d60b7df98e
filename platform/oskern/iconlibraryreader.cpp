/*
 * Reads a Windows program file held in memory to reach its icons without loading it. The
 * constructor walks the headers to the resource directory, records the sections for turning
 * virtual addresses into file offsets, and collects each icon image and icon group with its file
 * offset and size. iconFile rebuilds one group as an ICO file. icon decodes that file with Qt's
 * image reader and picks and scales one image. extract runs the whole path from a file on disk to
 * a PNG. Every read is bounds-checked, and any recorded failure reason makes isValid false.
 */
#include "iconlibraryreader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace {

constexpr quint32 iconType = 3;       // RT_ICON
constexpr quint32 iconGroupType = 14; // RT_GROUP_ICON
constexpr quint32 subdirectoryFlag = 0x80000000u;
constexpr quint32 everyEntry = 0xffffffffu;
constexpr qint64 largestLibrary = 256 * 1024 * 1024;
// An icon group never needs more: Windows icons come in a handful of sizes and depths.
constexpr quint32 mostImagesInGroup = 256;
// Limit on the summed image bytes of one rebuilt ICO file.
constexpr int largestIconFile = 16 * 1024 * 1024;
// Far more icon images and groups than any library holds; reading stops there.
constexpr int mostResources = 65536;

// Reads little-endian numbers at an offset, never past the end.
bool read16(const QByteArray &data, quint64 offset, quint32 *value)
{
    // The sum is taken in 64 bits, so an offset near the top of the 32-bit range cannot wrap
    // around and pass the check.
    if (offset + 2 > quint64(data.size()))
        return false;
    *value = qFromLittleEndian<quint16>(data.constData() + offset);
    return true;
}

bool read32(const QByteArray &data, quint64 offset, quint32 *value)
{
    if (offset + 4 > quint64(data.size()))
        return false;
    *value = qFromLittleEndian<quint32>(data.constData() + offset);
    return true;
}

void append16(QByteArray *bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes->append(raw, 2);
}

void append32(QByteArray *bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes->append(raw, 4);
}

} // namespace

IconLibraryReader::IconLibraryReader(const QByteArray &file) : data(file)
{
    readResources();
}

// Records the reason and returns false, so a check can fail in one statement; the reason replaces
// any earlier one.
bool IconLibraryReader::fail(const QString &reason)
{
    error = reason;
    return false;
}

bool IconLibraryReader::readResources()
{
    quint32 signature = 0;
    quint32 header = 0;
    // The file must start with the two-byte signature checked here. Its 32-bit value at 0x3c gives
    // the offset where the next header's four-byte signature must sit.
    if (!read16(data, 0, &signature) || signature != 0x5a4d || !read32(data, 0x3c, &header))
        return fail(QStringLiteral("not a Windows program file (no MZ header)"));
    quint32 pe = 0;
    if (!read32(data, header, &pe) || pe != 0x00004550)
        return fail(QStringLiteral("not a Windows program file (no PE header)"));
    // The header after that signature holds the section count 2 bytes in and the optional header's
    // size 16 bytes in. The optional header starts at byte 20, beginning with the magic value read
    // here.
    const quint64 coff = quint64(header) + 4;
    quint32 sectionCount = 0;
    quint32 optionalSize = 0;
    quint32 magic = 0;
    if (!read16(data, coff + 2, &sectionCount) || !read16(data, coff + 16, &optionalSize)
        || !read16(data, coff + 20, &magic))
        return fail(QStringLiteral("truncated PE header"));
    const quint64 optional = coff + 20;
    quint64 directories = 0;
    quint32 directoryCountOffset = 0;
    // The two accepted layouts keep the directory count and the directory table at different
    // places; in both, the table starts 4 bytes after the count.
    if (magic == 0x10b) {
        directoryCountOffset = 92;
        directories = optional + 96;
    } else if (magic == 0x20b) {
        directoryCountOffset = 108;
        directories = optional + 112;
    } else {
        return fail(QStringLiteral("unknown optional header"));
    }
    quint32 directoryCount = 0;
    // The resource entry is the third of the 8-byte directory entries, each an address followed by
    // a size. So at least three entries must exist, and they must fit within the declared optional
    // header.
    if (!read32(data, optional + directoryCountOffset, &directoryCount) || directoryCount < 3
        || directories + 3 * 8 > optional + optionalSize)
        return fail(QStringLiteral("the file has no resource directory"));
    quint32 resourceAddress = 0;
    if (!read32(data, directories + 2 * 8, &resourceAddress)
        || !read32(data, directories + 2 * 8 + 4, &resourceSize) || resourceAddress == 0
        || resourceSize == 0)
        return fail(QStringLiteral("the file has no resources"));

    // The section table follows the optional header at 40 bytes per section; each yields a virtual
    // size, virtual address, raw size and raw file offset.
    const quint64 table = optional + optionalSize;
    for (quint32 i = 0; i < sectionCount; ++i) {
        const quint64 at = table + quint64(i) * 40;
        Section section{};
        if (!read32(data, at + 8, &section.virtualSize) || !read32(data, at + 12, &section.address)
            || !read32(data, at + 16, &section.rawSize) || !read32(data, at + 20, &section.rawOffset))
            return fail(QStringLiteral("truncated section table"));
        sections.append(section);
    }
    if (!fileOffset(resourceAddress, 16, &resourceOffset))
        return fail(QStringLiteral("the resource directory lies outside the file"));
    // The directory may not reach past the file, whatever its size field says.
    resourceSize = quint32(qMin<quint64>(resourceSize, quint64(data.size()) - resourceOffset));

    QVector<QPair<quint32, quint32>> types;
    // The root's entries are resource types. A type entry's high bit marks a subdirectory, and its
    // lower bits give that subdirectory's offset within the resources.
    if (!readDirectory(0, everyEntry, &types))
        return false;
    for (const auto &type : qAsConst(types)) {
        if (type.first != iconType && type.first != iconGroupType)
            continue;
        if (!(type.second & subdirectoryFlag))
            return fail(QStringLiteral("malformed resource type entry"));
        QVector<QPair<quint32, quint32>> names;
        if (!readDirectory(type.second & ~subdirectoryFlag, everyEntry, &names))
            return false;
        QVector<Resource> &into = type.first == iconType ? images : groups;
        for (const auto &name : qAsConst(names)) {
            if (images.size() + groups.size() == mostResources)
                return fail(QStringLiteral("more than %1 icon resources").arg(mostResources));
            Resource resource;
            if (!readLeaf(name.second, &resource))
                return false;
            // The name entry's first word becomes the id by which iconFile finds the images a
            // group names.
            resource.id = name.first;
            into.append(resource);
        }
    }
    return true;
}

bool IconLibraryReader::fileOffset(quint32 address, quint32 size, quint32 *offset) const
{
    for (const Section &section : sections) {
        const quint64 start = section.address;
        // A section's extent is the larger of its two sizes. The first section whose extent holds
        // the whole range decides, and the range must also lie within its raw bytes and the file.
        // Example: for address 0x1000, raw offset 0x400 and raw size 0x200, address 0x1100 with
        // size 16 maps to 0x500.
        const quint64 span = qMax(section.virtualSize, section.rawSize);
        if (address < start || quint64(address) + size > start + span)
            continue;
        const quint64 inSection = address - start;
        if (inSection + size > section.rawSize)
            return false;
        const quint64 at = quint64(section.rawOffset) + inSection;
        if (at + size > quint64(data.size()))
            return false;
        *offset = quint32(at);
        return true;
    }
    return false;
}

bool IconLibraryReader::readDirectory(quint32 offset, quint32 most,
                                      QVector<QPair<quint32, quint32>> *entries)
{
    quint32 named = 0;
    quint32 numbered = 0;
    // A directory header is 16 bytes, with its named and numbered entry counts at bytes 12 and 14;
    // offsets here are relative to the resource directory's start.
    if (quint64(offset) + 16 > resourceSize || !read16(data, quint64(resourceOffset) + offset + 12, &named)
        || !read16(data, quint64(resourceOffset) + offset + 14, &numbered))
        return fail(QStringLiteral("resource directory outside the resources"));
    // Every directory is read once: a second way to one would read it again and again.
    if (directories.contains(offset))
        return fail(QStringLiteral("resource directory at %1 is reached twice").arg(offset));
    directories.insert(offset);
    // Example: 2 named and 3 numbered entries with most 1 read only the first entry, while
    // everyEntry reads all five.
    const quint64 count = qMin<quint64>(quint64(named) + numbered, most);
    // Checked once for all entries, and resourceSize never reaches past the file, so the reads in
    // the loop stay within the data and need no test.
    if (quint64(offset) + 16 + count * 8 > resourceSize)
        return fail(QStringLiteral("resource directory entries outside the resources"));
    for (quint64 i = 0; i < count; ++i) {
        const quint64 at = quint64(resourceOffset) + offset + 16 + i * 8;
        quint32 id = 0;
        quint32 target = 0;
        read32(data, at, &id);
        read32(data, at + 4, &target);
        entries->append(qMakePair(id, target));
    }
    return true;
}

bool IconLibraryReader::readLeaf(quint32 entry, Resource *resource)
{
    // Below a name comes a directory of languages; the first language is used.
    if (!(entry & subdirectoryFlag))
        return fail(QStringLiteral("malformed resource name entry"));
    QVector<QPair<quint32, quint32>> languages;
    if (!readDirectory(entry & ~subdirectoryFlag, 1, &languages))
        return false;
    if (languages.isEmpty() || (languages.first().second & subdirectoryFlag))
        return fail(QStringLiteral("malformed resource language entry"));
    // The language entry must point directly at a 16-byte data entry holding the data's virtual
    // address and size.
    const quint32 leaf = languages.first().second;
    quint32 address = 0;
    quint32 size = 0;
    if (quint64(leaf) + 16 > resourceSize || !read32(data, quint64(resourceOffset) + leaf, &address)
        || !read32(data, quint64(resourceOffset) + leaf + 4, &size))
        return fail(QStringLiteral("resource data entry outside the resources"));
    // The virtual address becomes a file offset, and the whole size must lie in the file.
    if (!fileOffset(address, size, &resource->offset))
        return fail(QStringLiteral("resource data outside the file"));
    resource->size = size;
    return true;
}

QByteArray IconLibraryReader::iconFile(int group)
{
    if (!isValid())
        return QByteArray();
    if (group < 0 || group >= groups.size()) {
        fail(QStringLiteral("the file holds %1 icons, not %2").arg(groups.size()).arg(group + 1));
        return QByteArray();
    }
    const Resource &directory = groups.at(group);
    quint32 reserved = 0;
    quint32 type = 0;
    quint32 count = 0;
    // A group resource starts with a 6-byte header (reserved word, type 1, image count), followed
    // by one 14-byte entry per image. The count must be 1 to 256, and all entries must fit in the
    // resource.
    if (directory.size < 6 || !read16(data, directory.offset, &reserved)
        || !read16(data, directory.offset + 2, &type) || !read16(data, directory.offset + 4, &count)
        || type != 1 || count == 0 || count > mostImagesInGroup
        || 6 + quint64(count) * 14 > directory.size) {
        fail(QStringLiteral("malformed icon group %1").arg(group));
        return QByteArray();
    }
    QByteArray header;
    QByteArray pictures;
    append16(&header, 0);
    append16(&header, 1);
    append16(&header, quint16(count));
    // The ICO file keeps the 6-byte header but uses 16-byte entries, and the images follow them.
    // Example: 2 images of 100 and 200 bytes get offsets 38 and 138 in a 338-byte file.
    const quint32 firstPicture = 6 + count * 16;
    for (quint32 i = 0; i < count; ++i) {
        const QByteArray entry = data.mid(int(directory.offset + 6 + i * 14), 14);
        // The id sits in the last two bytes of a group entry. Only the entry's first 8 bytes are
        // copied; the image's size and its offset within the ICO file take the place of the rest.
        const quint32 id = qFromLittleEndian<quint16>(entry.constData() + 12);
        const auto image = std::find_if(images.cbegin(), images.cend(),
                                        [id](const Resource &r) { return r.id == id; });
        if (image == images.cend()) {
            fail(QStringLiteral("icon group %1 names a missing image %2").arg(group).arg(id));
            return QByteArray();
        }
        if (pictures.size() + qint64(image->size) > largestIconFile) {
            fail(QStringLiteral("icon group %1 is too large").arg(group));
            return QByteArray();
        }
        header.append(entry.constData(), 8);
        append32(&header, image->size);
        append32(&header, firstPicture + quint32(pictures.size()));
        pictures.append(data.constData() + image->offset, int(image->size));
    }
    return header + pictures;
}

QImage IconLibraryReader::icon(int group, const QSize &size)
{
    const QByteArray ico = iconFile(group);
    if (ico.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    const int count = qMax(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage candidate = reader.read();
        if (candidate.isNull())
            continue;
        // The exact size, else the smallest larger one, else the largest.
        const bool larger = candidate.width() >= size.width() && candidate.height() >= size.height();
        const bool bestLarger = !best.isNull() && best.width() >= size.width()
            && best.height() >= size.height();
        // Among larger images the narrower wins, otherwise the wider. Example: for 32x32 from
        // images of 16, 48 and 32 pixels, 16 is taken first, 48 replaces it as larger, then 32
        // replaces 48.
        if (best.isNull() || (larger && (!bestLarger || candidate.width() < best.width()))
            || (!larger && !bestLarger && candidate.width() > best.width()))
            best = candidate;
    }
    if (best.isNull()) {
        fail(QStringLiteral("icon %1 cannot be decoded: %2").arg(group).arg(reader.errorString()));
        return QImage();
    }
    if (best.size() == size)
        return best;
    return best.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool IconLibraryReader::extract(const QString &library, int index, const QSize &size,
                                const QString &pngFile, QString *error)
{
    QFile file(library);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(library, file.errorString());
        return false;
    }
    // The size is checked before the whole file is read into memory.
    if (file.size() > largestLibrary) {
        *error = QStringLiteral("%1 is too large for an icon library").arg(library);
        return false;
    }
    IconLibraryReader reader(file.readAll());
    const QImage image = reader.icon(index, size);
    if (image.isNull()) {
        *error = reader.errorString();
        return false;
    }
    if (!image.save(pngFile, "PNG")) {
        *error = QStringLiteral("cannot write %1").arg(pngFile);
        return false;
    }
    return true;
}
