// The sound manager with real QSound objects over WAV files in a scratch data directory:
// which module plays for hub events from another thread, muting and reloading. Nothing
// here needs an audio device: the manager announces each sound just before playing it.

#include <QProcess>
#include <QSound>
#include <QSoundEffect>
#include <QtTest>


#include "Community/cmessageevent.h"
#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/pluginhelper.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "Plugin/fixturelibrary.h"
#include "otherthread.h"
#include "scratchprofile.h"
#include "settings.h"
#include "settingstestutil.h"
#include "soundmanager.h"
#include "soundsettings.h"
#include "testaccount.h"
#include "testmain.h"
#include "testsound.h"

using ProtocolEvent::MessageEvent;

namespace {

const QStringList modules = {QStringLiteral("blog"), QStringLiteral("feed"),
                             QStringLiteral("mailbox"), QStringLiteral("im"),
                             QStringLiteral("community")};
const QString group = QStringLiteral("userconfig.soundsettings.");
const int chat = MessageEvent::MessageTypeChat;
const int conference = MessageEvent::MessageTypeConference;


} // namespace

class TestSoundManager : public QObject
{
    Q_OBJECT

    ScratchProfile scratch;
    EventProxy *hub = nullptr;
    QScopedPointer<PluginHelper> helper;
    QScopedPointer<FixtureLibrary> library;
    QSharedPointer<ProtocolPlugin> imAccount;

    QString soundFile(const QString &module) const
    {
        return scratch.dataDir() + QStringLiteral("/sounds/") + module + QStringLiteral(".wav");
    }

    static QString moduleOf(const QString &file)
    {
        return QFileInfo(file).completeBaseName();
    }

    static void setOption(const QString &key, const QString &value)
    {
        (*Settings::getInstance())[group + key] = value;
    }

    MessageEvent message(int type, bool incoming,
                         const QSharedPointer<ProtocolPlugin> &source = {}) const
    {
        return MessageEvent((source ? source : imAccount).toWeakRef(), QDateTime::currentDateTime(),
                            {}, QStringLiteral("ala"), QStringLiteral("own"), QStringLiteral("hi"),
                            type, incoming);
    }

    template <class Account>
    QSharedPointer<Account> account(const QString &plugin, const QString &key)
    {
        return library->createAccount(plugin, key).template objectCast<Account>();
    }

    // Relays the events from another thread, then an incoming chat message as a marker, and
    // gives the modules that played before the marker's.
    QStringList playedFor(SoundManager &manager, const std::function<void()> &relays)
    {
        QSignalSpy played(&manager, &SoundManager::played);
        const MessageEvent marker = message(chat, true);
        const bool relayed = OtherThread::run([this, relays, marker] {
            relays();
            hub->onProtocolMessage(marker);
        });
        [&] { QVERIFY(relayed); }();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!played.isEmpty() && played.constLast().at(0) == soundFile("im"), 30000); }();
        QStringList modules;
        for (int i = 0; i + 1 < played.size(); ++i)
            modules << moduleOf(played.at(i).at(0).toString());
        return modules;
    }

    // Plays what the manager plays for one incoming chat message, directly.
    static QStringList playedDirectly(SoundManager &manager, const std::function<void()> &call)
    {
        QSignalSpy played(&manager, &SoundManager::played);
        call();
        QStringList modules;
        for (const QList<QVariant> &arguments : played)
            modules << moduleOf(arguments.at(0).toString());
        return modules;
    }

    static QStringList soundObjectFiles(const SoundManager &manager)
    {
        QStringList files;
        for (const QSound *sound : manager.findChildren<QSound *>(QString(), Qt::FindDirectChildrenOnly))
            files << sound->fileName();
        files.sort();
        return files;
    }

    QStringList expectedFiles() const
    {
        QStringList files;
        for (const QString &module : modules)
            files << soundFile(module);
        files.sort();
        return files;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Settings::createInstance(SettingsTest::offlineDriver(), QStringLiteral("sounds")));
        hub = EventProxyFactory::getInstance();
        for (const QString &module : modules)
            QVERIFY(TestSound::writeWav(soundFile(module)));
        helper.reset(new PluginHelper(nullptr, nullptr, nullptr, nullptr, Settings::getInstance(), nullptr));
        library.reset(new FixtureLibrary(helper.data()));
        QVERIFY2(library->isLoaded(), qPrintable(library->errorString()));
        imAccount = TestAccount::make(QStringLiteral("gg"), QStringLiteral("gg"), false);
    }

    void init()
    {
        for (const QString &module : modules) {
            setOption(module + QStringLiteral(".sound"), module + QStringLiteral(".wav"));
            setOption(module + QStringLiteral(".muted"), QStringLiteral("false"));
        }
        setOption(QStringLiteral("muted"), QStringLiteral("false"));
    }

    void cleanupTestCase()
    {
        imAccount.clear();
        library.reset();
        helper.reset();
        delete Settings::getInstance();
    }

    void soundObjectsPerModule()
    {
        SoundManager manager;
        QCOMPARE(soundObjectFiles(manager), expectedFiles());
        QVERIFY(!manager.isMuted());
    }

    void counts_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("state");
        QTest::addColumn<uint>("count");
        QTest::addColumn<QStringList>("played");

        const QList<QPair<QString, QString>> kinds = {
            {FixtureLibrary::mailboxPlugin(), QStringLiteral("mailbox")},
            {FixtureLibrary::feedPlugin(), QStringLiteral("feed")},
            {FixtureLibrary::blogPlugin(), QStringLiteral("blog")},
        };
        for (const auto &kind : kinds) {
            const QByteArray name = kind.second.toLatin1();
            const auto row = [&name](const char *state) -> QTestData & {
                return QTest::newRow(QByteArray(name + ' ' + state).constData());
            };
            row("enabled") << kind.first << "enabled" << 3u << QStringList{kind.second};
            row("count 0") << kind.first << "enabled" << 0u << QStringList{kind.second};
            row("disabled") << kind.first << "disabled" << 3u << QStringList();
            row("gone") << kind.first << "gone" << 3u << QStringList();
            row("module off") << kind.first << "module off" << 3u << QStringList();
        }
    }

    void counts()
    {
        QFETCH(QString, plugin);
        QFETCH(QString, state);
        QFETCH(uint, count);
        QFETCH(QStringList, played);

        QSharedPointer<Plugin> source = library->createAccount(plugin, QStringLiteral("a"));
        QVERIFY(source);
        if (state == QLatin1String("disabled"))
            source->setEnabled(false);
        if (state == QLatin1String("module off")) {
            const QString module = plugin == FixtureLibrary::mailboxPlugin() ? QStringLiteral("mailbox")
                : plugin == FixtureLibrary::feedPlugin()                  ? QStringLiteral("feed")
                                                                          : QStringLiteral("blog");
            setOption(module + QStringLiteral(".muted"), QStringLiteral("true"));
        }
        SoundManager manager;
        const QDateTime now = QDateTime::currentDateTime();
        std::function<void()> relay;
        if (const auto mailbox = source.objectCast<MailboxPlugin>()) {
            const MailboxEvent::CountEvent event(mailbox.toWeakRef(), now, count);
            relay = [this, event] { hub->onMailboxCount(event); };
        } else if (const auto feed = source.objectCast<FeedPlugin>()) {
            const FeedEvent::CountEvent event(feed.toWeakRef(), now, count);
            relay = [this, event] { hub->onFeedCount(event); };
        } else {
            const auto blog = source.objectCast<BlogPlugin>();
            QVERIFY(blog);
            const BlogEvent::CountEvent event(blog.toWeakRef(), now, count);
            relay = [this, event] { hub->onBlogCount(event); };
        }
        if (state == QLatin1String("gone")) {
            source.clear();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(playedFor(manager, relay), played);
    }

    void messages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("plays");

        QTest::newRow("incoming chat") << chat << true << "gg" << true;
        QTest::newRow("incoming conference") << conference << true << "gg" << true;
        QTest::newRow("outgoing") << chat << false << "gg" << false;
        QTest::newRow("system flag") << (chat | MessageEvent::MessageTypeRemoveUser) << true << "gg"
                                     << false;
        QTest::newRow("conversation begins") << int(MessageEvent::MessageTypeBeginConversation) << true
                                             << "gg" << false;
        QTest::newRow("announcing protocol") << chat << true << "voradavazi" << false;
        QTest::newRow("source gone") << chat << true << "" << true;
    }

    void messages()
    {
        QFETCH(int, type);
        QFETCH(bool, incoming);
        QFETCH(QString, protocol);
        QFETCH(bool, plays);

        QSharedPointer<ProtocolPlugin> source =
            TestAccount::make(QStringLiteral("source"), protocol.isEmpty() ? QStringLiteral("voradavazi") : protocol, false);
        const MessageEvent event = message(type, incoming, source);
        if (protocol.isEmpty()) {
            source.clear();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!event.getSource());
        }
        SoundManager manager;
        QCOMPARE(playedFor(manager, [this, event] { hub->onProtocolMessage(event); }),
                 plays ? QStringList{QStringLiteral("im")} : QStringList());
    }

    void communityEvents_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<bool>("plays");

        QTest::newRow("five events") << 5 << true << true << true;
        QTest::newRow("one event") << 1 << true << true << true;
        QTest::newRow("no events") << 0 << true << true << false;
        QTest::newRow("account switched off") << 5 << false << true << false;
        QTest::newRow("no account") << 5 << true << false << false;
    }

    void communityEvents()
    {
        QFETCH(int, events);
        QFETCH(bool, enabled);
        QFETCH(bool, withAccount);
        QFETCH(bool, plays);

        const QSharedPointer<CommunityPlugin> account =
            this->account<CommunityPlugin>(FixtureLibrary::communityPlugin(), QStringLiteral("c"));
        QVERIFY(account);
        account->setEnabled(enabled);
        QSharedPtrList<CommunityEvent::Event> list;
        for (int i = 0; i < events; ++i)
            list << QSharedPointer<CommunityEvent::Event>(new CommunityEvent::MessageEvent);
        SoundManager manager;
        QCOMPARE(playedDirectly(manager,
                                [&] {
                                    manager.onCommunityEventsRetrieved(
                                        list, withAccount ? account.data() : nullptr);
                                }),
                 plays ? QStringList{QStringLiteral("community")} : QStringList());
    }

    void mutedAtConstruction()
    {
        setOption(QStringLiteral("muted"), QStringLiteral("true"));
        setOption(QStringLiteral("feed.muted"), QStringLiteral("true"));
        const auto mailbox = account<MailboxPlugin>(FixtureLibrary::mailboxPlugin(), QStringLiteral("m"));
        const auto feed = account<FeedPlugin>(FixtureLibrary::feedPlugin(), QStringLiteral("f"));
        const QDateTime now = QDateTime::currentDateTime();
        const MailboxEvent::CountEvent mail(mailbox.toWeakRef(), now, 1);
        const FeedEvent::CountEvent feedCount(feed.toWeakRef(), now, 1);
        const auto callAll = [&](SoundManager &manager) {
            return playedDirectly(manager, [&] {
                manager.onMailboxCount(mail);
                manager.onFeedCount(feedCount);
                manager.onProtocolMessage(message(chat, true));
            });
        };

        SoundManager manager;
        QVERIFY(manager.isMuted());
        QCOMPARE(callAll(manager), QStringList());
        // Unmuted by hand, every module stays as construction left it: off.
        manager.setMuted(false);
        QVERIFY(!manager.isMuted());
        QCOMPARE(callAll(manager), QStringList());

        // A reload takes each module's own switch and mutes again from the settings.
        hub->onSoundSettingsChanged();
        QVERIFY(manager.isMuted());
        QCOMPARE(callAll(manager), QStringList());
        manager.setMuted(false);
        QCOMPARE(callAll(manager), QStringList({QStringLiteral("mailbox"), QStringLiteral("im")}));
    }

    void setMutedSilencesUntilReload()
    {
        SoundManager manager;
        const auto chatMessage = [&] { manager.onProtocolMessage(message(chat, true)); };
        manager.setMuted(true);
        QCOMPARE(playedDirectly(manager, chatMessage), QStringList());
        hub->onSoundSettingsChanged();
        QVERIFY(!manager.isMuted());
        QCOMPARE(playedDirectly(manager, chatMessage), QStringList{QStringLiteral("im")});
    }

    void reloadReplacesAllFive()
    {
        SoundManager manager;
        QList<QPointer<QSound>> before;
        for (QSound *sound : manager.findChildren<QSound *>())
            before << sound;
        QCOMPARE(before.size(), 5);

        QVERIFY(TestSound::writeWav(soundFile(QStringLiteral("other"))));
        setOption(QStringLiteral("im.sound"), QStringLiteral("other.wav"));
        setOption(QStringLiteral("blog.muted"), QStringLiteral("true"));
        QVERIFY(OtherThread::run([this] { hub->onSoundSettingsChanged(); }));
        QTRY_VERIFY_WITH_TIMEOUT(before.constFirst().isNull(), 30000);
        for (const QPointer<QSound> &sound : before)
            QVERIFY(sound.isNull());

        QStringList files = expectedFiles();
        files.replace(files.indexOf(soundFile(QStringLiteral("im"))), soundFile(QStringLiteral("other")));
        files.sort();
        QCOMPARE(soundObjectFiles(manager), files);
        QCOMPARE(playedDirectly(manager, [&] { manager.onProtocolMessage(message(chat, true)); }),
                 QStringList{QStringLiteral("other")});

        // Unchanged settings still give five new objects.
        before.clear();
        for (QSound *sound : manager.findChildren<QSound *>())
            before << sound;
        manager.reloadSettings();
        for (const QPointer<QSound> &sound : before)
            QVERIFY(sound.isNull());
        QCOMPARE(soundObjectFiles(manager), files);
    }

    // Missing and non-WAV sound files get their sound objects all the same, and replacing or
    // deleting them never blocks. Qt's sample cache can wait for good there, so the scenario
    // runs in a child process under a time limit.
    void badSoundFiles()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOLLET_SOUND_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("badSoundFilesChild")});
        const bool finished = child.waitForFinished(120000);
        if (!finished) {
            child.kill();
            child.waitForFinished(10000);
        }
        const QByteArray output = child.readAll();
        QVERIFY2(finished, QByteArray("the child process hung:\n" + output).constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestSoundManager::badSoundFilesChild()"), output.constData());
    }

    void badSoundFilesChild()
    {
        if (!qEnvironmentVariableIsSet("HOLLET_SOUND_CHILD"))
            QSKIP("runs in the child process of badSoundFiles");
        const QString bad = soundFile(QStringLiteral("bad"));
        {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("ID3 this is not a sound at all") > 0);
        }
        setOption(QStringLiteral("feed.sound"), QStringLiteral("bad.wav"));
        setOption(QStringLiteral("blog.sound"), QStringLiteral("missing.wav"));
        const auto feed = account<FeedPlugin>(FixtureLibrary::feedPlugin(), QStringLiteral("f"));
        const auto blog = account<BlogPlugin>(FixtureLibrary::blogPlugin(), QStringLiteral("b"));
        const QDateTime now = QDateTime::currentDateTime();
        const FeedEvent::CountEvent feedCount(feed.toWeakRef(), now, 1);
        const BlogEvent::CountEvent blogCount(blog.toWeakRef(), now, 1);

        QScopedPointer<SoundManager> manager(new SoundManager);
        QVERIFY(soundObjectFiles(*manager).contains(bad));
        QVERIFY(soundObjectFiles(*manager).contains(soundFile(QStringLiteral("missing"))));
        // Let both files fail to load before their objects go.
        const auto failed = [&manager] {
            int found = 0;
            for (const QSoundEffect *effect : manager->findChildren<QSoundEffect *>())
                found += effect->status() == QSoundEffect::Error;
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(failed(), 2, 30000);
        QCOMPARE(playedDirectly(*manager,
                                [&] {
                                    manager->onFeedCount(feedCount);
                                    manager->onBlogCount(blogCount);
                                    manager->onProtocolMessage(message(chat, true));
                                }),
                 QStringList({QStringLiteral("bad"), QStringLiteral("missing"), QStringLiteral("im")}));

        manager->reloadSettings();
        QTRY_COMPARE_WITH_TIMEOUT(failed(), 2, 30000);
        SoundManager::play(bad);
        setOption(QStringLiteral("feed.sound"), QStringLiteral("feed.wav"));
        manager->reloadSettings();
        QCOMPARE(soundObjectFiles(*manager).count(bad), 0);
        manager.reset();
        QCoreApplication::processEvents();
    }

    void playWhileMuted()
    {
        SoundManager manager;
        manager.setMuted(true);
        const QString path = soundFile(QStringLiteral("feed"));
        const auto oneShots = [&path] {
            int found = 0;
            for (const QSound *sound : qApp->findChildren<QSound *>(QString(), Qt::FindDirectChildrenOnly))
                found += sound->fileName() == path;
            return found;
        };
        const int before = oneShots();
        SoundManager::play(path);
        QCOMPARE(oneShots(), before + 1);
    }
};

HOLLET_TEST_MAIN(TestSoundManager)
#include "tst_soundmanager.moc"
