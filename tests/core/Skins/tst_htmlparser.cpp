// Page assembly as text: head search and repair, space tidying, insertion into the head,
// the list scripts, directory prefixes, the description box and the banner.

#include <QRandomGenerator>
#include <QtTest>

#include <baseutils.h>

#include "htmlparser.h"
#include "logcapture.h"
#include "skinscratch.h"
#include "testmain.h"

namespace {

// The wrapper the parser puts around prepared advert markup; each expected banner in these tests
// is this opening, then the sanitised markup, then "</div>".
const QString bannerOpening = QStringLiteral(
    "<div id=\"advertbanner\" class=\"advert\" style=\"display: block;z-index: 2147483647;width: "
    "300px; height: 60px; min-width: 300px; min-height: 60px; max-width: 2000px; max-height: 200px; "
    "opacity: 1.0; visibility: visible; top: auto; left: auto; right: auto; bottom: auto; margin: "
    "auto; padding: 0; border: 0 none; position: relative; cursor: pointer; background-color: "
    "transparent; \">");

// The space tidying as three passes over the text, one after the other.
QString tidiedByPasses(QString text)
{
    // Removes each run of plain spaces that directly follows the mark. The next search starts one
    // past the mark, so a run is removed once and any later mark is still found. For example, "<
    // b" becomes "<b". Tabs and line breaks do not count as spaces.
    const auto dropAfter = [](QString text, QChar mark) {
        for (int at = text.indexOf(QString(mark) + QLatin1Char(' ')); at >= 0;
             at = text.indexOf(QString(mark) + QLatin1Char(' '), at + 1)) {
            int end = at + 1;
            while (end < text.size() && text.at(end) == QLatin1Char(' '))
                ++end;
            text.remove(at + 1, end - at - 1);
        }
        return text;
    };
    // First pass, spaces after "<": "< / div >" becomes "</ div >".
    text = dropAfter(text, QLatin1Char('<'));
    // Second pass, spaces before ">". Each hit removes the whole run back to the first space, and
    // the search starts again from the start of the text because removal shifts it. For example,
    // in "<b   >" the hit is at 4, the run starts at 2, and three characters go, leaving "<b>".
    for (int at = text.indexOf(QLatin1String(" >")); at >= 0; at = text.indexOf(QLatin1String(" >"))) {
        int start = at;
        while (start > 0 && text.at(start - 1) == QLatin1Char(' '))
            --start;
        text.remove(start, at + 1 - start);
    }
    // Third pass, spaces after "/": "</ div>" becomes "</div>". For "x / / y" it removes the space
    // at 3, giving "x // y", then the new "/ " at 3, giving "x //y".
    return dropAfter(text, QLatin1Char('/'));
}

// The banner placement walked as written out: plain searches from the scan position.
QString bannerByWalk(QString page, const QString &advert, bool *placed)
{
    *placed = false;
    // A "<body>" at position 0 counts as missing, like no "<body>" at all.
    const int body = page.indexOf(QLatin1String("<body>"));
    // Only the first occurrence of the id is checked. If it lies before the body, as in a head
    // carrying it, the page is returned unchanged.
    const int id = page.indexOf(QLatin1String("id=\"advertbanner\""));
    if (body <= 0 || id < 0 || id < body)
        return page;
    // Each "<div" opening raises the depth by one and each closing lowers it. The walk starts just
    // past "<body>" at depth 0.
    int depth = 0;
    int scan = body + 1;
    for (;;) {
        // A "/>" counts as a closing only when it comes before the next ">", so it ends the tag
        // being scanned. For "<div/>" scanned from just past "<", the "/>" is at 4 and ">" at 5,
        // so it is taken. Otherwise the next "</div" is the closing.
        const int selfClose = page.indexOf(QLatin1String("/>"), scan);
        const int tagEnd = page.indexOf(QLatin1Char('>'), scan);
        const int closing = selfClose >= 0 && tagEnd > selfClose ? selfClose
                                                                  : page.indexOf(QLatin1String("</div"), scan);
        const int opening = page.indexOf(QLatin1String("<div"), scan);
        // With no further opening, the placeholder never stood on a div, so nothing is placed.
        if (opening < 0)
            return page;
        // A closing that comes before the next opening is consumed first, and the scan moves just
        // past it.
        if (closing >= 0 && closing < opening) {
            --depth;
            scan = closing + 1;
            continue;
        }
        ++depth;
        scan = opening + 1;
        const int openingEnd = page.indexOf(QLatin1Char('>'), scan);
        // The id lies inside this opening's tag: after "<div" and before its ">", or with no ">"
        // left at all.
        if (id > opening && (openingEnd < 0 || id < openingEnd)) {
            // Only a placeholder at depth 1 is replaced; a deeper one leaves the page as it is.
            if (depth != 1)
                return page;
            // The element ends at the earlier of the first "/>" and the first "</div" after the
            // opening, then at the ">" that follows. In `<div
            // id="advertbanner"><div>in</div></div>` that is the inner closing, so the outer
            // "</div>" is left behind.
            const int a = page.indexOf(QLatin1String("/>"), opening);
            const int b = page.indexOf(QLatin1String("</div"), opening);
            const int endMark = a < 0 ? b : (b < 0 ? a : qMin(a, b));
            const int last = endMark < 0 ? -1 : page.indexOf(QLatin1Char('>'), endMark + 1);
            if (last < 0)
                return page;
            *placed = true;
            // QString::replace swaps every occurrence of the cut text in the page, not only the
            // one found here.
            return page.replace(page.mid(opening, last + 1 - opening), advert);
        }
    }
}

// The visible default head "<head>D</head>" shows in the expected content wherever load had to add
// a head.
HtmlParser parsed(const QString &page, const QString &defaultHead = QStringLiteral("<head>D</head>"))
{
    HtmlParser parser;
    parser.setDefaultHead(defaultHead);
    parser.load(page);
    return parser;
}

} // namespace

// QtTest slots. Each slot ending in "_data" supplies the rows for the slot of the same name.
class TestHtmlParser : public QObject
{
    Q_OBJECT

    // Places the banner into generated pages of up to 40 of the pieces, each time as the
    // walk written out does; the number of pages it was placed in.
    static int placementsMatchingTheWalk(const QStringList &pieces, quint32 seed, int rounds)
    {
        // A fixed seed makes every run build the same pages, so a failing page can be reproduced.
        QRandomGenerator random(seed);
        int placedCount = 0;
        for (int round = 0; round < rounds; ++round) {
            QString page = QStringLiteral("<html><head></head>");
            // About one page in ten puts an element bearing the id before the body. The walk
            // returns such pages unchanged.
            if (random.bounded(10) == 0)
                page += QStringLiteral("<i id=\"advertbanner\"></i>");
            page += QStringLiteral("<body>");
            // Each body holds between 1 and 40 pieces.
            const int length = 1 + int(random.bounded(40));
            for (int i = 0; i < length; ++i)
                page += pieces.at(int(random.bounded(pieces.size())));
            page += QStringLiteral("</body></html>");
            HtmlParser parser;
            parser.setDefaultHead(QString());
            parser.load(page);
            // The walk is fed the loaded text, not the raw page, because load also tidies spaces.
            // For example, "<div />" stays as written, while "</div >" becomes "</div>".
            const QString loaded = parser.getContent();
            parser.prepareAdvert(QStringLiteral("AD"));
            bool placed = false;
            const QString expected = bannerByWalk(loaded, bannerOpening + QStringLiteral("AD</div>"), &placed);
            const bool result = parser.setProperAdvert();
            // On a mismatch the page is logged and -1 returned, which fails the caller's range
            // check.
            if (result != placed || parser.getContent() != expected) {
                qWarning("page: %s", qPrintable(loaded));
                return -1;
            }
            placedCount += placed ? 1 : 0;
        }
        return placedCount;
    }

private slots:
    void headRepair_data()
    {
        // Each row gives the page, the content after load, what findHead returns, and how many
        // times the missing closing head is logged.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("headStart");
        QTest::addColumn<int>("logLines");

        // A head in capitals is found, so no default head is added and findHead gives 6.
        QTest::newRow("head in capitals") << "<html><HEAD><title>t</title></HEAD></html>"
                                          << "<html><HEAD><title>t</title></HEAD></html>" << 6 << 0;
        // An opening head with an attribute is not taken as a head. The default head goes right
        // after "<html>", and findHead points at it, at 6.
        QTest::newRow("head with an attribute: a second head")
            << "<html><head lang=\"pl\"></head></html>"
            << "<html><head>D</head><head lang=\"pl\"></head></html>" << 6 << 0;
        // With neither a head nor "<html>", the default head goes at position 0.
        QTest::newRow("neither head nor html") << "<body>x</body>" << "<head>D</head><body>x</body>" << 0 << 0;
        // An opening head without a closing one leaves the page unchanged and is logged once at
        // load.
        QTest::newRow("no closing head") << "<html><head><body>x" << "<html><head><body>x" << 6 << 1;
    }

    void headRepair()
    {
        QFETCH(QString, page);
        QFETCH(QString, content);
        QFETCH(int, headStart);
        QFETCH(int, logLines);
        // The capture starts before parsing, so the message logged by load is counted.
        LogCapture log;
        HtmlParser parser = parsed(page);
        QCOMPARE(parser.getContent(), content);
        QCOMPARE(log.matching(QStringLiteral("Nie znaleziono zamknięcia HEAD w pliku")).size(), logLines);
        QCOMPARE(parser.findHead(), headStart);
    }

    // Each appended text goes just before "</head>", so successive appends keep their order.
    void insertsAtTheEndOfTheHead()
    {
        HtmlParser parser = parsed(QStringLiteral("<html><head><title>t</title></head><body></body></html>"));
        parser.append(QStringLiteral("<meta>"));
        QCOMPARE(parser.getContent(),
                 QStringLiteral("<html><head><title>t</title><meta></head><body></body></html>"));
        parser.append(QStringLiteral("<link>"));
        QCOMPARE(parser.getContent(),
                 QStringLiteral("<html><head><title>t</title><meta><link></head><body></body></html>"));

        // Without "</head>" the text goes to the end of the page, and every search logs again.
        LogCapture log;
        HtmlParser open = parsed(QStringLiteral("<head><body>x"));
        open.append(QStringLiteral("<s>"));
        open.append(QStringLiteral("<t>"));
        QCOMPARE(open.getContent(), QStringLiteral("<head><body>x<s><t>"));
        // That is three messages: one from load and one from each of the two appends.
        QCOMPARE(log.matching(QStringLiteral("Nie znaleziono zamknięcia HEAD w pliku")).size(), 3);
    }

    void defaultHeadIsEscaped()
    {
        SkinScratch scratch;
        // The data directory holds a double quote, so the default head's script paths must come
        // out escaped.
        BaseUtils::setDataDir(scratch.dataDir() + QStringLiteral("/da\"ta"));
        HtmlParser parser;
        parser.load(QStringLiteral("<html><body></body></html>"));
        const QString base = BaseUtils::escapeHtmlString(BaseUtils::getDataDir()) + QLatin1Char('/');
        // This makes sure escaping really changed the path; otherwise the comparison would not
        // test it.
        QVERIFY(base.contains(QStringLiteral("&quot;")));
        QCOMPARE(parser.getContent(),
                 QStringLiteral("<html><head><script src=\"") + base
                     + QStringLiteral("data/js/prototype.js\"></script><script src=\"") + base
                     + QStringLiteral("data/js/event.js\"></script><script src=\"") + base
                     + QStringLiteral("data/treeview.js\"></script></head><body></body></html>"));
    }

    void trim_data()
    {
        // Each row gives the text loaded with no default head and the text after space tidying.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("closing tag") << "< / div >" << "</div>";
        QTest::newRow("runs") << "<   b   >x<  /  b  >" << "<b>x</b>";
        // The tidying is purely textual: spaces after "<" and before ">" go even in script code.
        // "a < b" becomes "a <b" and "c > d" becomes "c> d".
        QTest::newRow("script comparison") << "if (a < b && c > d) e = f / g;"
                                           << "if (a <b && c> d) e = f /g;";
        // Only plain spaces are removed; tabs and line breaks stay.
        QTest::newRow("tabs and line breaks stay") << "<\tb\n>\n/\tx" << "<\tb\n>\n/\tx";
        QTest::newRow("slashes") << "x / / y" << "x //y";
        QTest::newRow("nothing to do") << "<p>a b</p>" << "<p>a b</p>";
        QTest::newRow("spaces only") << "   " << "   ";
        // A "<" at the very end has nothing after it to remove.
        QTest::newRow("at the very end") << "a <" << "a <";
    }

    void trim()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        HtmlParser parser;
        // An empty default head keeps load from adding anything, so only the tidied text is
        // compared.
        parser.setDefaultHead(QString());
        parser.load(text);
        QCOMPARE(parser.getContent(), trimmed);
    }

    void trimMatchesThePasses()
    {
        // Long generated texts reach every block boundary of the one-pass tidying. Letters
        // beyond Latin-1 whose low byte is a space or a mark are no marks.
        QRandomGenerator random(4711);
        // The space appears three times in the alphabet, so runs of spaces are common. Each text
        // is 0 to 299 characters long, over 400 rounds.
        const QString alphabet = QStringLiteral("   <>/ab\t") + QChar(0x0120) + QChar(0x013C)
            + QChar(0x013E) + QChar(0x012F) + QChar(0xFF1E);
        for (int round = 0; round < 400; ++round) {
            QString text;
            const int length = int(random.bounded(300));
            for (int i = 0; i < length; ++i)
                text += alphabet.at(int(random.bounded(alphabet.size())));
            HtmlParser parser;
            parser.setDefaultHead(QString());
            parser.load(text);
            QCOMPARE(parser.getContent(), tidiedByPasses(text));
        }
    }

    void bannerMatchesTheWalk()
    {
        // Generated bodies of nested, self-closing and other elements with the placeholder,
        // or an element bearing its id, somewhere among them.
        const QStringList pieces{"<div>", "</div>", "<div class=\"x\">", "<div/>", "<div />", "<p>t</p>",
                                 "<br/>", "<span>s</span>", "<img src=\"a\"/>", "text", "</div >",
                                 "<div id=\"advertbanner\">", "<div id=\"advertbanner\"/>",
                                 "<p id=\"advertbanner\"></p>", "<div><div id=\"advertbanner\"></div></div>",
                                 QStringLiteral("<p>") + QChar(0x013C) + QChar(0x0164) + QStringLiteral("iv</p>"),
                                 QStringLiteral("<b>") + QChar(0x013C) + QChar(0x012F) + QStringLiteral("div</b>")};
        // There are 600 pages from seed 1234, and the check below needs between 61 and 539 of them
        // to get a banner.
        const int placedCount = placementsMatchingTheWalk(pieces, 1234, 600);
        // Both outcomes are well represented.
        QVERIFY(placedCount > 60 && placedCount < 540);
    }

    void bannerAmongUnendedTagsMatchesTheWalk()
    {
        // Openings and closings whose ">" comes late or never, before and after the
        // placeholder: the tag ends found once serve every later mark before them.
        const QStringList pieces{"<div", "<div", "<div", "</div", "</div", ">", "/>", "/", " ", "<div>",
                                 "</div>", "<div/>", "<p>t</p>", "<div id=\"advertbanner\"",
                                 "<div id=\"advertbanner\">", "<div id=\"advertbanner\"/>", "id=\"advertbanner\""};
        // There are 1500 pages from seed 4321; both outcomes must occur more than 50 times.
        const int placedCount = placementsMatchingTheWalk(pieces, 4321, 1500);
        QVERIFY(placedCount > 50 && placedCount < 1450);
    }

    void listScripts_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("source");
        // A slash is appended to the directory only when it lacks one. Double and single quotes
        // come out as "&quot;" and "&#39;".
        QTest::newRow("without slash") << "C:/Skin" << "C:/Skin/";
        QTest::newRow("with slash") << "C:/Skin/" << "C:/Skin/";
        QTest::newRow("quote in the directory") << "/sk\"in' onload='x" << "/sk&quot;in&#39; onload=&#39;x/";
    }

    void listScripts()
    {
        QFETCH(QString, directory);
        QFETCH(QString, source);
        HtmlParser parser = parsed(QStringLiteral("<html><head></head><body></body></html>"));
        // Only treeview.js follows the prefix directly; the other five add their own "/". With the
        // prefix "C:/Skin/" they read, for example, "C:/Skin//tools.js".
        const QString scripts = QStringLiteral(
            "<script src=\"%1treeview.js\"></script><script src=\"%1/tarnis.js\"></script>"
            "<script src=\"%1/js/prototype.js\"></script><script src=\"%1/js/event.js\"></script>"
            "<script src=\"%1/js/scriptaculous.js\"></script><script src=\"%1/tools.js\"></script>");
        const QString expected =
            QStringLiteral("<html><head>") + QString(scripts).replace(QStringLiteral("%1"), source)
            + QStringLiteral("</head><body></body></html>");
        // The returned text is also the parser's new content.
        QCOMPARE(parser.addScriptAndCss(directory), expected);
        QCOMPARE(parser.getContent(), expected);
    }

    void replace_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("content");

        const QString page = QStringLiteral(
            "<html><head><script src=\"js/a.js\"></script><script src=\"js/b.js\"></script>"
            "<script src=\"js/c.js\"></script></head><body>js/</body></html>");
        // Every "js/" in the head gets the directory and a slash put before it; the one in the
        // body is left alone.
        QTest::newRow("every occurrence in the head")
            << page << "js/" << "C:/App" << true
            << "<html><head><script src=\"C:/App/js/a.js\"></script><script src=\"C:/App/js/b.js\"></script>"
               "<script src=\"C:/App/js/c.js\"></script></head><body>js/</body></html>";
        // Each original occurrence gets exactly one prefix, even though the inserted directory
        // itself contains the text.
        QTest::newRow("the directory holds the text")
            << page << "js/" << "/srv/js/" << true
            << "<html><head><script src=\"/srv/js/js/a.js\"></script><script src=\"/srv/js/js/b.js\"></script>"
               "<script src=\"/srv/js/js/c.js\"></script></head><body>js/</body></html>";
        QTest::newRow("quotes escaped")
            << "<html><head><link href=\"css/x.css\"></head></html>" << "css/" << "/a\"b" << true
            << "<html><head><link href=\"/a&quot;b/css/x.css\"></head></html>";
        // With no occurrence in the head, the result is false and one message is logged.
        QTest::newRow("text only in the body")
            << "<html><head></head><body>js/</body></html>" << "js/" << "/d" << false
            << "<html><head></head><body>js/</body></html>";
        // Empty text replaces nothing, returns false and is logged like a miss.
        QTest::newRow("empty text") << page << "" << "/d" << false << page;
    }

    void replace()
    {
        QFETCH(QString, page);
        QFETCH(QString, text);
        QFETCH(QString, directory);
        QFETCH(bool, result);
        QFETCH(QString, content);
        HtmlParser parser = parsed(page);
        // The capture starts after loading, so only messages from replace are counted.
        LogCapture log;
        QCOMPARE(parser.replace(text, directory), result);
        QCOMPARE(parser.getContent(), content);
        QCOMPARE(log.matching(QStringLiteral("Nie znaleziono w HEAD ")).size(), result ? 0 : 1);
    }

    void replaceNearTheEndOfTheHead()
    {
        // The last occurrence lies within a few directory lengths of "</head>".
        HtmlParser parser = parsed(QStringLiteral("<html><head>js/js/js/</head><body>js/</body></html>"));
        // Each insertion lengthens the head by 16 characters, 48 in all, and all three occurrences
        // still get their prefix.
        QVERIFY(parser.replace(QStringLiteral("js/"), QStringLiteral("/long/directory")));
        QCOMPARE(parser.getContent(),
                 QStringLiteral("<html><head>/long/directory/js//long/directory/js//long/directory/js/"
                                "</head><body>js/</body></html>"));
    }

    void description_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("content");

        const QString box = QStringLiteral(
            "<html><head></head><body><div id=\"Description_Left_Text\"><a href=\"#\" class=\"d\">old "
            "text</a></div></body></html>");
        // The link's content is replaced while its attributes stay. Markup such as "<b>" is kept
        // and "&" becomes "&amp;".
        QTest::newRow("formatting kept")
            << box << "<b>new</b> & more"
            << "<html><head></head><body><div id=\"Description_Left_Text\"><a href=\"#\" class=\"d\">"
               "<b>new</b> &amp; more</a></div></body></html>";
        // A closing "</a>" in the markup is dropped, and the script tags are shown escaped as
        // text.
        QTest::newRow("script shown as text")
            << box << "</a><script>x()</script>"
            << "<html><head></head><body><div id=\"Description_Left_Text\"><a href=\"#\" class=\"d\">"
               "&lt;script&gt;x()&lt;/script&gt;</a></div></body></html>";
        // The box id is in lower case and the box closes before any link, so the page stays
        // unchanged.
        const QString broken = QStringLiteral(
            "<html><head></head><body><div id=\"description_left_text\"></div><a>x</a></body></html>");
        QTest::newRow("box closes before the link") << broken << "new" << broken;
        const QString none = QStringLiteral("<html><head></head><body><a>x</a></body></html>");
        QTest::newRow("no box") << none << "new" << none;
    }

    void description()
    {
        QFETCH(QString, page);
        QFETCH(QString, markup);
        QFETCH(QString, content);
        HtmlParser parser = parsed(page);
        LogCapture log;
        parser.setDescription(markup);
        QCOMPARE(parser.getContent(), content);
        // The failure message is expected exactly when the page is left unchanged.
        QCOMPARE(log.matching(QStringLiteral("Problem z ustawieniem opisu")).size(), content == page ? 1 : 0);
    }

    void banner_data()
    {
        // Each row gives the page, whether prepareAdvert is called first, what setProperAdvert
        // returns, and the content afterwards.
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("content");

        const QString banner = bannerOpening + QStringLiteral("<b>ad</b></div>");
        // A placeholder directly in the body is replaced in place; its neighbours stay.
        QTest::newRow("top level")
            << "<html><body><div>a</div><div id=\"advertbanner\"></div><div>b</div></body></html>" << true << true
            << "<html><body><div>a</div>" + banner + "<div>b</div></body></html>";
        // Tidying leaves " />" as it is, since the space stands before "/" rather than ">". The
        // banner replaces everything through "/>".
        QTest::newRow("closes itself")
            << "<html><body><div id=\"advertbanner\" /><p>x</p></body></html>" << true << true
            << "<html><body>" + banner + "<p>x</p></body></html>";
        QTest::newRow("holding a div: cut at it")
            << "<html><body><div id=\"advertbanner\"><div>in</div></div></body></html>" << true << true
            << "<html><body>" + banner + "</div></body></html>";
        // Without a prepared banner the placeholder element is removed, and the call still returns
        // true.
        QTest::newRow("without the banner built: removed")
            << "<html><body><div id=\"advertbanner\"></div><div>b</div></body></html>" << false << true
            << "<html><body><div>b</div></body></html>";
        const QString nested = QStringLiteral(
            "<html><body><div><div id=\"advertbanner\"></div></div></body></html>");
        QTest::newRow("nested") << nested << true << false << nested;
        const QString before = QStringLiteral(
            "<html><head id=\"advertbanner\"></head><body><div>x</div></body></html>");
        QTest::newRow("before the body") << before << true << false << before;
        const QString none = QStringLiteral("<html><body><div>x</div></body></html>");
        QTest::newRow("no placeholder") << none << true << false << none;
        const QString elsewhere = QStringLiteral(
            "<html><body><p id=\"advertbanner\"></p><div>keep</div></body></html>");
        // The id is on a paragraph, and the only div after it does not hold the id, so nothing
        // changes.
        QTest::newRow("on another element") << elsewhere << true << false << elsewhere;
    }

    void banner()
    {
        QFETCH(QString, page);
        QFETCH(bool, prepared);
        QFETCH(bool, result);
        QFETCH(QString, content);
        HtmlParser parser;
        parser.setDefaultHead(QString());
        parser.load(page);
        if (prepared)
            parser.prepareAdvert(QStringLiteral("<b onclick=\"x()\">ad</b>"));
        QCOMPARE(parser.setProperAdvert(), result);
        QCOMPARE(parser.getContent(), content);
    }

    void bannerWrapsSanitisedMarkup()
    {
        HtmlParser parser;
        parser.setDefaultHead(QString());
        parser.load(QStringLiteral("<html><body><div id=\"advertbanner\"></div></body></html>"));
        // Sanitising keeps the link and image addresses, drops the onload attribute and shows the
        // script escaped as text.
        parser.prepareAdvert(QStringLiteral("<a href=\"https://ads.example/go\"><img src=\"https://ads.example/b.png\" "
                                            "onload=\"x()\"></a><script>y()</script>"));
        QVERIFY(parser.setProperAdvert());
        QCOMPARE(parser.getContent(),
                 QStringLiteral("<html><body>") + bannerOpening
                     + QStringLiteral("<a href=\"https://ads.example/go\"><img src=\"https://ads.example/b.png\">"
                                      "</a>&lt;script&gt;y()&lt;/script&gt;</div></body></html>"));
    }

    void pageFiles()
    {
        SkinScratch scratch;
        const QString directory = scratch.dataDir() + QStringLiteral("/pages");
        // The bytes hold CRLF line ends, UTF-8 letters and an embedded NUL. Load turns CRLF into
        // "\n" and drops everything from the NUL through the line break after it, so "next"
        // follows the letters directly.
        static const char page[] =
            "<html>\r\n<head></head>\r\n<body>\xc5\x82\xc3\xb3" "d\xc5\xba\0ignored\r\nnext</body></html>";
        // sizeof minus one keeps the embedded NUL but not the terminator.
        QVERIFY(SkinScratch::write(directory + QStringLiteral("/page.html"), QByteArray(page, sizeof(page) - 1)));
        HtmlParser parser(QStringLiteral("page.html"), directory);
        QCOMPARE(parser.getContent(),
                 QStringLiteral("<html>\n<head></head>\n<body>\u0142\u00f3d\u017anext</body></html>"));

        LogCapture log;
        // A failed load returns false and empties the content. It logs once that it is loading and
        // once with the full path of the file it could not open.
        QVERIFY(!parser.load(QStringLiteral("missing.html"), directory));
        QCOMPARE(parser.getContent(), QString());
        QCOMPARE(log.matching(QStringLiteral("Loading : ")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("Nie otwarto pliku: ")).size(), 1);
        QVERIFY(log.matching(QStringLiteral("Nie otwarto pliku: ")).first().contains(directory + QStringLiteral("/missing.html")));
        // The head positions of the earlier page point past the empty one; edits stay inside it.
        parser.append(QStringLiteral("<x>"));
        QVERIFY(parser.getContent().contains(QStringLiteral("<x>")));
        // With one argument load takes the text itself, not a file name. A default head is put
        // before it, hence the endsWith check.
        QVERIFY(parser.load(QStringLiteral("<b>text</b>")));
        // Erasing leaves the body's "text" in place.
        parser.erase(QStringLiteral("text"));
        QVERIFY(parser.getContent().endsWith(QStringLiteral("<b>text</b>")));
    }

    // A parser that never loaded anything: append writes into the empty content, setDescription
    // finds no box, and setProperAdvert finds no placeholder and returns false.
    void freshParserEditsSafely()
    {
        HtmlParser parser;
        parser.setDefaultHead(QString());
        parser.append(QStringLiteral("<x>"));
        parser.setDescription(QStringLiteral("y"));
        QVERIFY(!parser.setProperAdvert());
        QCOMPARE(parser.getContent(), QStringLiteral("<x>"));
    }
};

HOLLET_TEST_MAIN(TestHtmlParser)
#include "tst_htmlparser.moc"
