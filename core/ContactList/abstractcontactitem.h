#ifndef HOLLET_ABSTRACTCONTACTITEM_H
#define HOLLET_ABSTRACTCONTACTITEM_H

// The base of every contact item: an id and the announcement of the item's changes.

#include <QObject>
#include <QSharedPointer>

#include "cloneable.h"

class AbstractContactItem : public QObject, private Cloneable<AbstractContactItem>
{
    Q_OBJECT
public:
    AbstractContactItem(const QString &id, QObject *parent = nullptr);
    explicit AbstractContactItem(QObject *parent = nullptr);
    AbstractContactItem(const AbstractContactItem &other);

    virtual QSharedPointer<AbstractContactItem> toSharePointer() = 0;
    QSharedPointer<AbstractContactItem> clone() override = 0;

    const QString &getId() const { return id; }
    QString &getId() { return id; }
    void setId(const QString &id);

signals:
    void changed(QSharedPointer<AbstractContactItem> item, QSharedPointer<AbstractContactItem> copy,
                 QString property);

protected:
    // The snapshot that a change announces: none while nothing is connected to the
    // announcement, as nobody could see it.
    QSharedPointer<AbstractContactItem> changeSnapshot();
    void announce(const QSharedPointer<AbstractContactItem> &copy, const QString &property);
    // Stores an id formed from the item's fields; no announcement of its own.
    void storeId(const QString &id) { this->id = id; }

private:
    QString id;
};

#endif
