/*
 * Listens to the event hub for incoming messages and for mailbox, feed and blog counts, and plays
 * the matching module's sound. Playback is gated by the global mute flag, the module's switch and,
 * for counts, whether the source account still exists and is enabled. The constructor and
 * reloadSettings copy the switches from SoundSettings and rebuild the five QSound objects through
 * createSounds. Every sound path first passes through keptLoaded. Module sounds go out through
 * playSound, which reports the file in the played() signal before playing it.
 */
#include "soundmanager.h"

#include <QAudioDeviceInfo>
#include <QSet>
#include <QSound>
#include <QSoundEffect>
#include <QUrl>

#include <logline.h>

#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/protocolplugin.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "soundsettings.h"
#include "utils.h"

namespace {

// Messages of this protocol announce themselves.
const QString silentProtocol = QStringLiteral("voradavazi");

// Qt's sample cache can wait for good when the last user of a sound goes while another file
// is loading. Every sound file played here keeps one user of its own for the process's life,
// so that replacing or deleting sound objects never waits. Used in the GUI thread only.
QString keptLoaded(const QString &path)
{
    // The set only grows: each path is loaded once, and its QSoundEffect is never deleted.
    static QSet<QString> kept;
    if (!kept.contains(path)) {
        kept.insert(path);
        (new QSoundEffect)->setSource(QUrl::fromLocalFile(path));
    }
    return path;
}

} // namespace

SoundManager::SoundManager()
{
    EventProxy *hub = EventProxyFactory::getInstance();
    connect(hub, &EventProxy::protocolMessage, this, &SoundManager::onProtocolMessage);
    connect(hub, &EventProxy::mailboxCount, this, &SoundManager::onMailboxCount);
    connect(hub, &EventProxy::feedCount, this, &SoundManager::onFeedCount);
    connect(hub, &EventProxy::blogCount, this, &SoundManager::onBlogCount);
    connect(hub, &EventProxy::soundSettingsChanged, this, &SoundManager::reloadSettings);

    const SoundSettings *settings = SoundSettings::getInstance();
    // A missing output device is only logged; the sounds are still built.
    if (QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty())
        LOG_DEBUG() << tr("System dźwiękowy niedostępny!");
    // At construction, a global switch that is off also clears every module switch.
    muted = !settings->playSounds();
    blogSoundOn = settings->playBlogSound() && !muted;
    feedSoundOn = settings->playFeedSound() && !muted;
    imSoundOn = settings->playImSound() && !muted;
    communitySoundOn = settings->playCommunitySound() && !muted;
    mailSoundOn = settings->playMailSound() && !muted;
    createSounds();
}

SoundManager::~SoundManager() = default;

void SoundManager::setMuted(bool muted)
{
    this->muted = muted;
}

bool SoundManager::isMuted() const
{
    return muted;
}

void SoundManager::play(const QString &path)
{
    // The static player ignores the mute flag and the module switches.
    QSound::play(keptLoaded(path));
}

template <class Account>
void SoundManager::playCount(const QWeakPointer<Account> &source, bool on, QSound *sound)
{
    // An account that is already gone, or disabled, plays nothing.
    const QSharedPointer<Account> account = source.toStrongRef();
    if (!muted && on && account && account->isEnabled())
        playSound(sound);
}

void SoundManager::onBlogCount(BlogEvent::CountEvent event)
{
    playCount(event.getSource(), blogSoundOn, blogSound);
}

void SoundManager::onFeedCount(FeedEvent::CountEvent event)
{
    playCount(event.getSource(), feedSoundOn, feedSound);
}

void SoundManager::onMailboxCount(MailboxEvent::CountEvent event)
{
    playCount(event.getSource(), mailSoundOn, mailSound);
}

void SoundManager::onProtocolMessage(ProtocolEvent::MessageEvent event)
{
    // System messages, outgoing messages, mute and a disabled IM switch each end the call before
    // the account is looked at.
    if (muted || event.isSystem() || !event.isIncoming() || !imSoundOn)
        return;
    const QSharedPointer<ProtocolPlugin> account = event.getSource().toStrongRef();
    // A message whose account is already gone still plays; only a live account of the silent
    // protocol is skipped.
    if (account && account->getProtocol() == silentProtocol)
        return;
    playSound(imSound);
}

void SoundManager::onCommunityEventsRetrieved(QSharedPtrList<CommunityEvent::Event> events,
                                              CommunityPlugin *plugin)
{
    // An empty event list plays nothing, even with sounds enabled.
    if (muted || !communitySoundOn || !plugin || !plugin->isEnabled() || events.isEmpty())
        return;
    playSound(communitySound);
}

void SoundManager::reloadSettings()
{
    LOG_DEBUG() << "RELOAD SOUND SETTINGS";
    const SoundSettings *settings = SoundSettings::getInstance();
    // The old objects are deleted before createSounds replaces all five pointers in the same call,
    // so no slot sees them in between. Unlike the constructor, the module switches are stored here
    // without combining them with the mute flag.
    for (QSound *sound : {blogSound, feedSound, mailSound, imSound, communitySound})
        delete sound;
    blogSoundOn = settings->playBlogSound();
    feedSoundOn = settings->playFeedSound();
    imSoundOn = settings->playImSound();
    communitySoundOn = settings->playCommunitySound();
    mailSoundOn = settings->playMailSound();
    muted = !settings->playSounds();
    createSounds();
}

void SoundManager::createSounds()
{
    const SoundSettings *settings = SoundSettings::getInstance();
    const QString directory = Utils::dataSubdirectory(tr("sounds"));
    // Each object is named after its file, which the played() signal carries.
    const auto make = [this, &directory](const QString &file) {
        // The stored settings hold bare file names, which are appended to the sounds directory
        // here; keptLoaded keeps the file cached before the QSound object is built.
        const QString path = keptLoaded(directory + file);
        auto *sound = new QSound(path, this);
        sound->setObjectName(path);
        return sound;
    };
    blogSound = make(settings->getBlogSound());
    feedSound = make(settings->getFeedSound());
    mailSound = make(settings->getMailSound());
    imSound = make(settings->getImSound());
    communitySound = make(settings->getCommunitySound());
}

void SoundManager::playSound(QSound *sound)
{
    // The signal is emitted before playback starts, with the path stored as the object's name.
    emit played(sound->objectName());
    sound->play();
}
