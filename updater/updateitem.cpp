/*
 * Stores an update item's fields exactly as given and compares two items field by field.
 */
#include "updateitem.h"

UpdateItem::UpdateItem(const QString &fileName, const QString &url, bool deleted,
                       const QByteArray &sha256, qint64 size)
    : name(fileName)
    , address(url)
    , deleted(deleted)
    , digest(sha256)
    , length(size)
{
}

// Two items are equal only when all five fields match, so two default items are equal.
bool UpdateItem::operator==(const UpdateItem &other) const
{
    return name == other.name && address == other.address && deleted == other.deleted
        && digest == other.digest && length == other.length;
}
