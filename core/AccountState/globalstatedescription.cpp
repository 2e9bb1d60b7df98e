/*
 * Stores the global description as text and announces every set.
 */
#include "AccountState/globalstatedescription.h"

void GlobalStateDescription::changeGlobal(QVariant value)
{
    description = value.toString();
    emit globalStateChanged();
}

QString GlobalStateDescription::getDescription() const
{
    return description;
}
