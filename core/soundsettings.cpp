/*
 * Maps each sound option to a key under "userconfig.soundsettings.": the sound file as
 * "<module>.sound" and the play switch as "<module>.muted" or the group's own "muted". Getters
 * read those keys and setters write them through the Settings singleton at the moment of the call,
 * so this object caches only the sounds directory. The lazily created shared instance also serves
 * the static list of sound files.
 */
#include "soundsettings.h"

#include <QDir>

#include "settings.h"
#include "utils.h"

namespace {

// The group ends in a dot, so the keys read "userconfig.soundsettings.im.sound" and so on. These
// are the same keys that migrateFrom0 rewrites.
const QString group = QStringLiteral("userconfig.soundsettings.");

QString fileOf(const char *module)
{
    return (*Settings::getInstance())[group + QLatin1String(module) + QLatin1String(".sound")]
        ->toString();
}

void setFileOf(const char *module, const QString &file)
{
    (*Settings::getInstance())[group + QLatin1String(module) + QLatin1String(".sound")] =
        QVariant(file);
}

// The global switch has no module part: its key is the group's own "muted".
QString mutedKey(const char *module)
{
    if (!module)
        return group + QLatin1String("muted");
    return group + QLatin1String(module) + QLatin1String(".muted");
}

bool playOf(const char *module)
{
    // A stored "true" gives false: the switch reads as "muted".
    return !(*Settings::getInstance())[mutedKey(module)]->toBool();
}

void setPlayOf(const char *module, bool play)
{
    (*Settings::getInstance())[mutedKey(module)] =
        QVariant(play ? QStringLiteral("false") : QStringLiteral("true"));
}

} // namespace

std::unique_ptr<SoundSettings> SoundSettings::instance;

SoundSettings::SoundSettings()
    : soundsDir(Utils::dataSubdirectory(QStringLiteral("sounds")))
{
}

SoundSettings *SoundSettings::getInstance()
{
    // Created on the first call and owned by the static unique_ptr until the program exits.
    if (!instance)
        instance.reset(new SoundSettings);
    return instance.get();
}

QStringList SoundSettings::getSoundsList()
{
    const QDir directory(getInstance()->soundsDir);
    // Only plain files of the shared instance's directory are listed, by bare name.
    return directory.entryList({QStringLiteral("*")}, QDir::Files | QDir::NoDotAndDotDot,
                               QDir::NoSort);
}

QString SoundSettings::getSoundsDir() const
{
    return soundsDir;
}

bool SoundSettings::playSounds() const { return playOf(nullptr); }
void SoundSettings::setPlaySound(bool play) { setPlayOf(nullptr, play); }

// The module parts "im", "mailbox", "feed", "blog" and "community" form the keys; SoundManager
// reads each pair through these accessors.
QString SoundSettings::getImSound() const { return fileOf("im"); }
void SoundSettings::setImSound(const QString &file) { setFileOf("im", file); }
bool SoundSettings::playImSound() const { return playOf("im"); }
void SoundSettings::setPlayImSound(bool play) { setPlayOf("im", play); }

QString SoundSettings::getMailSound() const { return fileOf("mailbox"); }
void SoundSettings::setMailSound(const QString &file) { setFileOf("mailbox", file); }
bool SoundSettings::playMailSound() const { return playOf("mailbox"); }
void SoundSettings::setPlayMailSound(bool play) { setPlayOf("mailbox", play); }

QString SoundSettings::getFeedSound() const { return fileOf("feed"); }
void SoundSettings::setFeedSound(const QString &file) { setFileOf("feed", file); }
bool SoundSettings::playFeedSound() const { return playOf("feed"); }
void SoundSettings::setPlayFeedSound(bool play) { setPlayOf("feed", play); }

QString SoundSettings::getBlogSound() const { return fileOf("blog"); }
void SoundSettings::setBlogSound(const QString &file) { setFileOf("blog", file); }
bool SoundSettings::playBlogSound() const { return playOf("blog"); }
void SoundSettings::setPlayBlogSound(bool play) { setPlayOf("blog", play); }

QString SoundSettings::getCommunitySound() const { return fileOf("community"); }
void SoundSettings::setCommunitySound(const QString &file) { setFileOf("community", file); }
bool SoundSettings::playCommunitySound() const { return playOf("community"); }
void SoundSettings::setPlayCommunitySound(bool play) { setPlayOf("community", play); }
