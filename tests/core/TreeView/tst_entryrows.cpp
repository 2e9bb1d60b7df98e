// The feed and blog entry rows: markup, excerpt, order in a list, the links they open, and
// rows made from the events of fixture accounts.

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <random>

#include "Plugin/blogplugin.h"
#include "Plugin/feedplugin.h"
#include "TreeView/blogitem.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/entrytext.h"
#include "TreeView/rssitem.h"
#include "fixtureregistry.h"
#include "recordingactionhelper.h"
#include "scratchprofile.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// One fixed UTC timestamp serves every row, so dates, ordering and date text can be compared
// exactly; later rows move away from it with addDays or addSecs.
const QDateTime published(QDate(2013, 3, 4), QTime(9, 15, 30), Qt::UTC);
// The markup a row puts in front of its topic span once setNewNotification(true) has been called;
// without that flag an empty string takes its place.
const QString star = QStringLiteral("<img class='Star' src='img/star.png'/>");

// Returns the text between the excerpt's opening span and the last closing tail of the row's
// markup, so each test compares only the excerpt. For example, "...<span
// class=\"Additional\">Hello world</span></div></div></html>" gives "Hello world".
QString excerptOf(const QString &markup)
{
    const QString open = QStringLiteral("<div><span class=\"Additional\">");
    const int start = markup.indexOf(open) + open.size();
    return markup.mid(start, markup.lastIndexOf(QStringLiteral("</span></div></div></html>")) - start);
}

// A run of size copies of c, used to push text up to and past the excerpt limits.
QString plain(int size, char c = 'a')
{
    return QString(size, QLatin1Char(c));
}

// The excerpt as it was made one character at a time while the text's end could still become
// an escaped line break: slow on long runs, kept as the reference for what the excerpt gives.
namespace reference {

// Strips the body lazily: fill pulls characters only until the text reaches a wanted size, so a
// long body is read only as far as the cut needs. The body is held by reference and must outlive
// the object.
class StrippedBody
{
public:
    explicit StrippedBody(const QString &body) : body(body) {}

    void fill(int size)
    {
        // Stops at the wanted size or when the body runs out; running out sets complete, which
        // tells cutPosition that no more text will come.
        while (!complete && text.size() < size) {
            if (at >= body.size()) {
                complete = true;
                break;
            }
            const QChar c = body.at(at);
            if (c == QLatin1Char('<')) {
                // A tag is dropped up to its first '>'. If there is no '>', everything to the end
                // of the body is dropped, which is why "text <unclosed and more" gives "text ".
                const int close = body.indexOf(QLatin1Char('>'), at + 1);
                at = close < 0 ? body.size() : close + 1;
            } else if (c == QLatin1Char('>')) {
                // A stray '>' grows the text by four characters, so after fill the text can pass
                // the wanted size by up to three.
                text += QLatin1String("&gt;");
                ++at;
            } else {
                text += c;
                ++at;
            }
        }
    }

    // True while the text's end could still turn into an escaped line break once more characters
    // arrive. One case is a tail from the last '&' that is a proper prefix of "&lt;br", such as
    // "&l". The other is "&lt;br" followed by blanks, then slashes, then a proper prefix of
    // "&gt;", possibly empty. A complete text can grow no further, so it is never open.
    bool endsInOpenBreak() const
    {
        if (complete)
            return false;
        const int lastAmpersand = text.lastIndexOf(QLatin1Char('&'));
        if (lastAmpersand >= 0) {
            const QStringRef tail = text.midRef(lastAmpersand);
            if (tail.size() < 6 && QLatin1String("&lt;br").startsWith(tail))
                return true;
        }
        const int start = text.lastIndexOf(QLatin1String("&lt;br"));
        if (start < 0)
            return false;
        // Six is the length of "&lt;br". Blanks come before slashes here, so "&lt;br  /&g" is
        // still open, while "&lt;br/ &gt" is not.
        int at = start + 6;
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        while (at < text.size() && text.at(at) == QLatin1Char('/'))
            ++at;
        const QStringRef rest = text.midRef(at);
        // Example: rest "&g" has size 2 and begins "&gt;", so the break is still open. Rest "&gt;"
        // has size 4 and closes it, and rest "x" ends it.
        return rest.size() < 4 && QLatin1String("&gt;").startsWith(rest);
    }

    bool isComplete() const { return complete; }
    const QString &getText() const { return text; }

private:
    // Reference into the caller's body, which is never copied.
    const QString &body;
    int at = 0;
    bool complete = false;
    QString text;
};

// Picks where to cut the stripped text, or returns -1 when more text is needed before deciding. An
// '&' from limit to limit+9 moves the cut to just after the next ';', however far away. Example:
// limit 440, '&' at 447, ';' at 451 gives 452. Without a ';', the cut falls on the '&' itself once
// the text is complete. Otherwise the cut is limit+10, or the end of a shorter complete text.
int cutPosition(const QString &text, int limit, bool complete)
{
    const int ampersand = text.indexOf(QLatin1Char('&'), limit);
    if (ampersand >= 0 && ampersand <= limit + 9) {
        const int semicolon = text.indexOf(QLatin1Char(';'), ampersand + 1);
        if (semicolon >= 0)
            return semicolon + 1;
        return complete ? ampersand : -1;
    }
    if (complete || text.size() >= limit + 10)
        return qMin(text.size(), limit + 10);
    return -1;
}

// Of a body whose line breaks are escaped, for a limit from 0 on.
QString excerpt(const QString &body, int limit, bool breaksBeforeCut)
{
    StrippedBody stripped(body);
    // The first read goes 80 characters past the limit, enough for most cuts without reading the
    // whole body.
    int wanted = limit + 80;
    for (;;) {
        stripped.fill(wanted);
        QString text;
        // When breaks are restored before the cut, a half-read break would be restored differently
        // from the whole one. So the text grows one character at a time until its end can no
        // longer become a break. This is the slow path on long runs of blanks or slashes.
        if (breaksBeforeCut) {
            while (stripped.endsInOpenBreak())
                stripped.fill(stripped.getText().size() + 1);
            text = stripped.getText();
            EntryText::restoreBreaks(text);
        } else {
            text = stripped.getText();
        }
        // Example with no breaks: limit 390 and a 500-character plain body give 400 characters.
        const int cut = cutPosition(text, limit, stripped.isComplete());
        if (cut >= 0) {
            text.truncate(cut);
            // With restoring after the cut, a break cut in half stays escaped; the feed row's
            // "&lt;" in the "line break at 445" row matches this.
            if (!breaksBeforeCut)
                EntryText::restoreBreaks(text);
            return text;
        }
        // Doubling the read ends the loop: a complete text always gets a cut of 0 or more from
        // cutPosition.
        wanted = stripped.getText().size() * 2;
    }
}

} // namespace reference

// The blog excerpts of bodies with long runs after an escaped line break's start, as they were
// made one character at a time (recorded once).
QJsonObject recordedBreakRunExcerpts()
{
    // The expected excerpts are keyed by each data row's tag in one JSON object.
    QFile file(QStringLiteral(FIXTURES_DIR "/entrytext/breakrunexcerpts.json"));
    // An unreadable file gives an empty object, so every row then fails on its missing key rather
    // than passing.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// Stands in for the desktop's handlers: every address handed to it is written down.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order the handlers received them; init clears the list before each test.
    QList<QUrl> opened;
public slots:
    // Called by name through QDesktopServices::setUrlHandler for each registered scheme, so
    // openUrl with such a scheme records the address instead of launching anything.
    void open(const QUrl &url) { opened << url; }
};

class TestEntryRows : public QObject
{
    Q_OBJECT

private:
    // Fixtures used by the whole test case; initTestCase opens the "entryrows" set and init resets
    // it before each test.
    ScratchProfile scratch;
    FixtureRegistry fixtures;
    LinkRecorder links;
    // Handlers are registered both for the schemes rows may open and for those they must not. A
    // link opened by mistake with any of them is then counted in links.opened rather than handed
    // to the desktop.
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("HTTPS"),
                              QStringLiteral("mailto"), QStringLiteral("file"), QStringLiteral("javascript"),
                              QStringLiteral("data"), QStringLiteral("velmora")};

private slots:
    void initTestCase()
    {
        QVERIFY2(fixtures.open(QStringLiteral("entryrows")), qPrintable(fixtures.errorString()));
        // Handlers are registered once for the whole run and removed in cleanupTestCase.
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &links, "open");
    }

    void cleanupTestCase()
    {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
        fixtures.close();
    }

    void init()
    {
        fixtures.reset();
        links.opened.clear();
        // The tree view's order groups are held outside any one view, so they are emptied to keep
        // one test's rows from affecting the next.
        EmbeddedTreeView::getOrderGroups().clear();
    }

    void aFeedRowsMarkup()
    {
        // Feed-row inputs carry '&', '<' and '>' in the id, subject and date text, and tags in the
        // body, to show which parts are escaped and which keep line breaks.
        RssItem row(QStringLiteral("http://feed.example.org/?a=1&b=<2>"), QStringLiteral("A<br>B <i>&</i><br />C"),
                    published, QStringLiteral("Mon, 04 Mar 2013 09:15:30 <b>GMT</b>"));
        row.setBody(QStringLiteral("<p>Hello</p> world"));
        // The id comes back with '&', '<' and '>' escaped as entities.
        QCOMPARE(row.getId(), QStringLiteral("http://feed.example.org/?a=1&amp;b=&lt;2&gt;"));
        // Both "<br>" and "<br />" in the subject become "<br/>", while the other tags and '&' are
        // escaped. The date text is escaped, and the body's tags are stripped from the excerpt.
        const QString markup =
            QStringLiteral("<html><div>%1<span class='Topic'>A<br/>B &lt;i&gt;&amp;&lt;/i&gt;<br/>C</span></div>"
                           "<div class='Date'>Mon, 04 Mar 2013 09:15:30 &lt;b&gt;GMT&lt;/b&gt;"
                           "<div><span class=\"Additional\">Hello world</span></div></div></html>");
        QCOMPARE(row.toXML(), markup.arg(QString()));
        row.setNewNotification(true);
        // The only difference the new flag makes is the star ahead of the topic.
        QCOMPARE(row.toXML(), markup.arg(star));
        // getDateStr returns the date text as given, unescaped.
        QCOMPARE(row.getDateStr(), QStringLiteral("Mon, 04 Mar 2013 09:15:30 <b>GMT</b>"));
    }

    void aBlogRowsMarkup()
    {
        // A blog row is built without date text and without a body.
        BlogItem row(QStringLiteral("http://blog.example.org/?a=1&b=2"), QStringLiteral("A<br>B 'quoted'"), published);
        QCOMPARE(row.getId(), QStringLiteral("http://blog.example.org/?a=1&amp;b=2"));
        // Unlike a feed row, a blog row escapes "<br>" in its subject and writes quotes as &#39;.
        // With no date text, the date shows as published in Qt::TextDate form, and an empty body
        // leaves the excerpt span empty.
        const QString markup = QStringLiteral(
                                   "<html><div>%1<span class='Topic'>A&lt;br&gt;B &#39;quoted&#39;</span></div>"
                                   "<div class='Date'>%2<div><span class=\"Additional\"></span></div></div></html>")
                                   .arg(QString(), published.toString(Qt::TextDate));
        QCOMPARE(row.toXML(), markup);
        row.setNewNotification(true);
        QVERIFY(row.toXML().startsWith(QStringLiteral("<html><div>") + star + QStringLiteral("<span class='Topic'>")));
    }

    void excerpts_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("blog");
        // Each row gives a body and the excerpt expected from a feed row and from a blog row. The
        // figures match a feed cut at limit 440 restoring breaks after the cut, and a blog cut at
        // limit 390 restoring them before it.
        QTest::newRow("tags") << "<p>Hello</p> <b>world</b>" << "Hello world" << "Hello world";
        // Only "<br>", "<br />" and "<br//>" survive as "<br/>"; "<BR>" and "<br class=x>" are
        // dropped like any other tag.
        QTest::newRow("line breaks") << "one<br>two<BR>three<br />four<br//>five<br class=x>six"
                                     << "one<br/>twothree<br/>four<br/>fivesix" << "one<br/>twothree<br/>four<br/>fivesix";
        QTest::newRow("greater than") << "a > b" << "a &gt; b" << "a &gt; b";
        QTest::newRow("entities") << "fish &amp; chips&nbsp;&lt;b&gt;" << "fish &amp; chips&nbsp;&lt;b&gt;"
                                  << "fish &amp; chips&nbsp;&lt;b&gt;";
        QTest::newRow("unclosed tag") << "text <unclosed and more" << "text " << "text ";
        // The tag ends at the first '>', inside the quoted title, so "y'" is kept and the next '>'
        // is escaped.
        QTest::newRow("> inside a tag") << "<a title='x>y'>link</a>" << "y'&gt;link" << "y'&gt;link";
        // 500 characters cut to 450 for a feed (440 + 10) and 400 for a blog (390 + 10).
        QTest::newRow("500 plain") << plain(500) << plain(450) << plain(400);
        QTest::newRow("& at 447") << plain(447) + "&amp;" + plain(20, 'b') << plain(447) + "&amp;" << plain(400);
        // No ';' follows the '&', and the whole body fits in the first read, so the feed cut falls
        // on the '&' at 445.
        QTest::newRow("& at 445, no ;") << plain(445) + "& x" + plain(20, 'b') << plain(445) << plain(400);
        // The ';' lies 301 characters after the '&', yet the feed cut still follows it, to 747.
        QTest::newRow("& at 445, ; far behind")
            << plain(445) + "&" + plain(300, 'c') + ";" + plain(20, 'b') << plain(445) + "&" + plain(300, 'c') + ";"
            << plain(400);
        // Here the '&' at 395 falls in the blog's window 390..399, so the blog keeps the whole
        // entity. For the feed, 395 is before its window and the cut stays at 450.
        QTest::newRow("& at 395 in a blog") << plain(395) + "&amp;" + plain(60, 'b') << plain(395) + "&amp;" + plain(50, 'b')
                                            << plain(395) + "&amp;";
        // For the feed, the escaped break's '&' at 445 is in the window and its first ';' ends
        // "&lt;", so the cut is 449. Restoring after the cut leaves the half break escaped.
        QTest::newRow("line break at 445") << plain(445) + "<br>" + plain(20, 'b') << plain(445) + "&lt;" << plain(400);
        // Feed: the escaped break takes 11 characters from 385, so a cut at 450 leaves 54 b's, and
        // the break is restored afterwards. Blog: the break is restored first to the 5-character
        // "<br/>", so a cut at 400 leaves 10 b's.
        QTest::newRow("line break at 385") << plain(385) + "<br>" + plain(80, 'b')
                                           << plain(385) + "<br/>" + plain(54, 'b') << plain(385) + "<br/>" + plain(10, 'b');
        QTest::newRow("tags before the limit") << "<div>" + plain(300) + "</div><p class='x'>" + plain(300, 'b') + "</p>"
                                               << plain(300) + plain(150, 'b') << plain(300) + plain(100, 'b');
        QTest::newRow("empty") << "" << "" << "";
    }

    void excerpts()
    {
        QFETCH(QString, body);
        QFETCH(QString, feed);
        QFETCH(QString, blog);
        // The same body goes through both row kinds, and only the excerpt part of each markup is
        // compared.
        RssItem feedRow(QStringLiteral("f"), QStringLiteral("s"), published, QStringLiteral("d"));
        feedRow.setBody(body);
        QCOMPARE(excerptOf(feedRow.toXML()), feed);
        BlogItem blogRow(QStringLiteral("b"), QStringLiteral("s"), published);
        blogRow.setBody(body);
        QCOMPARE(excerptOf(blogRow.toXML()), blog);
    }

    // A row's excerpt is made from the start of its body alone. It is the excerpt of the whole
    // body with its line breaks escaped, for bodies that put tags, line breaks, tags without an
    // end, breaks inside tags and entities at every place where that start could end.
    void excerptFromTheBodysStartIsTheWholeBodys()
    {
        // Pieces chosen so that tags, raw and escaped breaks, half entities and lone '<', '>' or
        // ';' meet at random places, including at the point where reading from the start might
        // stop.
        static const char *const pieces[] = {
            "<p>", "</p>", "plain text ", "<br>", "<br />", "<br  //>", "<BR>", "<br", "<br class=x>",
            "<a title='<br>'>", "<a title='x>y'>", "a > b ", "&amp;", "&nbsp;", "& x", "&lt;br&gt;",
            "&lt;br", "/&gt;", "<span", ">", ";", "   ", "\n", "<b>bold</b>", "&#8211;", "<", "br>",
        };
        const int limits[] = {0, 3, 40, 390, 450};
        // A fixed seed makes every round repeatable; a failure reports its round, limit and mode.
        std::mt19937 random(2701);
        for (int round = 0; round < 2000; ++round) {
            QString body;
            // Up to 599 pieces per body; about one piece in 25 is instead a run of up to 899 'w'
            // characters, which carries the text far past the limits.
            const int count = int(random() % 600);
            for (int i = 0; i < count; ++i) {
                if (random() % 25 == 0)
                    body += QString(int(random() % 900), QLatin1Char('w'));
                else
                    body += QLatin1String(pieces[random() % std::size(pieces)]);
            }
            QString escaped = body;
            // The expected excerpt is made from the whole body escaped up front, and the excerpt
            // under test from the raw body.
            EntryText::escapeBodyBreaks(escaped);
            for (const int limit : limits) {
                for (const bool breaksBeforeCut : {false, true}) {
                    // Every limit is tried in both modes: breaks restored before the cut and after
                    // it.
                    const QString expected = EntryText::excerpt(escaped, limit, breaksBeforeCut);
                    const QString made = EntryText::excerptOfRawBody(body, limit, breaksBeforeCut);
                    if (made != expected) {
                        QFAIL(qPrintable(QStringLiteral("round %1, limit %2, breaks %3:\n%4\n%5")
                                             .arg(round)
                                             .arg(limit)
                                             .arg(breaksBeforeCut)
                                             .arg(made, expected)));
                    }
                }
            }
        }
    }

    // A blog row's excerpt where an escaped line break opens before a run of 64 Ki blanks or
    // slashes is what it was when the text grew one character at a time.
    void blogExcerptsAfterLongBreakRuns_data()
    {
        QTest::addColumn<QString>("body");
        // Runs of 64 Ki characters keep an escaped break undecided over a long stretch, where
        // growing the text one character at a time is slowest.
        const int run = 64 * 1024;
        // 380 characters put the break's start just before the blog limit of 390.
        const QString before = plain(380);
        const QString open = QStringLiteral("&lt;br");
        const QString blanks(run, QLatin1Char(' '));
        const QString slashes(run, QLatin1Char('/'));
        const QString after = QStringLiteral("after the break &amp; more ").repeated(4);
        QString mixedBlanks;
        // The mixed run cycles through space, tab, newline, CR, U+3000 and U+00A0, so the break
        // check meets several kinds of blank.
        const QString kinds = QStringLiteral(" \t\n\u3000\u00a0\r");
        for (int i = 0; i < run; ++i)
            mixedBlanks += kinds.at(i % kinds.size());
        QString taggedBlanks;
        QString taggedSlashes;
        // Each repetition is 16 characters, so run / 16 of them is again 64 Ki characters, with
        // tags that stripping removes from the middle of the run.
        for (int i = 0; i < run / 16; ++i) {
            taggedBlanks += QStringLiteral("<b>       </b>  ");
            taggedSlashes += QStringLiteral("///<i class='x'>///");
        }
        QTest::newRow("blanks then text") << before + open + blanks + after;
        QTest::newRow("blanks then &gt;") << before + open + blanks + "&gt;" + after;
        QTest::newRow("blanks then >") << before + open + blanks + ">" + after;
        QTest::newRow("slashes then text") << before + open + slashes + after;
        QTest::newRow("slashes then &gt;") << before + open + slashes + "&gt;" + after;
        QTest::newRow("blanks, slashes, &gt;") << before + open + blanks + slashes + "&gt;" + after;
        QTest::newRow("slashes, blanks, &gt;") << before + open + slashes + blanks + "&gt;" + after;
        QTest::newRow("blanks, slashes, blank") << before + open + blanks + slashes + " &gt;" + after;
        QTest::newRow("mixed blanks then /&gt;") << before + open + mixedBlanks + "/&gt;" + after;
        QTest::newRow("tags in the blanks") << before + open + taggedBlanks + "&gt;" + after;
        QTest::newRow("tags in the slashes") << before + open + taggedBlanks + taggedSlashes + "&gt;" + after;
        QTest::newRow("a raw break in the blanks") << before + open + blanks + "<br>" + blanks + "&gt;" + after;
        // Rows such as "&gt then text" and "&g;" end the run with a near miss of "&gt;", so the
        // break never closes.
        QTest::newRow("&gt then text") << before + open + blanks + "&gt" + after;
        QTest::newRow("&g; then text") << before + open + slashes + "&g;" + after;
        QTest::newRow("&gt at the end") << before + open + blanks + slashes + "&gt";
        QTest::newRow("& at the end") << before + open + blanks + "&";
        QTest::newRow("the run at the end") << before + open + blanks + slashes;
        QTest::newRow("an unclosed tag after the run") << before + open + blanks + "<b class='x'";
        QTest::newRow("a tag at the end") << before + open + slashes + "<b>";
        // Rows from here on move the break to the body's start, behind the cut at 420, next to an
        // entity at the cut, or repeat it twice.
        QTest::newRow("at the start") << open + blanks + "&gt;" + after + plain(400, 'c');
        QTest::newRow("behind the cut") << plain(420) + open + blanks + "&gt;" + after;
        QTest::newRow("entity at the cut") << before + open + blanks + "&gt;" + plain(12, 'b') + "&amp;" + after;
        QTest::newRow("two breaks") << plain(200) + open + blanks + "&gt;" + plain(150, 'b') + open + slashes
                                           + "&gt;" + after;
    }

    void blogExcerptsAfterLongBreakRuns()
    {
        QFETCH(QString, body);
        // Loaded once and kept for all rows, since it is static.
        static const QJsonObject recorded = recordedBreakRunExcerpts();
        // The data row's tag is the key into the recorded object.
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY2(recorded.contains(name), "no recorded excerpt");
        const QString expected = recorded.value(name).toString();
        BlogItem row(QStringLiteral("b"), QStringLiteral("s"), published);
        row.setBody(body);
        QCOMPARE(excerptOf(row.toXML()), expected);
        QString escaped = body;
        EntryText::escapeBodyBreaks(escaped);
        // The same expectation must hold for the blog row's markup and for a direct excerpt with
        // limit 390 and breaks restored before the cut.
        QCOMPARE(EntryText::excerpt(escaped, 390, true), expected);
    }

    // Generated bodies of line-break pieces, blanks, slashes, tags and entities give the same
    // excerpt as the text grown one character at a time.
    void excerptsAsTheTextGrownByOne()
    {
        // Fragments of escaped breaks such as "&g", "lt;br" and "&gt" can join into whole breaks,
        // or nearly whole ones, next to their neighbours.
        static const char *const pieces[] = {
            "&lt;br", "&lt;", "br", " ", "\t", "/", "&gt;", "&gt", "&", ";", "<br>", "<br />", "<b>", "</b>",
            "<", ">", "x", "&amp;", "&#34;", "\n", "&g", "&l", "t;", "lt;br", "<br/", "<i x='>'>",
        };
        const QString blankKinds = QStringLiteral("   \t\n\u3000");
        const quint32 seed = 6841;
        std::mt19937 random(seed);
        for (int round = 0; round < 5000; ++round) {
            // The pieces begin before the cut, and an "&" there may carry the cut far on, so
            // that the text made first ends among them.
            const int limit = int(random() % 41);
            // The body starts with up to limit + 11 'x's, so what follows begins close to the cut.
            QString body(int(random() % (limit + 12)), QLatin1Char('x'));
            if (random() % 2)
                body += QLatin1Char('&');
            const int count = int(random() % 24);
            for (int i = 0; i < count; ++i) {
                switch (random() % 10) {
                case 0:
                case 1:
                    // A bare run of up to 119 of one character, either blanks or slashes, with no
                    // break in front of it.
                    body += QString(int(random() % 120), QLatin1Char(random() % 2 ? ' ' : '/'));
                    break;
                case 2:
                case 3:
                    // An escaped line break, often with a long run of blanks, of slashes or both.
                    body += QStringLiteral("&lt;br");
                    // Half the time no blanks at all, otherwise up to 99 blanks drawn from space,
                    // tab, newline and U+3000; the slashes and the closing "&gt;" below are
                    // likewise present or absent by chance.
                    for (int blank = int(random() % 2 * (random() % 100)); blank > 0; --blank)
                        body += blankKinds.at(int(random() % blankKinds.size()));
                    body += QString(int(random() % 2 * (random() % 100)), QLatin1Char('/'));
                    body += QLatin1String(random() % 2 ? "&gt;" : "");
                    break;
                case 4:
                    // A lone U+3000 can land between a break's pieces.
                    body += QChar(0x3000);
                    break;
                default:
                    body += QLatin1String(pieces[random() % std::size(pieces)]);
                }
            }
            QString escaped = body;
            EntryText::escapeBodyBreaks(escaped);
            for (const bool breaksBeforeCut : {false, true}) {
                // The one-character-at-a-time reference is the expectation that both the
                // escaped-body and raw-body excerpts must meet.
                const QString expected = reference::excerpt(escaped, limit, breaksBeforeCut);
                const QString fromEscaped = EntryText::excerpt(escaped, limit, breaksBeforeCut);
                const QString fromRaw = EntryText::excerptOfRawBody(body, limit, breaksBeforeCut);
                if (fromEscaped != expected || fromRaw != expected) {
                    QFAIL(qPrintable(QStringLiteral("seed %1, round %2, limit %3, breaks %4\nbody:     %5\n"
                                                    "expected: %6\nexcerpt:  %7\nraw body: %8")
                                         .arg(seed)
                                         .arg(round)
                                         .arg(limit)
                                         .arg(breaksBeforeCut)
                                         .arg(body, expected, fromEscaped, fromRaw)));
                }
            }
        }
    }

    // A negative limit acts as 0, one beyond any text's length as no cut; neither hangs nor
    // overflows.
    void limitsOutOfRange_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("cutsNothing");
        // Limits at or below 0 are expected to act as 0; for this body a limit of 0 finds the '&'
        // at 0 and the ';' at 4, so the cut is 5, giving "&amp;".
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("-11") << -11 << false;
        QTest::newRow("INT_MIN") << std::numeric_limits<int>::min() << false;
        // These rows sit where limit + 80 reaches the int maximum and where it would pass it; each
        // expects the whole text.
        QTest::newRow("INT_MAX - 80") << std::numeric_limits<int>::max() - 80 << true;
        QTest::newRow("INT_MAX - 79") << std::numeric_limits<int>::max() - 79 << true;
        QTest::newRow("INT_MAX") << std::numeric_limits<int>::max() << true;
    }

    void limitsOutOfRange()
    {
        QFETCH(int, limit);
        QFETCH(bool, cutsNothing);
        // 50 repeats of tags, an entity, a bare '>', a raw break and an escaped break.
        const QString body = QStringLiteral("&amp;x<b>bold</b> a > b<br>line &lt;br /&gt; end ").repeated(50);
        // The full excerpt of that body, with tags stripped, '>' escaped, and both the raw and the
        // escaped break shown as "<br/>".
        const QString whole = QStringLiteral("&amp;xbold a &gt; b<br/>line <br/> end ").repeated(50);
        QString escaped = body;
        EntryText::escapeBodyBreaks(escaped);
        for (const bool breaksBeforeCut : {false, true}) {
            // With a limit of four times the body's length no cut can fall inside the text, so
            // this is the uncut excerpt.
            const QString expected = EntryText::excerpt(escaped, cutsNothing ? 4 * body.size() : 0, breaksBeforeCut);
            QCOMPARE(expected, cutsNothing ? whole : QStringLiteral("&amp;"));
            QCOMPARE(EntryText::excerpt(escaped, limit, breaksBeforeCut), expected);
            QCOMPARE(EntryText::excerptOfRawBody(body, limit, breaksBeforeCut), expected);
        }
    }

    void theBodysLineBreaksStayRewritten()
    {
        const QString body = QStringLiteral("a<br>b<br />c<BR>d");
        // After setBody, "<br>" and "<br />" are stored as "&lt;br/&gt;", while "<BR>" stays as it
        // is.
        const QString rewritten = QStringLiteral("a&lt;br/&gt;b&lt;br/&gt;c<BR>d");
        RssItem feedRow(QStringLiteral("f"), QStringLiteral("s"), published, QStringLiteral("d"));
        feedRow.setBody(body);
        BlogItem blogRow(QStringLiteral("b"), QStringLiteral("s"), published);
        blogRow.setBody(body);
        const QString feedMarkup = feedRow.toXML();
        const QString blogMarkup = blogRow.toXML();
        QCOMPARE(feedRow.getBody(), rewritten);
        QCOMPARE(blogRow.getBody(), rewritten);
        // Drawing the markup again gives the same result, so a body already rewritten is not
        // rewritten twice.
        QCOMPARE(feedRow.toXML(), feedMarkup);
        QCOMPARE(blogRow.toXML(), blogMarkup);
        // A new body is drawn anew.
        feedRow.setBody(QStringLiteral("<i>new</i>"));
        QCOMPARE(excerptOf(feedRow.toXML()), QStringLiteral("new"));
    }

    void entriesListNewestFirst()
    {
        EmbeddedTreeView view(nullptr, QStringLiteral("rsslist"));
        auto *header = new TestGroup(QStringLiteral("News"), QStringLiteral("http://feed.example.org/"),
                                     QStringLiteral("rsslist"));
        // The header is added with no parent row and the entries go beneath it.
        view.appendItem(header, static_cast<WebTreeItem *>(nullptr));
        auto entry = [](const QString &id, int days) {
            return new RssItem(id, id, published.addDays(days), QString());
        };
        RssItem *middle = entry(QStringLiteral("middle"), 1);
        RssItem *oldest = entry(QStringLiteral("oldest"), 0);
        RssItem *newest = entry(QStringLiteral("newest"), 2);
        RssItem *sameAsMiddle = entry(QStringLiteral("same"), 1);
        for (RssItem *row : {middle, oldest, newest, sameAsMiddle})
            view.appendItem(row, header);
        // Rows are kept newest first; the two with the same date stay in the order they were
        // added.
        QCOMPARE(view.getAllItems(),
                 (QList<WebTreeItem *>{header, newest, middle, sameAsMiddle, oldest}));
        // The header's counter counts its four entries.
        QCOMPARE(header->getCounter(), 4);
        // For rows, operator< means "newer than", so rows with equal dates compare equal both
        // ways.
        QVERIFY(!(*middle < *sameAsMiddle) && !(*sameAsMiddle < *middle));
        QVERIFY(*newest < *oldest);

        // The same rule holds for blog rows, down to a one-second difference.
        BlogItem older(QStringLiteral("b"), QString(), published);
        BlogItem newer(QStringLiteral("b"), QString(), published.addSecs(1));
        BlogItem same(QStringLiteral("b"), QString(), published);
        QVERIFY(newer < older && !(older < newer));
        QVERIFY(!(older < same) && !(same < older));
    }

    void doubleClickOpensOnlyWebAndMailLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://example.org/entry?id=1" << true;
        QTest::newRow("https") << "https://example.org/entry" << true;
        QTest::newRow("upper-case https") << "HTTPS://example.org/entry" << true;
        QTest::newRow("mailto") << "mailto:editor@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << false;
        QTest::newRow("custom scheme") << "velmora://run?x" << false;
        QTest::newRow("relative") << "entry.html" << false;
        QTest::newRow("empty") << "" << false;
    }

    void doubleClickOpensOnlyWebAndMailLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        RecordingActionHelper actions;
        RssItem feedRow(QStringLiteral("f"), QStringLiteral("s"), published, QStringLiteral("d"));
        feedRow.setAddress(link);
        feedRow.doubleClick(&actions);
        BlogItem blogRow(QStringLiteral("b"), QStringLiteral("s"), published);
        blogRow.setAddress(QUrl(link));
        blogRow.doubleClick(&actions);
        // One feed row and one blog row are double-clicked, so an allowed link is recorded twice
        // and any other link not at all.
        QCOMPARE(links.opened.size(), opens ? 2 : 0);
        if (opens)
            QCOMPARE(links.opened.first().toString().toLower(), link.toLower());
        // Opening goes to the desktop handlers alone, never through the action helper.
        QVERIFY(actions.calls.isEmpty());
    }

    void entryRowsHaveNoMenuAndNoLinks()
    {
        RecordingActionHelper actions;
        RssItem row(QStringLiteral("f"), QStringLiteral("s"), published, QStringLiteral("d"));
        row.requestContextMenu(&actions);
        // Requesting a context menu shows no popup.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // handleLink neither calls the helper nor opens the link it is given.
        row.handleLink(&actions, QStringLiteral("open"), QStringLiteral("http://example.org/"));
        QVERIFY(actions.calls.isEmpty() && links.opened.isEmpty());
    }

    void rowsFromEntryEvents()
    {
        // The account's "url" setting becomes the id of rows made from its events.
        const auto feed = fixtures.account<FeedPlugin>(FixtureLibrary::feedPlugin(), QStringLiteral("f1"),
                                                       {{QStringLiteral("url"), QStringLiteral("http://feed.example.org/?a=1&b=2")}});
        const FeedEvent::FeedEvent entry(feed.toWeakRef(), published, QStringLiteral("Mon <b>"),
                                         QStringLiteral("Title<br/>"), QStringLiteral("https://feed.example.org/1"),
                                         QStringLiteral("<p>Body</p>"));
        RssItem feedRow(entry);
        // Here the id is the account's url as given, not escaped, unlike an id passed to the
        // constructor directly.
        QCOMPARE(feedRow.getId(), QStringLiteral("http://feed.example.org/?a=1&b=2"));
        QCOMPARE(feedRow.getDate(), published);
        QCOMPARE(feedRow.getDateStr(), QStringLiteral("Mon <b>"));
        QCOMPARE(feedRow.getBody(), QStringLiteral("<p>Body</p>"));
        QCOMPARE(feedRow.getAddress(), QUrl(QStringLiteral("https://feed.example.org/1")));
        // The feed subject's "<br/>" stays markup in the topic.
        QVERIFY(feedRow.toXML().contains(QStringLiteral("<span class='Topic'>Title<br/></span>")));

        const auto blog = fixtures.account<BlogPlugin>(FixtureLibrary::blogPlugin(), QStringLiteral("b1"),
                                                       {{QStringLiteral("url"), QStringLiteral("http://blog.example.org/")}});
        const BlogEvent::FeedEvent post(blog.toWeakRef(), published, QStringLiteral("<Post> & more"),
                                        QStringLiteral("https://blog.example.org/1"), QStringLiteral("<p>Text</p>"));
        BlogItem blogRow(post);
        QCOMPARE(blogRow.getId(), QStringLiteral("http://blog.example.org/"));
        QCOMPARE(blogRow.getDate(), published);
        // A blog row escapes '<', '>' and '&' in the post's subject.
        QVERIFY(blogRow.toXML().contains(QStringLiteral("<span class='Topic'>&lt;Post&gt; &amp; more</span>")));
        // Body and link come later; until then the row shows no excerpt and opens nothing.
        QCOMPARE(blogRow.getBody(), QString());
        QCOMPARE(excerptOf(blogRow.toXML()), QString());
        // With no body and no link set, a double click opens nothing, even with a null action
        // helper.
        blogRow.doubleClick(nullptr);
        QVERIFY(links.opened.isEmpty());
        blogRow.setBody(post.getBody());
        blogRow.setAddress(post.getLink());
        QCOMPARE(excerptOf(blogRow.toXML()), QStringLiteral("Text"));
        blogRow.doubleClick(nullptr);
        // Once the address is set, a double click opens exactly the post's link.
        QCOMPARE(links.opened, QList<QUrl>{QUrl(post.getLink())});
    }

    void rowsFromEventsOfGoneAccounts()
    {
        auto feed = fixtures.account<FeedPlugin>(FixtureLibrary::feedPlugin(), QStringLiteral("f1"),
                                                 {{QStringLiteral("url"), QStringLiteral("http://feed.example.org/")}});
        const FeedEvent::FeedEvent entry(feed.toWeakRef(), published, QStringLiteral("d"), QStringLiteral("s"),
                                         QStringLiteral("http://x/"), QStringLiteral("b"));
        auto blog = fixtures.account<BlogPlugin>(FixtureLibrary::blogPlugin(), QStringLiteral("b1"),
                                                 {{QStringLiteral("url"), QStringLiteral("http://blog.example.org/")}});
        const BlogEvent::FeedEvent post(blog.toWeakRef(), published, QStringLiteral("s"), QStringLiteral("http://x/"),
                                        QStringLiteral("b"));
        // Releasing the accounts leaves the events holding only weak references to them.
        feed.reset();
        blog.reset();
        // QTRY_VERIFY keeps processing events until both sources read as null, since the accounts
        // may be deleted later than the reset.
        QTRY_VERIFY(entry.getSource().isNull() && post.getSource().isNull());
        RssItem feedRow(entry);
        BlogItem blogRow(post);
        // Without a source, rows get an empty id but keep the event's date and body.
        QCOMPARE(feedRow.getId(), QString());
        QCOMPARE(blogRow.getId(), QString());
        QCOMPARE(feedRow.getDate(), published);
        QCOMPARE(excerptOf(feedRow.toXML()), QStringLiteral("b"));
    }

    void classNames()
    {
        // A feed row built with no arguments.
        RssItem feedRow;
        BlogItem blogRow(QStringLiteral("b"), QStringLiteral("s"), QDateTime());
        // htmlClass gives the row's own class name followed by "WebTreeItem".
        QCOMPARE(feedRow.htmlClass(), QStringLiteral("RssItem WebTreeItem"));
        QCOMPARE(blogRow.htmlClass(), QStringLiteral("BlogItem WebTreeItem"));
        // A default feed row has a null id and body, an empty address and an invalid date.
        QVERIFY(feedRow.getId().isNull() && feedRow.getBody().isNull() && feedRow.getAddress().isEmpty());
        QVERIFY(!feedRow.getDate().isValid());
    }
};

HOLLET_TEST_MAIN(TestEntryRows)
#include "tst_entryrows.moc"
