/*
 * Declares the conference contact, which differs from a single contact only by its class, so its
 * snapshots keep that class.
 */
#ifndef HOLLET_CONFERENCESINGLECONTACT_H
#define HOLLET_CONFERENCESINGLECONTACT_H

// The contact-list entry of a conference.

#include "singlecontact.h"

class ConferenceSingleContact : public SingleContact
{
    Q_OBJECT
public:
    ConferenceSingleContact(QSharedPointer<Contact> &self, QObject *parent = nullptr);
    ConferenceSingleContact(QSharedPointer<Contact> &self, const ConferenceSingleContact &other);

    QSharedPointer<Contact> clone() override;
};

#endif
