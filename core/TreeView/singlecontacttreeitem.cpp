/*
 * Wraps one contact item in a list row. The getFirst lookups only down-cast that single item, so
 * each returns null unless the item is of that kind. The item's kind, checked IM first and then
 * room, picks which menu and which markup overload runs; any other kind gets neither. The markup
 * is an HTML string built from the owner's name, the item's state and description, and what its
 * account allows.
 */
#include "singlecontacttreeitem.h"

#include <QAction>
#include <QMenu>

#include <baseutils.h>

#include "ContactList/addresscontactitem.h"
#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "ContactList/phonecontactitem.h"
#include "ContactList/roomcontactitem.h"
#include "Plugin/protocolplugin.h"
#include "TreeView/webtreeactionhelper.h"
#include "protocolstatusimage.h"
#include "qsharedptrlist.h"

namespace {

// Rooms, and IM items without an account, take their icon from this protocol's set.
const QString ownIconSet = QStringLiteral("velmora");

// A null item is not IM; subclasses of the IM item count.
bool isImItem(const ContactItem *item)
{
    return item && item->metaObject()->inherits(&ImContactItem::staticMetaObject);
}

// Whether the row's "showImage" property, when set, lets pictures show.
bool picturesShown(const QObject &row)
{
    // Pictures show when the property is unset, null, or anything but false in any case: "FALSE"
    // hides them, "no" shows them.
    const QVariant showImage = row.property("showImage");
    return !showImage.isValid() || showImage.isNull()
        || showImage.toString().toLower() != QLatin1String("false");
}

} // namespace

SingleContactTreeItem::SingleContactTreeItem(const QSharedPointer<ContactItem> &item)
    : item(item)
{
}

SingleContactTreeItem::~SingleContactTreeItem() = default;

QSharedPointer<Contact> SingleContactTreeItem::getContact() const
{
    return item ? item->getContact() : QSharedPointer<Contact>();
}

QSharedPointer<MetaContact> SingleContactTreeItem::getMetaContact() const
{
    // Null when there is no item, no owner, or the owner is not a meta contact.
    return getContact().dynamicCast<MetaContact>();
}

QSharedPointer<ContactItem> SingleContactTreeItem::getFirstContactItem() const
{
    return item;
}

QSharedPointer<AddressContactItem> SingleContactTreeItem::getFirstAddressContactItem() const
{
    return item.dynamicCast<AddressContactItem>();
}

QSharedPointer<ImContactItem> SingleContactTreeItem::getFirstImContactItem() const
{
    return item.dynamicCast<ImContactItem>();
}

QSharedPointer<PhoneContactItem> SingleContactTreeItem::getFirstPhoneContactItem() const
{
    return item.dynamicCast<PhoneContactItem>();
}

QSharedPointer<ProtocolContactItem> SingleContactTreeItem::getFirstProtocolContactItem() const
{
    return item.dynamicCast<ProtocolContactItem>();
}

QSharedPointer<RoomContactItem> SingleContactTreeItem::getFirstRoomContactItem() const
{
    return item.dynamicCast<RoomContactItem>();
}

QSharedPointer<PhoneContactItem>
SingleContactTreeItem::findFirstPhoneContactItem(const MetaContact *contact)
{
    // Walks the items in the contact's own order; the contact must not be null.
    for (const QSharedPointer<ContactItem> &entry : contact->getItems()) {
        if (const QSharedPointer<PhoneContactItem> phone = entry.dynamicCast<PhoneContactItem>())
            return phone;
    }
    return QSharedPointer<PhoneContactItem>();
}

bool SingleContactTreeItem::operator<(const SingleContactTreeItem &other) const
{
    const QSharedPointer<Contact> owner = getContact();
    // Ownerless rows never come first, and any owned row comes before an ownerless one.
    if (!owner)
        return false;
    const QSharedPointer<Contact> otherOwner = other.getContact();
    if (!otherOwner)
        return true;
    // Two IM rows compare by presence first, with a positive rank putting this row first; equal
    // ranks fall through to the names.
    const bool im = isImItem(item.data());
    if (im && isImItem(other.item.data())) {
        const auto *mine = static_cast<const ImContactItem *>(item.data());
        const auto *theirs = static_cast<const ImContactItem *>(other.item.data());
        const int rank = Protocol::StateCompare(mine->getState(), theirs->getState());
        if (rank != 0)
            return rank > 0;
    } else if (im) {
        // An IM row against a non-IM one is never less, while the reverse goes on to names: e.g.
        // IM "Ala" and room "Bob" each report not-less, so neither precedes the other.
        return false;
    }
    // Both names are lowered before the locale comparison, so case never decides the order.
    return owner->getName().toLower().localeAwareCompare(otherOwner->getName().toLower()) < 0;
}

void SingleContactTreeItem::actionDelete()
{
    // Without a helper nothing happens; the list holds one entry, which is null when the item is
    // not a protocol item.
    if (WebTreeActionHelper *helper = getActionHelper())
        helper->deleteContactItems(
            QSharedPtrList<ProtocolContactItem>{getFirstProtocolContactItem()});
}

void SingleContactTreeItem::actionRefresh()
{
    // Only IM items can refresh their status; other kinds ignore the request.
    if (isImItem(item.data()))
        static_cast<ImContactItem *>(item.data())->refreshStatus();
}

void SingleContactTreeItem::createContextMenu()
{
    const QSharedPointer<ImContactItem> im = getFirstImContactItem();
    const QSharedPointer<RoomContactItem> room = getFirstRoomContactItem();
    // IM is checked first; an item that is neither leaves the row without a menu.
    if (im)
        createContextMenu(im);
    else if (room)
        createContextMenu(room);
}

void SingleContactTreeItem::createContextMenu(QSharedPointer<ImContactItem> im)
{
    if (!getContextMenu()) {
        auto *menu = new QMenu;
        setContextMenu(menu);
        addContactMenuEntries(menu, "SingleContactTreeItem");
    }
    // Entries are added once, but their states are set again from the current item at each
    // request.
    applyMenuStates(getContextMenu(), contactMenuStates(im));
}

void SingleContactTreeItem::createContextMenu(QSharedPointer<RoomContactItem>)
{
    // A room's menu never changes once built.
    if (getContextMenu())
        return;
    auto *menu = new QMenu;
    setContextMenu(menu);
    connect(addMenuEntry(menu, tr("Otwórz kanał"), QStringLiteral("actionJoin")),
            &QAction::triggered, this, &SingleContactTreeItem::actionJoin);
    connect(addMenuEntry(menu, tr("Opuść kanał"), QStringLiteral("actionLeave")),
            &QAction::triggered, this, &SingleContactTreeItem::actionLeave);
}

QString SingleContactTreeItem::toXML()
{
    if (!item)
        return QString();
    if (const QSharedPointer<ImContactItem> im = getFirstImContactItem())
        return toXML(im);
    if (const QSharedPointer<RoomContactItem> room = getFirstRoomContactItem())
        return toXML(room);
    return QString();
}

QString SingleContactTreeItem::toXML(QSharedPointer<ImContactItem> im)
{
    const QSharedPointer<Contact> contact = im ? im->getContact() : QSharedPointer<Contact>();
    if (!contact)
        return QString();
    const QSharedPointer<ProtocolPlugin> account = im->getPlugin();
    // File transfer is offered only with an account, an online item and the account's yes for that
    // login.
    const bool transfer = account && !im->isOffline() && account->canSendFile(im->getLogin());
    const auto *meta = qobject_cast<const MetaContact *>(contact.data());
    // SMS is offered only when the owner is a meta contact with a phone item.
    const bool sms = meta && findFirstPhoneContactItem(meta);
    const bool described = !im->getDescription().isEmpty();
    const QString description = BaseUtils::escapeHtmlDescription(im->getDescription());

    QString markup = QStringLiteral("<html>");
    // Unless pictures are off, both the avatar and the status icon are drawn; when they are off,
    // neither is.
    if (picturesShown(*this)) {
        markup += QLatin1String("<div class='UserPhoto'>") + avatarMarkup(im)
            + QLatin1String("</div>");
        markup += statusImageMarkup(ProtocolStatusImage::getImagePath(
            account ? account->getProtocol() : ownIconSet, im->getState(), described));
    }
    markup += QLatin1String("<div class='ContactHeader' >");
    markup += QLatin1String("<span class='Nickname'>")
        + BaseUtils::escapeHtmlString(contact->getName(), false) + QLatin1String("</span> ");
    markup += QLatin1String("<span class='StatusText' title=\"")
        + BaseUtils::unescapeHtmlDescription(description) + QLatin1String("\">") + description
        + QLatin1String("</span>");
    // The operations block learns whether an account exists, and whether transfer and SMS apply.
    markup += QLatin1String("</div>") + operationsMarkup(!account.isNull(), transfer, sms);
    markup += QLatin1String("<div style='clear:both'></div></html>");
    return markup;
}

QString SingleContactTreeItem::toXML(QSharedPointer<RoomContactItem> room)
{
    const QSharedPointer<Contact> contact = room ? room->getContact() : QSharedPointer<Contact>();
    if (!contact)
        return QString();
    QString markup = QStringLiteral("<html>");
    // A room always shows the own set's available, described icon, whatever its state.
    markup += statusImageMarkup(
        ProtocolStatusImage::getImagePath(ownIconSet, QStringLiteral("available"), true));
    markup += QLatin1String("<div class='ContactHeader' ><span class='Nickname'>")
        + BaseUtils::escapeHtmlString(contact->getName(), false)
        + QLatin1String("</span></div><div class='ContactOperations'>");
    // Join is linked only when the room has an account; Leave always is.
    if (room->getPlugin())
        markup += linkMarkup(Link::Join);
    markup += linkMarkup(Link::Leave);
    markup += QLatin1String("</div><div style='clear:both'></div></html>");
    return markup;
}
