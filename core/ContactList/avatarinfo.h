#ifndef HOLLET_AVATARINFO_H
#define HOLLET_AVATARINFO_H

// A contact's avatar: the picture or the address it is fetched from, with its checksum.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

class PictureEncoding;

class AvatarInfo
{
public:
    AvatarInfo(const QImage &image, const QByteArray &checksum);
    AvatarInfo(const QUrl &url, const QByteArray &checksum);
    AvatarInfo(const AvatarInfo &other);
    ~AvatarInfo();
    AvatarInfo &operator=(const AvatarInfo &) = delete;

    bool hasImage() const { return image != nullptr; }
    bool hasUrl() const { return url != nullptr; }
    const QImage *getImage() const { return image; }
    QUrl *getUrl() const { return url; }
    QByteArray getChecksum() const { return checksum; }
    QIcon getIcon() const { return QIcon(); }

    // The image as a PNG file in Base64, one line; null for an address avatar. The picture
    // never changes: it is encoded once, in the background as it arrives, or on first use.
    QString toBase64() const;
    // A value for the source of an HTML image element, safe between single or double
    // quotes: the picture as PNG data, or an http, https or "data:image/" address; empty
    // for any other address.
    QString toHtmlSrc() const;
    // Whether an address may stand as the source of an image in a page: a valid http or
    // https address with a host, or a "data:image/" address.
    static bool isPictureAddress(const QUrl &address);

private:
    QImage *image = nullptr;
    QUrl *url = nullptr;
    QByteArray checksum;
    // Rows ask for the picture at every build and redraw, the contact list's writer when it
    // saves, possibly from another thread; a copy shares it.
    QSharedPointer<PictureEncoding> encoding;
};

#endif
