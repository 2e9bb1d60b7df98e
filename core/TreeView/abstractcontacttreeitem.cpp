/*
 * Gives the contact rows their shared behaviour: double-clicks and HTML links are routed to action
 * slots, which reach the first item's protocol account or the stored WebTreeActionHelper. Two
 * static tables drive the work. One builds the context menu, and contactMenuStates then decides
 * per IM item which entries are enabled or shown, which applyMenuStates applies through each
 * action's "action" property. The other table shapes the operation links whose words handleLink
 * reads back. Ordering tests each row's run-time class before deferring to the meta-contact or
 * single-contact comparison.
 */
#include "abstractcontacttreeitem.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

#include <baseutils.h>
#include <exception.h>

#include "ContactList/addresscontactitem.h"
#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "ContactList/phonecontactitem.h"
#include "ContactList/roomcontactitem.h"
#include "Plugin/protocolplugin.h"
#include "TreeView/metacontacttreeitem.h"
#include "TreeView/singlecontacttreeitem.h"
#include "TreeView/webtreeactionhelper.h"
#include "settings.h"

namespace {

using Slot = void (AbstractContactTreeItem::*)();

// The entries of a contact's menu; the row translates their texts in its own context.
struct MenuEntry
{
    const char *text; // empty: a separator
    // A null name marks the separator; addContactMenuEntries tests name, not text. Any other name
    // is passed to addMenuEntry together with the translated text.
    const char *name;
    // The slot connected to the entry action's triggered signal.
    Slot slot;
};

// The array order is the menu order. actionChat is overloaded, so its entry selects the
// no-argument form with a cast.
const MenuEntry contactMenu[] = {
    {"Archiwum", "actionArchive", &AbstractContactTreeItem::actionArchive},
    {"Rozmowa", "actionChat", static_cast<Slot>(&AbstractContactTreeItem::actionChat)},
    {"Konferencja", "actionConference", &AbstractContactTreeItem::actionConference},
    {"Usuń", "actionDelete", &AbstractContactTreeItem::actionDelete},
    {"Edytuj", "actionEdit", &AbstractContactTreeItem::actionEdit},
    {"Wyślij plik", "actionTransfer", &AbstractContactTreeItem::actionTransfer},
    {"Wyślij sms", "actionSms", &AbstractContactTreeItem::actionSms},
    {"", nullptr, nullptr},
    {"Wyślij prośbę o autoryzację", "actionAuthorize", &AbstractContactTreeItem::actionAuthorize},
    {"Kopiuj opis", "actionCopyDesc", &AbstractContactTreeItem::actionCopyDesc},
};

// The operation links of the rows, in the order of AbstractContactTreeItem::Link. Their titles
// are translated in the context "QObject".
struct OperationLink
{
    // The word placed after contactsactions/ in the href, which handleLink receives back as its
    // action.
    const char *word;
    // The image file taken from action/<image>.png.
    const char *image;
    // QT_TRANSLATE_NOOP only marks the text for translation. linkMarkup translates it when the
    // markup is built.
    const char *title;
    bool spaced; // a blank before the closing brackets of both tags
    // Adds id='thelink' to the anchor; only the transfer link sets it.
    bool id;
};

// Indexed by int(Link), so the rows must follow the enum's order. Join reuses chat's image and
// title, and Leave reuses delete's.
const OperationLink operationLinks[] = {
    {"chat", "chat", QT_TRANSLATE_NOOP("QObject", "Rozmowa tekstowa"), true, false},
    {"transfer", "transfer", QT_TRANSLATE_NOOP("QObject", "Wyślij plik"), false, true},
    {"archive", "archive", QT_TRANSLATE_NOOP("QObject", "Archiwum"), false, false},
    {"sms", "sms", QT_TRANSLATE_NOOP("QObject", "Wyślij SMS"), false, false},
    {"edit", "edit", QT_TRANSLATE_NOOP("QObject", "Edytuj"), false, false},
    {"delete", "delete", QT_TRANSLATE_NOOP("QObject", "Usuń"), false, false},
    {"join", "chat", QT_TRANSLATE_NOOP("QObject", "Rozmowa tekstowa"), true, false},
    {"leave", "delete", QT_TRANSLATE_NOOP("QObject", "Usuń"), false, false},
};

// Checks inheritance through the meta-object, so subclasses of MetaContactTreeItem count as well.
bool isMetaContactRow(const QObject &row)
{
    return row.metaObject()->inherits(&MetaContactTreeItem::staticMetaObject);
}

bool isSingleContactRow(const QObject &row)
{
    return row.metaObject()->inherits(&SingleContactTreeItem::staticMetaObject);
}

} // namespace

AbstractContactTreeItem::AbstractContactTreeItem() = default;

AbstractContactTreeItem::~AbstractContactTreeItem() = default;

// A row without a protocol item does nothing. IM items start a chat and rooms are joined. Any
// other kind of protocol item passes the checks and then does nothing.
void AbstractContactTreeItem::doubleClick(WebTreeActionHelper *helper)
{
    const QSharedPointer<ProtocolContactItem> item = getFirstProtocolContactItem();
    if (!item)
        return;
    const QSharedPointer<ProtocolPlugin> account = item->getPlugin();
    if (!account) {
        showInformation(helper, tr("Kontakt nie jest przypisany do żadnego protokołu."));
        return;
    }
    // Without a settings object the profile is not known to run offline.
    const Settings *settings = Settings::getInstance();
    if (!account->isConnected() || (settings && settings->isOffline())) {
        showInformation(helper, tr("Brak połączenia."));
        return;
    }
    if (const QSharedPointer<ImContactItem> im = item.dynamicCast<ImContactItem>())
        account->startChat(im);
    else if (const QSharedPointer<RoomContactItem> room = item.dynamicCast<RoomContactItem>())
        account->joinRoom(room);
}

// The chat argument is contact|account, each part in Base64. section yields an empty part when the
// '|' is missing, and that part decodes to an empty login. Unknown actions do nothing once the
// helper is stored.
void AbstractContactTreeItem::handleLink(WebTreeActionHelper *helper, QString action,
                                         QString argument)
{
    // Stored before dispatch because the slots read the helper back through getActionHelper.
    setActionHelper(helper);
    if (action == QLatin1String("chat")) {
        if (argument.isEmpty()) {
            actionChat();
            return;
        }
        const QString contactId = decodeLinkField(argument.section(QLatin1Char('|'), 0, 0));
        const QString accountId = decodeLinkField(argument.section(QLatin1Char('|'), 1, 1));
        actionChat(contactId, accountId);
    } else if (action == QLatin1String("transfer")) {
        actionTransfer();
    } else if (action == QLatin1String("archive")) {
        actionArchive();
    } else if (action == QLatin1String("sms")) {
        actionSms();
    } else if (action == QLatin1String("edit")) {
        actionEdit();
    } else if (action == QLatin1String("delete")) {
        actionDelete();
    } else if (action == QLatin1String("join")) {
        actionJoin();
    } else if (action == QLatin1String("leave")) {
        actionLeave();
    }
}

// Rows of the same kind use that kind's order. Otherwise the result is just whether this row is a
// meta row. So meta before single is true, single before meta is false, and two rows of neither
// kind both compare false.
bool AbstractContactTreeItem::operator<(const AbstractContactTreeItem &other) const
{
    const bool meta = isMetaContactRow(*this);
    if (meta && isMetaContactRow(other)) {
        return static_cast<const MetaContactTreeItem &>(*this)
            < static_cast<const MetaContactTreeItem &>(other);
    }
    if (isSingleContactRow(*this) && isSingleContactRow(other)) {
        return static_cast<const SingleContactTreeItem &>(*this)
            < static_cast<const SingleContactTreeItem &>(other);
    }
    return meta;
}

void AbstractContactTreeItem::actionAuthorize()
{
    const QSharedPointer<ImContactItem> item = getFirstImContactItem();
    if (const QSharedPointer<ProtocolPlugin> account = accountOf(item))
        account->authorize(item);
}

void AbstractContactTreeItem::actionArchive()
{
    if (WebTreeActionHelper *helper = getActionHelper())
        helper->showArchive(getFirstImContactItem());
}

void AbstractContactTreeItem::actionChat()
{
    const QSharedPointer<ImContactItem> item = getFirstImContactItem();
    if (const QSharedPointer<ProtocolPlugin> account = accountOf(item))
        account->startChat(item);
}

// Scans the meta contact's IM items for the first whose login and account login both match
// exactly. No match does nothing, as does an item whose account is null.
void AbstractContactTreeItem::actionChat(const QString &contactId, const QString &accountId)
{
    const QSharedPointer<MetaContact> contact = getMetaContact();
    if (!contact)
        return;
    for (const QSharedPointer<ImContactItem> &item : contact->getItems<ImContactItem>()) {
        if (item->getLogin() != contactId)
            continue;
        const QSharedPointer<ProtocolPlugin> account = item->getPlugin();
        if (account && account->getLogin() == accountId) {
            account->startChat(item);
            return;
        }
    }
}

void AbstractContactTreeItem::actionConference()
{
    const QSharedPointer<ImContactItem> item = getFirstImContactItem();
    if (const QSharedPointer<ProtocolPlugin> account = accountOf(item))
        account->startConference({item});
}

// The clipboard takes ownership of the QMimeData, so it is not deleted here. An empty description
// is still copied.
void AbstractContactTreeItem::actionCopyDesc()
{
    const QSharedPointer<ImContactItem> item = getFirstImContactItem();
    if (!item)
        return;
    auto *data = new QMimeData;
    data->setText(item->getDescription());
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void AbstractContactTreeItem::actionEdit()
{
    WebTreeActionHelper *helper = getActionHelper();
    if (!helper)
        return;
    // The failure arrives as a heap pointer; its message is copied out before the delete so the
    // warning can still show it.
    try {
        helper->editContact(getMetaContact());
    } catch (Exception *failure) {
        const QString message = failure->getMessage();
        delete failure;
        showWarning(tr("Ostrzeżenie"), message);
    }
}

void AbstractContactTreeItem::actionJoin()
{
    const QSharedPointer<RoomContactItem> room = getFirstRoomContactItem();
    if (const QSharedPointer<ProtocolPlugin> account = accountOf(room))
        account->joinRoom(room);
}

void AbstractContactTreeItem::actionLeave()
{
    const QSharedPointer<RoomContactItem> room = getFirstRoomContactItem();
    if (!room)
        return;
    QMessageBox box(QMessageBox::Question, tr("Opuszczanie kanału"),
                    tr("Czy napewno chcesz opuścić kanał :  %1?").arg(room->getName()),
                    QMessageBox::NoButton);
    // Plain text keeps markup in a room name from being rendered.
    box.setTextFormat(Qt::PlainText);
    const QPushButton *yes = box.addButton(tr("Tak"), QMessageBox::AcceptRole);
    box.addButton(tr("Nie"), QMessageBox::RejectRole);
    // Closing the question never counts as closing the last window, so the application does not
    // quit.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    // The list may drop the row while the question is open.
    const QPointer<AbstractContactTreeItem> alive(this);
    box.exec();
    // Any outcome other than Tak cancels, including Nie, Escape or closing the box. The room
    // pointer is held locally, so it outlives the row.
    if (box.clickedButton() != yes || !alive)
        return;
    if (WebTreeActionHelper *helper = getActionHelper())
        helper->leaveRoom(room->getPlugin(), room->getRoom());
}

void AbstractContactTreeItem::actionSms()
{
    if (WebTreeActionHelper *helper = getActionHelper())
        helper->sendSms(getContact());
}

void AbstractContactTreeItem::actionTransfer()
{
    if (WebTreeActionHelper *helper = getActionHelper())
        helper->sendFile(getFirstImContactItem());
}

// Connecting with this row as the receiver ends the connections when the row is destroyed.
void AbstractContactTreeItem::addContactMenuEntries(QMenu *menu, const char *context)
{
    for (const MenuEntry &entry : contactMenu) {
        if (!entry.name) {
            menu->addSeparator();
            continue;
        }
        connect(addMenuEntry(menu, QCoreApplication::translate(context, entry.text),
                             QString::fromLatin1(entry.name)),
                &QAction::triggered, this, entry.slot);
    }
}

// present is true only for a non-null item that has an account, because accountOf gives null for a
// null item. The transfer and authorize checks rely on it before dereferencing item. Authorize is
// the only entry given visibility. Delete and Edit get no value and stay enabled.
AbstractContactTreeItem::MenuStates
AbstractContactTreeItem::contactMenuStates(const QSharedPointer<ImContactItem> &item)
{
    MenuStates states;
    const QSharedPointer<ProtocolPlugin> account = accountOf(item);
    const bool present = !account.isNull();
    states.enabled.insert(QStringLiteral("actionArchive"), present);
    states.enabled.insert(QStringLiteral("actionChat"), present);
    states.enabled.insert(QStringLiteral("actionConference"), present);
    states.enabled.insert(QStringLiteral("actionCopyDesc"),
                          item && !item->getDescription().isEmpty());
    states.enabled.insert(QStringLiteral("actionTransfer"),
                          present && !item->isOffline() && account->canSendFile(item->getLogin()));
    bool sms = false;
    if (item) {
        const QSharedPointer<MetaContact> owner = item->getContact().dynamicCast<MetaContact>();
        // SMS needs the item's contact to be a MetaContact holding a phone item; otherwise the
        // entry is off.
        sms = owner && SingleContactTreeItem::findFirstPhoneContactItem(owner.data());
    }
    states.enabled.insert(QStringLiteral("actionSms"), sms);
    states.visible.insert(QStringLiteral("actionAuthorize"),
                          present && !account->isAuthorized(item->getLogin()));
    return states;
}

// Only the menu's direct children are changed. Actions whose name has no value, or which carry no
// property at all, end up enabled and visible.
void AbstractContactTreeItem::applyMenuStates(QMenu *menu, const MenuStates &states)
{
    for (QAction *action : menu->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = action->property("action").toString();
        action->setEnabled(states.enabled.value(name, true));
        action->setVisible(states.visible.value(name, true));
    }
}

// For example, Transfer yields <a id='thelink' href="contactsactions/transfer"><img
// src='action/transfer.png' title="…"/></a>. Chat adds a blank before each closing bracket.
QString AbstractContactTreeItem::linkMarkup(Link link)
{
    const OperationLink &shape = operationLinks[int(link)];
    const QLatin1String blank(shape.spaced ? " " : "");
    return QLatin1String("<a ") + QLatin1String(shape.id ? "id='thelink' " : "")
        + QLatin1String("href=\"contactsactions/") + QLatin1String(shape.word) + QLatin1Char('"')
        + blank + QLatin1String("><img src='action/") + QLatin1String(shape.image)
        + QLatin1String(".png' title=\"") + QObject::tr(shape.title) + QLatin1Char('"') + blank
        + QLatin1String("/></a>");
}

// With every flag set the order is Chat, Transfer, Archive, Sms, Edit, Delete. Join and Leave are
// never emitted here.
QString AbstractContactTreeItem::operationsMarkup(bool withAccount, bool transfer, bool sms)
{
    QString markup = QStringLiteral("<div class='ContactOperations'>");
    if (withAccount)
        markup += linkMarkup(Link::Chat);
    if (transfer)
        markup += linkMarkup(Link::Transfer);
    if (withAccount)
        markup += linkMarkup(Link::Archive);
    if (sms)
        markup += linkMarkup(Link::Sms);
    return markup + linkMarkup(Link::Edit) + linkMarkup(Link::Delete) + QLatin1String("</div>");
}

QString AbstractContactTreeItem::avatarMarkup(const QSharedPointer<ImContactItem> &item)
{
    // A null item and an item without an avatar both give the empty placeholder.
    const QSharedPointer<AvatarInfo> avatar = item ? item->getAvatar() : QSharedPointer<AvatarInfo>();
    if (!avatar)
        return QStringLiteral("<div class='EmptyAvatar'></div>");
    // The avatar gives picture data or a web address only, else nothing.
    return QLatin1String("<img src='") + BaseUtils::escapeHtmlString(avatar->toHtmlSrc())
        + QLatin1String("'/>");
}

QString AbstractContactTreeItem::statusImageMarkup(const QString &imagePath)
{
    // The path is HTML-escaped before it goes into src.
    return QLatin1String("<img class='StatusImage' src=\"") + BaseUtils::escapeHtmlString(imagePath)
        + QLatin1String("\")'></img>");
}

QSharedPointer<ProtocolPlugin>
AbstractContactTreeItem::accountOf(const QSharedPointer<ProtocolContactItem> &item)
{
    return item ? item->getPlugin() : QSharedPointer<ProtocolPlugin>();
}

QString AbstractContactTreeItem::decodeLinkField(const QString &field)
{
    // fromBase64 skips characters that are not Base64 rather than failing. Bytes after the first
    // zero are dropped, so the bytes of bob, a zero and x give bob.
    QByteArray bytes = QByteArray::fromBase64(field.toLatin1());
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

void AbstractContactTreeItem::showInformation(WebTreeActionHelper *helper, const QString &text)
{
    // The box is parented to the helper's widget when there is a helper; otherwise it has no
    // parent.
    QMessageBox::information(helper ? helper->parentWidget() : nullptr, tr("Komunikator"), text);
}
