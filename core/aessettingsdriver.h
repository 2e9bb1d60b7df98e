#ifndef HOLLET_AESSETTINGSDRIVER_H
#define HOLLET_AESSETTINGSDRIVER_H

// The driver a profile is opened with when its settings key is known; it also changes the
// password that guards that key.

#include <abstractaessettingsdriver.h>

#include <QString>

class AesSettingsDriver : public AbstractAesSettingsDriver
{
public:
    // keyHex: the settings key as hex text; empty opens the profile offline.
    AesSettingsDriver(const QString &password, const QString &keyHex);
    ~AesSettingsDriver() override;

    void prepare(BaseSettings *settings) override;
    void teardown(BaseSettings *settings) override;

    // Re-wraps the settings key under the new password and gives the product's own
    // accounts the new password. Throws Exception* and changes nothing on failure.
    void changePassword(const QString &oldPassword, const QString &newPassword);

private:
    QByteArray passwordHash;
    QString keyHex;
    BaseSettings *settings = nullptr;
};

#endif
