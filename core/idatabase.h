#ifndef HOLLET_IDATABASE_H
#define HOLLET_IDATABASE_H

// What plugins may call on the profile database; it has one implementer.

#include <QObject>

class IDatabase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IDatabase() override = default;
};

#endif
