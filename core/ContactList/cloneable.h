#ifndef HOLLET_CLONEABLE_H
#define HOLLET_CLONEABLE_H

// A class that can take a snapshot of itself: the copy that change announcements carry.

#include <QSharedPointer>

template <class T>
class Cloneable
{
public:
    virtual QSharedPointer<T> clone() = 0;
};

#endif
