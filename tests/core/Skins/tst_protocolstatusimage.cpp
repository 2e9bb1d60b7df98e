// Protocol status images: the skin's file, then the profile copy, then the skin's default
// folder; the state table, the description flag and events whose account is gone; a URL
// of a skin path with a space loads in a real page.

#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <baseutils.h>

#include "Protocol/pstateevent.h"
#include "SkinUtils/skinxmlparser.h"
#include "protocolstatusimage.h"
#include "skinscratch.h"
#include "testaccount.h"
#include "testmain.h"

namespace {

QString url(const QString &path)
{
    return QStringLiteral("file://") + path;
}

// Builds an event that holds the account only as a weak reference, which events() relies on when
// it drops the account and expects the default image. Only the account, the new state and the text
// vary between calls; every other argument is empty or unset.
ProtocolEvent::StateEvent stateEvent(const QSharedPointer<ProtocolPlugin> &account,
                                     Protocol::State state, const QString &text)
{
    return ProtocolEvent::StateEvent(account.toWeakRef(), QDateTime(), {}, Protocol::StateUnset,
                                     state, QString(), text, QString(), QString());
}

} // namespace

class TestProtocolStatusImage : public QObject
{
    Q_OBJECT

private:
    // The scratch skin "blue" in the data directory, set as the current skin; its folder
    // ends with "/".
    static QString useSkin(const SkinScratch &scratch, const QString &name = QStringLiteral("blue"))
    {
        const QString skin = scratch.dataDir() + QStringLiteral("/skins/") + name + QLatin1Char('/');
        QDir().mkpath(skin);
        // The parser is a process-wide singleton, so every test sets the path again rather than
        // relying on what an earlier test left there.
        SkinXMLParser::getInstance()->setPath(skin);
        return skin;
    }

    static QString profileCopy(const SkinScratch &scratch, const QString &name = QStringLiteral("blue"))
    {
        // The profile copy mirrors the skin's place below the data directory under profileDir +
        // "/data". For example, dataDir/skins/blue/ becomes profileDir/data/skins/blue/.
        // skinOutsideTheDataDirectory shows that a skin lying elsewhere keeps its whole absolute
        // path after "/data".
        return scratch.profileDir() + QStringLiteral("/data/skins/") + name + QLatin1Char('/');
    }

private slots:
    void candidateOrder()
    {
        SkinScratch scratch;
        const QString skin = useSkin(scratch);
        const QString copy = profileCopy(scratch);
        // The same relative path is used for all three candidates, so only the folder decides
        // which one is found.
        const QString image = QStringLiteral("protocols/velmora/available.png");

        // None exists: the default folder's file all the same.
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), QStringLiteral("available"), false),
                 url(skin + QStringLiteral("protocols/default/available.png")));
        // Once the profile copy is written, it wins over the default folder. The expected string
        // joins the copy folder, which already ends in '/', with another '/', so the URL carries
        // "//". The comparison is exact, and a default-folder answer has a single '/'.
        QVERIFY(SkinScratch::writeImage(copy + image));
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), QStringLiteral("available"), false),
                 url(copy + QLatin1Char('/') + image));
        // A file in the skin itself wins over the profile copy, which is still on disk.
        QVERIFY(SkinScratch::writeImage(skin + image));
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), QStringLiteral("available"), false),
                 url(skin + QStringLiteral("/") + image));
    }

    void states_data()
    {
        // States are given as plain integers so that rows can also hold values outside the enum
        // (10 and -1), which states() casts in. These and 0 all resolve to the "unset" image.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("image");
        QTest::newRow("unset") << 0 << "unset";
        QTest::newRow("offline") << 1 << "offline";
        QTest::newRow("available") << 2 << "available";
        QTest::newRow("do not disturb") << 3 << "away";
        // Do-not-disturb has no image of its own and shares "away"; row 7 expects the file name
        // "mobil" as written.
        QTest::newRow("invisible") << 4 << "invisible";
        QTest::newRow("away") << 5 << "away";
        QTest::newRow("extended away") << 6 << "extended_away";
        QTest::newRow("mobile") << 7 << "mobil";
        QTest::newRow("tune") << 8 << "tune";
        QTest::newRow("primitives") << 9 << "primitives";
        QTest::newRow("beyond") << 10 << "unset";
        QTest::newRow("negative") << -1 << "unset";
    }

    void states()
    {
        QFETCH(int, state);
        QFETCH(QString, image);
        SkinScratch scratch;
        const QString skin = useSkin(scratch);
        // Each state's own file in the skin, so a wrong name finds nothing.
        QVERIFY(SkinScratch::writeImage(skin + QStringLiteral("protocols/velmora/") + image + QStringLiteral(".png")));
        // Protocol::State(state) casts the row's integer, so rows 0 to 9 rely on the enum keeping
        // these values.
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::State(state), false),
                 url(skin + QStringLiteral("/protocols/velmora/") + image + QStringLiteral(".png")));
    }

    void ircAccountsShowTheImProtocol()
    {
        SkinScratch scratch;
        const QString skin = useSkin(scratch);
        QVERIFY(SkinScratch::writeImage(skin + QStringLiteral("protocols/velmora/available.png")));
        // The lower-case protocol name is expected to resolve to the velmora folder. The same name
        // with a capital first letter gets no such mapping and falls to the default folder, so the
        // match is case-sensitive.
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("voradavazi"), Protocol::StateAvailable, false),
                 url(skin + QStringLiteral("/protocols/velmora/available.png")));
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("Voradavazi"), Protocol::StateAvailable, false),
                 url(skin + QStringLiteral("protocols/default/available.png")));
    }

    void descriptionVariant()
    {
        SkinScratch scratch;
        const QString skin = useSkin(scratch);
        QVERIFY(SkinScratch::writeImage(skin + QStringLiteral("protocols/velmora/available.png")));
        // Only the plain image: the default folder's plain image, never the skin's.
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::StateAvailable, true),
                 url(skin + QStringLiteral("protocols/default/available.png")));
        // A description image in the profile copy is found. With the flag set, "_description" is
        // placed before ".png".
        QVERIFY(SkinScratch::writeImage(profileCopy(scratch) + QStringLiteral("protocols/velmora/available_description.png")));
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::StateAvailable, true),
                 url(profileCopy(scratch) + QStringLiteral("/protocols/velmora/available_description.png")));
    }

    void backslashesInTheSkinPath()
    {
        SkinScratch scratch;
        const QString skin = useSkin(scratch);
        QVERIFY(SkinScratch::writeImage(skin + QStringLiteral("protocols/velmora/away.png")));
        // The path is set with a backslash and without a trailing '/', and is expected back with
        // '/' only. With no trailing '/' on the skin path, the found file is joined with a single
        // '/'.
        const QString written = scratch.dataDir() + QStringLiteral("/skins\\blue");
        SkinXMLParser::getInstance()->setPath(written);
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::StateAway, false),
                 url(scratch.dataDir() + QStringLiteral("/skins/blue/protocols/velmora/away.png")));
        // The fallback is checked only by its ending and by the absence of backslashes; its prefix
        // is not compared.
        const QString fallback =
            ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::StateTune, false);
        QVERIFY(!fallback.contains(QLatin1Char('\\')));
        QVERIFY(fallback.endsWith(QStringLiteral("/skins/blue/protocols/default/tune.png")));
    }

    void skinOutsideTheDataDirectory()
    {
        SkinScratch scratch;
        // The skin folder is never created; only the profile copy exists, so the result depends on
        // the mirrored path alone.
        QTemporaryDir elsewhere;
        const QString skin = elsewhere.path() + QStringLiteral("/blue");
        SkinXMLParser::getInstance()->setPath(skin);
        // Because the skin does not lie below the data directory, its whole absolute path follows
        // profileDir + "/data".
        const QString copy = scratch.profileDir() + QStringLiteral("/data") + skin
            + QStringLiteral("/protocols/velmora/offline.png");
        QVERIFY(SkinScratch::writeImage(copy));
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::StateOffline, false),
                 url(copy));
    }

    void withoutProfile()
    {
        // With false, BaseSettings::dir() is empty, as the skin finder's own withoutProfile test
        // checks.
        SkinScratch scratch(false);
        const QString skin = useSkin(scratch);
        // What a profile copy below "/data" at the root would be is never looked at.
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::StateAway, false),
                 url(skin + QStringLiteral("protocols/default/away.png")));
    }

    void events()
    {
        SkinScratch scratch;
        const QString skin = useSkin(scratch);
        QVERIFY(SkinScratch::writeImage(skin + QStringLiteral("protocols/velmora/away.png")));
        // Both the plain and the description file exist, so each call shows which variant was
        // picked.
        QVERIFY(SkinScratch::writeImage(skin + QStringLiteral("protocols/velmora/away_description.png")));
        QSharedPointer<ProtocolPlugin> account =
            TestAccount::make(QStringLiteral("velmora://me"), QStringLiteral("velmora"), false);

        // Empty text picks the plain image.
        QCOMPARE(ProtocolStatusImage::getImagePath(stateEvent(account, Protocol::StateAway, QString())),
                 url(skin + QStringLiteral("/protocols/velmora/away.png")));
        // A single space counts as text and picks the description image; do-not-disturb again uses
        // the away files.
        QCOMPARE(ProtocolStatusImage::getImagePath(stateEvent(account, Protocol::StateDoNotDisturb, QStringLiteral(" "))),
                 url(skin + QStringLiteral("/protocols/velmora/away_description.png")));

        const QString unset = url(skin + QStringLiteral("protocols/default/unset.png"));
        // The event is made while the account is alive, and then the account pointer is reset. The
        // event is expected to resolve no account and to give the default unset image, the same as
        // a default-constructed event.
        const ProtocolEvent::StateEvent later = stateEvent(account, Protocol::StateAway, QStringLiteral("x"));
        account.reset();
        QCOMPARE(ProtocolStatusImage::getImagePath(later), unset);
        QCOMPARE(ProtocolStatusImage::getImagePath(ProtocolEvent::StateEvent()), unset);
    }

    void urlForm_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "blue";
        QTest::newRow("space") << "my blue";
        QTest::newRow("hash") << "blue#2";
        QTest::newRow("percent") << "blue%20";
        QTest::newRow("question mark") << "blue?";
        QTest::newRow("non-ASCII") << QStringLiteral("\u0142\u0105ka");
        QTest::newRow("braces and quotes") << "{blue}\"x\"";
        QTest::newRow("angle brackets") << "<blue>";
        // Every printable ASCII character but the separators.
        QString printable;
        // Runs from ' ' (0x20) to '~' (0x7e) and leaves out the two path separators, so the name
        // stays a single folder. It holds ' ', '#', '%', '?' and quotes at once.
        for (char c = ' '; c < 0x7f; ++c) {
            if (c != '/' && c != '\\')
                printable += QLatin1Char(c);
        }
        QTest::newRow("printable ASCII") << printable;
    }

    void urlForm()
    {
        QFETCH(QString, folder);
        SkinScratch scratch;
        const QString skin = useSkin(scratch, folder);
        // Found and not found alike: the URL is the one Qt writes for the file.
        QVERIFY(SkinScratch::writeImage(skin + QStringLiteral("protocols/velmora/away.png")));
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::StateAway, false),
                 QUrl::fromLocalFile(skin + QStringLiteral("/protocols/velmora/away.png")).toString());
        // Tune has no file, so this checks the same encoding on the default-folder path.
        QCOMPARE(ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::StateTune, false),
                 QUrl::fromLocalFile(skin + QStringLiteral("protocols/default/tune.png")).toString());
    }

    void urlWithASpaceLoadsInAPage()
    {
        SkinScratch scratch;
        const QString skin = scratch.dataDir() + QStringLiteral("/skins/my skin/");
        SkinXMLParser::getInstance()->setPath(skin);
        // The 7 by 5 size is what the page reports back, so a broken image, whose natural width is
        // 0, cannot pass.
        QVERIFY(SkinScratch::writeImage(skin + QStringLiteral("protocols/velmora/available.png"), QSize(7, 5)));
        const QString image =
            ProtocolStatusImage::getImagePath(QStringLiteral("velmora"), Protocol::StateAvailable, false);
        // The space is expected to appear as written in the returned string.
        QVERIFY(image.contains(QStringLiteral("my skin")));

        QWebPage page;
        QSignalSpy loaded(&page, &QWebPage::loadFinished);
        // The URL is HTML-escaped before going inside the double-quoted src attribute; the base
        // URL is the data directory as a local file.
        page.mainFrame()->setHtml(QStringLiteral("<html><body><img id=\"status\" src=\"")
                                      + BaseUtils::escapeHtmlString(image) + QStringLiteral("\"></body></html>"),
                                  QUrl::fromLocalFile(scratch.dataDir() + QLatin1Char('/')));
        // Loading is asynchronous, so this waits up to 30 seconds for exactly one loadFinished
        // signal.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
        // Reading naturalWidth through JavaScript shows that the page decoded the file at that
        // URL.
        QCOMPARE(page.mainFrame()->evaluateJavaScript(
                     QStringLiteral("document.getElementById('status').naturalWidth")).toInt(),
                 7);
    }
};

HOLLET_TEST_MAIN(TestProtocolStatusImage)
#include "tst_protocolstatusimage.moc"
