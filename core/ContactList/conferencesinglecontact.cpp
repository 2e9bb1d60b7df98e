/*
 * Adds no state to a single contact; clone makes its snapshot through snapshotOf with the copy
 * constructor.
 */
#include "conferencesinglecontact.h"

ConferenceSingleContact::ConferenceSingleContact(QSharedPointer<Contact> &self, QObject *parent)
    : SingleContact(self, parent)
{
}

ConferenceSingleContact::ConferenceSingleContact(QSharedPointer<Contact> &self, const ConferenceSingleContact &other)
    : SingleContact(self, other)
{
}

QSharedPointer<Contact> ConferenceSingleContact::clone()
{
    return snapshotOf(*this);
}
