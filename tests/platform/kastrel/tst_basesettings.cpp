/*
 * Tests BaseSettings, the store of a profile's settings reached by dotted keys, against a driver
 * that seals values by reversing them. Each slot opens the store through open() with the new
 * driver that init() puts in place, so the driver's counter and failure switch start clean for
 * every test. ScratchProfile provides the profile folders and settings files that the tests write
 * beforehand and read back afterwards. The slots check key look-up and listing, attributes,
 * removal and renaming, and that values marked encrypted are sealed only in what is written. They
 * also check that a failed save keeps the previous file, and how refused names, damaged files and
 * the global store behave.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <basesettings.h>
#include <basesettingshelper.h>
#include <exception.h>

#include "profiletexts.h"
#include "scratchprofile.h"
#include "testmain.h"
#include "threadrunningas.h"
#include "unprivilegeduser.h"

namespace {

// Seals a value by reversing it behind a marker; anything without the marker cannot be
// opened. Encryption can be made to fail.
class ReversingDriver : public SettingsDriver
{
public:
    // Counts calls so tests can assert when the store asks the driver to prepare: once after a
    // load at construction or after init(), and never when the file fails to parse.
    void prepare(BaseSettings *) override { ++prepared; }
    void teardown(BaseSettings *) override {}
    // With failEncrypt set this returns a null QVariant, and the store treats that as a failed
    // save; otherwise "hunter2" becomes "sealed:2retnuh".
    QVariant encrypt(QVariant value, SettingsEntry *) override
    {
        if (failEncrypt)
            return QVariant();
        QString text = value.toString();
        std::reverse(text.begin(), text.end());
        return QVariant(QStringLiteral("sealed:") + text);
    }
    // Text without the marker, such as "opaque-bytes" read from a file, gives a null QVariant, so
    // the store cannot open that value and has to keep it as read.
    QVariant decrypt(QVariant value, SettingsEntry *) override
    {
        QString text = value.toString();
        if (!text.startsWith(QLatin1String("sealed:")))
            return QVariant();
        // Seven is the length of "sealed:", so only the reversed payload is left to turn back.
        text = text.mid(7);
        std::reverse(text.begin(), text.end());
        return QVariant(text);
    }

    // Starts at zero in every slot because init() builds a new driver before each one.
    int prepared = 0;
    // Read on each encrypt call, so setting it after values are stored still makes the next save
    // fail.
    bool failEncrypt = false;
};

// Name of the profile each slot opens; it is also the folder name under the profiles directory, as
// the checks of dir() and of the blocked folder show.
const QString profile = QStringLiteral("p");

} // namespace

class TestBaseSettings : public QObject
{
    Q_OBJECT

private:
    // Shared with each store the test opens, so a slot can set failEncrypt or read prepared after
    // the store has taken the driver.
    QSharedPointer<ReversingDriver> driver;

    // With loadNow false the constructor does not load, and nothing is prepared until init() is
    // called, as the migrate test shows.
    QScopedPointer<BaseSettings> open(bool loadNow = true)
    {
        return QScopedPointer<BaseSettings>(new BaseSettings(driver, profile, loadNow));
    }

private slots:
    // Runs before each test slot, so no slot sees another's prepare count or failure switch.
    void init() { driver.reset(new ReversingDriver); }

    void dottedKeysCreateReadAndList()
    {
        ScratchProfile scratch;
        auto settings = open();
        // Opening with loadNow true prepared the driver exactly once.
        QCOMPARE(driver->prepared, 1);
        QVERIFY(!settings->contains(QStringLiteral("a.b.c")));
        // Looking up a key that does not exist gives an entry with a null value instead of
        // failing.
        QVERIFY((*settings)[QStringLiteral("a.b.c")].value().isNull());

        (*settings)[QStringLiteral("a.b.c")] = 42;
        (*settings)[QStringLiteral("a")][QStringLiteral("d")] = QStringLiteral("x");
        (*settings)[QStringLiteral("a.e")] = QString();

        // Writing a.b.c created a and b as its parents, so the middle key counts as present.
        QVERIFY(settings->contains(QStringLiteral("a.b")));
        QCOMPARE((*settings)[QStringLiteral("a.b.c")]->toInt(), 42);
        QCOMPARE((*settings)[QStringLiteral("a.d")]->toString(), QStringLiteral("x"));
        // A stored empty string still makes the key exist and reads back as empty, unlike the null
        // value of a missing key.
        QVERIFY(settings->contains(QStringLiteral("a.e")));
        QCOMPARE((*settings)[QStringLiteral("a.e")]->toString(), QString());
        // keys(false) lists only the direct children, in the order they were first written, with
        // no indexes.
        QCOMPARE((*settings)[QStringLiteral("a")].keys(false),
                 QStringList({QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e")}));

        // Given an element, contains resolves the key from that element: b.c is found under a, but
        // a.b would need an a inside a.
        const QDomElement a = (*settings)[QStringLiteral("a")].element();
        QVERIFY(settings->contains(QStringLiteral("b.c"), a));
        QVERIFY(!settings->contains(QStringLiteral("a.b"), a));
    }

    void invalidKeysWriteNothing()
    {
        ScratchProfile scratch;
        auto settings = open();
        (*settings)[QStringLiteral("a.1bad")] = 1;
        (*settings)[QStringLiteral("a..b")] = 1;
        // A part that starts with a digit and an empty part between two dots are both refused, and
        // the refused writes do not even create the leading a.
        QVERIFY(!settings->contains(QStringLiteral("a")));
    }

    void attributesAndRootAttributes()
    {
        ScratchProfile scratch;
        auto settings = open();
        // The root attribute is null while absent and stops being null once it is set to an empty
        // string, so null and empty stay distinct.
        QVERIFY(settings->attribute(QStringLiteral("key")).isNull());
        settings->setAttribute(QStringLiteral("key"), QString());
        QVERIFY(!settings->attribute(QStringLiteral("key")).isNull());

        SettingsEntry entry = (*settings)[QStringLiteral("plugins.x.instance")];
        QVERIFY(entry.attribute(QStringLiteral("disabled")).isNull());
        // Setting an attribute on an entry that does not exist creates that entry along its dotted
        // path.
        entry.setAttribute(QStringLiteral("disabled"), QStringLiteral("true"));
        QVERIFY(entry.exists());
        QCOMPARE(entry.attribute(QStringLiteral("disabled")), QStringLiteral("true"));
    }

    void entryRemovesAndClears()
    {
        ScratchProfile scratch;
        QVERIFY(scratch.writeSettings(profile,
                                      "<settings><acc id='1'><a>1</a><b><c>2</c></b>"
                                      "<s encrypted='true'>unreadable</s></acc></settings>"));
        auto settings = open();
        SettingsEntry account = (*settings)[QStringLiteral("acc")];
        // remove returns true only when the child was there; the second call finds nothing and
        // returns false.
        QVERIFY(account.remove(QStringLiteral("b")));
        QVERIFY(!account.remove(QStringLiteral("b")));
        // The remaining children keep their document order.
        QCOMPARE(account.keys(), QStringList({QStringLiteral("a"), QStringLiteral("s")}));

        // A secret that is no secret any more is written as it stands, without marks.
        account[QStringLiteral("s")].removeAttribute(QStringLiteral("encrypted"));
        QVERIFY(account[QStringLiteral("s")].attribute(QStringLiteral("encrypted")).isNull());
        QVERIFY(settings->saveXml());
        const QByteArray raw = scratch.readSettings(profile);
        // The store never managed to decrypt this value, so once the mark is removed it is saved
        // with exactly the text that was read.
        QVERIFY(raw.contains("<s>unreadable</s>"));
        QVERIFY(!raw.contains("kastrel"));

        // clear drops every child of the entry but keeps the entry and its attributes, as the id
        // check shows.
        account.clear();
        QVERIFY(account.keys().isEmpty());
        QCOMPARE(account.attribute(QStringLiteral("id")), QStringLiteral("1"));
        QVERIFY(!settings->contains(QStringLiteral("acc.a")));
    }

    void indexedKeysSurviveRenamingInOrder()
    {
        ScratchProfile scratch;
        QVERIFY(scratch.writeSettings(profile,
                                      "<settings><plugins><p>"
                                      "<instance id='a'><login>one</login></instance>"
                                      "<other/>"
                                      "<instance id='b'><login>two</login></instance>"
                                      "</p></plugins></settings>"));
        auto settings = open();
        const SettingsEntry plugin = (*settings)[QStringLiteral("plugins.p")];
        // Names shared by siblings get an index that counts every child of the parent, so the
        // second instance is [2] because other sits at position 1; other, a name used once, gets
        // no index.
        const QStringList keys = plugin.keys(true);
        QCOMPARE(keys, QStringList({QStringLiteral("instance[0]"), QStringLiteral("other"),
                                    QStringLiteral("instance[2]")}));
        int n = 0;
        // The keys were listed before any rename, and instance[2] still finds the second instance
        // after the first is renamed, because renaming moves no element and the index counts all
        // children.
        for (const QString &key : keys) {
            if (!key.startsWith(QLatin1String("instance")))
                continue;
            SettingsEntry account = plugin[key];
            QVERIFY(account.rename(QStringLiteral("renamed%1").arg(n++)));
        }
        // Each element keeps its place, so the new names appear where the instances stood.
        QCOMPARE(plugin.keys(false), QStringList({QStringLiteral("renamed0"), QStringLiteral("other"),
                                                  QStringLiteral("renamed1")}));
        // Renaming keeps the element's attributes and children.
        QCOMPARE((*settings)[QStringLiteral("plugins.p.renamed0")].attribute(QStringLiteral("id")),
                 QStringLiteral("a"));
        QCOMPARE((*settings)[QStringLiteral("plugins.p.renamed1.login")]->toString(),
                 QStringLiteral("two"));
        QVERIFY(!settings->contains(QStringLiteral("plugins.p.instance")));
    }

    void removeDeepAndShallow()
    {
        ScratchProfile scratch;
        auto settings = open();
        (*settings)[QStringLiteral("a.b.c")] = 1;
        (*settings)[QStringLiteral("a.b")].value(); // cached look-ups must not outlive removal
        // With false as the last argument, removing a key that still has children fails and leaves
        // them; with true, the whole subtree goes.
        QVERIFY(!settings->remove(QStringLiteral("a"), QDomElement(), false));
        QVERIFY(settings->contains(QStringLiteral("a.b.c")));
        QVERIFY(settings->remove(QStringLiteral("a.b"), QDomElement(), true));
        QVERIFY(!settings->contains(QStringLiteral("a.b")));
        QVERIFY(!settings->contains(QStringLiteral("a.b.c")));
        // Removing a key that is already gone returns false.
        QVERIFY(!settings->remove(QStringLiteral("a.b"), QDomElement(), true));
        (*settings)[QStringLiteral("a.b.c")] = 2;
        // Writing the same path again rebuilds it, so no look-up cached for the removed a.b is
        // reused.
        QCOMPARE((*settings)[QStringLiteral("a.b.c")]->toInt(), 2);
    }

    void secretsAreSealedOnlyInTheFile()
    {
        ScratchProfile scratch;
        {
            auto settings = open();
            // Value first, mark afterwards: still sealed in the file.
            (*settings)[QStringLiteral("account.password")] = QStringLiteral("hunter2");
            (*settings)[QStringLiteral("account.password")].setAttribute(
                QStringLiteral("encrypted"), QStringLiteral("true"));
            // Marking the value after it was set leaves it readable in memory.
            QCOMPARE((*settings)[QStringLiteral("account.password")]->toString(),
                     QStringLiteral("hunter2"));
            QVERIFY(settings->saveXml());
            // exportXml gives the document as it would be written, with the value sealed, and
            // exportXml(true) does not expose it either.
            QVERIFY(!settings->exportXml().contains("hunter2"));
            QVERIFY(settings->exportXml().contains("sealed:2retnuh"));
            QVERIFY(!settings->exportXml(true).contains("hunter2"));
            // Saving left the value in the clear in memory.
            QCOMPARE((*settings)[QStringLiteral("account.password")]->toString(),
                     QStringLiteral("hunter2"));
        }
        // After the store is destroyed, the file holds only the sealed form.
        const QByteArray raw = scratch.readSettings(profile);
        QVERIFY(!raw.contains("hunter2"));
        QVERIFY(raw.contains("sealed:2retnuh"));

        // Reopening decrypts through the driver, so the value reads back in the clear.
        auto reopened = open();
        QCOMPARE((*reopened)[QStringLiteral("account.password")]->toString(),
                 QStringLiteral("hunter2"));
    }

    void undecipherableSecretIsWrittenBackAsRead()
    {
        ScratchProfile scratch;
        QVERIFY(scratch.writeSettings(
            profile, "<settings><a encrypted='true'>opaque-bytes</a><b>1</b></settings>"));
        {
            auto settings = open();
            (*settings)[QStringLiteral("b")] = 2;
            QVERIFY(settings->saveXml());
            // Changing another key and saving neither seals the undecipherable value again nor
            // adds any other sealing mark to it.
            QVERIFY(!settings->exportXml().contains("kastrel-sealed"));
        }
        const QByteArray raw = scratch.readSettings(profile);
        QVERIFY(raw.contains("opaque-bytes"));
        QVERIFY(!raw.contains("kastrel-sealed"));

        // A new value replaces the sealed one and is sealed itself.
        auto settings = open();
        (*settings)[QStringLiteral("a")] = QStringLiteral("fresh");
        // Once the value is replaced and marked encrypted, the save seals it.
        QVERIFY(settings->saveXml());
        // The written form is the driver's output: "fresh" reversed behind the marker.
        QVERIFY(scratch.readSettings(profile).contains("sealed:hserf"));
    }

    void failedEncipheringKeepsTheOldFile()
    {
        ScratchProfile scratch;
        const QByteArray original = "<settings><keep>me</keep></settings>";
        QVERIFY(scratch.writeSettings(profile, original));
        auto settings = open();
        (*settings)[QStringLiteral("s")] = QStringLiteral("secret");
        (*settings)[QStringLiteral("s")].setAttribute(QStringLiteral("encrypted"),
                                                      QStringLiteral("true"));
        // Set only after the values are stored, so the failure comes from the encrypt call made
        // during the save.
        driver->failEncrypt = true;
        QVERIFY(!settings->saveXml());
        // exportXml returns an empty array as well, and the file on disk keeps its original bytes.
        QVERIFY(settings->exportXml().isEmpty());
        QCOMPARE(scratch.readSettings(profile), original);
    }

    // The profile's folder takes no new file. As root, whose rights pass over a folder's own,
    // the save runs as an unprivileged user who owns the profile, as a user owns his own.
    void unwritableLocationKeepsTheOldFile()
    {
        ScratchProfile scratch;
        const QByteArray original = "<settings><keep>me</keep></settings>";
        QVERIFY(scratch.writeSettings(profile, original));
        const QString dir = scratch.profilesDir() + QStringLiteral("/p");
        const UnprivilegedUser user = UnprivilegedUser::get();
        // 0711 lets other users pass through the scratch root and the profiles folder without
        // listing them, so the unprivileged user can reach the profile.
        QCOMPARE(chmod(QFile::encodeName(scratch.root()).constData(), 0711), 0);
        QCOMPARE(chmod(QFile::encodeName(scratch.profilesDir()).constData(), 0711), 0);
        // The profile folder and its settings file go to that user, so only the folder's own mode
        // can stop the save.
        for (const QString &owned : {dir, scratch.settingsFile(profile)})
            QCOMPARE(chown(QFile::encodeName(owned).constData(), user.user, user.group), 0);
        auto settings = open();
        (*settings)[QStringLiteral("keep")] = QStringLiteral("changed");
        // Owner read and execute without write, so no new file can be created in the folder.
        QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
        bool saved = true;
        {
            const ThreadRunningAs asUser(user);
            QVERIFY(asUser.isApplied());
            // The save must log this warning; ignoreMessage also makes the test fail if it is not
            // logged.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("Cannot write the settings file")));
            saved = settings->saveXml();
            // Restored before the result is checked, so a failing assertion below does not leave
            // the folder unwritable.
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner
                                                   | QFile::ExeOwner));
        }
        QVERIFY(!saved);
        QCOMPARE(scratch.readSettings(profile), original);
    }

    void saveIntoAFileInTheWayFails()
    {
        // A plain file where the profile directory should be: nothing can be written.
        ScratchProfile scratch;
        // A plain file with the profile folder's name takes the folder's place, so the folder
        // cannot be created.
        QFile blocker(scratch.profilesDir() + QStringLiteral("/p"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto settings = open();
        (*settings)[QStringLiteral("a")] = 1;
        QVERIFY(!settings->saveXml());
    }

    void textsRoundTrip_data()
    {
        // Adds the shared rows from profiletexts.h, plus one where a carriage return both alone
        // and before a line feed must come back unchanged.
        addProfileTextRows();
        QTest::newRow("carriage return inside a text") << "a\r\nb\r" << "a\r\nb\r";
    }

    void textsRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ScratchProfile scratch;
        {
            auto settings = open();
            (*settings)[QStringLiteral("a.value")] = text;
            (*settings)[QStringLiteral("a.value")].setAttribute(QStringLiteral("note"), text);
            (*settings)[QStringLiteral("a.next")] = QStringLiteral("after");
            // The same text goes into element text, an element attribute and a root attribute,
            // because XML normalises line breaks and blanks differently in text and in attribute
            // values.
            settings->setAttribute(QStringLiteral("label"), text);
            QVERIFY(settings->saveXml());
        }
        auto reread = open();
        QCOMPARE((*reread)[QStringLiteral("a.value")].value().toString(), expected);
        QCOMPARE((*reread)[QStringLiteral("a.value")].attribute(QStringLiteral("note")), expected);
        // A sibling written after the text shows the text did not swallow or break what follows
        // it.
        QCOMPARE((*reread)[QStringLiteral("a.next")].value().toString(), QStringLiteral("after"));
        QCOMPARE(reread->attribute(QStringLiteral("label")), expected);
        // The parent still has exactly the two children, in the order they were written.
        QCOMPARE((*reread)[QStringLiteral("a")].keys(),
                 QStringList({QStringLiteral("value"), QStringLiteral("next")}));
    }

    void documentThatDoesNotParseKeepsTheFile()
    {
        ScratchProfile scratch;
        const QByteArray original = "<settings><keep>me</keep></settings>";
        QVERIFY(scratch.writeSettings(profile, original));
        auto settings = open();
        (*settings)[QStringLiteral("keep")] = QStringLiteral("changed");
        // An attribute name with blanks cannot be written as XML, so the whole save must fail.
        settings->setAttribute(QStringLiteral("no such name"), QStringLiteral("x"));
        // The warning must name the settings file and say that it was not replaced.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings.xml.* not replaced"));
        QVERIFY(!settings->saveXml());
        // The failed save leaves the store marked as changed.
        QVERIFY(settings->isChanged());
        QCOMPARE(scratch.readSettings(profile), original);
    }

    void fileOfTheOldWriterOpens()
    {
        // Earlier versions wrote such characters as they stood; the profile opens with each
        // as U+FFFD rather than being refused as damaged.
        ScratchProfile scratch;
        QVERIFY(scratch.writeSettings(profile, "<settings label=\"x\xef\xbf\xbf\">\n"
                                               " <a>\xef\xbf\xbe\x01</a>\n <b>kept</b>\n"
                                               "</settings>\n"));
        // Loading must log this warning; the test fails if it does not.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("characters XML does not allow"));
        auto settings = open();
        const QString bad(QChar(0xFFFD));
        // Each disallowed character in a becomes one U+FFFD, two in all, while b beside it is
        // untouched.
        QCOMPARE((*settings)[QStringLiteral("a")].value().toString(), bad + bad);
        QCOMPARE((*settings)[QStringLiteral("b")].value().toString(), QStringLiteral("kept"));
        QCOMPARE(settings->attribute(QStringLiteral("label")), "x" + bad);
    }

    void damagedFileIsReportedAndKept()
    {
        ScratchProfile scratch;
        const QByteArray damaged = "<settings><a>1</a";
        QVERIFY(scratch.writeSettings(profile, damaged));
        try {
            // Loading at construction throws an Exception allocated on the heap, which the catch
            // deletes.
            BaseSettings settings(driver, profile, true);
            QFAIL("a damaged file must not open");
        } catch (Exception *e) {
            // The message names the damaged file's path.
            QVERIFY(e->getMessage().contains(scratch.settingsFile(profile)));
            delete e;
        }
        // The driver was never prepared, so parsing comes before preparing.
        QCOMPARE(driver->prepared, 0);
        // The damaged file is left byte for byte.
        QCOMPARE(scratch.readSettings(profile), damaged);
    }

    void initRunsMigrateThenDefaultsAndInstanceIsGuarded()
    {
        ScratchProfile scratch;
        // Records the two overridable steps so the test can check the order in which init runs
        // them.
        class Recording : public BaseSettings
        {
        public:
            using BaseSettings::BaseSettings;
            QStringList calls;
            void migrate() override { calls << QStringLiteral("migrate"); }
            void setDefaults() override { calls << QStringLiteral("defaults"); }
        };
        auto *settings = new Recording(driver, profile, false);
        QCOMPARE(driver->prepared, 0);
        // init prepares the driver, then calls migrate before setDefaults.
        settings->init();
        QCOMPARE(driver->prepared, 1);
        QCOMPARE(settings->calls, QStringList({QStringLiteral("migrate"), QStringLiteral("defaults")}));

        // Setting the static instance makes dir() and file() resolve paths under this profile's
        // folder.
        BaseSettings::instance = settings;
        QVERIFY(BaseSettings::hasInstance());
        QCOMPARE(BaseSettings::dir(), scratch.profilesDir() + QStringLiteral("/p"));
        QCOMPARE(BaseSettings::file(QStringLiteral("velmora.db")),
                 scratch.profilesDir() + QStringLiteral("/p/velmora.db"));
        // Destroying the store that is set as the instance unsets it, so hasInstance turns false.
        delete settings;
        QVERIFY(!BaseSettings::hasInstance());
    }

    void globalSettingsHaveTheirOwnFile()
    {
        ScratchProfile scratch;
        const QString path = scratch.profilesDir() + QStringLiteral("/global.xml");
        QVERIFY(!BaseSettings::hasGlobalInstance());
        // The global store uses global.xml directly under the profiles folder, apart from any
        // profile.
        BaseSettings *global = BaseSettings::createGlobalInstance();
        QVERIFY(global);
        QVERIFY(BaseSettings::hasGlobalInstance());
        QCOMPARE(BaseSettings::getGlobalInstance(), global);
        QCOMPARE(global->fileName(), path);
        // Creating the store does not write the file; only saveXml does.
        QVERIFY(!QFile::exists(path));

        (*global)[QStringLiteral("TermsOfUse.version")] = QStringLiteral("1.2");
        // No key: a value marked secret stays readable in the file, as it is in memory.
        (*global)[QStringLiteral("profile.lastUsed.name")] = QStringLiteral("ala");
        (*global)[QStringLiteral("profile.lastUsed.name")].setAttribute(
            QStringLiteral("encrypted"), QStringLiteral("true"));
        QVERIFY(global->saveXml());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.contains("<version>1.2</version>"));
        QVERIFY(written.contains(">ala</name>"));

        // A profile's settings are another store.
        BaseSettings profileSettings(driver, profile, true);
        // A profile's store does not see keys written to the global store.
        QVERIFY(!profileSettings[QStringLiteral("TermsOfUse.version")].exists());

        // Made again, the store reads the file afresh.
        global = BaseSettings::createGlobalInstance();
        QCOMPARE((*global)[QStringLiteral("TermsOfUse.version")]->toString(), QStringLiteral("1.2"));
        QCOMPARE((*global)[QStringLiteral("profile.lastUsed.name")]->toString(), QStringLiteral("ala"));
        // After deleteGlobalInstance, both queries report that no global store exists.
        BaseSettings::deleteGlobalInstance();
        QVERIFY(!BaseSettings::hasGlobalInstance());
        QVERIFY(!BaseSettings::getGlobalInstance());
    }

    void damagedGlobalFileIsReportedAndKept()
    {
        ScratchProfile scratch;
        const QString path = scratch.profilesDir() + QStringLiteral("/global.xml");
        const QByteArray damaged = "<settings><TermsOfUse>";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        try {
            // Parsing fails and throws, and no global instance is left set.
            BaseSettings::createGlobalInstance();
            QFAIL("a damaged file must not open");
        } catch (Exception *e) {
            QVERIFY(e->getMessage().contains(path));
            delete e;
        }
        QVERIFY(!BaseSettings::hasGlobalInstance());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The damaged global file keeps its bytes.
        QCOMPARE(file.readAll(), damaged);
    }

    void namesThatCanBeAFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("jan") << true;
        // Dots inside or at the start of a name are allowed; only "." and ".." as whole names are
        // refused, along with empty names, both slashes and NUL.
        QTest::newRow("dots inside") << QStringLiteral("jan..kowalski") << true;
        QTest::newRow("leading dots") << QStringLiteral("..jan") << true;
        QTest::newRow("letters and blanks") << QStringLiteral("Żaneta K") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("nul") << (QStringLiteral("a") + QChar(0)) << false;
    }

    void namesThatCanBeAFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        ScratchProfile scratch;
        // isValidName and profilePath must agree on every row.
        QCOMPARE(BaseSettingsHelper::isValidName(name), valid);
        QVariant tag;
        QString path;
        try {
            // For a refused name profilePath throws with the invalid-name tag, and path stays a
            // null string.
            path = BaseSettingsHelper::profilePath(name);
        } catch (Exception *e) {
            tag = e->getTag();
            delete e;
        }
        if (valid) {
            QCOMPARE(path, scratch.profilesDir() + QLatin1Char('/') + name);
        } else {
            QCOMPARE(tag.toInt(), int(BaseSettingsHelper::invalidNameCode));
            QVERIFY(path.isNull());
            // A store is never made over a refused name, whether it loads at once or later.
            for (const bool loadNow : {true, false}) {
                try {
                    BaseSettings store(driver, name, loadNow);
                    QFAIL("a store was made over a refused name");
                } catch (Exception *e) {
                    QCOMPARE(e->getTag().toInt(), int(BaseSettingsHelper::invalidNameCode));
                    delete e;
                }
            }
        }
    }
};

HOLLET_TEST_MAIN(TestBaseSettings)
#include "tst_basesettings.moc"
