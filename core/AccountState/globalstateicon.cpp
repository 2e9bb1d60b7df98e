/*
 * Holds the icon's presence as an int, announces every set, and writes a given state into the
 * profile's settings.
 */
#include "AccountState/globalstateicon.h"

#include "settings.h"

void GlobalStateIcon::changeGlobal(QVariant value)
{
    state = value.toInt();
    emit globalStateChanged();
}

Protocol::State GlobalStateIcon::getState() const
{
    return static_cast<Protocol::State>(state);
}

void GlobalStateIcon::saveGlobalState(Protocol::State saved)
{
    (*Settings::getInstance())[QStringLiteral("userconfig.laststatus.status")] =
        QVariant(static_cast<int>(saved));
}
