#ifndef HOLLET_CONTACTMETATYPES_H
#define HOLLET_CONTACTMETATYPES_H

// Registers the pointer types that contact-model announcements carry through queued
// connections. Every model constructor calls it, so registration precedes the first object.
void registerContactMetaTypes();

#endif
