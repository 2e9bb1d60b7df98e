/*
 * Implements the controller's find and contains queries over its groups and contacts. Two helpers
 * do the item searches: firstIm walks the instant-messaging items of meta contacts and can also
 * report the contact that owns the match, while firstRoom looks only at single contacts whose item
 * is a room. Each contains query is its find query plus a null test, so it costs the same walk.
 * Results are always the first match in list order, so a later duplicate is never returned.
 */
#include "contactscontroller.h"

#include <functional>

#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "ContactList/roomcontactitem.h"
#include "ContactList/singlecontact.h"
#include "Plugin/protocolplugin.h"

// Every lookup walks a copy of its list taken at entry and compares texts exactly.

namespace {

using ImMatch = std::function<bool(const QSharedPointer<ImContactItem> &)>;

// The first instant-messaging item of the meta contacts that matches, with its contact.
QSharedPointer<ImContactItem> firstIm(const QList<QSharedPointer<Contact> > &list,
                                      const ImMatch &match,
                                      QSharedPointer<Contact> *owner = nullptr)
{
    // Contacts that are not meta contacts are skipped, so an instant-messaging item held by a
    // single contact is never found by these lookups.
    for (const QSharedPointer<Contact> &contact : list) {
        if (!contact->inherits("MetaContact"))
            continue;
        const QList<QSharedPointer<ImContactItem> > items =
            contact.staticCast<MetaContact>()->getItems<ImContactItem>();
        for (const QSharedPointer<ImContactItem> &item : items) {
            if (match(item)) {
                // The owner is written only on a match; findContactByLogin starts it out null, so
                // a miss gives a null contact.
                if (owner)
                    *owner = contact;
                return item;
            }
        }
    }
    return QSharedPointer<ImContactItem>();
}

QSharedPointer<RoomContactItem> firstRoom(
    const QList<QSharedPointer<Contact> > &list,
    const std::function<bool(const QSharedPointer<RoomContactItem> &)> &match)
{
    for (const QSharedPointer<Contact> &contact : list) {
        // Only single contacts count, room single contacts included; dynamicCast yields null both
        // for an item of another class and for a missing item, and the null test skips both.
        if (!contact->inherits("SingleContact"))
            continue;
        const QSharedPointer<RoomContactItem> room =
            contact.staticCast<SingleContact>()->getItem().dynamicCast<RoomContactItem>();
        if (room && match(room))
            return room;
    }
    return QSharedPointer<RoomContactItem>();
}

} // namespace

QSharedPointer<Group> ContactsController::findGroupByName(const QString &name)
{
    const QList<QSharedPointer<Group> > list = groups;
    for (const QSharedPointer<Group> &group : list) {
        // An exact, case-sensitive comparison; of two groups with the same name the one earlier in
        // the list wins.
        if (group->getName() == name)
            return group;
    }
    return QSharedPointer<Group>();
}

bool ContactsController::containsGroupByName(const QString &name)
{
    return !findGroupByName(name).isNull();
}

QSharedPointer<Contact> ContactsController::findContactByName(const QString &name) const
{
    const QList<QSharedPointer<Contact> > list = contacts;
    for (const QSharedPointer<Contact> &contact : list) {
        if (contact->getName() == name)
            return contact;
    }
    return QSharedPointer<Contact>();
}

bool ContactsController::containsContactByName(const QString &name) const
{
    return !findContactByName(name).isNull();
}

QSharedPointer<Contact> ContactsController::findContactByLogin(const QString &login) const
{
    QSharedPointer<Contact> owner;
    // The returned item is thrown away: only the owning meta contact is wanted. The match is the
    // same as in findImContactItemByLogin.
    firstIm(contacts,
            [&login](const QSharedPointer<ImContactItem> &item) { return item->getLogin() == login; },
            &owner);
    return owner;
}

bool ContactsController::containsContactByLogin(const QString &login) const
{
    return !findContactByLogin(login).isNull();
}

QSharedPointer<ContactItem> ContactsController::findContactItemById(const QString &id,
                                                                    ProtocolPlugin *plugin) const
{
    return firstIm(contacts, [&id, plugin](const QSharedPointer<ImContactItem> &item) {
        // The id test is the item's own equals, and the plugin must be the very same object; a
        // null plugin argument matches items that have no plugin.
        return item->equals(id) && item->getPlugin().data() == plugin;
    });
}

bool ContactsController::containsContactItemById(const QString &id, ProtocolPlugin *plugin) const
{
    return !findContactItemById(id, plugin).isNull();
}

QSharedPointer<ImContactItem> ContactsController::findImContactItemById(const QString &id) const
{
    // Compares getId as text and ignores the account, unlike findContactItemById.
    return firstIm(contacts,
                   [&id](const QSharedPointer<ImContactItem> &item) { return item->getId() == id; });
}

bool ContactsController::containsImContactItemById(const QString &id) const
{
    return !findImContactItemById(id).isNull();
}

QList<QSharedPointer<ImContactItem> >
ContactsController::findContactItemByPlugin(QWeakPointer<ProtocolPlugin> plugin)
{
    // Only a raw address is kept, for comparison; it is never dereferenced. If the plugin is
    // already gone the address is null, and items without a plugin are collected.
    const ProtocolPlugin *account = plugin.toStrongRef().data();
    QList<QSharedPointer<ImContactItem> > found;
    firstIm(contacts, [account, &found](const QSharedPointer<ImContactItem> &item) {
        if (item->getPlugin().data() == account)
            found.append(item);
        // Returning false keeps firstIm walking every item, so all matches are gathered in list
        // order; the result is empty when nothing matches.
        return false;
    });
    return found;
}

QSharedPointer<ImContactItem> ContactsController::findImContactItemByLogin(const QString &login) const
{
    return firstIm(contacts, [&login](const QSharedPointer<ImContactItem> &item) {
        return item->getLogin() == login;
    });
}

bool ContactsController::containsImContactItemByLogin(const QString &login) const
{
    return !findImContactItemByLogin(login).isNull();
}

QSharedPointer<RoomContactItem> ContactsController::findRoomContactItemByRoom(const QString &room) const
{
    return firstRoom(contacts, [&room](const QSharedPointer<RoomContactItem> &item) {
        // The account plays no part: the first room of that name on any account is returned.
        return item->getRoom() == room;
    });
}

bool ContactsController::containsRoomContactItemByRoom(const QString &room) const
{
    return !findRoomContactItemByRoom(room).isNull();
}

QSharedPointer<RoomContactItem>
ContactsController::findRoom(const QString &room, const QSharedPointer<ProtocolPlugin> &account) const
{
    // With no account nothing is searched, so a room item without a plugin can never be found
    // here.
    if (!account)
        return QSharedPointer<RoomContactItem>();
    return firstRoom(contacts, [&room, &account](const QSharedPointer<RoomContactItem> &item) {
        // Compares the shared pointers, so the item must hold this very account object.
        return item->getRoom() == room && item->getPlugin() == account;
    });
}
