#ifndef KASTREL_SETTINGSDRIVER_H
#define KASTREL_SETTINGSDRIVER_H

// What a settings store asks of the object that guards its secret entries.

#include <QVariant>

class BaseSettings;
class SettingsEntry;

class SettingsDriver
{
public:
    virtual ~SettingsDriver();

    // Called once the file is read, before any entry is deciphered; may throw Exception*.
    virtual void prepare(BaseSettings *settings) = 0;
    virtual void teardown(BaseSettings *settings) = 0;
    // An invalid result means the value cannot pass; the store then keeps what the file had.
    virtual QVariant encrypt(QVariant value, SettingsEntry *entry) = 0;
    virtual QVariant decrypt(QVariant value, SettingsEntry *entry) = 0;
};

#endif
