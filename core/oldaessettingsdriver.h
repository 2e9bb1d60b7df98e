#ifndef HOLLET_OLDAESSETTINGSDRIVER_H
#define HOLLET_OLDAESSETTINGSDRIVER_H

// Reads settings files of the old enciphering format, whose settings key is wrapped under
// a key made from the password with SHA-1.

#include <abstractaessettingsdriver.h>

#include <QString>

class OldAesSettingsDriver : public AbstractAesSettingsDriver
{
public:
    explicit OldAesSettingsDriver(const QString &password);
    ~OldAesSettingsDriver() override;

    void prepare(BaseSettings *settings) override;
    void teardown(BaseSettings *settings) override;

    // SHA-1 of the password's first length() UTF-8 bytes, followed by SHA-1 of that digest.
    static QByteArray makePasswordKey(const QString &password);

private:
    QByteArray passwordKey;
    QByteArray encryptedKey;
};

#endif
