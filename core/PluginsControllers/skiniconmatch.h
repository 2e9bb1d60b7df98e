#ifndef HOLLET_SKINICONMATCH_H
#define HOLLET_SKINICONMATCH_H

// How a module controller finds an account's icon among the skin's filter icons by a text
// of the account (a portal name, a mail provider).

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// The active (or inactive) file of the first name, in the list's order, that holds the text
// with letter case ignored; null when no name does.
QString skinIconMatch(const QStringList &names, const QMap<QString, QPair<QString, QString>> &icons,
                      const QString &text, bool active);

#endif
