/*
 * Registers the shared-pointer types of contacts, groups, meta contacts and items with Qt's
 * meta-type system. The static lambda runs on the first call only, and later calls return at once.
 */
#include "contactmetatypes.h"

#include <QMetaType>

#include "abstractcontactitem.h"
#include "contact.h"
#include "contactitem.h"
#include "group.h"
#include "metacontact.h"

void registerContactMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<QSharedPointer<Contact> >();
        qRegisterMetaType<QSharedPointer<Group> >();
        qRegisterMetaType<QSharedPointer<MetaContact> >();
        qRegisterMetaType<QSharedPointer<AbstractContactItem> >();
        qRegisterMetaType<QSharedPointer<ContactItem> >();
        return true;
    }();
    Q_UNUSED(registered)
}
