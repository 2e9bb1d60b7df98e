/*
 * Sets up scratch folders for skin tests. The constructor makes the profile folder and can open a
 * BaseSettings profile named "skins" over a driver that stores values unchanged, making it the
 * global BaseSettings::instance until closeProfile deletes it. The static helpers write a file,
 * write a one-colour PNG or copy a folder tree, each creating missing parent folders first.
 */
#include "skinscratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <basesettings.h>
#include <settingsdriver.h>

namespace {

const QString profileName = QStringLiteral("skins");

class PlainDriver : public SettingsDriver
{
public:
    void prepare(BaseSettings *) override {}
    void teardown(BaseSettings *) override {}
    // encrypt and decrypt both pass values through, so settings are stored exactly as given.
    QVariant encrypt(QVariant value, SettingsEntry *) override { return value; }
    QVariant decrypt(QVariant value, SettingsEntry *) override { return value; }
};

} // namespace

SkinScratch::SkinScratch(bool openProfile)
{
    QDir().mkpath(profileDir());
    if (openProfile) {
        settings = new BaseSettings(QSharedPointer<SettingsDriver>(new PlainDriver), profileName,
                                    false);
        // Code that reaches settings through BaseSettings::instance sees this profile.
        BaseSettings::instance = settings;
    }
}

SkinScratch::~SkinScratch()
{
    // closeProfile sets the pointer to null and deleting null does nothing, so an earlier
    // closeProfile call leaves nothing to delete here.
    closeProfile();
}

QString SkinScratch::profileDir() const
{
    return scratch.profilesDir() + QLatin1Char('/') + profileName;
}

void SkinScratch::closeProfile()
{
    delete settings;
    settings = nullptr;
}

bool SkinScratch::write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Returns false if the file cannot be opened or fewer than content.size() bytes are written;
    // an existing file is truncated.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool SkinScratch::writeImage(const QString &path, const QSize &size)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The explicit "PNG" format means the file name's suffix does not choose the format.
    return image.save(path, "PNG");
}

// Copies depth first, hidden entries included; it stops at the first failure, leaving what was
// copied so far, and QFile::copy fails when the target already exists.
bool SkinScratch::copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}
