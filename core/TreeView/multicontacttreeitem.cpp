/*
 * Stands for several selected contact rows at once; it is never drawn and only offers a context
 * menu that acts on the whole selection. createContextMenu sorts the rows by kind. When all rows
 * share one kind, it builds a two-entry menu once, wired to actionConference and actionDelete.
 * actionDelete hands the meta contacts, or the single rows' protocol items, to the action helper.
 * actionConference collects each selected meta contact's IM items per account and keeps only
 * accounts every contact has an item on. It asks the user when more than one remains, then starts
 * the conference there.
 */
#include "multicontacttreeitem.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include <algorithm>

#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "ContactList/roomcontactitem.h"
#include "Plugin/protocolinfo.h"
#include "Plugin/protocolplugin.h"
#include "TreeView/abstractcontacttreeitem.h"
#include "TreeView/metacontacttreeitem.h"
#include "TreeView/singlecontacttreeitem.h"
#include "TreeView/webtreeactionhelper.h"
#include "qsharedptrlist.h"

namespace {

// An account every gathered contact might share, with the gathered items on it.
struct ConferenceAccount
{
    QSharedPointer<ProtocolPlugin> account;
    QList<QSharedPointer<ImContactItem>> items;
    // Distinct contacts with an item on this account; its size is later compared with the number
    // of gathered contacts.
    QSet<const MetaContact *> contacts;
};

// Returns the protocol's name, or empty when the plugin has no protocol info; it is both button
// text and sort key. The account must not be null.
QString labelOf(const QSharedPointer<ProtocolPlugin> &account)
{
    const ProtocolInfo *info = account->getProtocolInfo();
    return info ? info->getName() : QString();
}

bool isRowOf(const WebTreeItem *row, const QMetaObject &kind)
{
    return row && row->metaObject()->inherits(&kind);
}

} // namespace

MultiContactTreeItem::MultiContactTreeItem(QList<WebTreeItem *> selection)
    : selection(std::move(selection))
{
}

MultiContactTreeItem::~MultiContactTreeItem() = default;

void MultiContactTreeItem::doubleClick(WebTreeActionHelper *)
{
}

void MultiContactTreeItem::handleLink(WebTreeActionHelper *, QString, QString)
{
}

void MultiContactTreeItem::createContextMenu()
{
    // Counts each row under its own class and its direct superclass only, so a base two levels up
    // gets no count.
    QHash<QByteArray, int> tally;
    for (const WebTreeItem *row : selection) {
        // A null row is skipped yet still counted in rows below, so no tally can reach that count
        // and no menu is built.
        if (!row)
            continue;
        // One room among the selection leaves the whole selection without a menu.
        if (isRowOf(row, SingleContactTreeItem::staticMetaObject)
            && static_cast<const SingleContactTreeItem *>(row)->getFirstRoomContactItem()) {
            return;
        }
        const QMetaObject *kind = row->metaObject();
        ++tally[kind->className()];
        if (kind->superClass())
            ++tally[kind->superClass()->className()];
    }
    const int rows = selection.size();
    // A kind is chosen only when every row counts for it; e.g. three rows of which two are single
    // rows give a single-row tally of 2, not 3, so no single-row menu.
    if (tally.value("MetaContactTreeItem") == rows)
        createContextMenuForMetaContact();
    else if (tally.value("SingleContactTreeItem") == rows)
        createContextMenuForSingleContact();
    else if (tally.value("AbstractContactTreeItem") == rows)
        createContextMenuForAbstractContact();
}

QString MultiContactTreeItem::toXML()
{
    return QString();
}

void MultiContactTreeItem::createContextMenuForAbstractContact()
{
}

void MultiContactTreeItem::createContextMenuForMetaContact()
{
    buildSelectionMenu();
}

void MultiContactTreeItem::createContextMenuForSingleContact()
{
    buildSelectionMenu();
}

void MultiContactTreeItem::buildSelectionMenu()
{
    // Built once: later requests keep the existing menu and its connections, so entries are never
    // doubled.
    if (getContextMenu())
        return;
    auto *menu = new QMenu;
    setContextMenu(menu);
    connect(addMenuEntry(menu, tr("Konferencja"), QStringLiteral("actionConference")),
            &QAction::triggered, this, &MultiContactTreeItem::actionConference);
    connect(addMenuEntry(menu, tr("Usuń"), QStringLiteral("actionDelete")), &QAction::triggered,
            this, &MultiContactTreeItem::actionDelete);
}

void MultiContactTreeItem::actionDelete()
{
    WebTreeActionHelper *helper = getActionHelper();
    if (!helper || selection.isEmpty())
        return;
    // True only when every row is of that kind or a subclass of it; a null row makes it false, and
    // a mixed selection then deletes nothing.
    const auto all = [this](const QMetaObject &kind) {
        return std::all_of(selection.cbegin(), selection.cend(),
                           [&kind](const WebTreeItem *row) { return isRowOf(row, kind); });
    };
    if (all(MetaContactTreeItem::staticMetaObject)) {
        QSharedPtrList<Contact> contacts;
        for (WebTreeItem *row : selection)
            contacts.append(static_cast<AbstractContactTreeItem *>(row)->getContact());
        helper->deleteContacts(contacts);
    } else if (all(SingleContactTreeItem::staticMetaObject)) {
        QSharedPtrList<ProtocolContactItem> items;
        // For a row whose item is not a protocol item this appends a null pointer.
        for (WebTreeItem *row : selection)
            items.append(static_cast<AbstractContactTreeItem *>(row)->getFirstProtocolContactItem());
        helper->deleteContactItems(items);
    }
}

void MultiContactTreeItem::actionConference()
{
    // Each selected meta contact once, and on every account the items it has there.
    QList<QSharedPointer<MetaContact>> gathered;
    QList<ConferenceAccount> accounts;
    for (WebTreeItem *row : selection) {
        auto *contactRow = qobject_cast<AbstractContactTreeItem *>(row);
        const QSharedPointer<MetaContact> contact =
            contactRow ? contactRow->getMetaContact() : QSharedPointer<MetaContact>();
        // One row without a meta contact aborts the whole action with a warning before any account
        // is looked at.
        if (!contact) {
            showWarning(tr("Nie można rozpocząć konferencji"),
                        tr("Nie można rozpocząć konferencji dla wybranych kontaktów."));
            return;
        }
        // Two rows of one meta contact count once; its IM items are taken from the contact, not
        // the row, so none are lost.
        if (gathered.contains(contact))
            continue;
        gathered.append(contact);
        for (const QSharedPointer<ImContactItem> &item : contact->getItems<ImContactItem>()) {
            const QSharedPointer<ProtocolPlugin> account = item->getPlugin();
            if (!account)
                continue;
            auto entry = std::find_if(accounts.begin(), accounts.end(),
                                      [&account](const ConferenceAccount &known) {
                                          return known.account == account;
                                      });
            if (entry == accounts.end())
                entry = accounts.insert(accounts.end(), ConferenceAccount{account, {}, {}});
            entry->items.append(item);
            // A set, so a contact with two items on one account still counts once there.
            entry->contacts.insert(contact.data());
        }
    }
    // Only an account every gathered contact has an item on can hold the conference.
    accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                  [&gathered](const ConferenceAccount &candidate) {
                                      // E.g. with A and B gathered, an account holding A's two
                                      // items and B's one has 2 contacts and stays with all three
                                      // items; an account holding only A's has 1 and is dropped.
                                      return candidate.contacts.size() != gathered.size();
                                  }),
                   accounts.end());
    if (accounts.isEmpty()) {
        showWarning(tr("Nie można rozpocząć konferencji"),
                    tr("Nie można rozpocząć konferencji dla wybranych kontaktów ponieważ nie "
                       "posiadają one kompatybilnych protokołów."));
        return;
    }

    ConferenceAccount chosen = accounts.first();
    if (accounts.size() > 1) {
        // Buttons follow protocol names in locale order; the sort is stable, so equal names keep
        // the order the accounts were first met in.
        std::stable_sort(accounts.begin(), accounts.end(),
                         [](const ConferenceAccount &a, const ConferenceAccount &b) {
                             return labelOf(a.account).localeAwareCompare(labelOf(b.account)) < 0;
                         });
        quint64 picked = 0;
        {
            const QString question = tr("Wybierz protokół na którym chcesz utworzyć konferencję.");
            QMessageBox box(QMessageBox::Question, question, question, QMessageBox::NoButton);
            box.setTextFormat(Qt::PlainText);
            for (const ConferenceAccount &candidate : qAsConst(accounts)) {
                QPushButton *button = box.addButton(labelOf(candidate.account),
                                                    QMessageBox::AcceptRole);
                // Each account button carries its plugin's address as a number so the click maps
                // back to an account; the cancel button carries none, which reads as zero.
                button->setProperty("plugin",
                                    quint64(quintptr(candidate.account.data())));
            }
            box.addButton(tr("Anuluj"), QMessageBox::RejectRole);
            box.setAttribute(Qt::WA_QuitOnClose, false);
            box.exec();
            if (const QAbstractButton *clicked = box.clickedButton())
                picked = clicked->property("plugin").toULongLong();
        }
        const auto match = std::find_if(accounts.cbegin(), accounts.cend(),
                                        [picked](const ConferenceAccount &candidate) {
                                            return quint64(quintptr(candidate.account.data()))
                                                == picked;
                                        });
        // Cancel, a box closed without a click, or a number no account has starts nothing.
        if (!picked || match == accounts.cend())
            return;
        chosen = *match;
    }
    // The conference gets every item gathered on the account, which may be several per contact.
    chosen.account->startConference(chosen.items);
}
