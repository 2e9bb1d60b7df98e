#ifndef HOLLET_ABSTRACTCONTACTTREEITEM_H
#define HOLLET_ABSTRACTCONTACTTREEITEM_H

// The base of the contact list's rows: the lookups of the row's contact and first items, the
// order between contact rows, double-click and links, and the actions of menus and links.

#include <QHash>
#include <QSharedPointer>
#include <QString>

#include "TreeView/webtreeitem.h"

class AbstractContactItem;
class AddressContactItem;
class Contact;
class ContactItem;
class ImContactItem;
class MetaContact;
class PhoneContactItem;
class ProtocolPlugin;
class ProtocolContactItem;
class QMenu;
class RoomContactItem;

class AbstractContactTreeItem : public WebTreeItem
{
    Q_OBJECT
public:
    AbstractContactTreeItem();
    ~AbstractContactTreeItem() override;

    // Opens a chat with the first IM item or joins the first room, through its account;
    // tells the user when the account is missing or not connected.
    void doubleClick(WebTreeActionHelper *helper) override;
    // Keeps the helper, then runs the action the link's word names; an account icon's link
    // carries the contact's and the account's login, each in Base64.
    void handleLink(WebTreeActionHelper *helper, QString action, QString argument) override;

    using WebTreeItem::operator<;
    // Meta-contact rows come before single-contact rows; within a kind, as the kind orders.
    virtual bool operator<(const AbstractContactTreeItem &other) const;

    // The row's contact and its first item of each kind; null when there is none.
    virtual QSharedPointer<Contact> getContact() const = 0;
    virtual QSharedPointer<MetaContact> getMetaContact() const = 0;
    virtual QSharedPointer<ContactItem> getFirstContactItem() const = 0;
    virtual QSharedPointer<AddressContactItem> getFirstAddressContactItem() const = 0;
    virtual QSharedPointer<ImContactItem> getFirstImContactItem() const = 0;
    virtual QSharedPointer<PhoneContactItem> getFirstPhoneContactItem() const = 0;
    virtual QSharedPointer<ProtocolContactItem> getFirstProtocolContactItem() const = 0;
    virtual QSharedPointer<RoomContactItem> getFirstRoomContactItem() const = 0;

    // The actions reach the first item's account or the stored helper; one whose target,
    // account or helper is missing does nothing.
public slots:
    virtual void actionAuthorize();
    virtual void actionArchive();
    virtual void actionChat();
    // Chats with the IM item of that login reached through the account of that login.
    virtual void actionChat(const QString &contactId, const QString &accountId);
    virtual void actionConference();
    virtual void actionCopyDesc();
    virtual void actionDelete() = 0;
    virtual void actionEdit();
    virtual void actionJoin();
    // Asks before it hands the first room to the helper's leaveRoom.
    virtual void actionLeave();
    virtual void actionSms();
    virtual void actionTransfer();
    virtual void actionRefresh() = 0;

protected:
    // Which contact-menu entries an IM item's state enables and shows, by entry name; an
    // entry without a value is enabled and shown.
    struct MenuStates
    {
        QHash<QString, bool> enabled;
        QHash<QString, bool> visible;
    };

    // Adds the entries of a contact's menu, their texts translated in the context, each
    // connected to the slot its "action" property names.
    void addContactMenuEntries(QMenu *menu, const char *context);
    // The states of those entries for the item (all off without one); the owning meta
    // contact's first phone decides SMS.
    static MenuStates contactMenuStates(const QSharedPointer<ImContactItem> &item);
    // Applies the states to the menu's direct entries by their "action" property.
    static void applyMenuStates(QMenu *menu, const MenuStates &states);

    // Pieces of the rows' markup.
    enum class Link { Chat, Transfer, Archive, Sms, Edit, Delete, Join, Leave };
    static QString linkMarkup(Link link);
    // The block of operation links: chat and archive with an account, transfer and SMS when
    // offered, edit and delete always.
    static QString operationsMarkup(bool withAccount, bool transfer, bool sms);
    // The avatar's image, or the empty-avatar element when the item has none.
    static QString avatarMarkup(const QSharedPointer<ImContactItem> &item);
    static QString statusImageMarkup(const QString &imagePath);
    // An IM item's account, or null for a null item.
    static QSharedPointer<ProtocolPlugin> accountOf(const QSharedPointer<ProtocolContactItem> &item);

private:
    // A Base64 link field as the login it carries: UTF-8 up to the first zero byte.
    static QString decodeLinkField(const QString &field);
    void showInformation(WebTreeActionHelper *helper, const QString &text);
};

#endif
