#ifndef HOLLET_RESOLVERAESSETTINGSDRIVER_H
#define HOLLET_RESOLVERAESSETTINGSDRIVER_H

// Opens a settings file only to recover its settings key with the user's password; makes a
// new key for a file that has none.

#include <settingsdriver.h>

#include <QString>

class ResolverAesSettingsDriver : public SettingsDriver
{
public:
    explicit ResolverAesSettingsDriver(const QString &password);
    ~ResolverAesSettingsDriver() override;

    // Throws Exception* tagged 6 for a file of the old format, 1 for other failures.
    void prepare(BaseSettings *settings) override;
    void teardown(BaseSettings *settings) override;
    // Entries cannot pass: both give an invalid value.
    QVariant encrypt(QVariant value, SettingsEntry *entry) override;
    QVariant decrypt(QVariant value, SettingsEntry *entry) override;

    // The settings key as hex text after a successful prepare(), else null.
    QString getDecryptedKeyHex() const;

private:
    QByteArray passwordHash;
    QString decryptedKeyHex;
};

#endif
