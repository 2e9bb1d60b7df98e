/*
 * Checks the Settings singleton from opening a profile through filling in defaults and migrating
 * older versions. Each test uses a ScratchProfile, so it writes into a fresh temporary profile
 * area. Most tests open a profile through Settings::createInstance, either directly or through
 * openProfile. They then read the written settings file back as XML and look up dotted keys in it
 * with elementAt. Because createInstance replaces any current instance, tests delete the instance
 * they made before returning, so the next test starts with none. Each data-driven slot pairs a
 * _data table with a body that QtTest runs once per row.
 */
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QPointer>
#include <QtTest>

#include <exception.h>
#include <languagehelper.h>

#include "aessettingsdriver.h"
#include "scratchprofile.h"
#include "settings.h"
#include "settingsdefaults.h"
#include "settingsmigration.h"
#include "settingstestutil.h"
#include "testmain.h"

using namespace SettingsTest;

namespace {

// The result of setContent is ignored, so bytes that do not parse give an empty document; every
// lookup on it then returns a null element.
QDomDocument parse(const QByteArray &bytes)
{
    QDomDocument document;
    document.setContent(bytes);
    return document;
}

// Descends one child element per dot-separated part: "userconfig.window.skin" goes from the root
// through userconfig and window to skin. Once a part is missing the element is null, and
// firstChildElement on a null element stays null, so the result is null.
QDomElement elementAt(const QDomDocument &document, const QString &key)
{
    QDomElement element = document.documentElement();
    for (const QString &part : key.split(QLatin1Char('.')))
        element = element.firstChildElement(part);
    return element;
}

// A missing or unreadable fixture gives an empty array rather than failing here, so callers check
// what they get back.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(FIXTURES_DIR "/settings/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs private slots in declaration order, so this slot runs before any other test has
    // opened a profile.
    void noInstanceBeforeTheFirstOpen()
    {
        QVERIFY(!Settings::getInstance());
    }

    // Opening a second profile deletes the first instance, which the QPointer sees as null. A
    // failed open afterwards deletes the current instance as well and leaves getInstance null.
    void createInstanceReplacesAndFailureLeavesNone()
    {
        ScratchProfile scratch;
        QPointer<Settings> first = openProfile(QStringLiteral("one"), QStringLiteral("haslo12"));
        QVERIFY(first);
        QCOMPARE(Settings::getInstance(), first.data());

        QPointer<Settings> second = openProfile(QStringLiteral("two"), QStringLiteral("haslo12"));
        QVERIFY(!first);
        QCOMPARE(Settings::getInstance(), second.data());
        QCOMPARE(second->getProfile(), QStringLiteral("two"));

        // The right key with the wrong password still opens; a wrong key does not.
        try {
            // The driver is given a fixed hex key that is not the profile's key, so opening must
            // throw. The exception arrives as a heap pointer, and the catch block owns and deletes
            // it.
            Settings::createInstance(
                QSharedPointer<SettingsDriver>(
                    new AesSettingsDriver(QStringLiteral("x"), QStringLiteral("00112233445566778899aabbccddeeff"))),
                QStringLiteral("one"));
            QFAIL("a wrong settings key must not open the profile");
        } catch (Exception *e) {
            QCOMPARE(e->getMessage(), QStringLiteral("Nieprawidłowe hasło"));
            delete e;
        }
        QVERIFY(!second);
        QVERIFY(!Settings::getInstance());
    }

    // Each dotted key becomes its own named row, so a failure reports which default is missing.
    // The language value is computed at run time from LanguageHelper, so the row matches whatever
    // language this environment reports.
    void newProfileGetsEveryDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString language = QString::number(LanguageHelper::applicationLanguage());
        const struct { const char *key; QString value; } rows[] = {
            {"userconfig.threadTimeOut.value", QStringLiteral("3600")},
            {"userconfig.updaterInterval.value", QStringLiteral("86400")},
            {"userconfig.community.daysOfEventsToDisplay", QStringLiteral("14")},
            {"userconfig.community.numberOfEventsToDisplay", QStringLiteral("10")},
            {"userconfig.window.minimalized", QStringLiteral("false")},
            {"userconfig.window.skin", QStringLiteral("standard")},
            {"userconfig.window.docked", QStringLiteral("true")},
            {"userconfig.window.hide", QStringLiteral("true")},
            {"userconfig.window.lang", language},
            {"userconfig.module.im", QStringLiteral("true")},
            {"userconfig.module.blog", QStringLiteral("true")},
            {"userconfig.module.community", QStringLiteral("true")},
            {"userconfig.module.feed", QStringLiteral("true")},
            {"userconfig.module.mailbox", QStringLiteral("true")},
            {"userconfig.conversation.minimalized", QStringLiteral("false")},
            {"userconfig.conversation.tabed", QStringLiteral("true")},
            {"userconfig.conversation.top", QStringLiteral("false")},
            {"userconfig.conversation.invitation", QStringLiteral("accept")},
            {"userconfig.archive.on", QStringLiteral("true")},
            {"userconfig.archive.conversation", QStringLiteral("true")},
            {"userconfig.archive.description", QStringLiteral("true")},
            {"userconfig.archive.sms", QStringLiteral("true")},
            {"userconfig.archive.conference", QStringLiteral("true")},
            {"userconfig.archive.file", QStringLiteral("true")},
            {"userconfig.archive.voice", QStringLiteral("false")},
            {"userconfig.status.friends", QStringLiteral("true")},
            {"userconfig.status.uselast", QStringLiteral("true")},
            {"userconfig.status.default", QStringLiteral("1")},
            {"userconfig.status.autoaway", QStringLiteral("true")},
            {"userconfig.status.awaytime", QStringLiteral("15")},
            {"userconfig.status.awaydescription", QString()},
            {"userconfig.notification.show", QStringLiteral("true")},
            {"userconfig.notification.im", QStringLiteral("true")},
            {"userconfig.notification.mail", QStringLiteral("true")},
            {"userconfig.notification.community", QStringLiteral("true")},
            {"userconfig.notification.rss", QStringLiteral("true")},
            {"userconfig.notification.blog", QStringLiteral("true")},
            {"userconfig.notification.hints", QStringLiteral("true")},
            {"userconfig.era.login", QString()},
            {"userconfig.era.type", QString()},
            {"userconfig.browser.loadPagesAutomatically", QStringLiteral("false")},
            {"userconfig.soundsettings.im.sound", QStringLiteral("wiadomosc.wav")},
            {"userconfig.soundsettings.im.muted", QStringLiteral("false")},
            {"userconfig.soundsettings.mailbox.sound", QStringLiteral("wiadomosc.wav")},
            {"userconfig.soundsettings.mailbox.muted", QStringLiteral("false")},
            {"userconfig.soundsettings.community.sound", QStringLiteral("wiadomosc.wav")},
            {"userconfig.soundsettings.community.muted", QStringLiteral("false")},
            {"userconfig.soundsettings.feed.sound", QStringLiteral("wiadomosc.wav")},
            {"userconfig.soundsettings.feed.muted", QStringLiteral("false")},
            {"userconfig.soundsettings.blog.sound", QStringLiteral("wiadomosc.wav")},
            {"userconfig.soundsettings.blog.muted", QStringLiteral("false")},
        };
        for (const auto &row : rows)
            QTest::newRow(row.key) << QString::fromLatin1(row.key) << row.value;
    }

    // Opens a new profile and checks the file on disk rather than memory. The element must exist,
    // hold the default text and have no encrypted attribute, because defaults are written as plain
    // text.
    void newProfileGetsEveryDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        ScratchProfile scratch;
        QVERIFY(openProfile(QStringLiteral("fresh"), QStringLiteral("haslo12")));
        const QDomDocument written = parse(scratch.readSettings(QStringLiteral("fresh")));
        const QDomElement element = elementAt(written, key);
        QVERIFY2(!element.isNull(), qPrintable(key));
        QCOMPARE(element.text(), value);
        QVERIFY(!element.hasAttribute(QStringLiteral("encrypted")));
        // Deleting the instance leaves none behind for the next data row, whose ScratchProfile
        // starts empty.
        delete Settings::getInstance();
    }

    void newProfileSecretsAndVersion()
    {
        ScratchProfile scratch;
        Settings *settings = openProfile(QStringLiteral("fresh"), QStringLiteral("haslo12"));
        QVERIFY(settings);
        // The database key read through the entry is checked as 64 lowercase hex characters.
        const QString databaseKey = (*settings)[QStringLiteral("database.key")]->toString();
        QVERIFY2(isLowerHex(databaseKey, 64), qPrintable(databaseKey));
        // The soundsettings group itself has no muted child; muted lives one level lower, under
        // each sound entry such as im.
        QVERIFY(!(*settings)[QStringLiteral("userconfig.soundsettings")].contains(
            QStringLiteral("muted")));

        const QByteArray raw = scratch.readSettings(QStringLiteral("fresh"));
        const QDomDocument written = parse(raw);
        // On disk the root carries version 3, and both secret entries are marked encrypted, so
        // their stored text is not the value seen in memory.
        QCOMPARE(written.documentElement().attribute(QStringLiteral("version")), QStringLiteral("3"));
        for (const QString &key : {QStringLiteral("database.key"), QStringLiteral("userconfig.era.password")}) {
            const QDomElement element = elementAt(written, key);
            QCOMPARE(element.attribute(QStringLiteral("encrypted")), QStringLiteral("true"));
            // The expected length is the text's own length rounded down to a multiple of 32. A
            // 70-character text gives 64, so only whole 32-character units pass.
            QVERIFY2(isLowerHex(element.text(), 32 * (element.text().length() / 32)), qPrintable(key));
            QVERIFY(!element.text().isEmpty());
        }
        // The plain database key must not appear anywhere in the file bytes.
        QVERIFY(!raw.contains(databaseKey.toLatin1()));

        // A second profile gets its own key; reopening keeps the first one's.
        const QString firstKey = databaseKey;
        // Opening another profile replaces the current instance, so the earlier settings pointer
        // must not be used after this.
        Settings *other = openProfile(QStringLiteral("other"), QStringLiteral("haslo12"));
        QVERIFY(other);
        QVERIFY((*other)[QStringLiteral("database.key")]->toString() != firstKey);
        // Reopening the first profile reads and decrypts the stored key instead of generating a
        // new one.
        Settings *again = openProfile(QStringLiteral("fresh"), QStringLiteral("haslo12"));
        QVERIFY(again);
        QCOMPARE((*again)[QStringLiteral("database.key")]->toString(), firstKey);
        delete again;
    }

    // The skin default is standard2 only when both standard2.xml and window_content.html exist in
    // skins/standard2 under the data directory. Either file alone falls back to standard.
    void standardSkinDependsOnTheInstalledSkin_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("skin");
        QTest::newRow("none") << QStringList() << "standard";
        QTest::newRow("complete") << QStringList({"standard2.xml", "window_content.html"}) << "standard2";
        QTest::newRow("no page") << QStringList({"standard2.xml"}) << "standard";
        QTest::newRow("no xml") << QStringList({"window_content.html"}) << "standard";
    }

    void standardSkinDependsOnTheInstalledSkin()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, skin);
        ScratchProfile scratch;
        const QString folder = scratch.dataDir() + QStringLiteral("/skins/standard2");
        QDir().mkpath(folder);
        // The files are created empty; only their presence matters.
        for (const QString &name : files) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The offline driver is enough here because only a plain default is read.
        Settings *settings = Settings::createInstance(offlineDriver(), QStringLiteral("skin"));
        QCOMPARE((*settings)[QStringLiteral("userconfig.window.skin")]->toString(), skin);
        delete settings;
    }

    // Every group gets two rows, an empty element and one holding a foreign child. For example,
    // "window partial" writes <window><mine>kept</mine></window>.
    void existingGroupsAreLeftAlone_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("content");
        for (const char *group : {"window", "module", "conversation", "archive", "status",
                                  "notification", "era", "browser", "soundsettings"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 empty").arg(QLatin1String(group))))
                << QString::fromLatin1(group) << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1 partial").arg(QLatin1String(group))))
                << QString::fromLatin1(group) << QStringLiteral("<mine>kept</mine>");
        }
    }

    // A group element that already exists is not filled with defaults, even when it is empty.
    // Groups that are absent are still completed.
    void existingGroupsAreLeftAlone()
    {
        QFETCH(QString, group);
        QFETCH(QString, content);
        ScratchProfile scratch;
        scratch.writeSettings(QStringLiteral("p"),
                              QStringLiteral("<settings version=\"3\"><userconfig><%1>%2</%1></userconfig></settings>")
                                  .arg(group, content)
                                  .toUtf8());
        Settings *settings = Settings::createInstance(offlineDriver(), QStringLiteral("p"));
        const QDomDocument written = parse(scratch.readSettings(QStringLiteral("p")));
        // The group's children after opening must be exactly what the file held before, compared
        // in canonical form.
        QCOMPARE(canonicalChildren(elementAt(written, QStringLiteral("userconfig.") + group)), content);
        // Other groups were still completed.
        QVERIFY(settings->contains(QStringLiteral("userconfig.threadTimeOut.value")));
        delete settings;
    }

    // Defaults are applied key by key. An existing database.key is kept as plain text. Existing
    // threadTimeOut and community elements block the defaults beneath them. A sibling that is
    // absent, such as updaterInterval, is still added.
    void globalDefaultsTestEachKey()
    {
        ScratchProfile scratch;
        scratch.writeSettings(
            QStringLiteral("p"),
            "<settings version=\"3\"><database><key>mine</key></database><userconfig>"
            "<threadTimeOut/><community><daysOfEventsToDisplay>3</daysOfEventsToDisplay></community>"
            "</userconfig></settings>");
        Settings *settings = Settings::createInstance(offlineDriver(), QStringLiteral("p"));
        QCOMPARE((*settings)[QStringLiteral("database.key")]->toString(), QStringLiteral("mine"));
        QVERIFY((*settings)[QStringLiteral("database.key")].attribute(QStringLiteral("encrypted")).isEmpty());
        QVERIFY(!settings->contains(QStringLiteral("userconfig.threadTimeOut.value")));
        QVERIFY(!settings->contains(QStringLiteral("userconfig.community.numberOfEventsToDisplay")));
        QCOMPARE((*settings)[QStringLiteral("userconfig.updaterInterval.value")]->toInt(), 86400);

        // Running the defaults again changes nothing.
        const QByteArray before = settings->exportXml();
        // A second setDefaults call must leave the exported XML byte for byte the same.
        settings->setDefaults();
        QCOMPARE(settings->exportXml(), before);
        delete settings;
    }

    // Each name selects a pair of fixtures: name.xml is the stored profile and name.expected.xml
    // lists the checks.
    void migrationsFromEachVersion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("version 0") << "v0";
        QTest::newRow("version 1") << "v1";
        QTest::newRow("version 1, no password to share") << "v1-nopassword";
        QTest::newRow("version 2") << "v2";
    }

    // Writes a fixture as the profile file, opens it and compares the result with the expected
    // fixture. Each child of the expected root names a dotted key: an <absent> element requires
    // that key to be gone, and any other element must match the written element's canonical
    // children.
    void migrationsFromEachVersion()
    {
        QFETCH(QString, name);
        ScratchProfile scratch;
        // The write result is checked, since an unreadable fixture would silently write an empty
        // file.
        QVERIFY(scratch.writeSettings(QStringLiteral("jan"), fixture(name + QStringLiteral(".xml"))));
        Settings *settings = Settings::createInstance(offlineDriver(), QStringLiteral("jan"));
        QCOMPARE(settings->attribute(QStringLiteral("version")), QStringLiteral("3"));

        const QDomDocument written = parse(scratch.readSettings(QStringLiteral("jan")));
        const QDomDocument expected = parse(fixture(name + QStringLiteral(".expected.xml")));
        QVERIFY(!expected.isNull());
        QCOMPARE(written.documentElement().attribute(QStringLiteral("version")), QStringLiteral("3"));
        for (QDomElement check = expected.documentElement().firstChildElement(); !check.isNull();
             check = check.nextSiblingElement()) {
            const QString key = check.attribute(QStringLiteral("key"));
            if (check.tagName() == QLatin1String("absent")) {
                QVERIFY2(elementAt(written, key).isNull(), qPrintable(key));
                continue;
            }
            QCOMPARE(canonicalChildren(elementAt(written, key)), canonicalChildren(check));
        }

        // Every account key made here is unique; a database key exists.
        QSet<QString> keys;
        // Account keys are the children of each plugins.<plugin> group that pass isUuidKey.
        // Collecting them in a set makes a duplicate key lower the count, so the comparison also
        // catches repeated keys.
        for (const QString &plugin : (*settings)[QStringLiteral("plugins")].keys()) {
            for (const QString &key : (*settings)[QStringLiteral("plugins.") + plugin].keys()) {
                if (isUuidKey(key))
                    keys.insert(key);
            }
        }
        // The expected count depends on the fixture: 7 for v1, 2 for v1-nopassword, and none for
        // the others.
        QCOMPARE(keys.size(), name == QLatin1String("v1") ? 7 : name == QLatin1String("v1-nopassword") ? 2 : 0);
        QVERIFY(settings->contains(QStringLiteral("database.key")));
        delete settings;
    }

    // Rows state which migration steps must run. Version 0 or no version rewrites the sound path
    // and renames accounts, version 1 only renames accounts, and versions 2 and above, including
    // 5, do neither.
    void migrateRunsTheStepsFromTheStoredVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("soundRewritten");
        QTest::addColumn<bool>("accountsRenamed");
        QTest::newRow("0") << "0" << true << true;
        QTest::newRow("absent") << QString() << true << true;
        QTest::newRow("1") << "1" << false << true;
        QTest::newRow("2") << "2" << false << false;
        QTest::newRow("3") << "3" << false << false;
        QTest::newRow("5") << "5" << false << false;
    }

    void migrateRunsTheStepsFromTheStoredVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, soundRewritten);
        QFETCH(bool, accountsRenamed);
        ScratchProfile scratch;
        // A null version writes a root element with no version attribute at all.
        const QString root = version.isNull() ? QStringLiteral("<settings>")
                                              : QStringLiteral("<settings version=\"%1\">").arg(version);
        scratch.writeSettings(QStringLiteral("p"),
                              (root + QStringLiteral("<userconfig><soundsettings><im><sound>a\\b.wav</sound></im>"
                                                     "</soundsettings></userconfig><plugins><x><instance/></x></plugins>"
                                                     "</settings>")).toUtf8());
        Settings *settings = Settings::createInstance(offlineDriver(), QStringLiteral("p"));
        QCOMPARE(settings->attribute(QStringLiteral("version")), QStringLiteral("3"));
        // The sound step keeps only the file name after the backslash, so a\b.wav becomes b.wav.
        QCOMPARE((*settings)[QStringLiteral("userconfig.soundsettings.im.sound")]->toString(),
                 soundRewritten ? QStringLiteral("b.wav") : QStringLiteral("a\\b.wav"));
        // The renaming step shows up as the first child of plugins.x no longer being called
        // instance.
        QCOMPARE((*settings)[QStringLiteral("plugins.x")].keys().constFirst() != QLatin1String("instance"),
                 accountsRenamed);
        // A database key is present after every migration path.
        QVERIFY(settings->contains(QStringLiteral("database.key")));
        delete settings;
    }

    // Version 4 is refused, while a missing or non-numeric version is accepted.
    void supportedVersionsAndOfflineMark_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("supported");
        QTest::newRow("3") << "3" << true;
        QTest::newRow("4") << "4" << false;
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("word") << "three" << true;
    }

    void supportedVersionsAndOfflineMark()
    {
        QFETCH(QString, version);
        QFETCH(bool, supported);
        ScratchProfile scratch;
        Settings *settings = Settings::createInstance(offlineDriver(), QStringLiteral("p"));
        // A driver without a key opens the profile offline. The offline mark is a dynamic
        // property, so setProperty clears it directly.
        QVERIFY(settings->isOffline());
        QCOMPARE(settings->getSettingsVersion(), 3);
        settings->setAttribute(QStringLiteral("version"), version);
        QCOMPARE(settings->isSupported(), supported);
        settings->setProperty("offline", false);
        QVERIFY(!settings->isOffline());
        delete settings;
    }
};

HOLLET_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
