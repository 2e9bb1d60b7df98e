// The skin reader over the project's own skins and a case skin in a scratch data
// directory: loading with language folders, validation, element values, sizes, frame
// images, controls, module icons, names kept inside the skin's folders, broken files.

#include <QtTest>

#include <baseutils.h>

#include "SkinUtils/appbuttons.h"
#include "SkinUtils/appimages.h"
#include "SkinUtils/appsizes.h"
#include "SkinUtils/appstatusbuttons.h"
#include "SkinUtils/apptabchangedbuttons.h"
#include "SkinUtils/apptitlelabel.h"
#include "SkinUtils/skinxmlparser.h"
#include "logcapture.h"
#include "protocolstatusimage.h"
#include "skinscratch.h"
#include "testmain.h"

namespace {

const QByteArray caseConfigWindow =
    "<?xml version=\"1.0\"?>\n<config><configwindow><left>11</left><outerleft>1</outerleft>"
    "<mask>cmask.png</mask><closebutton><file>cclose.png</file></closebutton>"
    "<resizegrip><file>cgrip.png</file></resizegrip><title><color>red</color></title>"
    "</configwindow></config>\n";

// The seventeen frame elements, empty.
QString frame(const QString &leaveOut = QString())
{
    // Builds the frame part of a window for checkXML_data, one empty element per name, so that a
    // row can drop exactly one required element and nothing else.
    QString text;
    // Every one of these seventeen names has to be a direct child of both windows before checkXML
    // accepts a skin, as the "chat window lacks one" and "element wrapped" rows show.
    for (const char *name : {"outerleft", "left", "outerright", "right", "outertop", "top",
                             "outerbottom", "bottom", "mask", "leftimage", "rightimage", "topimage",
                             "bottomimage", "topleftimage", "toprightimage", "bottomleftimage",
                             "bottomrightimage"}) {
        // The name is compared exactly, so frame("mask") yields sixteen elements. The default
        // empty string matches no name and keeps all seventeen.
        if (leaveOut != QLatin1String(name))
            text += QStringLiteral("<%1/>").arg(QLatin1String(name));
    }
    return text;
}

// FIXTURES_DIR two levels up, then "/data". cleanPath folds the ".." parts away so that the skin
// paths built from it compare as plain strings.
QString projectData()
{
    return QDir::cleanPath(QStringLiteral(FIXTURES_DIR "/../../data"));
}

// The reader hands back raw pointers that the caller owns. Wrapping them frees each one at the end
// of the test. A null result gives a null shared pointer, which the `QVERIFY(!owned(...))` checks
// rely on.
template <class T>
QSharedPointer<T> owned(T *record)
{
    return QSharedPointer<T>(record);
}

} // namespace

// Each test builds its own SkinScratch and reader. Any files the reader needs at construction,
// such as configwindow.xml, are written first, because brokenConfigurationWindowFile shows the
// reader reads that file while it is being built.
class TestSkinXMLParser : public QObject
{
    Q_OBJECT

private:
    // The case skin copied into the scratch data directory, and its configuration window
    // file; returns the skin's folder, ending with "/".
    static QString prepareCases(const SkinScratch &scratch)
    {
        // The case skin lives under the scratch data directory's skins folder. Its trailing "/" is
        // what the expected paths below are built on, for example skin + "on.png".
        const QString skin = scratch.dataDir() + QStringLiteral("/skins/cases/");
        // The configuration file goes to config/skin under the same data directory, where the
        // reader looks for it. A failed copy or write gives an empty string, which callers such as
        // loadFileJoinsAsGiven check.
        if (!SkinScratch::copyTree(QStringLiteral(FIXTURES_DIR "/skins/cases"), skin)
            || !SkinScratch::write(scratch.dataDir() + QStringLiteral("/config/skin/configwindow.xml"),
                                   caseConfigWindow))
            return QString();
        return skin;
    }

    // The path has to be set before loadFile. The second argument of loadFile is the folder that
    // image names are joined to, here the same skin folder.
    static void loadCases(SkinXMLParser &reader, const QString &skin)
    {
        reader.setPath(skin);
        reader.loadFile(QStringLiteral("cases.xml"), skin);
    }

    // A skin folder holding one skin file of the given content.
    static QString writeSkin(const SkinScratch &scratch, const QByteArray &content,
                             const QString &name = QStringLiteral("single"))
    {
        // Lays the skin out as skins/<name>/<name>.xml, so loadFile("single.xml", skin) finds it.
        // An empty string means the write failed.
        const QString skin = scratch.dataDir() + QStringLiteral("/skins/") + name + QLatin1Char('/');
        return SkinScratch::write(skin + name + QStringLiteral(".xml"), content) ? skin : QString();
    }

private slots:
    // The two skins shipped with the project, each checked against everything the application asks
    // of a skin.
    void projectSkinsAreComplete_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("standard2") << "standard2";
        QTest::newRow("standard") << "standard";
    }

    // Loads a real project skin and checks that every image, size, control, icon list and page it
    // names exists. A skin missing any of them fails here.
    void projectSkinsAreComplete()
    {
        QFETCH(QString, name);
        SkinScratch scratch;
        // The data directory is pointed at the project data after the scratch is made and before
        // the reader is built. The configuration window file is then taken from the project, not
        // from the empty scratch.
        BaseUtils::setDataDir(projectData());
        SkinXMLParser reader;
        const QString skin = projectData() + QStringLiteral("/skins/") + name + QLatin1Char('/');
        reader.setPath(skin);
        reader.loadFile(name + QStringLiteral(".xml"), skin);
        QVERIFY(reader.checkXML());

        // QVERIFY inside a lambda only returns from the lambda on failure, but the failure is
        // still recorded for the test. owned() frees the images whatever the outcome.
        const auto verifyImages = [](AppImages *record) {
            const QSharedPointer<AppImages> images = owned(record);
            for (QImage *image : {images->getMask(), images->getTopLeft(), images->getTopRight(),
                                  images->getBottomLeft(), images->getBottomRight(), images->getLeft(),
                                  images->getRight(), images->getTop(), images->getBottom()})
                QVERIFY(image && !image->isNull());
        };
        verifyImages(reader.getMainWindowAllImages());
        verifyImages(reader.getChatWindowAllImages());
        verifyImages(reader.getConfigWindowAllImages());
        // Each of the three windows needs positive full sizes, a minimum width, an existing grip
        // file, at least one grip position and a title record.
        for (const QString &window : {QStringLiteral("mainwindow"), QStringLiteral("chatwindow"),
                                      QStringLiteral("configwindow")}) {
            const QSharedPointer<AppSizes> sizes = owned(reader.getAllSizes(window));
            QVERIFY(sizes->getFullWidth() > 0 && sizes->getFullHeight() > 0);
            QVERIFY(sizes->getMinWidth() > 0);
            QVERIFY(QFileInfo::exists(reader.getGripFile(window)));
            QVERIFY(!reader.getGripPositions(window).isEmpty());
            QVERIFY(owned(reader.getTitleProperties(window, QStringLiteral("title"))));
        }

        // Every button state, normal, hover, pressed and alternative, has to name a real file, and
        // the file name is printed when one does not.
        const auto verifyButton = [](AppButtons *record) {
            const QSharedPointer<AppButtons> button = owned(record);
            QVERIFY(button);
            QVERIFY(button->getWidth() > 0 && button->getHeight() > 0);
            for (const QString &file : {button->getFile(), button->getOverFile(),
                                        button->getMousePressedFile(), button->getAlternativeFile()})
                QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        };
        for (const char *button : {"closebutton", "minimizebutton", "menubutton"})
            verifyButton(reader.getMainWindowButtonProperties(QLatin1String(button)));
        for (const char *button : {"closebutton", "minimizebutton", "sendbutton"})
            verifyButton(reader.getChatWindowButtonProperties(QLatin1String(button)));
        verifyButton(reader.getConfigWindowButtonProperties(QStringLiteral("closebutton")));

        // The third argument is true only until a "chat" button is stored. Chat comes first in the
        // list, so only the first tab asks for it. In tabButtons, a call with false came back with
        // zero placement.
        AppTabChangedButtons tabs;
        for (const char *tab : {"chat", "community", "mail", "rss", "blog"}) {
            AppButtons *button = reader.getButtonPropertiesForTabChangeButton(
                QStringLiteral("tabchangebutton"), QLatin1String(tab), tabs.getAppButton(QStringLiteral("chat")) == nullptr);
            QVERIFY(button);
            QVERIFY(QFileInfo(button->getFile()).isFile() && QFileInfo(button->getOverFile()).isFile()
                    && QFileInfo(button->getMousePressedFile()).isFile());
            tabs.setAppButton(QLatin1String(tab), button);
        }
        // The group's width comes from the buttons stored in it, so at least one tab must carry a
        // positive width.
        QVERIFY(tabs.getWidth() > 0);

        const QSharedPointer<AppStatusButtons> status =
            owned(reader.getStatusButton(QStringLiteral("statusbutton")));
        QVERIFY(status);
        for (const QString &file : {status->getAvailableImage(), status->getAwayImage(),
                                    status->getInvisibleImage(), status->getOfflineImage()})
            QVERIFY(QFileInfo(file).isFile());
        QVERIFY(QFileInfo(reader.getSpinnerImage()).isFile());

        // loadAllIcons fills the four filter lists, and each one must have a "default" entry whose
        // enabled and disabled files both exist.
        QVERIFY(reader.loadAllIcons());
        for (const auto *icons : {reader.getCommunityFilterIcons(), reader.getMailFilterIcons(),
                                  reader.getRssFilterIcons(), reader.getBlogFilterIcons()}) {
            QVERIFY(icons->contains(QStringLiteral("default")));
            for (const auto &pair : *icons)
                QVERIFY(QFileInfo(pair.first).isFile() && QFileInfo(pair.second).isFile());
        }
        QVERIFY(QFileInfo(reader.getOverlayIcons()->value(QStringLiteral("error"))).isFile());
        QVERIFY(reader.loadBookmarkIcons());
        // Exactly five bookmark icons, one per tab. Their names are relative to the skin folder,
        // hence skin + icon below.
        QCOMPARE(reader.getBookmarkIcons()->size(), 5);
        for (const QString &icon : *reader.getBookmarkIcons())
            QVERIFY(QFileInfo(skin + icon).isFile());
        for (int width : reader.getBookmarkIconsWidth())
            QVERIFY(width > 0);
        QVERIFY(QFileInfo(reader.getPathStatusIcons() + QStringLiteral("available.png")).isFile());

        // Every state has an image in the common protocol folder, and every network icon
        // of the chat bar has its default.
        for (int state = Protocol::StateUnset; state <= Protocol::StatePrimitives; ++state) {
            const QString image = ProtocolStatusImage::imageName(Protocol::State(state));
            QVERIFY(QFileInfo(skin + QStringLiteral("protocols/default/") + image + QStringLiteral(".png")).isFile());
        }
        // The empty suffix checks the plain chat_default.png; the others are the per-state
        // variants.
        for (const char *suffix : {"", "_offline", "_online", "_busy", "_invisible"})
            QVERIFY(QFileInfo(skin + QStringLiteral("css/img/protocols/default/chat_default")
                              + QLatin1String(suffix) + QStringLiteral(".png"))
                        .isFile());

        // getContent returns the skin's window_content.html page. The page must carry the ids and
        // text class the application looks up.
        const QString content = reader.getContent();
        QVERIFY(content.contains(QStringLiteral("description_left_text")));
        QVERIFY(content.contains(QStringLiteral("id=\"advertbanner\"")));
        QVERIFY(content.contains(QStringLiteral("id=\"list\"")));
        QVERIFY(QFileInfo(skin + name + QStringLiteral("_screenshot.png")).isFile());
    }

    // A row gives the language set on the reader, which of the two files exist in a "pl" folder,
    // the expected marker read from lang.xml and the expected page. Base files are always present.
    void languageFolders_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("languageFiles");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("content");

        const QStringList both{QStringLiteral("lang.xml"), QStringLiteral("window_content.html")};
        QTest::newRow("no language") << QString() << both << "base" << "base page\n";
        QTest::newRow("complete language folder") << "pl" << both << "pl" << "pl page\n";
        // Once the language folder exists it is used for both files, with no fallback. Without
        // pl/lang.xml nothing is loaded, so the marker is a null string, while the page still
        // comes from pl.
        QTest::newRow("language folder without the skin file")
            << "pl" << QStringList{QStringLiteral("window_content.html")} << QString() << "pl page\n";
        // The reverse case: the skin file is read from pl, and the missing pl page gives a null
        // string rather than the base page.
        QTest::newRow("language folder without the page")
            << "pl" << QStringList{QStringLiteral("lang.xml")} << "pl" << QString();
        // A language with no folder, and a language containing "..", both leave the base files in
        // use.
        QTest::newRow("no such folder") << "de" << both << "base" << "base page\n";
        QTest::newRow("language refused") << "../lang" << both << "base" << "base page\n";
    }

    void languageFolders()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, languageFiles);
        QFETCH(QString, marker);
        QFETCH(QString, content);
        SkinScratch scratch;
        const QString skin = scratch.dataDir() + QStringLiteral("/skins/lang/");
        // Wraps a marker value into a minimal skin file, so each folder can be told apart by what
        // getElementValue returns.
        const auto skinFile = [](const char *value) -> QByteArray {
            return QByteArray("<skin><marker><value>") + value + "</value></marker></skin>";
        };
        QVERIFY(SkinScratch::write(skin + QStringLiteral("lang.xml"), skinFile("base")));
        QVERIFY(SkinScratch::write(skin + QStringLiteral("window_content.html"), "base page\n"));
        if (languageFiles.contains(QStringLiteral("lang.xml")))
            QVERIFY(SkinScratch::write(skin + QStringLiteral("pl/lang.xml"), skinFile("pl")));
        if (languageFiles.contains(QStringLiteral("window_content.html")))
            QVERIFY(SkinScratch::write(skin + QStringLiteral("pl/window_content.html"), "pl page\n"));

        SkinXMLParser reader;
        reader.setPath(skin);
        reader.setLanguage(language);
        // getLanguage returns the language exactly as set, including "../lang", which loading then
        // refuses.
        QCOMPARE(reader.getLanguage(), language);
        reader.loadFile(QStringLiteral("lang.xml"), skin);
        QCOMPARE(reader.getElementValue(QStringLiteral("marker"), QStringLiteral("value")), marker);
        QCOMPARE(reader.getContent(), content);
    }

    // The page is decoded as UTF-8 with CRLF turned into LF, and it is read anew on each call, so
    // the second write shows up without loading the skin again.
    void contentKeepsLineFeedsOnlyAndIsReadEachTime()
    {
        SkinScratch scratch;
        const QString skin = writeSkin(scratch, "<skin/>");
        QVERIFY(SkinScratch::write(skin + QStringLiteral("window_content.html"),
                                   "<html>\r\n<body>\xc5\x82</body>\r\n</html>\r\n"));
        SkinXMLParser reader;
        reader.setPath(skin);
        reader.loadFile(QStringLiteral("single.xml"), skin);
        // The bytes C5 82 in the file come back as U+0142, and each "\r\n" becomes "\n".
        QCOMPARE(reader.getContent(), QStringLiteral("<html>\n<body>\u0142</body>\n</html>\n"));
        QVERIFY(SkinScratch::write(skin + QStringLiteral("window_content.html"), "second"));
        QCOMPARE(reader.getContent(), QStringLiteral("second"));
    }

    // loadFile joins the path and the file name without tidying them, apart from making sure the
    // path ends with "/".
    void loadFileJoinsAsGiven()
    {
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        QVERIFY(!skin.isEmpty());
        // The case folder without its trailing "/".
        const QString withoutSlash = skin.left(skin.size() - 1);

        SkinXMLParser reader;
        reader.setPath(withoutSlash);
        QCOMPARE(reader.getPath(), withoutSlash);
        // With an empty folder argument, image names are joined to "/" alone, as the status
        // button's away image shows below. Its name is empty in cases.xml, as
        // statusButtonTitleSpinnerAndGrips sees when it gets the folder alone.
        reader.loadFile(QStringLiteral("cases.xml"), QString());
        // loadFile has appended "/" to the path that setPath stored as given.
        QCOMPARE(reader.getPath(), skin);
        QVERIFY(reader.checkXML());
        // An empty image directory becomes "/".
        QCOMPARE(owned(reader.getStatusButton(QStringLiteral("statusbutton")))->getAwayImage(),
                 QStringLiteral("/"));

        // A trailing backslash is not taken as a separator: "/" is still appended, giving "\\/".
        reader.setPath(withoutSlash + QLatin1Char('\\'));
        reader.loadFile(QStringLiteral("cases.xml"), skin);
        QCOMPARE(reader.getPath(), withoutSlash + QStringLiteral("\\/"));

        // The name is joined as given: without its ending nothing is found.
        reader.setPath(skin);
        // No ".xml" is added, so the file is not found and the skin is not valid.
        reader.loadFile(QStringLiteral("cases"), skin);
        QVERIFY(!reader.checkXML());
    }

    // Each name carries a folder part, whether parent, subfolder, backslash or "..", and must be
    // refused before any file is opened.
    void fileNamesWithFoldersRefused_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("parent") << "../cases/cases.xml";
        QTest::newRow("subfolder") << "sub/cases.xml";
        QTest::newRow("backslash") << "sub\\cases.xml";
        QTest::newRow("dots") << "..";
    }

    // A valid skin is loaded first, so the test can show that a refused name clears it. The reader
    // ends up invalid, with a left margin of 0 and exactly one refusal in the log.
    void fileNamesWithFoldersRefused()
    {
        QFETCH(QString, fileName);
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        // The copy under sub gives names such as sub/cases.xml a real file to reach, so a missing
        // file does not explain the result.
        QVERIFY(SkinScratch::copyTree(QStringLiteral(FIXTURES_DIR "/skins/cases"), skin + QStringLiteral("sub")));
        SkinXMLParser reader;
        loadCases(reader, skin);
        QVERIFY(reader.checkXML());
        LogCapture log;
        reader.setPath(skin + QStringLiteral("sub/"));
        reader.loadFile(fileName, skin);
        QVERIFY(!reader.checkXML());
        QCOMPARE(reader.getLeftMargin(QStringLiteral("mainwindow")), 0);
        QCOMPARE(log.matching(QStringLiteral("Skin file name refused")).size(), 1);
    }

    // getInstance returns the same reader until deleteInstance, after which a new one is built.
    void singleton()
    {
        // Each reader built here logs one complaint about the missing configwindow.xml, so two
        // builds give the two lines counted below.
        SkinScratch scratch; // no configuration window file
        LogCapture log;
        SkinXMLParser *first = SkinXMLParser::getInstance();
        QCOMPARE(SkinXMLParser::getInstance(), first);
        first->setPath(QStringLiteral("/first/"));
        SkinXMLParser::deleteInstance();
        SkinXMLParser *second = SkinXMLParser::getInstance();
        QVERIFY(second != first);
        // The reader let go still answers.
        QCOMPARE(first->getPath(), QStringLiteral("/first/"));
        // The new reader starts with an empty path and does not share state with the reader that
        // was let go.
        QCOMPARE(second->getPath(), QString());
        QCOMPARE(log.matching(QStringLiteral("configwindow.xml")).filter(QStringLiteral("line")).size(), 2);
        // deleteInstance is called twice in a row, and the next getInstance must still hand out a
        // new reader.
        SkinXMLParser::deleteInstance();
        SkinXMLParser::deleteInstance();
        QVERIFY(SkinXMLParser::getInstance() != second);
    }

    // Rows give the skin text, the expected result of checkXML and whether the format warning is
    // logged. A null text means nothing is loaded at all.
    void checkXML_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("logged");

        const QString chat = QStringLiteral("<chatwindow>") + frame() + QStringLiteral("</chatwindow>");
        const QString main = QStringLiteral("<mainwindow>") + frame() + QStringLiteral("</mainwindow>");
        // Only two cases log the warning: nothing loaded, and a root element other than exactly
        // "skin". Every other failure returns false without logging.
        QTest::newRow("nothing loaded") << QString() << false << true;
        // Whitespace before the main window is allowed. A comment or "x" in that place fails, as
        // the next two rows show.
        QTest::newRow("complete") << "<skin>\n  " + main + "\n  " + chat + "\n</skin>" << true << false;
        QTest::newRow("root in another case") << "<Skin>" + main + chat + "</Skin>" << false << true;
        QTest::newRow("comment before the main window")
            << "<skin><!-- main -->" + main + chat + "</skin>" << false << false;
        QTest::newRow("text before the main window") << "<skin>x" + main + chat + "</skin>" << false << false;
        QTest::newRow("no chat window") << "<skin>" + main + "</skin>" << false << false;
        // The chat window need not follow the main window directly. Other elements and comments
        // may sit between them, but the order of the two windows is fixed.
        QTest::newRow("something between") << "<skin>" + main + "<other/><!--c-->" + chat + "</skin>"
                                           << true << false;
        QTest::newRow("chat window first") << "<skin>" + chat + main + "</skin>" << false << false;
        QTest::newRow("more elements")
            << "<skin><mainwindow><show>1</show>" + frame() + "<b><file>x</file></b></mainwindow>" + chat
                   + "</skin>"
            << true << false;
        // A required element inside another element does not count. Frame elements must be direct
        // children of the window.
        QTest::newRow("element wrapped")
            << "<skin><mainwindow>" + frame(QStringLiteral("mask")) + "<g><mask/></g></mainwindow>" + chat
                   + "</skin>"
            << false << false;
        QTest::newRow("chat window lacks one")
            << "<skin>" + main + "<chatwindow>" + frame(QStringLiteral("bottomrightimage"))
                   + "</chatwindow></skin>"
            << false << false;
        // Only the first main window is checked, so a bare second one after the chat window
        // changes nothing.
        QTest::newRow("second main window ignored")
            << "<skin>" + main + chat + "<mainwindow/></skin>" << true << false;
    }

    void checkXML()
    {
        QFETCH(QString, content);
        QFETCH(bool, valid);
        QFETCH(bool, logged);
        SkinScratch scratch;
        SkinXMLParser reader;
        // With a null row no skin is loaded, so checkXML runs on a fresh reader.
        if (!content.isNull()) {
            const QString skin = writeSkin(scratch, content.toUtf8());
            reader.setPath(skin);
            reader.loadFile(QStringLiteral("single.xml"), skin);
        }
        // The capture starts after loading, so it counts only what checkXML itself logs.
        LogCapture log;
        QCOMPARE(reader.checkXML(), valid);
        QCOMPARE(log.matching(QStringLiteral("Zły format pliku: ")).size(), logged ? 1 : 0);
        // When the warning comes from a loaded file, it also names single.xml.
        if (logged && !content.isNull())
            QVERIFY(log.matching(QStringLiteral("single.xml")).size() == 1);
    }

    // Lookups in cases.xml. Going by the rows, the value is the text of the element's first child
    // node. A comment first gives "comment", CDATA gives its raw text, an element first gives
    // null, a comment splitting the text leaves "first", spaces are kept and entities are
    // resolved.
    void elementValues_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("value");

        QTest::newRow("plain") << "mainwindow" << "left" << "10";
        QTest::newRow("absent") << "mainwindow" << "nothing" << QString();
        // The configwindow element comes from the configuration file written by prepareCases,
        // giving 11. The next row shows that the window name is matched with its case.
        QTest::newRow("configuration window file") << "configwindow" << "left" << "11";
        QTest::newRow("window name in another case") << "ConfigWindow" << "left" << QString();
        QTest::newRow("comment first") << "odd" << "left" << "comment";
        QTest::newRow("CDATA") << "odd" << "cdata" << "raw <text>";
        QTest::newRow("element first") << "odd" << "nested" << QString();
        QTest::newRow("split by a comment") << "odd" << "split" << "first";
        QTest::newRow("untrimmed") << "odd" << "spaced" << "  padded  ";
        QTest::newRow("references") << "odd" << "entities" << QStringLiteral("a & b \u0142");
        // An empty element name matches the window's first element, which is why it gives the same
        // "comment" as the "comment first" row.
        QTest::newRow("empty name: first element") << "odd" << "" << "comment";
        QTest::newRow("empty window") << "empty" << "left" << QString();
        QTest::newRow("no such window") << "nowindow" << "left" << QString();
        // "file" sits inside a button element, and only direct children of the window are
        // searched, so it is not found.
        QTest::newRow("only direct children") << "mainwindow" << "file" << QString();
    }

    void elementValues()
    {
        QFETCH(QString, window);
        QFETCH(QString, element);
        QFETCH(QString, value);
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;
        loadCases(reader, skin);
        const QString found = reader.getElementValue(window, element);
        QCOMPARE(found, value);
        // QCOMPARE treats null and empty strings alike, so nullness is checked on its own to tell
        // an absent element from an empty one.
        QCOMPARE(found.isNull(), value.isNull());
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("window");
        // outer top, bottom, left, right; left, right, top, bottom; minimum width, height;
        // full width, height; dock edges left, right, top, bottom
        QTest::addColumn<QList<int>>("values");
        // Full width is outer left + left + outer right + right: 2 + 10 + 3 + 4 = 19. Full height
        // is 1 + 2 + 7 + 8 = 18. Minimum sizes are read as given. Dock edges default to -1, while
        // the main window gives 0 for left and right.
        QTest::newRow("main window") << "mainwindow"
                                     << QList<int>{1, 2, 2, 3, 10, 4, 7, 8, 100, 50, 19, 18, 0, 0, -1, -1};
        QTest::newRow("nothing given") << "empty"
                                       << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1};
        // A negative number is kept: top -4 with every other vertical part at 0 gives a full
        // height of -4.
        QTest::newRow("odd numbers") << "odd"
                                     << QList<int>{0, 0, 0, 0, 0, 0, -4, 0, 0, 0, 0, -4, -1, -1, -1, -1};
        // The configuration window's values come from caseConfigWindow: 1 + 11 = 12 for full
        // width, and nothing vertical.
        QTest::newRow("configuration window") << "configwindow"
                                              << QList<int>{0, 0, 1, 0, 11, 0, 0, 0, 0, 0, 12, 0, -1, -1, -1, -1};
    }

    void sizes()
    {
        QFETCH(QString, window);
        QFETCH(QList<int>, values);
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;
        loadCases(reader, skin);
        const QSharedPointer<AppSizes> s = owned(reader.getAllSizes(window));
        const QList<int> read{s->getOuterTop(),     s->getOuterBottom(),  s->getOuterLeft(),
                              s->getOuterRight(),   s->getLeft(),         s->getRight(),
                              s->getTop(),          s->getBottom(),       s->getMinWidth(),
                              s->getMinHeight(),    s->getFullWidth(),    s->getFullHeight(),
                              s->getDockEdgeLeft(), s->getDockEdgeRight(), s->getDockEdgeTop(),
                              s->getDockEdgeBottom()};
        QCOMPARE(read, values);
        // The single margin getters must agree with the left, right, top and bottom in the sizes
        // record.
        QCOMPARE(reader.getLeftMargin(window), values.at(4));
        QCOMPARE(reader.getRightMargin(window), values.at(5));
        QCOMPARE(reader.getTopMargin(window), values.at(6));
        QCOMPARE(reader.getBottomMargin(window), values.at(7));
    }

    void showAndMenuStyles()
    {
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;
        // Before any skin is loaded, the menu style is a pair of null strings, not empty ones.
        QCOMPARE(reader.getMainMenuStyle(), qMakePair(QString(), QString()));
        QVERIFY(reader.getMainMenuStyle().first.isNull());
        loadCases(reader, skin);
        QCOMPARE(reader.getShowValue(QStringLiteral("mainwindow")), 3);
        // A window without a show element gives 0.
        QCOMPARE(reader.getShowValue(QStringLiteral("odd")), 0);
        QCOMPARE(reader.getMainMenuStyle(),
                 qMakePair(QStringLiteral("bar style"), QStringLiteral("menu style")));
    }

    // The case skin's main window names one frame image per way a name can be written. Only names
    // that stay inside the skin folder are opened.
    void frameImages()
    {
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        // Images of 2x3 sit at the paths the kept names resolve to. Their size proves which file
        // was read.
        for (const char *file : {"sub/mask.png", "frame/left.png", "frame/topleft.png", "frame/topright.png"})
            QVERIFY(SkinScratch::writeImage(skin + QLatin1String(file), QSize(2, 3)));
        // This image exists just outside the skin. The name that reaches it with ".." must still
        // be refused.
        QVERIFY(SkinScratch::writeImage(scratch.dataDir() + QStringLiteral("/skins/outside.png")));
        // The 5x5 mask for the configuration window sits in config/skin, the folder its file names
        // are joined to.
        QVERIFY(SkinScratch::writeImage(scratch.dataDir() + QStringLiteral("/config/skin/cmask.png"),
                                        QSize(5, 5)));
        SkinXMLParser reader;
        loadCases(reader, skin);
        LogCapture log;
        const QSharedPointer<AppImages> images = owned(reader.getMainWindowAllImages());
        QCOMPARE(images->getMask()->size(), QSize(2, 3));
        QCOMPARE(images->getLeft()->size(), QSize(2, 3));
        QCOMPARE(images->getTopLeft()->size(), QSize(2, 3));  // ".." back into the skin
        QCOMPARE(images->getTopRight()->size(), QSize(2, 3)); // a subfolder and back
        // An empty name, like a refused one, gives a null pointer. A kept name whose file is
        // missing gives an image object that is null.
        QVERIFY(!images->getRight());                         // empty
        QVERIFY(!images->getTop());                           // absolute
        QVERIFY(!images->getBottom());                        // ".." out of the skin
        QVERIFY(!images->getBottomRight());                   // a drive
        QVERIFY(images->getBottomLeft() && images->getBottomLeft()->isNull()); // missing file
        // One log line each for the absolute name, the ".." that leaves the skin and the drive
        // name. The empty name logs nothing.
        QCOMPARE(log.matching(QStringLiteral("outside its folder")).size(), 3);

        // The configuration window's images come from its own folder.
        const QSharedPointer<AppImages> config = owned(reader.getConfigWindowAllImages());
        QCOMPARE(config->getMask()->size(), QSize(5, 5));
        QVERIFY(!config->getLeft());
        const QSharedPointer<AppImages> chat = owned(reader.getChatWindowAllImages());
        // The chat window in cases.xml gives no usable mask, so the pointer is null.
        QVERIFY(!chat->getMask());
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("relativeTo");
        QTest::addColumn<QList<int>>("placement"); // x, y, width, height
        // file, over, alternative, pressed, alternative over, alternative pressed; names
        // below the image directory ("" is the directory alone)
        QTest::addColumn<QStringList>("files");

        // Rows give the window, the button element, whether it exists, its relativeTo, its
        // placement and its six file names. Each name is joined to the skin folder in buttons().
        QTest::newRow("grouped")
            << "mainwindow" << "closebutton" << true << "topright" << QList<int>{-24, 8, 18, 18}
            << QStringList{"close.png", "close_over.png", "close_alt.png", "close_pressed.png",
                           "close_alt_over.png", "close_alt_pressed.png"};
        QTest::newRow("no values") << "mainwindow" << "plainbutton" << true << QString()
                                   << QList<int>{0, 0, 0, 0} << QStringList{"", "", "", "", "", ""};
        // States that are not given fall back to the normal file, while over keeps its own
        // hover_over.png.
        QTest::newRow("hover only")
            << "mainwindow" << "hoverbutton" << true << QString() << QList<int>{0, 0, 0, 0}
            << QStringList{"hover.png", "hover_over.png", "hover.png", "hover.png", "hover.png", "hover.png"};
        // The pressed name stays as written, "sub/../pressed.png", without folding the "..". The
        // names that would leave the folder end up as the folder alone.
        QTest::newRow("names outside the folder")
            << "mainwindow" << "escapingbutton" << true << QString() << QList<int>{0, 0, 0, 0}
            << QStringList{"", "", "", "sub/../pressed.png", "", ""};
        // When a value is given twice, the first in document order wins, giving width 1.
        QTest::newRow("first in document order") << "mainwindow" << "twice" << true << QString()
                                                 << QList<int>{0, 0, 1, 0}
                                                 << QStringList{"", "", "", "", "", ""};
        QTest::newRow("numbers") << "mainwindow" << "numbers" << true << QString()
                                 << QList<int>{0, 7, 0, -4} << QStringList{"", "", "", "", "", ""};
        QTest::newRow("chat window") << "chatwindow" << "closebutton" << true << QString()
                                     << QList<int>{0, 0, 0, 0}
                                     << QStringList{"chat_close.png", "chat_close.png", "chat_close.png",
                                                    "chat_close.png", "chat_close.png", "chat_close.png"};
        // "ConfigWindow" is not the configwindow from the configuration file. It is looked up in
        // the skin, so its files are joined to the skin folder.
        QTest::newRow("window name in another case")
            << "ConfigWindow" << "closebutton" << true << QString() << QList<int>{0, 0, 0, 0}
            << QStringList{"skin_close.png", "skin_close.png", "skin_close.png", "skin_close.png",
                           "skin_close.png", "skin_close.png"};
        QTest::newRow("missing element") << "mainwindow" << "nosuchbutton" << false << QString()
                                         << QList<int>() << QStringList();
        QTest::newRow("missing window") << "nowindow" << "closebutton" << false << QString()
                                        << QList<int>() << QStringList();
    }

    void buttons()
    {
        QFETCH(QString, window);
        QFETCH(QString, element);
        QFETCH(bool, exists);
        QFETCH(QString, relativeTo);
        QFETCH(QList<int>, placement);
        QFETCH(QStringList, files);
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;
        loadCases(reader, skin);
        // isButton must agree with whether getButtonProperties returns a record.
        QCOMPARE(reader.isButton(window, element), exists);
        const QSharedPointer<AppButtons> button = owned(reader.getButtonProperties(window, element));
        QCOMPARE(bool(button), exists);
        if (!exists)
            return;
        QCOMPARE(button->getRelativeTo(), relativeTo);
        QCOMPARE((QList<int>{button->getXPosition(), button->getYPosition(), button->getWidth(),
                             button->getHeight()}),
                 placement);
        QStringList paths;
        // Every expected name is joined to the skin folder. An empty name therefore expects the
        // folder alone.
        for (const QString &file : files)
            paths << skin + file;
        QCOMPARE((QStringList{button->getFile(), button->getOverFile(), button->getAlternativeFile(),
                              button->getMousePressedFile(), button->getAlternativeOverFile(),
                              button->getAlternativePressedFile()}),
                 paths);
    }

    // The configuration window's controls are read from configwindow.xml and joined to
    // data/config/skin, not to the skin folder.
    void configurationWindowControls()
    {
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;
        loadCases(reader, skin);
        const QString config = scratch.dataDir() + QStringLiteral("/config/skin/");
        QCOMPARE(owned(reader.getConfigWindowButtonProperties(QStringLiteral("closebutton")))->getFile(),
                 config + QStringLiteral("cclose.png"));
        QCOMPARE(reader.getGripFile(QStringLiteral("configwindow")), config + QStringLiteral("cgrip.png"));
        QCOMPARE(owned(reader.getConfigWindowTitleProperties(QStringLiteral("title")))->getColor(),
                 QStringLiteral("red"));
        // The chat window has no title element in the case skin, so a null record comes back.
        QVERIFY(!owned(reader.getChatWindowTitleProperties(QStringLiteral("title"))));
    }

    // The data directory's name holds a backslash. The close button path comes back with slashes
    // only, while the grip path keeps the backslash.
    void backslashesInTheConfigurationFolder()
    {
        SkinScratch scratch;
        const QString data = scratch.dataDir() + QStringLiteral("/we\\ird");
        QVERIFY(SkinScratch::write(data + QStringLiteral("/config/skin/configwindow.xml"), caseConfigWindow));
        // Set before the reader is built, since the configuration file is read during
        // construction.
        BaseUtils::setDataDir(data);
        SkinXMLParser reader;
        const QString button =
            owned(reader.getConfigWindowButtonProperties(QStringLiteral("closebutton")))->getFile();
        QVERIFY(!button.contains(QLatin1Char('\\')));
        QVERIFY(button.endsWith(QStringLiteral("/we/ird/config/skin/cclose.png")));
        QVERIFY(reader.getGripFile(QStringLiteral("configwindow")).contains(QLatin1Char('\\')));
    }

    // Tab buttons are read per tab below a named control. The third argument decides whether
    // placement is filled in.
    void tabButtons()
    {
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;
        loadCases(reader, skin);
        const QString tab = QStringLiteral("tabbutton");
        // The raw value comes back as written, without the skin folder.
        QCOMPARE(reader.getButtonValuesForTabChangeButton(tab, QStringLiteral("chat"), QStringLiteral("file")),
                 QStringLiteral("tab_chat.png"));

        AppButtons *chat = reader.getButtonPropertiesForTabChangeButton(tab, QStringLiteral("chat"), true);
        QVERIFY(chat);
        // The first width below the control, here inside the first tab.
        QCOMPARE(chat->getWidth(), 30);
        QCOMPARE(chat->getXPosition(), 5);
        QCOMPARE(chat->getRelativeTo(), QStringLiteral("bottomleft"));
        QCOMPARE(chat->getFile(), skin + QStringLiteral("tab_chat.png"));
        QCOMPARE(chat->getOverFile(), skin + QStringLiteral("tab_chat.png"));
        QCOMPARE(chat->getMousePressedFile(), skin + QStringLiteral("tab_chat_pressed.png"));
        QVERIFY(chat->getAlternativeFile().isNull());

        // With false, placement stays at zero and relativeTo is empty, even though the first width
        // lies inside the first tab.
        AppButtons *mail = reader.getButtonPropertiesForTabChangeButton(tab, QStringLiteral("mail"), false);
        QVERIFY(mail);
        QCOMPARE((QList<int>{mail->getXPosition(), mail->getYPosition(), mail->getWidth(), mail->getHeight()}),
                 (QList<int>{0, 0, 0, 0}));
        QVERIFY(mail->getRelativeTo().isEmpty());
        // A missing normal file gives an empty but non-null string, while the alternative over and
        // pressed files stay null.
        QVERIFY(mail->getFile().isEmpty() && !mail->getFile().isNull());
        QVERIFY(mail->getOverFile().isEmpty() && mail->getMousePressedFile().isEmpty());
        QVERIFY(mail->getAlternativeOverFile().isNull() && mail->getAlternativePressedFile().isNull());

        const QSharedPointer<AppButtons> blog =
            owned(reader.getButtonPropertiesForTabChangeButton(tab, QStringLiteral("blog"), true));
        QVERIFY(blog->getFile().isEmpty());
        // An unknown control gives a null pointer.
        QVERIFY(!reader.getButtonPropertiesForTabChangeButton(QStringLiteral("nosuch"),
                                                              QStringLiteral("chat"), true));

        AppTabChangedButtons group;
        group.setAppButton(QStringLiteral("chat"), chat);
        group.setAppButton(QStringLiteral("mail"), mail);
        // Chat carries 30 and mail 0, and the group reports 30.
        QCOMPARE(group.getWidth(), 30);
        QCOMPARE(group.getAppButton(QStringLiteral("mail")), mail);
    }

    void statusButtonTitleSpinnerAndGrips()
    {
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;

        // Before a skin is loaded.
        const QSharedPointer<AppElementSizes> none = owned(reader.getSpinnerSizes());
        QVERIFY(none && none->getRelativeTo().isNull() && none->getWidth() == 0 && none->getXPosition() == 0);
        QCOMPARE(reader.getSpinnerImage(), QString());
        QVERIFY(!owned(reader.getMainWindowButtonProperties(QStringLiteral("closebutton"))));
        QVERIFY(!owned(reader.getStatusButton(QStringLiteral("statusbutton"))));
        QVERIFY(reader.getGripPositions(QStringLiteral("mainwindow")).isEmpty());

        loadCases(reader, skin);
        const QSharedPointer<AppStatusButtons> status = owned(reader.getStatusButton(QStringLiteral("statusbutton")));
        QCOMPARE(status->getRelativeTo(), QStringLiteral("R"));
        QCOMPARE(status->getWidth(), 16);
        QCOMPARE(status->getAvailableImage(), skin + QStringLiteral("on.png"));
        // The status images without a name come back as the skin folder alone.
        QCOMPARE(status->getAwayImage(), skin);
        QCOMPARE(status->getInvisibleImage(), skin);
        QCOMPARE(status->getOfflineImage(), skin);
        QVERIFY(!owned(reader.getStatusButton(QStringLiteral("nosuch"))));

        const QSharedPointer<AppTitleLabel> title = owned(reader.getMainWindowTitleProperties(QStringLiteral("title")));
        QCOMPARE(title->getColor(), QStringLiteral("#fff"));
        QCOMPARE(title->getFont(), QStringLiteral("Sans"));
        QCOMPARE(title->getFontSize(), 11);
        QCOMPARE((QList<int>{title->getXPosition(), title->getYPosition(), title->getWidth(), title->getHeight()}),
                 (QList<int>{3, 4, 100, 20}));
        QCOMPARE(title->getRelativeTo(), QStringLiteral("topleft"));

        const QSharedPointer<AppElementSizes> spinner = owned(reader.getSpinnerSizes());
        QCOMPARE(spinner->getRelativeTo(), QStringLiteral("topright"));
        QCOMPARE((QList<int>{spinner->getXPosition(), spinner->getYPosition(), spinner->getWidth(),
                             spinner->getHeight()}),
                 (QList<int>{-40, 6, 16, 17}));
        // The spinner image is joined with an extra "/" after the folder. namesStayInTheirFolder
        // expects the same form.
        QCOMPARE(reader.getSpinnerImage(), skin + QStringLiteral("/img/spin.png"));

        QCOMPARE(reader.getGripFile(QStringLiteral("mainwindow")), skin + QStringLiteral("grip.png"));
        QCOMPARE(reader.getGripFile(QStringLiteral("chatwindow")), skin + QStringLiteral("chat_grip.png"));
        // The single grip position is null here, while the map form holds the one position the
        // window gives.
        QVERIFY(reader.getGripPosition(QStringLiteral("mainwindow")).isNull());
        QCOMPARE(reader.getGripPositions(QStringLiteral("mainwindow")),
                 (QMap<QString, QString>{{QStringLiteral("lefttop"), QStringLiteral("1,1")}}));
        QCOMPARE(reader.getGripPositions(QStringLiteral("chatwindow")),
                 (QMap<QString, QString>{{QStringLiteral("leftbottom"), QStringLiteral("2,2")}}));
    }

    // Icon lists are read from folders below the path set on the reader. No skin file needs to be
    // loaded.
    void moduleIcons()
    {
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;
        // The pointer is taken before loading and compared after it, so loadAllIcons fills the
        // same map in place and a held pointer stays valid.
        SkinXMLParser::FilterIcons *community = reader.getCommunityFilterIcons();
        reader.setPath(skin);
        QVERIFY(reader.loadAllIcons());
        QCOMPARE(reader.getCommunityFilterIcons(), community);

        const QString dir = skin + QStringLiteral("/communityicons/");
        // Names come back in QString order, so the uppercase "B" sorts before "a".
        QCOMPARE(reader.getCommunityFilterIconNames(),
                 (QStringList{"B", "a", "b", "dup", "noenabled"}));
        const auto pair = [&dir](const char *enabled, const char *disabled) {
            return qMakePair(QString(dir + QLatin1String(enabled)), QString(dir + QLatin1String(disabled)));
        };
        QCOMPARE(community->value(QStringLiteral("b")), pair("b.png", "b_off.png"));
        // A name listed twice keeps its second entry.
        QCOMPARE(community->value(QStringLiteral("dup")), pair("second.png", "second_off.png"));
        // With no enabled name, the enabled side is the icon folder alone.
        QCOMPARE(community->value(QStringLiteral("noenabled")), pair("", "x_off.png"));

        const QString mail = skin + QStringLiteral("/mailicons/");
        QCOMPARE(*reader.getMailFilterIcons(),
                 (SkinXMLParser::FilterIcons{{QStringLiteral("mail"),
                                              qMakePair(QString(mail + "sub/mail.png"),
                                                        QString(mail + "sub/mail_off.png"))}}));
        QCOMPARE(reader.getMailFilterIconNames(), QStringList{QStringLiteral("mail")});
        QVERIFY(reader.getRssFilterIcons()->isEmpty());
        QCOMPARE(reader.getBlogFilterIconNames(), QStringList{QStringLiteral("inside")});
        QCOMPARE(*reader.getOverlayIcons(),
                 (QMap<QString, QString>{{QStringLiteral("error"), skin + QStringLiteral("error.png")}}));
        QCOMPARE(reader.getPathStatusIcons(), skin + QStringLiteral("status/"));
        // The status icon folder comes out the same whether or not the path ends with "/".
        reader.setPath(skin.left(skin.size() - 1));
        QCOMPARE(reader.getPathStatusIcons(), skin + QStringLiteral("status/"));
    }

    // The community list is rewritten, the mail list removed and the blog list emptied. Only the
    // lists read before the failing mail list change.
    void iconsStopAtTheFirstFailedList()
    {
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;
        reader.setPath(skin);
        QVERIFY(reader.loadAllIcons());
        const SkinXMLParser::FilterIcons mailBefore = *reader.getMailFilterIcons();
        const SkinXMLParser::FilterIcons blogBefore = *reader.getBlogFilterIcons();

        QVERIFY(SkinScratch::write(skin + QStringLiteral("communityicons/iconslist.xml"),
                                   "<i><icon><name>new</name><enabled>n</enabled><disabled>d</disabled></icon></i>"));
        QVERIFY(QFile::remove(skin + QStringLiteral("mailicons/iconslist.xml")));
        QVERIFY(SkinScratch::write(skin + QStringLiteral("blogicons/iconslist.xml"), "<i/>"));
        const QString withoutSlash = skin.left(skin.size() - 1);
        // Setting the path without a slash shows that the overlay icons are re-read with the new
        // path before the failure.
        reader.setPath(withoutSlash);
        LogCapture log;
        QVERIFY(!reader.loadAllIcons());
        QCOMPARE(reader.getOverlayIcons()->value(QStringLiteral("error")), withoutSlash + QStringLiteral("error.png"));
        QCOMPARE(reader.getCommunityFilterIconNames(), QStringList{QStringLiteral("new")});
        // Mail keeps its earlier icons, and blog does too although its file changed, so loading
        // stops at the mail list.
        QCOMPARE(*reader.getMailFilterIcons(), mailBefore);
        QCOMPARE(*reader.getBlogFilterIcons(), blogBefore);
        // One warning of the parser's words alone, and where it happened.
        const QStringList quoted = log.lines().filter(QRegularExpression(QStringLiteral("^\".*\"$")));
        QCOMPARE(quoted.size(), 1);
        QCOMPARE(log.matching(QStringLiteral("mailicons/iconslist.xml")).size(), 1);
    }

    void bookmarks()
    {
        SkinScratch scratch;
        const QString skin = prepareCases(scratch);
        SkinXMLParser reader;
        // Before any skin is loaded, loading bookmarks fails, the map is empty, and all five tabs
        // still have a width of 0.
        QVERIFY(!reader.loadBookmarkIcons());
        QVERIFY(reader.getBookmarkIcons()->isEmpty());
        QCOMPARE(reader.getBookmarkIconsWidth(),
                 (QMap<QString, int>{{"chat", 0}, {"community", 0}, {"mail", 0}, {"rss", 0}, {"blog", 0}}));

        loadCases(reader, skin);
        // The case skin names only some icons, so loading reports false but keeps the icons it
        // found. Widths are read as given, including -2 for blog.
        QVERIFY(!reader.loadBookmarkIcons());
        QCOMPARE(*reader.getBookmarkIcons(),
                 (QMap<QString, QString>{{"chat", "img/bookmarkicons/chat.png"},
                                         {"mail", "img/bookmarkicons/mail.png"}}));
        QCOMPARE(reader.getBookmarkIconsWidth(),
                 (QMap<QString, int>{{"chat", 30}, {"community", 0}, {"mail", 0}, {"rss", 0}, {"blog", -2}}));

        // A second skin whose mail icon leaves the folder: that name is dropped and only chat
        // remains, and loading still reports false.
        const QString other = writeSkin(
            scratch,
            "<skin><mainwindow><chatbookmarkicon>c.png</chatbookmarkicon>"
            "<mailbookmarkicon>../../../x.png</mailbookmarkicon></mainwindow></skin>");
        reader.setPath(other);
        reader.loadFile(QStringLiteral("single.xml"), other);
        QVERIFY(!reader.loadBookmarkIcons());
        QCOMPARE(reader.getBookmarkIcons()->keys(), QStringList{QStringLiteral("chat")});
    }

    void namesStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::newRow("absolute") << "/tmp/image.png" << false;
        QTest::newRow("drive") << "C:/image.png" << false;
        QTest::newRow(".. out") << "../image.png" << false;
        QTest::newRow(".. out with backslashes") << "..\\image.png" << false;
        QTest::newRow(".. back in") << "../single/image.png" << true;
        QTest::newRow("subfolder") << "sub/image.png" << true;
        QTest::newRow("subfolder and back") << "sub/../image.png" << true;
    }

    // The same name is used for a mask, a button file and a spinner image, so all three joins are
    // checked against one rule.
    void namesStayInTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, kept);
        SkinScratch scratch;
        // Escaped so that names holding XML-special characters still give a well-formed skin.
        const QString xmlName = QString(name).toHtmlEscaped();
        const QString skin = writeSkin(
            scratch, QStringLiteral("<skin><mainwindow><mask>%1</mask><button><file>%1</file></button>"
                                    "<spinner><image>%1</image></spinner></mainwindow></skin>")
                         .arg(xmlName)
                         .toUtf8());
        // Every target exists, so only the name decides.
        for (const QString &file : QStringList{skin + QStringLiteral("image.png"),
                                               skin + QStringLiteral("sub/image.png"),
                                               scratch.dataDir() + QStringLiteral("/skins/image.png")})
            QVERIFY(SkinScratch::writeImage(file));
        SkinXMLParser reader;
        reader.setPath(skin);
        reader.loadFile(QStringLiteral("single.xml"), skin);
        LogCapture log;
        const QSharedPointer<AppImages> images = owned(reader.getMainWindowAllImages());
        // A refused mask gives a null pointer, and a kept one loads its real image.
        QCOMPARE(images->getMask() != nullptr, kept);
        if (kept)
            QVERIFY(!images->getMask()->isNull());
        // A refused button name leaves the folder alone. A refused spinner image gives a null
        // string. Each of the three uses logs its own refusal.
        QCOMPARE(owned(reader.getMainWindowButtonProperties(QStringLiteral("button")))->getFile(),
                 kept ? skin + name : skin);
        QCOMPARE(reader.getSpinnerImage(), kept ? skin + QLatin1Char('/') + name : QString());
        QCOMPARE(log.matching(QStringLiteral("outside its folder")).size(), kept ? 0 : 3);
    }

    // Files that break the XML parser in different ways. Each must leave the reader with nothing
    // loaded.
    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QFile cases(QStringLiteral(FIXTURES_DIR "/skins/cases/cases.xml"));
        QVERIFY(cases.open(QIODevice::ReadOnly));
        const QByteArray whole = cases.readAll();
        // The index of "</chatwindow>" plus its 13 characters keeps that tag and cuts off the
        // rest, so the root element is never closed.
        QTest::newRow("truncated") << whole.left(whole.indexOf("</chatwindow>") + 13);
        QTest::newRow("ill-formed") << QByteArray("<skin><mainwindow></skin>");
        QTest::newRow("empty") << QByteArray();
        QByteArray binary;
        // Values (i * 37 + 11) % 256. Since 37 is odd, each byte value occurs twice across the 512
        // bytes.
        for (int i = 0; i < 512; ++i)
            binary.append(char((i * 37 + 11) % 256));
        QTest::newRow("binary") << binary;
    }

    void brokenFiles()
    {
        QFETCH(QByteArray, content);
        SkinScratch scratch;
        // The good skin is loaded first, so the checks after the broken load show that earlier
        // state is dropped.
        const QString good = prepareCases(scratch);
        const QString broken = writeSkin(scratch, content);
        SkinXMLParser reader;
        loadCases(reader, good);
        QVERIFY(reader.checkXML());

        LogCapture log;
        reader.setPath(broken);
        reader.loadFile(QStringLiteral("single.xml"), broken);
        // The parser's message is logged alone in quotes. A second line gives the file with line
        // and column.
        const QStringList quoted = log.lines().filter(QRegularExpression(QStringLiteral("^\".+\"$")));
        QCOMPARE(quoted.size(), 1);
        const QStringList where = log.matching(QStringLiteral("single.xml")).filter(QStringLiteral("column"));
        QCOMPARE(where.size(), 1);
        QVERIFY(where.first().contains(QStringLiteral("line")));

        // Nothing of the earlier skin is left, and nothing half-read answers.
        QVERIFY(!reader.checkXML());
        QCOMPARE(reader.getLeftMargin(QStringLiteral("mainwindow")), 0);
        QVERIFY(reader.getElementValue(QStringLiteral("mainwindow"), QStringLiteral("left")).isNull());
        QVERIFY(!owned(reader.getMainWindowButtonProperties(QStringLiteral("closebutton"))));
        QCOMPARE(owned(reader.getMainWindowAllSizes())->getFullWidth(), 0);
        QCOMPARE(reader.getSpinnerImage(), QString());
        QVERIFY(!reader.loadBookmarkIcons());
    }

    // The capture starts before the reader is built, because the unclosed configuration file is
    // read and reported during construction.
    void brokenConfigurationWindowFile()
    {
        SkinScratch scratch;
        QVERIFY(SkinScratch::write(scratch.dataDir() + QStringLiteral("/config/skin/configwindow.xml"),
                                   "<config><configwindow><left>4</left>"));
        LogCapture log;
        SkinXMLParser reader;
        QCOMPARE(log.lines().filter(QRegularExpression(QStringLiteral("^\".+\"$"))).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("configwindow.xml")).filter(QStringLiteral("column")).size(), 1);
        // The truncated file is dropped whole, so its left value of 4 is not used and the margin
        // stays 0.
        QCOMPARE(reader.getLeftMargin(QStringLiteral("configwindow")), 0);
    }
};

HOLLET_TEST_MAIN(TestSkinXMLParser)
#include "tst_skinxmlparser.moc"
