// The project's "window_content.html" assembled by the page editor and shown in a real
// off-screen page: the six list scripts load, the banner is 300x60, outside markup in the
// description and the banner stays inert, and the skin's own scripts survive the tidying.

#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <baseutils.h>

#include "htmlparser.h"
#include "skinscratch.h"
#include "testmain.h"

namespace {

// The order matters: markerSkin writes script i to places.at(i), and the page test expects the
// scripts to have run in this order.
const QStringList scriptNames{"treeview", "tarnis", "prototype", "event", "scriptaculous", "tools"};

// FIXTURES_DIR is a compile-time macro; cleanPath folds the two ".." steps into a plain path to
// the project's standard2 skin folder.
QString projectSkin()
{
    return QDir::cleanPath(QStringLiteral(FIXTURES_DIR "/../../data/skins/standard2"));
}

QString readText(const QString &path)
{
    // Returns an empty string when the file cannot be opened, so a missing fixture shows up as
    // failed comparisons later.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestHtmlPage : public QObject
{
    Q_OBJECT

private:
    // A skin folder with the project's page and one marker script at each place the list
    // scripts are looked for.
    static QString markerSkin(const SkinScratch &scratch, const QString &name)
    {
        // The path ends in '/', so callers append file names directly and HtmlParser receives a
        // folder prefix.
        const QString skin = scratch.dataDir() + QStringLiteral("/skins/") + name + QLatin1Char('/');
        const QStringList places{"treeview.js", "tarnis.js", "js/prototype.js", "js/event.js",
                                 "js/scriptaculous.js", "tools.js"};
        // Each marker appends its own name to window.loadedScripts, so the array later shows which
        // of the six files ran and in which order.
        for (int i = 0; i < places.size(); ++i) {
            if (!SkinScratch::write(skin + places.at(i),
                                    QStringLiteral("window.loadedScripts = (window.loadedScripts || [])"
                                                   ".concat(['%1']);\n")
                                        .arg(scriptNames.at(i))
                                        .toUtf8()))
                return QString();
        }
        // Only the page and its style sheet are copied; the && chain stops at the first failing
        // step, and the empty string it then returns tells the caller.
        const bool copied = QFile::copy(projectSkin() + QStringLiteral("/window_content.html"),
                                        skin + QStringLiteral("window_content.html"))
            && QDir().mkpath(skin + QStringLiteral("css"))
            && QFile::copy(projectSkin() + QStringLiteral("/css/window_content.css"),
                           skin + QStringLiteral("css/window_content.css"));
        return copied ? skin : QString();
    }

    static bool show(QWebPage &page, const QString &html, const QString &base)
    {
        // The spy must exist before setHtml, or a load that finishes early would be missed.
        QSignalSpy loaded(&page, &QWebPage::loadFinished);
        // The base URL is the skin folder, so the page's relative script and css paths resolve
        // inside it.
        page.mainFrame()->setHtml(html, QUrl::fromLocalFile(base));
        // Waits up to 30 s for loadFinished and then requires its ok argument to be true.
        return loaded.wait(30000) && loaded.first().first().toBool();
    }

    static QVariant run(QWebPage &page, const QString &script)
    {
        // Returns the value of the script's last expression as a QVariant.
        return page.mainFrame()->evaluateJavaScript(script);
    }

    // What the page holds that the page editor did not write.
    static void verifyInert(QWebPage &page, const QString &container)
    {
        // QVERIFY returns from this void helper on failure, and the test is still marked failed.
        const QWebElement box = page.mainFrame()->findFirstElement(container);
        QVERIFY(!box.isNull());
        // Below the container there may be no script element, no attribute starting with "on"
        // (event handlers) and no style attribute.
        QVERIFY(box.findAll(QStringLiteral("script")).count() == 0);
        for (const QWebElement &element : box.findAll(QStringLiteral("*"))) {
            for (const QString &attribute : element.attributeNames())
                QVERIFY2(!attribute.startsWith(QLatin1String("on"), Qt::CaseInsensitive)
                             && attribute != QLatin1String("style"),
                         qPrintable(attribute));
            // href and src are joined, so one check catches "javascript:" or any other
            // "...script:" scheme in either.
            const QString target = element.attribute(QStringLiteral("href")) + element.attribute(QStringLiteral("src"));
            QVERIFY2(!target.contains(QLatin1String("script:"), Qt::CaseInsensitive), qPrintable(target));
        }
    }

private slots:
    void assembledPageLoadsItsScriptsAndBanner_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain folder") << "blue";
        // Quotes and a space in the folder name reach the script and css paths the parser writes,
        // which must still load.
        QTest::newRow("quotes and a space in the folder") << "bl\"ue o'n";
    }

    void assembledPageLoadsItsScriptsAndBanner()
    {
        QFETCH(QString, folder);
        SkinScratch scratch;
        const QString skin = markerSkin(scratch, folder);
        QVERIFY(!skin.isEmpty());
        HtmlParser parser(readText(skin + QStringLiteral("window_content.html")));
        parser.addScriptAndCss(skin);
        // The head's "css/" paths are prefixed with the skin folder, and the call's result must be
        // true.
        QVERIFY(parser.replace(QStringLiteral("css/"), skin));
        parser.setDescription(QStringLiteral("<b>Na</b> obiedzie"));
        parser.prepareAdvert(QStringLiteral("<a href=\"https://ads.example/\">Reklama</a>"));
        QVERIFY(parser.setProperAdvert());

        QWebPage page;
        QVERIFY(show(page, parser.getContent(), skin));
        QCOMPARE(run(page, QStringLiteral("window.loadedScripts.join(',')")).toString(),
                 scriptNames.join(QLatin1Char(',')));
        // Exactly the six skin scripts are present, so nothing in the description or banner added
        // a script element.
        QCOMPARE(run(page, QStringLiteral("document.scripts.length")).toInt(), 6);
        // The banner box must come out at 300 by 60 pixels.
        QCOMPARE(run(page, QStringLiteral("document.getElementById('advertbanner').offsetWidth")).toInt(), 300);
        QCOMPARE(run(page, QStringLiteral("document.getElementById('advertbanner').offsetHeight")).toInt(), 60);
        // textContent drops the bold tag, so only the text is compared.
        QCOMPARE(run(page, QStringLiteral("document.getElementById('description_left_text').textContent")).toString(),
                 QStringLiteral("Na obiedzie"));
        // The style sheet was found through the prefixed head path.
        QCOMPARE(run(page, QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
                 QStringLiteral("rgb(236, 242, 250)"));
    }

    void outsideMarkupStaysInert_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("shown");
        // shown is the expected textContent of both the description and the banner: where it
        // equals the markup, the markup must arrive as literal text; elsewhere only the element's
        // own text survives.
        QTest::newRow("script") << "<script>window.hacked = 1;</script>" << "<script>window.hacked = 1;</script>";
        QTest::newRow("image handler") << "<img src=x onerror=\"window.hacked = 1\">"
                                       << "<img src=x onerror=\"window.hacked = 1\">";
        QTest::newRow("image handler with a web source")
            << "<img src=\"http://127.0.0.1:9/x.png\" onerror=\"window.hacked = 1\">ok" << "ok";
        QTest::newRow("script link") << "<a href=\"javascript:window.hacked = 1\">click</a>" << "click";
        // A closing tag with nothing open is dropped.
        QTest::newRow("leaving the link") << "</a><script>window.hacked = 1</script>"
                                          << "<script>window.hacked = 1</script>";
        QTest::newRow("style") << "<span style=\"background:url(javascript:window.hacked=1)\">s</span>" << "s";
        // Attempts to close the surrounding containers must also come out as literal text.
        QTest::newRow("closing the box") << "</div></div><div onmouseover=\"window.hacked=1\">x"
                                         << "</div></div><div onmouseover=\"window.hacked=1\">x";
    }

    void outsideMarkupStaysInert()
    {
        QFETCH(QString, markup);
        QFETCH(QString, shown);
        SkinScratch scratch;
        const QString skin = markerSkin(scratch, QStringLiteral("blue"));
        HtmlParser parser(readText(skin + QStringLiteral("window_content.html")));
        parser.addScriptAndCss(skin);
        parser.setDescription(markup);
        // The same markup goes to the description and the banner, so one row checks both places.
        parser.prepareAdvert(markup);
        QVERIFY(parser.setProperAdvert());

        QWebPage page;
        QVERIFY(show(page, parser.getContent(), skin));
        QTest::qWait(50); // handlers of failed images would have run by now
        // typeof reads "undefined" only if none of the injected handlers or scripts ran.
        QVERIFY(run(page, QStringLiteral("typeof window.hacked")).toString() == QLatin1String("undefined"));
        QCOMPARE(run(page, QStringLiteral("document.scripts.length")).toInt(), 6);
        // The description is checked inside its link, the first "a" under #description_left_text.
        verifyInert(page, QStringLiteral("#description_left_text a"));
        verifyInert(page, QStringLiteral("#advertbanner"));
        QCOMPARE(run(page, QStringLiteral("document.getElementById('description_left_text').textContent")).toString(),
                 shown);
        QCOMPARE(run(page, QStringLiteral("document.getElementById('advertbanner').textContent")).toString(), shown);
        // The page around them is whole: the list container is still a child of the body.
        QCOMPARE(run(page, QStringLiteral("document.getElementById('list').parentNode.tagName")).toString(),
                 QStringLiteral("BODY"));
    }

    void skinScriptsSurviveTheTidying()
    {
        // The skin's own scripts put into the page text pass the same space tidying as the
        // page, and still work.
        QString scripts;
        // Inlines three of the skin's scripts into the head, each wrapped in its own script
        // element.
        for (const char *file : {"tools.js", "tarnis.js", "treeview.js"})
            scripts += QStringLiteral("<script>\n") + readText(projectSkin() + QLatin1Char('/') + QLatin1String(file))
                + QStringLiteral("</script>\n");
        // A file whose text ended in a closing script tag would double up with the wrapper's own
        // tag and end the inline block early.
        QVERIFY(!scripts.contains(QStringLiteral("</script>\n</script>")));
        const QString page = readText(projectSkin() + QStringLiteral("/window_content.html"))
                                 .replace(QStringLiteral("</head>"), scripts + QStringLiteral("</head>"));
        HtmlParser parser(page);
        QVERIFY(parser.getContent().size() < page.size()); // the tidying did remove spaces

        QWebPage web;
        // The base is the project skin, so the icon path in the rows below resolves against it.
        QVERIFY(show(web, parser.getContent(), projectSkin() + QLatin1Char('/')));
        // The \\t in the C++ literal becomes \t in the script; trim must drop the tab, spaces and
        // newline at the ends but keep the inner space.
        QCOMPARE(run(web, QStringLiteral("Tools.trim(' \\t a b \\n')")).toString(), QStringLiteral("a b"));
        // The second row's text is the markup passed through BaseUtils::escapeJsString, so it
        // reaches setRows as one JavaScript string.
        const QString rows = QStringLiteral(
            "TreeView.setRows([{id: 1, text: ' Ala ', icon: 'status/available.png'},"
            "{id: 2, text: %1}])")
                                 .arg(BaseUtils::escapeJsString(QStringLiteral("<img src=x onerror=window.hacked=1> / < >")));
        QCOMPARE(run(web, rows).toInt(), 2);
        QCOMPARE(run(web, QStringLiteral("TreeView.rowCount()")).toInt(), 2);
        // The row must show the markup as text, and only one image may be found in #list, the icon
        // of row 1, so row text is never parsed as HTML.
        QCOMPARE(run(web, QStringLiteral("TreeView.find(2).textContent")).toString(),
                 QStringLiteral("<img src=x onerror=window.hacked=1> / < >"));
        // The leading and trailing spaces of ' Ala ' must be gone in the shown row.
        QCOMPARE(run(web, QStringLiteral("TreeView.find(1).textContent")).toString(), QStringLiteral("Ala"));
        QCOMPARE(run(web, QStringLiteral("document.querySelectorAll('#list img').length")).toInt(), 1);
        // removeRow must return true for an existing id and leave one row.
        QVERIFY(run(web, QStringLiteral("TreeView.removeRow(1)")).toBool());
        QCOMPARE(run(web, QStringLiteral("TreeView.rowCount()")).toInt(), 1);
        // In this bare page, notify must answer false for openLink.
        QCOMPARE(run(web, QStringLiteral("Tarnis.notify('openLink', 'x')")).toBool(), false);
        QVERIFY(run(web, QStringLiteral("typeof window.hacked")).toString() == QLatin1String("undefined"));
    }
};

HOLLET_TEST_MAIN(TestHtmlPage)
#include "tst_htmlpage.moc"
