#ifndef HOLLET_SETTINGS_H
#define HOLLET_SETTINGS_H

// The settings of the open profile: the base store completed with this application's
// defaults, its format migrations and the offline mark.

#include <basesettings.h>

class Settings : public BaseSettings
{
    Q_OBJECT
public:
    // Opens, completes and writes the profile's settings; an Exception* leaves it.
    Settings(QSharedPointer<SettingsDriver> driver, const QString &profile);
    ~Settings() override;

    // Destroys the current settings object, then opens the profile with the driver.
    static Settings *createInstance(QSharedPointer<SettingsDriver> driver, const QString &profile);
    static Settings *getInstance();

    static constexpr int currentVersion = 3;
    int getSettingsVersion() const;
    // Whether the stored format is one this build reads (3 or older).
    bool isSupported() const;
    // Set by a driver that opened the profile without a settings key.
    bool isOffline() const;

    void setDefaults() override;
    void migrate() override;
};

#endif
