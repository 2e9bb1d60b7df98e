/*
 * Copies the status options from the settings store into public fields each time loadSettings() is
 * called; callers read the fields directly.
 */
#include "AccountState/statesettings.h"

#include "settings.h"

StateSettings::StateSettings()
    : QObject(nullptr)
{
}

StateSettings::~StateSettings() = default;

void StateSettings::loadSettings()
{
    const SettingsEntry status = (*Settings::getInstance())[QStringLiteral("userconfig.status")];
    useLast = status[QStringLiteral("uselast")]->toBool();
    if (!useLast)
        defaultState = status[QStringLiteral("default")]->toInt();
    awayDescription = status[QStringLiteral("awaydescription")]->toString();
    // No setting is read for auto-away: each load puts it back to away.
    autoAwayState = Protocol::StateAway;
}
