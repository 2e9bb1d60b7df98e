#ifndef UPDATER_UPDATEITEM_H
#define UPDATER_UPDATEITEM_H

// One file of an update: where it goes, where it comes from and what it must hash to, or
// that it is to be removed.

#include <QByteArray>
#include <QString>

class UpdateItem
{
public:
    UpdateItem() = default;
    // fileName: relative to the installation, "/" separated; sha256: the digest in hex that
    // the download must have; size: its length in bytes, -1 when not known (then no
    // download is taken).
    UpdateItem(const QString &fileName, const QString &url, bool deleted,
               const QByteArray &sha256 = QByteArray(), qint64 size = -1);

    QString fileName() const { return name; }
    QString url() const { return address; }
    bool isDeleted() const { return deleted; }
    QByteArray sha256() const { return digest; }
    qint64 size() const { return length; }

    // The null item: no file name and no URL.
    bool isNull() const { return name.isNull() && address.isNull(); }
    bool operator==(const UpdateItem &other) const;

private:
    QString name;
    QString address;
    bool deleted = false;
    QByteArray digest;
    qint64 length = -1;
};

#endif
