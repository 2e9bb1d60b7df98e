#ifndef HOLLET_SINGLECONTACTTREEITEM_H
#define HOLLET_SINGLECONTACTTREEITEM_H

// The contact list's row of one contact item, an IM contact or a chat room: its lookups,
// its order among single rows, its markup and its context menu.

#include "TreeView/abstractcontacttreeitem.h"

class SingleContactTreeItem : public AbstractContactTreeItem
{
    Q_OBJECT
public:
    // The item may be null; the row keeps it alive.
    explicit SingleContactTreeItem(const QSharedPointer<ContactItem> &item);
    ~SingleContactTreeItem() override;

    // An IM item's menu is built once and its states set at every request; a room's menu
    // is built once; other items get none.
    void createContextMenu() override;
    void createContextMenu(QSharedPointer<ImContactItem> item);
    void createContextMenu(QSharedPointer<RoomContactItem> item);
    // The IM or room layout by the item's kind; empty for other kinds, no item or no owner.
    QString toXML() override;

    QSharedPointer<Contact> getContact() const override;
    QSharedPointer<MetaContact> getMetaContact() const override;
    QSharedPointer<ContactItem> getFirstContactItem() const override;
    QSharedPointer<AddressContactItem> getFirstAddressContactItem() const override;
    QSharedPointer<ImContactItem> getFirstImContactItem() const override;
    QSharedPointer<PhoneContactItem> getFirstPhoneContactItem() const override;
    QSharedPointer<ProtocolContactItem> getFirstProtocolContactItem() const override;
    QSharedPointer<RoomContactItem> getFirstRoomContactItem() const override;

    virtual QString toXML(QSharedPointer<ImContactItem> item);
    virtual QString toXML(QSharedPointer<RoomContactItem> item);
    using AbstractContactTreeItem::operator<;
    // IM rows by presence rank, then every row by name without regard to case; rows without
    // an owner last. Not a strict weak order: only for the list's linear insertion.
    virtual bool operator<(const SingleContactTreeItem &other) const;

    // The meta contact's first phone item in item order; null when it has none.
    static QSharedPointer<PhoneContactItem> findFirstPhoneContactItem(const MetaContact *contact);

public slots:
    // Hands the row's protocol item (null for other kinds) to the helper's
    // deleteContactItems.
    void actionDelete() override;
    void actionRefresh() override;

private:
    const QSharedPointer<ContactItem> item;
};

#endif
