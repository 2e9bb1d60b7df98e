/*
 * Defines the ISettings destructor out of line, as a default.
 */
#include "isettings.h"

ISettings::~ISettings() = default;
