#ifndef HOLLET_CONTACTLINKS_H
#define HOLLET_CONTACTLINKS_H

// The weak links of a contact to its groups, or of a group to its members: a list whose
// membership test does not walk it and whose copies (the snapshots) share what it holds.

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QWeakPointer>

#include <atomic>

class Contact;

class ContactLinks
{
public:
    ContactLinks() = default;
    explicit ContactLinks(const QList<QWeakPointer<Contact> > &list);
    // Shares the other list's entries; the copy reads them when it is first read.
    ContactLinks(const ContactLinks &other);
    ContactLinks &operator=(const ContactLinks &) = delete;

    const QList<QWeakPointer<Contact> > &list() const;
    // The list for a caller that may change it: what is known of it is checked again later.
    QList<QWeakPointer<Contact> > &edit();

    // Whether an entry names this very object; dead entries never match.
    bool holds(const Contact *object) const;
    void append(const QSharedPointer<Contact> &object);
    void removeAll(const Contact *object);
    // The entries, leaving the list empty.
    QList<QWeakPointer<Contact> > take();
    void assign(const QList<QWeakPointer<Contact> > &list);

private:
    struct History;

    void materialise() const;
    void forget();
    QSharedPointer<const History> share() const;

    mutable QList<QWeakPointer<Contact> > entries;
    // Of a copy not read yet: the shared entries and how many of them it holds.
    QSharedPointer<const History> source;
    int sourceLength = 0;
    mutable std::atomic<bool> pending{false};
    // Of a long list: every entry in order, appended to while nothing else changes the list,
    // so that copies can share it; and the entries by object.
    mutable QSharedPointer<History> history;
    mutable QHash<const Contact *, QWeakPointer<Contact> > index;
    mutable int indexedSize = -1;
};

#endif
