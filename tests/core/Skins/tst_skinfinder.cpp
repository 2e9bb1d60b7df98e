// Skin discovery over scratch program and profile skin directories: listing order, the
// standard skin, the directory, style-sheet and screenshot look-ups, and refused names.

#include <QtTest>

#include <basesettings.h>

#include "skinfinder.h"
#include "skinscratch.h"
#include "testmain.h"

class TestSkinFinder : public QObject
{
    Q_OBJECT

private:
    // Makes a skin folder and, unless withXml is false, a "<name>.xml" file inside it. QVERIFY
    // here returns from this helper only, so a failure is recorded but the calling test goes on.
    static void skin(const QString &skins, const QString &name, bool withXml = true)
    {
        const QString folder = skins + QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(folder));
        if (withXml)
            QVERIFY(SkinScratch::write(folder + QLatin1Char('/') + name + QStringLiteral(".xml"),
                                       "<skin/>"));
    }

    static QString programSkins(const SkinScratch &scratch)
    {
        // Program skins live in dataDir + "/skins".
        return scratch.dataDir() + QStringLiteral("/skins");
    }

    static QString profileSkins(const SkinScratch &scratch)
    {
        // Profile skins live in profileDir + "/skins", without the "/data" that the status images'
        // profile copy uses.
        return scratch.profileDir() + QStringLiteral("/skins");
    }

private slots:
    void listingOrder()
    {
        SkinScratch scratch;
        const QString program = programSkins(scratch);
        const QString profile = profileSkins(scratch);
        skin(program, QStringLiteral("beta"));
        skin(program, QStringLiteral("Alpha"));
        skin(program, QStringLiteral("Zed"));
        skin(program, QStringLiteral("gamma"), false); // no gamma.xml
        skin(program, QStringLiteral(".hidden"));
        QVERIFY(SkinScratch::write(program + QStringLiteral("/loose.xml"), "<skin/>"));
        skin(profile, QStringLiteral("delta"));
        skin(profile, QStringLiteral("beta"));
        skin(profile, QStringLiteral("empty"), false);

        const SkinFinder finder;
        // Program skins come first, ordered regardless of letter case (Alpha, beta, Zed), then
        // profile skins. Folders without their matching XML (gamma, empty), the dot folder and the
        // loose XML file are left out, and "beta", present in both places, is listed twice.
        QCOMPARE(finder.getAllSkins(),
                 QStringList({QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Zed"),
                              QStringLiteral("beta"), QStringLiteral("delta")}));
        // The skins directory is the program one, absolute and ending with '/'.
        QCOMPARE(finder.getSkinsDirectory(), QDir(program).absolutePath() + QLatin1Char('/'));
    }

    void missingDirectoriesListNothing()
    {
        SkinScratch scratch;
        // SkinScratch makes no skins folders here, and an absent folder lists as empty rather than
        // failing.
        QCOMPARE(SkinFinder().getAllSkins(), QStringList());
    }

    void standardSkin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("programFiles");
        QTest::addColumn<bool>("completeInProfile");
        QTest::addColumn<QString>("standard");

        // A complete standard2 needs both files in the program skins directory.
        const QStringList complete{QStringLiteral("standard2.xml"), QStringLiteral("window_content.html")};
        // An empty name counts as a skin other than standard2, so a complete standard2 is chosen.
        QTest::newRow("complete") << QString() << complete << false << "standard2";
        QTest::newRow("no page") << QString() << QStringList{QStringLiteral("standard2.xml")} << false
                                 << "standard";
        QTest::newRow("no skin file") << QString() << QStringList{QStringLiteral("window_content.html")}
                                      << false << "standard";
        // A complete copy in the profile alone does not count.
        QTest::newRow("absent, complete in the profile") << QString() << QStringList() << true << "standard";
        // Asked about standard2 itself, the answer is "standard" even when standard2 is complete.
        QTest::newRow("asked about standard2") << "standard2" << complete << false << "standard";
        // "Standard2" is not taken as standard2: the name compare is case-sensitive, and the disk
        // check runs.
        QTest::newRow("other letter case checks the disk") << "Standard2" << complete << false << "standard2";
        QTest::newRow("another skin") << "blue" << complete << false << "standard2";
    }

    void standardSkin()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, programFiles);
        QFETCH(bool, completeInProfile);
        QFETCH(QString, standard);
        SkinScratch scratch;
        for (const QString &file : programFiles)
            QVERIFY(SkinScratch::write(programSkins(scratch) + QStringLiteral("/standard2/") + file, "x"));
        if (completeInProfile) {
            for (const char *file : {"standard2.xml", "window_content.html"})
                QVERIFY(SkinScratch::write(profileSkins(scratch) + QStringLiteral("/standard2/")
                                               + QLatin1String(file),
                                           "x"));
        }
        QCOMPARE(SkinFinder::getStandardSkin(name), standard);
    }

    void xmlEnding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("removed");
        QTest::newRow("plain") << "blue" << "blue.xml" << "blue";
        QTest::newRow("with ending") << "blue.xml" << "blue.xml" << "blue";
        // The ending check is case-sensitive: ".XML" is not taken as the ending, so ".xml" is
        // appended and nothing is removed.
        QTest::newRow("upper-case ending") << "blue.XML" << "blue.XML.xml" << "blue.XML";
        // A name that is only the ending is left unchanged by addXMLEnd and becomes empty on
        // removal.
        QTest::newRow("ending alone") << ".xml" << ".xml" << "";
    }

    void xmlEnding()
    {
        QFETCH(QString, name);
        QFETCH(QString, added);
        QFETCH(QString, removed);
        QCOMPARE(SkinFinder::addXMLEnd(name), added);
        QCOMPARE(SkinFinder::removeXMLEnd(name), removed);
    }

    void directoryLookups()
    {
        SkinScratch scratch;
        // Paths are made absolute because the finder answers with absolute paths ending in '/'.
        const QString program = QDir(programSkins(scratch)).absolutePath();
        const QString profile = QDir(profileSkins(scratch)).absolutePath();
        skin(program, QStringLiteral("both"));
        QVERIFY(QDir().mkpath(program + QStringLiteral("/both/css")));
        skin(profile, QStringLiteral("both"));
        QVERIFY(QDir().mkpath(profile + QStringLiteral("/both/css")));
        skin(profile, QStringLiteral("mine"));
        // The program side has a plain file called plainfile, while the profile has a real skin of
        // that name.
        QVERIFY(SkinScratch::write(program + QStringLiteral("/plainfile"), "x"));
        skin(profile, QStringLiteral("plainfile"));

        const SkinFinder finder;
        // A skin found in both places resolves to the program copy.
        QCOMPARE(finder.getDirectoryForSkin(QStringLiteral("both")), program + QStringLiteral("/both/"));
        // The ".xml" ending is stripped before the look-up.
        QCOMPARE(finder.getDirectoryForSkin(QStringLiteral("both.xml")), program + QStringLiteral("/both/"));
        QCOMPARE(finder.getCSSDirForSkin(QStringLiteral("both")), program + QStringLiteral("/both/css/"));
        QCOMPARE(finder.getDirectoryForSkin(QStringLiteral("mine")), profile + QStringLiteral("/mine/"));
        // Without a css subfolder, the style-sheet directory falls back to the skin folder itself.
        QCOMPARE(finder.getCSSDirForSkin(QStringLiteral("mine")), profile + QStringLiteral("/mine/"));
        // An empty or unknown name gives the profile skins directory.
        QCOMPARE(finder.getDirectoryForSkin(QString()), profile + QLatin1Char('/'));
        QCOMPARE(finder.getDirectoryForSkin(QStringLiteral("unknown")), profile + QLatin1Char('/'));
        // A plain file of that name in the program directory wins, and is no directory.
        QCOMPARE(finder.getDirectoryForSkin(QStringLiteral("plainfile")), program + QLatin1Char('/'));
    }

    void screenshots()
    {
        SkinScratch scratch;
        const QString program = QDir(programSkins(scratch)).absolutePath();
        skin(program, QStringLiteral("blue"));
        // The file name differs in letter case from the skin name; it is still found, and its path
        // comes back with the file's own case.
        QVERIFY(SkinScratch::writeImage(program + QStringLiteral("/blue/Blue_SCREENSHOT.png")));
        skin(program, QStringLiteral("grey"));

        const SkinFinder finder;
        QCOMPARE(finder.getScreenshotForSkin(QStringLiteral("blue")),
                 program + QStringLiteral("/blue/Blue_SCREENSHOT.png"));
        // Unlike the directory look-up, the screenshot look-up does not strip ".xml".
        QCOMPARE(finder.getScreenshotForSkin(QStringLiteral("blue.xml")), QString());
        // A skin without a screenshot gives an empty string.
        QCOMPARE(finder.getScreenshotForSkin(QStringLiteral("grey")), QString());
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        // Once its ".xml" ending is removed, this name becomes "..".
        QTest::newRow("parent with ending") << "...xml";
        QTest::newRow("current") << ".";
        QTest::newRow("up and over") << "../secret";
        QTest::newRow("subfolder") << "blue/css";
        QTest::newRow("backslash") << "..\\secret";
        QTest::newRow("absolute") << "/etc";
    }

    void refusedNames()
    {
        QFETCH(QString, name);
        SkinScratch scratch;
        skin(programSkins(scratch), QStringLiteral("blue"));
        // The secret folder beside the skins directory holds a screenshot named after it, so
        // "../secret" would reach a real file. The empty results show the names are refused, not
        // merely missing.
        QVERIFY(SkinScratch::writeImage(scratch.dataDir() + QStringLiteral("/secret/secret_screenshot.png")));
        const SkinFinder finder;
        // Each refused name gives an empty string from all three look-ups.
        QCOMPARE(finder.getDirectoryForSkin(name), QString());
        QCOMPARE(finder.getCSSDirForSkin(name), QString());
        QCOMPARE(finder.getScreenshotForSkin(name), QString());
    }

    void withoutProfile()
    {
        SkinScratch scratch(false);
        // SkinScratch(false) leaves no profile directory set.
        QVERIFY(BaseSettings::dir().isEmpty());
        const QString program = QDir(programSkins(scratch)).absolutePath();
        skin(program, QStringLiteral("blue"));
        const SkinFinder finder;
        QCOMPARE(finder.getAllSkins(), QStringList{QStringLiteral("blue")});
        QCOMPARE(finder.getDirectoryForSkin(QStringLiteral("blue")), program + QStringLiteral("/blue/"));
        // There is no profile skin directory to fall back on.
        QCOMPARE(finder.getDirectoryForSkin(QStringLiteral("unknown")), QString());
        // The style-sheet look-up also gives an empty string in this case.
        QCOMPARE(finder.getCSSDirForSkin(QStringLiteral("unknown")), QString());
    }
};

HOLLET_TEST_MAIN(TestSkinFinder)
#include "tst_skinfinder.moc"
