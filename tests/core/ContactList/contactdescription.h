/*
 * Turns contacts and their items into one '|'-joined line each, so whole lists compare in a single
 * QCOMPARE on QStringList. An item line holds the class name, the id and the kind's own fields. A
 * contact line holds the class name, the name, "hidden" or "shown", the parent group names in
 * brackets, and each item in braces. For example, a shown meta contact "Ann" in group "Friends"
 * with one phone item reads "MetaContact|Ann|shown|[Friends]|{PhoneContactItem|...}".
 */
#ifndef CONTACTDESCRIPTION_H
#define CONTACTDESCRIPTION_H

// One-line descriptions of model objects, so that whole lists compare in one step.

#include <QStringList>

#include <ContactList/addresscontactitem.h>
#include <ContactList/group.h>
#include <ContactList/imcontactitem.h>
#include <ContactList/metacontact.h>
#include <ContactList/phonecontactitem.h>
#include <ContactList/roomcontactitem.h>
#include <ContactList/singlecontact.h>

inline QString describeItem(const QSharedPointer<ContactItem> &item)
{
    // A single contact without an item therefore shows as "{none}".
    if (!item)
        return QStringLiteral("none");
    // The class name comes from the meta-object, so the line names the most derived class.
    QStringList parts{QLatin1String(item->metaObject()->className()), item->getId()};
    // The first cast that matches decides which fields are added; other item kinds get only class
    // name and id.
    if (const auto im = item.dynamicCast<ImContactItem>()) {
        parts << im->getLogin() << im->getDescription() << im->getPluginId()
              << (im->getPlugin() ? QStringLiteral("bound") : QStringLiteral("unbound"));
        if (const QSharedPointer<AvatarInfo> avatar = im->getAvatar()) {
            // A loaded image is shown by its size, e.g. "image 32x32", otherwise by its URL; the
            // checksum follows as UTF-8 text.
            parts << (avatar->hasImage() ? QStringLiteral("image %1x%2")
                                               .arg(avatar->getImage()->width())
                                               .arg(avatar->getImage()->height())
                                         : avatar->getUrl()->toString())
                  << QString::fromUtf8(avatar->getChecksum());
        }
    } else if (const auto room = item.dynamicCast<RoomContactItem>()) {
        parts << room->getName() << room->getRoom() << room->getPluginId()
              << (room->getPlugin() ? QStringLiteral("bound") : QStringLiteral("unbound"));
    } else if (const auto phone = item.dynamicCast<PhoneContactItem>()) {
        parts << phone->getName() << phone->getNumber();
    } else if (const auto address = item.dynamicCast<AddressContactItem>()) {
        parts << address->getFirstName() << address->getSecondName() << address->getLastName();
    }
    return parts.join(QLatin1Char('|'));
}

inline QString describeContact(const QSharedPointer<Contact> &contact)
{
    QStringList parts{QLatin1String(contact->metaObject()->className()), contact->getName(),
                      contact->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown")};
    QStringList groups;
    // Parents are weak pointers; a group already destroyed is left out instead of failing.
    for (const QWeakPointer<Contact> &parent : contact->getParents()) {
        if (const QSharedPointer<Contact> group = parent.toStrongRef())
            groups << group->getName();
    }
    parts << QLatin1Char('[') + groups.join(QLatin1Char(',')) + QLatin1Char(']');
    if (const auto meta = contact.dynamicCast<MetaContact>()) {
        for (const QSharedPointer<ContactItem> &item : meta->getItems()) {
            parts << QLatin1Char('{') + describeItem(item) + QLatin1Char('}');
            // Each item must point back to the contact that lists it; otherwise the line gains
            // "wrong owner".
            if (item->getContact() != contact)
                parts << QStringLiteral("wrong owner");
        }
    } else if (const auto single = contact.dynamicCast<SingleContact>()) {
        parts << QLatin1Char('{') + describeItem(single->getItem()) + QLatin1Char('}');
    }
    return parts.join(QLatin1Char('|'));
}

// T must derive from Contact, so that each entry converts to the QSharedPointer<Contact> that
// describeContact takes.
template <class T>
QStringList describeAll(const QList<QSharedPointer<T> > &list)
{
    QStringList result;
    for (const QSharedPointer<T> &entry : list)
        result << describeContact(entry);
    return result;
}

#endif
