#ifndef HOLLET_SOUNDSETTINGS_H
#define HOLLET_SOUNDSETTINGS_H

// Typed access to the profile's sound options (the global switch and, per module, the
// sound file and whether it plays) and the list of sound files the data directory offers.
// Every value is read from and written to the profile settings at the moment of the call.

#include <QString>
#include <QStringList>

#include <memory>

class SoundSettings
{
public:
    // Fixes the sounds directory: the data directory, "sounds", each followed by one
    // native separator.
    SoundSettings();

    static SoundSettings *getInstance();
    // The plain files of the shared object's sounds directory, bare names ordered by name
    // without regard to letter case; hidden files and directories are left out.
    static QStringList getSoundsList();

    QString getSoundsDir() const;

    // A play flag is the negation of the stored ".muted" text; an absent key plays.
    bool playSounds() const;
    void setPlaySound(bool play);

    QString getImSound() const;
    void setImSound(const QString &file);
    bool playImSound() const;
    void setPlayImSound(bool play);

    QString getMailSound() const;
    void setMailSound(const QString &file);
    bool playMailSound() const;
    void setPlayMailSound(bool play);

    QString getFeedSound() const;
    void setFeedSound(const QString &file);
    bool playFeedSound() const;
    void setPlayFeedSound(bool play);

    QString getBlogSound() const;
    void setBlogSound(const QString &file);
    bool playBlogSound() const;
    void setPlayBlogSound(bool play);

    QString getCommunitySound() const;
    void setCommunitySound(const QString &file);
    bool playCommunitySound() const;
    void setPlayCommunitySound(bool play);

private:
    QString soundsDir;

    static std::unique_ptr<SoundSettings> instance;
};

#endif
