#ifndef HOLLET_METACONTACTTREEITEM_H
#define HOLLET_METACONTACTTREEITEM_H

// The contact list's row of one meta contact: its first items, the best presence of its IM
// items, its order among meta-contact rows, its markup with a strip of account icons, and a
// context menu with one submenu per further IM item.

#include <QList>
#include <QSharedPointer>
#include <QString>

#include "Protocol/protocolstate.h"
#include "TreeView/abstractcontacttreeitem.h"

class MetaContactTreeItem : public AbstractContactTreeItem
{
    Q_OBJECT
public:
    explicit MetaContactTreeItem(const QSharedPointer<MetaContact> &contact);
    ~MetaContactTreeItem() override;

    // Built once; every request sets the entries' states from the items as they are now.
    void createContextMenu() override;
    QString toXML() override;

    // A null meta contact, or one without items, gives null from every lookup.
    QSharedPointer<Contact> getContact() const override;
    QSharedPointer<MetaContact> getMetaContact() const override;
    QSharedPointer<ContactItem> getFirstContactItem() const override;
    QSharedPointer<AddressContactItem> getFirstAddressContactItem() const override;
    QSharedPointer<ImContactItem> getFirstImContactItem() const override;
    QSharedPointer<PhoneContactItem> getFirstPhoneContactItem() const override;
    QSharedPointer<ProtocolContactItem> getFirstProtocolContactItem() const override;
    QSharedPointer<RoomContactItem> getFirstRoomContactItem() const override;

    using AbstractContactTreeItem::operator<;
    // Rows with IM items first, by top state's rank, then by name without regard to case.
    // Reads the order the row keeps in step with its meta contact: it walks no items and
    // allocates nothing.
    virtual bool operator<(const MetaContactTreeItem &other) const;
    // The state of the first IM item of the best rank; do-not-disturb without IM items.
    virtual Protocol::State getTopState() const;
    // The number of IM items.
    virtual int getItemsCount() const;
    virtual bool isSortableInitialized() const;
    virtual void setSortableInitialized(bool initialized);

    // The id of the row's strip of account icons: "account_icons_" and the name,
    // percent-encoded; empty without a meta contact.
    QString getIdForJs() const;
    // The IM items' positions as the row was made: 0 to n - 1. Kept for the host.
    QList<int> getActualAccountsPositions() const;
    void setActualAccountsPositions(QList<int> positions);

    using AbstractContactTreeItem::actionAuthorize;
    using AbstractContactTreeItem::actionChat;
    using AbstractContactTreeItem::actionConference;
    using AbstractContactTreeItem::actionTransfer;

public slots:
    // Hands the meta contact to the helper's deleteContacts.
    void actionDelete() override;
    void actionRefresh() override;
    // The per-item slots act on an IM item with an account; anything else is ignored.
    virtual void actionAuthorize(QSharedPointer<ContactItem> item);
    virtual void actionChat(QSharedPointer<ContactItem> item);
    virtual void actionConference(QSharedPointer<ContactItem> item);
    virtual void actionTransfer(QSharedPointer<ContactItem> item);

private:
    // The states of an account submenu's entries for its IM item.
    static MenuStates submenuStates(const QSharedPointer<ImContactItem> &item);
    // Whether the built menu's submenus carry exactly these IM items, in this order.
    bool submenusCarry(const QList<QSharedPointer<ImContactItem>> &items) const;
    void buildContextMenu(const QList<QSharedPointer<ImContactItem>> &items);
    QString accountIconsMarkup(const QString &stripId, bool *moreThanShown) const;

    // What the row's order reads of its meta contact.
    struct SortKey
    {
        bool withIm = false;
        Protocol::State topState = Protocol::StateDoNotDisturb;
        // The name as last read, and lower-cased.
        QString name;
        QString loweredName;
    };
    // Listens to the state of each IM item of the meta contact, and to no other item.
    void watchItems();
    // Reads the order afresh; the list views holding the row hear of a change.
    void refreshSortKey();

    // The positions given to the row; until then 0 to n - 1 for the n IM items it was made with.
    QList<int> accountsPositions;
    int imItemsWhenMade = 0;
    bool positionsGiven = false;
    bool sortableInitialized = false;
    const QSharedPointer<MetaContact> metaContact;
    SortKey sortKey;
    // The items listened to: the meta contact's list as last read.
    QList<QSharedPointer<ContactItem>> watchedItems;

private slots:
    // The order hears every change synchronously: the meta contact relays its items'
    // changes only later, through the event loop.
    void contactChanged(QSharedPointer<Contact> contact, QSharedPointer<Contact> copy,
                        QString property);
    void itemChanged(QSharedPointer<AbstractContactItem> item,
                     QSharedPointer<AbstractContactItem> copy, QString property);
};

#endif
