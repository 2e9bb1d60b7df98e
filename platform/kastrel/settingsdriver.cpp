/*
 * Defines the SettingsDriver destructor out of line, as a default.
 */
#include "settingsdriver.h"

SettingsDriver::~SettingsDriver() = default;
