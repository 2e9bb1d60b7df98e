/*
 * Keeps weak contact links whose long copies share storage lazily. A copy of a long list holds
 * only a shared History and a length, and fills its own list from it under the History's mutex
 * when first read. The original keeps appending to that History while the list only grows. A
 * removal, edit, take or assign drops it, so later copies start a new one. Long lists also keep a
 * hash from object to entry for `holds()`, valid while `indexedSize` equals the list's size.
 */
#include "contactlinks.h"

#include <QMutex>
#include <QVector>

#include "contact.h"

namespace {

// Below this length a list is walked and copied as it is.
const int shortList = 16;

} // namespace

struct ContactLinks::History
{
    mutable QMutex mutex;
    QVector<QWeakPointer<Contact> > entries;
};

ContactLinks::ContactLinks(const QList<QWeakPointer<Contact> > &list)
    : entries(list)
{
}

ContactLinks::ContactLinks(const ContactLinks &other)
{
    // A copy of a copy not read yet shares the same History and length instead of reading it.
    if (other.pending.load(std::memory_order_acquire)) {
        source = other.source;
        sourceLength = other.sourceLength;
        pending.store(true, std::memory_order_release);
        return;
    }
    if (other.entries.size() < shortList) {
        entries = other.entries;
        return;
    }
    // Example: copying a 20-entry list builds a History of 20 and marks this copy pending with
    // length 20. If the original then appends, its History grows to 21, but this copy still reads
    // only the first 20.
    source = other.share();
    sourceLength = other.entries.size();
    pending.store(true, std::memory_order_release);
}

const QList<QWeakPointer<Contact> > &ContactLinks::list() const
{
    materialise();
    return entries;
}

QList<QWeakPointer<Contact> > &ContactLinks::edit()
{
    materialise();
    forget();
    return entries;
}

bool ContactLinks::holds(const Contact *object) const
{
    materialise();
    if (entries.size() < shortList) {
        for (const QWeakPointer<Contact> &entry : qAsConst(entries)) {
            if (entry.toStrongRef().data() == object)
                return true;
        }
        return false;
    }
    if (indexedSize != entries.size()) {
        index.clear();
        for (const QWeakPointer<Contact> &entry : qAsConst(entries)) {
            if (const QSharedPointer<Contact> linked = entry.toStrongRef())
                index.insert(linked.data(), entry);
        }
        indexedSize = entries.size();
    }
    const auto found = index.constFind(object);
    // The entry found is checked alive, so a dead link whose address is reused by another object
    // does not count.
    return found != index.constEnd() && found->toStrongRef().data() == object;
}

void ContactLinks::append(const QSharedPointer<Contact> &object)
{
    materialise();
    // Both checks are taken before the append, since afterwards each size differs by one and would
    // look stale.
    const bool indexed = indexedSize == entries.size();
    const bool logged = history && history->entries.size() == entries.size();
    entries.append(object);
    if (indexed) {
        index.insert(object.data(), entries.last());
        indexedSize = entries.size();
    }
    // The lock keeps a copy that is materialising from reading the vector while it grows.
    if (logged) {
        QMutexLocker lock(&history->mutex);
        history->entries.append(entries.last());
    } else {
        history.reset();
    }
}

void ContactLinks::removeAll(const Contact *object)
{
    materialise();
    const bool indexed = indexedSize == entries.size();
    // Walked from the end so `removeAt` does not shift entries still to be checked.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).toStrongRef().data() == object)
            entries.removeAt(i);
    }
    // Copies keep the history as it was; the list starts a new one when next copied.
    history.reset();
    if (indexed) {
        index.remove(object);
        indexedSize = entries.size();
    }
}

QList<QWeakPointer<Contact> > ContactLinks::take()
{
    materialise();
    const QList<QWeakPointer<Contact> > former = entries;
    entries.clear();
    forget();
    return former;
}

void ContactLinks::assign(const QList<QWeakPointer<Contact> > &list)
{
    materialise();
    entries = list;
    forget();
}

void ContactLinks::materialise() const
{
    if (!pending.load(std::memory_order_acquire))
        return;
    QMutexLocker lock(&source->mutex);
    // Checked again under the lock, since another thread may have materialised this copy
    // meanwhile.
    if (!pending.load(std::memory_order_relaxed))
        return;
    QList<QWeakPointer<Contact> > shared;
    shared.reserve(sourceLength);
    for (int i = 0; i < sourceLength; ++i)
        shared.append(source->entries.at(i));
    entries = shared;
    pending.store(false, std::memory_order_release);
}

void ContactLinks::forget()
{
    history.reset();
    index.clear();
    // -1 matches no list size, so `holds()` rebuilds the index on its next use.
    indexedSize = -1;
}

QSharedPointer<const ContactLinks::History> ContactLinks::share() const
{
    // A History is reused only while it has grown in step with the list.
    if (!history || history->entries.size() != entries.size()) {
        history = QSharedPointer<History>::create();
        history->entries.reserve(entries.size());
        for (const QWeakPointer<Contact> &entry : qAsConst(entries))
            history->entries.append(entry);
    }
    return history;
}
