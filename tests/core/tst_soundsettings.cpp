// The sound options over a scratch profile: play flags from the stored ".muted" texts,
// each setter on its own key, fresh-profile defaults and the sounds directory's listing.

#include <QtTest>

#include <baseutils.h>

#include "scratchprofile.h"
#include "settings.h"
#include "settingstestutil.h"
#include "soundsettings.h"
#include "testmain.h"

namespace {

// One row of the options: the global switch has no file name.
struct Row
{
    const char *name;
    // Text key that decides the play flag; setPlay(false) is expected to write "true" here and
    // setPlay(true) "false".
    QString mutedKey;
    // Empty only for the "all" row, which storedValues() then skips.
    QString soundKey;
    bool (SoundSettings::*play)() const;
    void (SoundSettings::*setPlay)(bool);
    // Null for the "all" row; tests check file or setFile before calling through them.
    QString (SoundSettings::*file)() const;
    void (SoundSettings::*setFile)(const QString &);
};

// Prefix of every key in the table, so the full key is, for example,
// "userconfig.soundsettings.im.muted".
const QString group = QStringLiteral("userconfig.soundsettings.");

const QList<Row> &rows()
{
    // Built once, on first use. Rows are addressed by index from the _data functions, so their
    // order must stay the same between a data function and its test.
    static const QList<Row> all = {
        {"all", group + "muted", QString(), &SoundSettings::playSounds,
         &SoundSettings::setPlaySound, nullptr, nullptr},
        {"im", group + "im.muted", group + "im.sound", &SoundSettings::playImSound,
         &SoundSettings::setPlayImSound, &SoundSettings::getImSound, &SoundSettings::setImSound},
        {"mail", group + "mailbox.muted", group + "mailbox.sound", &SoundSettings::playMailSound,
         &SoundSettings::setPlayMailSound, &SoundSettings::getMailSound,
         &SoundSettings::setMailSound},
        {"feed", group + "feed.muted", group + "feed.sound", &SoundSettings::playFeedSound,
         &SoundSettings::setPlayFeedSound, &SoundSettings::getFeedSound,
         &SoundSettings::setFeedSound},
        {"blog", group + "blog.muted", group + "blog.sound", &SoundSettings::playBlogSound,
         &SoundSettings::setPlayBlogSound, &SoundSettings::getBlogSound,
         &SoundSettings::setBlogSound},
        {"community", group + "community.muted", group + "community.sound",
         &SoundSettings::playCommunitySound, &SoundSettings::setPlayCommunitySound,
         &SoundSettings::getCommunitySound, &SoundSettings::setCommunitySound},
    };
    return all;
}

// Every value of the group, by key, as the store holds it now.
QMap<QString, QVariant> storedValues()
{
    // A snapshot of the whole group. Comparing two snapshots shows whether a setter touched any
    // key besides its own.
    QMap<QString, QVariant> values;
    Settings &settings = *Settings::getInstance();
    for (const Row &row : rows()) {
        values.insert(row.mutedKey, settings[row.mutedKey].value());
        // The global row has no file name, so it has only a muted key to read.
        if (!row.soundKey.isEmpty())
            values.insert(row.soundKey, settings[row.soundKey].value());
    }
    return values;
}

void addRowColumn()
{
    // Single int column holding an index into rows().
    QTest::addColumn<int>("row");
}

} // namespace

class TestSoundSettings : public QObject
{
    Q_OBJECT

    ScratchProfile scratch;

    // The directory whose listing getSoundsList() is expected to return; getSoundsDir() gives the
    // same path with a trailing slash.
    QString soundsDir() const { return scratch.dataDir() + QStringLiteral("/sounds"); }

    // Creates or truncates the file and writes one byte. It answers false when either step fails,
    // so QVERIFY can report it.
    static bool touch(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }

private slots:
    void init()
    {
        // Each test function gets a new store, which cleanup() deletes, so no values carry over
        // from one test to the next.
        QVERIFY(Settings::createInstance(SettingsTest::offlineDriver(), QStringLiteral("sounds")));
    }

    void cleanup() { delete Settings::getInstance(); }

    void freshProfileDefaults()
    {
        // On a fresh profile no muted key is stored, every play flag is on and every file is the
        // same default name.
        const SoundSettings *settings = SoundSettings::getInstance();
        QVERIFY(!(*Settings::getInstance())[group + QStringLiteral("muted")].exists());
        for (const Row &row : rows()) {
            // The row name in the failure message shows which option failed.
            QVERIFY2((settings->*row.play)(), row.name);
            if (row.file)
                QCOMPARE((settings->*row.file)(), QStringLiteral("wiadomosc.wav"));
        }
    }

    // Six rows times seven texts gives 42 cases. Only "TRUE", "1" and "x" mute; absent, empty, "0"
    // and "FALSE" all play.
    void playFlagFromStoredText_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("play");

        const QList<QPair<QVariant, bool>> texts = {
            {QVariant(), true},
            {QVariant(QStringLiteral("")), true},
            {QVariant(QStringLiteral("0")), true},
            {QVariant(QStringLiteral("FALSE")), true},
            {QVariant(QStringLiteral("TRUE")), false},
            {QVariant(QStringLiteral("1")), false},
            {QVariant(QStringLiteral("x")), false},
        };
        for (int row = 0; row < rows().size(); ++row) {
            for (const auto &text : texts) {
                // A null variant is shown as "absent" and every other text is quoted, so the empty
                // text reads as "" in the row name, for example: im "".
                const QString shown = text.first.isNull() ? QStringLiteral("absent")
                                                          : '"' + text.first.toString() + '"';
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(rows()[row].name), shown)))
                    << row << text.first << text.second;
            }
        }
    }

    void playFlagFromStoredText()
    {
        QFETCH(int, row);
        QFETCH(QVariant, stored);
        QFETCH(bool, play);

        const Row &r = rows()[row];
        Settings &settings = *Settings::getInstance();
        // A null value removes the key, so the absent case is a missing key rather than a stored
        // null.
        if (stored.isNull())
            settings.remove(r.mutedKey);
        else
            settings[r.mutedKey] = stored;
        QCOMPARE((SoundSettings::getInstance()->*r.play)(), play);
    }

    void settersWriteTheirOwnKey_data()
    {
        addRowColumn();
        for (int row = 0; row < rows().size(); ++row)
            QTest::newRow(rows()[row].name) << row;
    }

    void settersWriteTheirOwnKey()
    {
        QFETCH(int, row);
        const Row &r = rows()[row];
        SoundSettings *settings = SoundSettings::getInstance();

        // Each step below updates only the expected entry, so a write to any other key shows up as
        // a mismatch.
        QMap<QString, QVariant> expected = storedValues();
        (settings->*r.setPlay)(false);
        // The stored muted text has the opposite sense to the play flag.
        expected[r.mutedKey] = QStringLiteral("true");
        QCOMPARE(storedValues(), expected);
        QVERIFY(!(settings->*r.play)());

        (settings->*r.setPlay)(true);
        expected[r.mutedKey] = QStringLiteral("false");
        QCOMPARE(storedValues(), expected);
        QVERIFY((settings->*r.play)());

        // Only the global row lacks a file setter, so its checks end here.
        if (!r.setFile)
            return;
        // Stored as given: no check, no trimming, no path taken off.
        const QString name = QStringLiteral(" ../other dir/%1.WAV ").arg(QLatin1String(r.name));
        (settings->*r.setFile)(name);
        expected[r.soundKey] = name;
        QCOMPARE(storedValues(), expected);
        QCOMPARE((settings->*r.file)(), name);
    }

    void copiesShareTheValues()
    {
        // getInstance() hands out one shared object.
        QCOMPARE(SoundSettings::getInstance(), SoundSettings::getInstance());
        // Setters on a copy are seen through the shared object, so the values live in the store
        // and not in the object itself.
        SoundSettings copy = *SoundSettings::getInstance();
        copy.setImSound(QStringLiteral("copy.wav"));
        copy.setPlayFeedSound(false);
        QCOMPARE(SoundSettings::getInstance()->getImSound(), QStringLiteral("copy.wav"));
        QVERIFY(!SoundSettings::getInstance()->playFeedSound());
        QCOMPARE(copy.getSoundsDir(), SoundSettings::getInstance()->getSoundsDir());
    }

    void soundsList()
    {
        QVERIFY(QDir().mkpath(soundsDir() + QStringLiteral("/Subdirectory.wav")));
        // The expected list leaves out the directory and the hidden file, keeps readme.txt
        // whatever its extension, and sorts without regard to case: alpha, b, C, readme, Zed.
        for (const char *name : {"b.wav", "Zed.wav", "alpha.WAV", "C.wav", "readme.txt", ".hidden.wav"})
            QVERIFY(touch(soundsDir() + QLatin1Char('/') + QLatin1String(name)));
        QCOMPARE(SoundSettings::getSoundsList(),
                 QStringList({"alpha.WAV", "b.wav", "C.wav", "readme.txt", "Zed.wav"}));

        QVERIFY(QDir(soundsDir()).removeRecursively());
        // A missing directory gives an empty list.
        QVERIFY(SoundSettings::getSoundsList().isEmpty());
    }

    void soundsDirectory()
    {
        QCOMPARE(SoundSettings::getInstance()->getSoundsDir(), scratch.dataDir() + QStringLiteral("/sounds/"));
        // A SoundSettings built after this change picks up the new data directory.
        BaseUtils::setDataDir(scratch.root() + QStringLiteral("/other"));
        QCOMPARE(SoundSettings().getSoundsDir(), scratch.root() + QStringLiteral("/other/sounds/"));
        // The shared object keeps the directory of its first use.
        QCOMPARE(SoundSettings::getInstance()->getSoundsDir(), scratch.dataDir() + QStringLiteral("/sounds/"));
        // Puts the data directory back for the tests that follow.
        BaseUtils::setDataDir(scratch.dataDir());
    }
};

HOLLET_TEST_MAIN(TestSoundSettings)
#include "tst_soundsettings.moc"
