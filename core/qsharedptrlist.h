#ifndef HOLLET_QSHAREDPTRLIST_H
#define HOLLET_QSHAREDPTRLIST_H

// A list of shared pointers, named as one type so that signals can carry it.

#include <QList>
#include <QSharedPointer>

template <class T>
class QSharedPtrList : public QList<QSharedPointer<T>>
{
public:
    using QList<QSharedPointer<T>>::QList;
};

#endif
