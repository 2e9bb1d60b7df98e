/*
 * Picks an account error's user text by its code's remainder by 100, so 105 and 5 share one.
 */
#include "pluginerrorevent.h"

#include <QObject>

QString pluginErrorMessage(int errorCode)
{
    switch (errorCode % 100) {
    case 5:
        return QObject::tr("Błąd połączenia");
    case 9:
        return QObject::tr("Zły login lub hasło");
    default:
        return QObject::tr("Nieznany błąd");
    }
}
