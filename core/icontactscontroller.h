#ifndef HOLLET_ICONTACTSCONTROLLER_H
#define HOLLET_ICONTACTSCONTROLLER_H

// What plugins may call on the contact list controller; it has one implementer.

#include <QObject>

class IContactsController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IContactsController() override = default;
};

#endif
