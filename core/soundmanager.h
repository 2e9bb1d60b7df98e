#ifndef HOLLET_SOUNDMANAGER_H
#define HOLLET_SOUNDMANAGER_H

// Plays each module's notification sound when the hub reports an incoming message or a
// mailbox, feed or blog count, and on request for new community events; sounds can be
// muted, and any sound file played at once.

#include <QObject>
#include <QString>

#include "qsharedptrlist.h"

#include "Blog/bcountevent.h"
#include "Feed/fcountevent.h"
#include "Mailbox/mcountevent.h"
#include "Protocol/pmessageevent.h"

class CommunityPlugin;
class QSound;

namespace CommunityEvent {
class Event;
}

class SoundManager : public QObject
{
    Q_OBJECT
public:
    SoundManager();
    ~SoundManager() override;

    // Only the flag: the settings and the module switches stay as they are.
    void setMuted(bool muted);
    bool isMuted() const;
    // Plays the file at once, muted or not.
    static void play(const QString &path);

public slots:
    void onBlogCount(BlogEvent::CountEvent event);
    void onFeedCount(FeedEvent::CountEvent event);
    void onMailboxCount(MailboxEvent::CountEvent event);
    void onProtocolMessage(ProtocolEvent::MessageEvent event);
    // Not connected to the hub, whose signal carries the account as a shared pointer: the
    // main program calls it. A null account plays nothing.
    void onCommunityEventsRetrieved(QSharedPtrList<CommunityEvent::Event> events,
                                    CommunityPlugin *plugin);
    // Reads the sound settings again and makes all five sound objects anew.
    void reloadSettings();

signals:
    // Just before a module's sound object plays, with its sound file.
    void played(QString file);

private:
    void createSounds();
    void playSound(QSound *sound);
    template <class Account>
    void playCount(const QWeakPointer<Account> &source, bool on, QSound *sound);

    bool blogSoundOn = false;
    bool feedSoundOn = false;
    bool mailSoundOn = false;
    bool imSoundOn = false;
    bool communitySoundOn = false;
    bool muted = false;
    QSound *blogSound = nullptr;
    QSound *feedSound = nullptr;
    QSound *mailSound = nullptr;
    QSound *imSound = nullptr;
    QSound *communitySound = nullptr;
};

#endif
