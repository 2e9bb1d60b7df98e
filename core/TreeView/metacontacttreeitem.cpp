/*
 * Represents one meta contact as a contact-list row. It keeps a sort key made of whether any IM
 * item exists, the best IM state and the lower-cased name. The key is refreshed from the meta
 * contact's changed signal and from each IM item's state changes, and each real change goes
 * through changeOrder. The row renders HTML with a status image, avatar, operation links and a
 * strip of account icons, of which five show. Its context menu holds the common contact entries
 * plus one submenu per IM item after the first; the menu is rebuilt when those items change and
 * its entries are re-enabled on every request.
 */
#include "metacontacttreeitem.h"

#include <QMenu>

#include <baseutils.h>

#include "ContactList/addresscontactitem.h"
#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "ContactList/phonecontactitem.h"
#include "ContactList/roomcontactitem.h"
#include "Plugin/protocolinfo.h"
#include "Plugin/protocolplugin.h"
#include "TreeView/menuaction.h"
#include "TreeView/webtreeactionhelper.h"
#include "protocolstatusimage.h"
#include "qsharedptrlist.h"

namespace {

using ItemSlot = void (MetaContactTreeItem::*)(QSharedPointer<ContactItem>);

// The entries of an account's submenu; a null slot is its separator.
struct SubmenuEntry
{
    // Source text, translated only when the entry is built.
    const char *text;
    // Stored as the entry's "action" property; the enabled and visible maps of the menu states are
    // keyed by it.
    const char *name;
    ItemSlot slot;
};

// Table order is submenu order. The static_casts pick the ContactItem overloads from the slots
// that the using declarations bring in from the base.
const SubmenuEntry accountSubmenu[] = {
    {QT_TRANSLATE_NOOP("MetaContactTreeItem", "Rozmowa"), "actionChat",
     static_cast<ItemSlot>(&MetaContactTreeItem::actionChat)},
    {QT_TRANSLATE_NOOP("MetaContactTreeItem", "Konferencja"), "actionConference",
     static_cast<ItemSlot>(&MetaContactTreeItem::actionConference)},
    {QT_TRANSLATE_NOOP("MetaContactTreeItem", "Wyślij plik"), "actionTransfer",
     static_cast<ItemSlot>(&MetaContactTreeItem::actionTransfer)},
    {"", "actionAuthorizeSep", nullptr},
    {QT_TRANSLATE_NOOP("MetaContactTreeItem", "Wyślij prośbę o autoryzację"), "actionAuthorize",
     static_cast<ItemSlot>(&MetaContactTreeItem::actionAuthorize)},
};

// The row's own status image always comes from this protocol's icon set.
const QString ownIconSet = QStringLiteral("velmora");
// Icons from the sixth on are written hidden; the maxSize attribute in toXML repeats the same 5.
const int shownAccountIcons = 5;

// Gives null for a null contact or when no item casts to T; item order decides which match is
// first.
template <class T>
QSharedPointer<T> firstOfKind(const MetaContact *contact)
{
    if (!contact)
        return QSharedPointer<T>();
    for (const QSharedPointer<ContactItem> &item : contact->getItems()) {
        if (const QSharedPointer<T> typed = item.template dynamicCast<T>())
            return typed;
    }
    return QSharedPointer<T>();
}

// The best state of the contact's IM items, the first of the best rank; false without any.
bool topStateOf(const MetaContact *contact, Protocol::State *state)
{
    if (!contact)
        return false;
    const ImContactItem *best = nullptr;
    for (const QSharedPointer<ContactItem> &item : contact->getItems()) {
        const auto *im = qobject_cast<const ImContactItem *>(item.data());
        // Only a strictly better rank replaces best, so among equal ranks the earlier item stays.
        // For example, with ranks 1, 3, 3 the first item of rank 3 is kept.
        if (im && (!best || Protocol::StateCompare(best->getState(), im->getState()) < 0))
            best = im;
    }
    // The state is written only when an IM item exists, so callers keep their own default
    // otherwise.
    if (best)
        *state = best->getState();
    return best;
}

} // namespace

MetaContactTreeItem::MetaContactTreeItem(const QSharedPointer<MetaContact> &contact)
    : metaContact(contact)
{
    // Counted once, before any change can arrive; this count fixes the default account positions
    // for the row's life.
    imItemsWhenMade = getItemsCount();
    refreshSortKey();
    // A null meta contact leaves the row with zero items and the default key, and it listens to
    // nothing.
    if (!metaContact)
        return;
    // The meta contact's own changes are heard here; its IM items are wired in watchItems.
    connect(metaContact.data(),
            SIGNAL(changed(QSharedPointer<Contact>, QSharedPointer<Contact>, QString)), this,
            SLOT(contactChanged(QSharedPointer<Contact>, QSharedPointer<Contact>, QString)));
    watchItems();
}

MetaContactTreeItem::~MetaContactTreeItem() = default;

QSharedPointer<Contact> MetaContactTreeItem::getContact() const
{
    return metaContact;
}

QSharedPointer<MetaContact> MetaContactTreeItem::getMetaContact() const
{
    return metaContact;
}

QSharedPointer<ContactItem> MetaContactTreeItem::getFirstContactItem() const
{
    const MetaContact *contact = metaContact.data();
    // The emptiness check comes first, so getItem(0) is only called on a non-empty list.
    if (!contact || contact->getItems().isEmpty())
        return QSharedPointer<ContactItem>();
    return contact->getItem(0);
}

QSharedPointer<AddressContactItem> MetaContactTreeItem::getFirstAddressContactItem() const
{
    return firstOfKind<AddressContactItem>(metaContact.data());
}

QSharedPointer<ImContactItem> MetaContactTreeItem::getFirstImContactItem() const
{
    return firstOfKind<ImContactItem>(metaContact.data());
}

QSharedPointer<PhoneContactItem> MetaContactTreeItem::getFirstPhoneContactItem() const
{
    return firstOfKind<PhoneContactItem>(metaContact.data());
}

QSharedPointer<ProtocolContactItem> MetaContactTreeItem::getFirstProtocolContactItem() const
{
    return firstOfKind<ProtocolContactItem>(metaContact.data());
}

QSharedPointer<RoomContactItem> MetaContactTreeItem::getFirstRoomContactItem() const
{
    return firstOfKind<RoomContactItem>(metaContact.data());
}

bool MetaContactTreeItem::operator<(const MetaContactTreeItem &other) const
{
    // For example, a row with IM items sorts before one without, whatever their names. A
    // StateCompare above zero puts the better-ranked state first.
    if (sortKey.withIm != other.sortKey.withIm)
        return sortKey.withIm;
    const int rank = Protocol::StateCompare(sortKey.topState, other.sortKey.topState);
    if (rank != 0)
        return rank > 0;
    // Compares the cached lower-cased names, so no lower-casing happens per comparison.
    return sortKey.loweredName.localeAwareCompare(other.sortKey.loweredName) < 0;
}

Protocol::State MetaContactTreeItem::getTopState() const
{
    Protocol::State state = Protocol::StateDoNotDisturb;
    topStateOf(metaContact.data(), &state);
    return state;
}

int MetaContactTreeItem::getItemsCount() const
{
    const MetaContact *contact = metaContact.data();
    if (!contact)
        return 0;
    int count = 0;
    for (const QSharedPointer<ContactItem> &item : contact->getItems()) {
        if (dynamic_cast<const ImContactItem *>(item.data()))
            ++count;
    }
    return count;
}

void MetaContactTreeItem::watchItems()
{
    // Reached only with a meta contact, since the constructor wires nothing for a null one.
    const QList<QSharedPointer<ContactItem>> items = metaContact->getItems();
    // Items dropped since the last read lose every connection to this row; items still present
    // keep theirs.
    for (const QSharedPointer<ContactItem> &item : qAsConst(watchedItems)) {
        if (!items.contains(item))
            disconnect(item.data(), nullptr, this, nullptr);
    }
    // Text connections: this row makes one for every IM item of the list, and they cost the
    // least memory.
    for (const QSharedPointer<ContactItem> &item : items) {
        // UniqueConnection makes a repeated call for an item already watched a no-op, so each
        // change of an IM item reaches itemChanged once.
        if (qobject_cast<const ImContactItem *>(item.data()))
            connect(item.data(),
                    SIGNAL(changed(QSharedPointer<AbstractContactItem>,
                                   QSharedPointer<AbstractContactItem>, QString)),
                    this,
                    SLOT(itemChanged(QSharedPointer<AbstractContactItem>,
                                     QSharedPointer<AbstractContactItem>, QString)),
                    Qt::UniqueConnection);
    }
    // Stored so the next call can find the removed items.
    watchedItems = items;
}

void MetaContactTreeItem::contactChanged(QSharedPointer<Contact>, QSharedPointer<Contact>,
                                         QString property)
{
    // Only a change of the item list rewires the listeners; any change re-reads the key.
    if (property == QLatin1String("items"))
        watchItems();
    refreshSortKey();
}

void MetaContactTreeItem::itemChanged(QSharedPointer<AbstractContactItem>,
                                      QSharedPointer<AbstractContactItem>, QString property)
{
    // Other item properties leave the order alone.
    if (property == QLatin1String("state"))
        refreshSortKey();
}

void MetaContactTreeItem::refreshSortKey()
{
    const MetaContact *contact = metaContact.data();
    SortKey fresh;
    fresh.withIm = topStateOf(contact, &fresh.topState);
    if (contact)
        fresh.name = contact->getName();
    // Lower-casing is skipped when the name is unchanged and was already lowered once. For
    // example, "Ann" read twice reuses "ann".
    fresh.loweredName = fresh.name == sortKey.name && !sortKey.loweredName.isNull()
        ? sortKey.loweredName
        : fresh.name.toLower();
    // Nothing that orders the row changed, so holders are not notified. The stored name still
    // updates: renaming "Ann" to "ANN" keeps the lowered key "ann" but must refresh the cache
    // check above.
    if (fresh.withIm == sortKey.withIm && fresh.topState == sortKey.topState
        && fresh.loweredName == sortKey.loweredName) {
        sortKey.name = fresh.name;
        return;
    }
    // Only a key change that affects order goes through changeOrder, and the fresh key is moved in
    // by its callback.
    changeOrder([&] { sortKey = std::move(fresh); });
}

bool MetaContactTreeItem::isSortableInitialized() const
{
    return sortableInitialized;
}

void MetaContactTreeItem::setSortableInitialized(bool initialized)
{
    sortableInitialized = initialized;
}

QString MetaContactTreeItem::getIdForJs() const
{
    if (!metaContact)
        return QString();
    // Percent encoding turns spaces and quotes into escapes, so the id fits inside the quoted
    // attributes of toXML. For example, the name "A B" gives account_icons_A%20B.
    return QLatin1String("account_icons_")
        + QString::fromLatin1(metaContact->getName().toUtf8().toPercentEncoding());
}

QList<int> MetaContactTreeItem::getActualAccountsPositions() const
{
    // Until positions are set, this is the identity list for the IM count taken at construction.
    // For example, 3 items give 0, 1, 2, even if items were added since.
    if (positionsGiven)
        return accountsPositions;
    QList<int> positions;
    positions.reserve(imItemsWhenMade);
    for (int i = 0; i < imItemsWhenMade; ++i)
        positions.append(i);
    return positions;
}

void MetaContactTreeItem::setActualAccountsPositions(QList<int> positions)
{
    accountsPositions = std::move(positions);
    positionsGiven = true;
}

void MetaContactTreeItem::actionDelete()
{
    if (WebTreeActionHelper *helper = getActionHelper())
        helper->deleteContacts(QSharedPtrList<Contact>{getContact()});
}

void MetaContactTreeItem::actionRefresh()
{
    if (!metaContact)
        return;
    // Asks each IM item to refresh its status; does nothing without a meta contact.
    for (const QSharedPointer<ImContactItem> &item : metaContact->getItems<ImContactItem>())
        item->refreshStatus();
}

void MetaContactTreeItem::actionAuthorize(QSharedPointer<ContactItem> item)
{
    const QSharedPointer<ImContactItem> im = item.dynamicCast<ImContactItem>();
    if (const QSharedPointer<ProtocolPlugin> account = accountOf(im))
        account->authorize(im);
}

void MetaContactTreeItem::actionChat(QSharedPointer<ContactItem> item)
{
    const QSharedPointer<ImContactItem> im = item.dynamicCast<ImContactItem>();
    if (const QSharedPointer<ProtocolPlugin> account = accountOf(im))
        account->startChat(im);
}

void MetaContactTreeItem::actionConference(QSharedPointer<ContactItem> item)
{
    const QSharedPointer<ImContactItem> im = item.dynamicCast<ImContactItem>();
    if (const QSharedPointer<ProtocolPlugin> account = accountOf(im))
        account->startConference({im});
}

void MetaContactTreeItem::actionTransfer(QSharedPointer<ContactItem> item)
{
    const QSharedPointer<ImContactItem> im = item.dynamicCast<ImContactItem>();
    // File sending goes through the helper, not the account, so it needs both an IM item and a
    // helper.
    WebTreeActionHelper *helper = getActionHelper();
    if (im && helper)
        helper->sendFile(im);
}

void MetaContactTreeItem::createContextMenu()
{
    // The IM items as they are now: the top-level entries serve the first one, the submenus the
    // rest.
    QList<QSharedPointer<ImContactItem>> items;
    if (metaContact)
        items = metaContact->getItems<ImContactItem>();
    // A submenu that carries a removed or replaced item would act on it: build afresh.
    if (getContextMenu() && (items.isEmpty() || !submenusCarry(items.mid(1))))
        setContextMenu(nullptr);
    // With IM items A, B, C the built menu is kept only if its submenus carry B then C; otherwise
    // it is built here, as on the first request. With no IM items it is rebuilt every time.
    if (!getContextMenu())
        buildContextMenu(items);

    QMenu *menu = getContextMenu();
    // The top-level entries follow the first IM item; value(0) yields null when there is none.
    applyMenuStates(menu, contactMenuStates(items.value(0)));
    // Only direct child menus are account submenus. Each is matched to its item through a
    // MenuAction child, and every MenuAction in a submenu carries the same item.
    for (QMenu *submenu : menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto *entry = submenu->findChild<MenuAction *>(QString(), Qt::FindDirectChildrenOnly);
        const QSharedPointer<ImContactItem> item =
            entry ? entry->getItem().dynamicCast<ImContactItem>() : QSharedPointer<ImContactItem>();
        // A submenu whose entry carries no IM item keeps its earlier states.
        if (item)
            applyMenuStates(submenu, submenuStates(item));
    }
}

AbstractContactTreeItem::MenuStates
MetaContactTreeItem::submenuStates(const QSharedPointer<ImContactItem> &item)
{
    // A null plugin disables chat, conference and transfer and hides authorization. For example,
    // an authorized online item whose account can send files gets all three enabled and no
    // authorize entry.
    const QSharedPointer<ProtocolPlugin> account = item->getPlugin();
    const bool present = !account.isNull();
    const bool authorizable = present && !account->isAuthorized(item->getLogin());
    MenuStates states;
    states.enabled.insert(QStringLiteral("actionChat"), present);
    states.enabled.insert(QStringLiteral("actionConference"), present);
    states.enabled.insert(QStringLiteral("actionTransfer"),
                          present && !item->isOffline() && account->canSendFile(item->getLogin()));
    states.visible.insert(QStringLiteral("actionAuthorizeSep"), authorizable);
    states.visible.insert(QStringLiteral("actionAuthorize"), authorizable);
    return states;
}

bool MetaContactTreeItem::submenusCarry(const QList<QSharedPointer<ImContactItem>> &items) const
{
    const QList<QMenu *> submenus =
        getContextMenu()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    // A different count, for example after a fourth IM item is added, fails at once.
    if (submenus.size() != items.size())
        return false;
    for (int i = 0; i < submenus.size(); ++i) {
        const auto *entry =
            submenus.at(i)->findChild<MenuAction *>(QString(), Qt::FindDirectChildrenOnly);
        if (!entry || entry->getItem() != items.at(i))
            return false;
    }
    return true;
}

void MetaContactTreeItem::buildContextMenu(const QList<QSharedPointer<ImContactItem>> &items)
{
    // The menu is set before the entries are added; the submenus and actions below are its QObject
    // children.
    auto *menu = new QMenu;
    setContextMenu(menu);
    addContactMenuEntries(menu, "MetaContactTreeItem");
    // With one IM item or none, the menu has the common entries alone.
    if (items.size() < 2)
        return;
    menu->addSeparator();
    // Starts at 1, since the top-level entries serve the first item.
    for (int i = 1; i < items.size(); ++i) {
        const QSharedPointer<ImContactItem> &item = items.at(i);
        const QSharedPointer<ProtocolPlugin> account = item->getPlugin();
        // An item without a plugin gets a title with an empty account name, such as " (login)".
        const QString accountName = account ? account->getDisplayName() : QString();
        auto *submenu =
            new QMenu(QStringLiteral("%1 (%2)").arg(accountName, item->getLogin()), menu);
        for (const SubmenuEntry &entry : accountSubmenu) {
            if (!entry.slot) {
                // The separator is named too, so submenuStates can hide it together with the
                // authorize entry.
                submenu->addSeparator()->setProperty("action", QString::fromLatin1(entry.name));
                continue;
            }
            // Each entry holds its item strongly, and submenusCarry and createContextMenu read
            // that item back.
            auto *action = new MenuAction(tr(entry.text), item, submenu);
            action->setProperty("action", QString::fromLatin1(entry.name));
            submenu->addAction(action);
            // MenuAction::triggered(item) goes to the slot taken from the table.
            connect(action, &MenuAction::triggered, this, entry.slot);
        }
        menu->addMenu(submenu);
    }
}

QString MetaContactTreeItem::toXML()
{
    // The status image, description, avatar and operation flags all follow the first IM item only.
    const QSharedPointer<ImContactItem> first = getFirstImContactItem();
    const QSharedPointer<ProtocolPlugin> account = accountOf(first);
    const bool described = first && !first->getDescription().isEmpty();

    const QString status =
        described ? BaseUtils::escapeHtmlDescription(first->getDescription()) : QString();
    const QString tooltip = BaseUtils::unescapeHtmlDescription(status);
    const QString name = metaContact ? metaContact->getName() : QString();

    QString markup = QStringLiteral("<html>");
    // Without an account, the image is the offline one from the row's own icon set, with the
    // described flag passed as true.
    markup += statusImageMarkup(
        account ? ProtocolStatusImage::getImagePath(ownIconSet, getTopState(), described)
                : ProtocolStatusImage::getImagePath(ownIconSet, QStringLiteral("offline"), true));
    markup += QLatin1String("<div class='UserPhoto'>") + avatarMarkup(first)
        + QLatin1String("</div>");
    markup += QLatin1String("<div class='ContactHeader'>");
    markup += QLatin1String("<span class='Nickname'>") + BaseUtils::escapeHtmlString(name, false)
        + QLatin1String("</span> ");
    markup += QLatin1String("<span class='StatusText' title=\"") + tooltip + QLatin1String("\">")
        + status + QLatin1String("</span>");
    markup += QLatin1String("</div>");

    // Three flags: an account is present, file sending is possible, and a phone item exists.
    markup += operationsMarkup(
        !account.isNull(),
        account && !first->isOffline() && account->canSendFile(first->getLogin()),
        !getFirstPhoneContactItem().isNull());

    // Computed once and used for the strip's container, its inner div and each icon's id.
    const QString stripId = getIdForJs();
    bool moreThanShown = false;
    const QString icons = accountIconsMarkup(stripId, &moreThanShown);
    markup += QLatin1String("<div class='AccountIcons' id='") + stripId
        + QLatin1String("_parent' maxSize=\"5\" position=\"0\">");
    markup += QStringLiteral("<span style='float:left;' onClick=\"prevAccountIconsClicked(this."
                             "parentNode)\" id='prev' class='accountsScroll prev inactive' >\u00ab"
                             "</span>");
    markup += QLatin1String("<div style='float:left;' id='") + stripId + QLatin1String("'>")
        + icons + QLatin1String("</div>");
    // The next arrow starts active only when icons were hidden, for example six icons with five
    // shown.
    markup += QLatin1String("<span style='float:left;' onClick=\"nextAccountIconsClicked(this."
                            "parentNode)\" id='next' class='accountsScroll next ")
        + QLatin1String(moreThanShown ? "active" : "inactive")
        + QStringLiteral("' >\u00bb</span>");
    markup += QLatin1String("</div><div style='clear:both;'></div></html>");
    return markup;
}

QString MetaContactTreeItem::accountIconsMarkup(const QString &stripId, bool *moreThanShown) const
{
    // Without a meta contact, moreThanShown is never written, so the caller's false stands.
    if (!metaContact)
        return QString();
    QString icons;
    int written = 0;
    for (const QSharedPointer<ImContactItem> &item : metaContact->getItems<ImContactItem>()) {
        const QSharedPointer<ProtocolPlugin> account = item->getPlugin();
        // An IM item without a plugin gets no icon and takes no number.
        if (!account)
            continue;
        const ProtocolInfo *info = account->getProtocolInfo();
        const QString image = ProtocolStatusImage::getImagePath(
            account->getProtocol(), item->getState(), !item->getDescription().isEmpty());
        // Both logins go into the link as Base64, whose output has no "|", so they cannot break
        // the chat|item|account path. Ids run stripId_0, stripId_1 and so on over the written
        // icons.
        icons += QStringLiteral("<a %1 id=\"%2\" href='contactsactions/chat|%3|%4' "
                                "onmousedown='this.avoidHref=false;' onclick='return "
                                "!this.avoidHref;'><img src=\"%5\" title='%6 %7'/></a> ")
                     .arg(written < shownAccountIcons ? QString()
                                                      : QStringLiteral("style='display:none;'"),
                          stripId + QLatin1Char('_') + QString::number(written),
                          QString::fromLatin1(item->getLogin().toUtf8().toBase64()),
                          QString::fromLatin1(account->getLogin().toUtf8().toBase64()),
                          BaseUtils::escapeHtmlString(image),
                          BaseUtils::escapeHtmlString(info ? info->getName() : QString()),
                          BaseUtils::escapeHtmlString(item->getLogin()));
        // Counts only written icons, so six IM items with one lacking its plugin give five icons
        // and an inactive next arrow.
        ++written;
    }
    *moreThanShown = written > shownAccountIcons;
    return icons;
}
