#ifndef HOLLET_LISTMARKUP_H
#define HOLLET_LISTMARKUP_H

// The markup of a whole list on its way to the page: the page's load call takes it from this
// object, so the text never has to be written into a script and read back out of it.

#include <QObject>
#include <QString>

class ListMarkup : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void set(QString text);
    // Hands the markup over once; a second call gives an empty text.
    Q_INVOKABLE QString take();

private:
    QString markup;
};

#endif
