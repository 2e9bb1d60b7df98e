/*
 * Tests BaseUtils' escaping of text for HTML, for HTML descriptions and for JavaScript literals,
 * plus its build strings. Two local functions restate the character-reference rule with regular
 * expressions, and referencesAsThePatternTellsThem compares BaseUtils with them over many edge
 * cases. Lone surrogates in the texts are swapped for two private-use characters before matching
 * and swapped back afterwards. Table-driven slots fix the expected markup and tooltips, while the
 * JavaScript slots evaluate each escaped literal in QJSEngine and inside a QWebPage script to
 * check that it reads back unchanged and cannot end the script.
 */
#include <QJSEngine>
#include <QRegularExpression>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <baseutils.h>

#include "testmain.h"

namespace {

// Lone surrogates of the tests, and the private-use characters that stand for them where
// a regular expression needs well-formed text.
const QChar loneHigh(0xd800);
// U+D800 and U+DC00 are the first high and the first low surrogate; each one alone is ill-formed
// UTF-16.
const QChar loneLow(0xdc00);
// None of the test texts contains U+E000 or U+E001, so swapping back restores the original text
// exactly.
const QChar highStandIn(0xe000);
const QChar lowStandIn(0xe001);

QString withStandIns(QString text)
{
    return text.replace(loneHigh, highStandIn).replace(loneLow, lowStandIn);
}

QString withSurrogates(QString text)
{
    return text.replace(highStandIn, loneHigh).replace(lowStandIn, loneLow);
}

// Escaping as a regular expression tells the references: a plain statement of the rule.
QString escapedByPattern(const QString &given)
{
    // A reference counts only when it is complete: a letter followed by 1 to 31 letters or digits,
    // up to seven decimal digits, or up to six hex digits, then a semicolon. So "&a;" is escaped
    // to "&amp;a;", and so is "&#12345678;".
    static const QRegularExpression reference(
        QStringLiteral("&(?:[A-Za-z][A-Za-z0-9]{1,31}|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});"));
    const QString text = withStandIns(given);
    QString escaped;
    // Walks one code unit at a time: the four markup characters always become references, and an
    // ampersand stays only if an anchored match at its own position finds a complete reference.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else if (c == QLatin1Char('"'))
            escaped += QLatin1String("&quot;");
        else if (c == QLatin1Char('\''))
            escaped += QLatin1String("&#39;");
        else if (c == QLatin1Char('&')
                 && !reference.match(text, i, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchoredMatchOption)
                         .hasMatch())
            escaped += QLatin1String("&amp;");
        else
            escaped += c;
    }
    // Puts the lone surrogates back, so the result can be compared with BaseUtils' output on the
    // original text.
    return withSurrogates(escaped);
}

// Unescaping as a regular expression tells the references.
QString unescapedByPattern(const QString &given)
{
    // Only six names are decoded, along with numeric references of up to seven decimal or six hex
    // digits; any other ampersand stays as written.
    static const QRegularExpression reference(QStringLiteral(
        "&(?:(amp|lt|gt|quot|apos|nbsp)|#([0-9]{1,7})|#[xX]([0-9A-Fa-f]{1,6}));"));
    static const QHash<QString, uint> named{{QStringLiteral("amp"), '&'},   {QStringLiteral("lt"), '<'},
                                            {QStringLiteral("gt"), '>'},    {QStringLiteral("quot"), '"'},
                                            {QStringLiteral("apos"), '\''}, {QStringLiteral("nbsp"), 0xa0}};
    const QString text = withStandIns(given);
    QString plain;
    int from = 0;
    // globalMatch yields matches left to right without overlap; from marks the end of the last
    // match, so the text between matches is copied unchanged.
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        plain += text.midRef(from, match.capturedStart() - from);
        from = match.capturedEnd();
        // Exactly one of the three groups captures, checked in the order named, decimal, hex.
        const uint code = !match.captured(1).isEmpty() ? named.value(match.captured(1))
            : !match.captured(2).isEmpty()           ? match.captured(2).toUInt()
                                                     : match.captured(3).toUInt(nullptr, 16);
        // Zero, values past U+10FFFF and surrogate code points keep the reference literally:
        // "&#55296;" is 0xD800 and stays, while "&#1114111;" becomes U+10FFFF, which fromUcs4
        // turns into a surrogate pair.
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            plain += match.capturedRef(0);
        else
            plain += QString::fromUcs4(&code, 1);
    }
    // The text after the last match is appended before the swap back.
    return withSurrogates(plain + text.midRef(from));
}

} // namespace

class TestBaseUtils : public QObject
{
    Q_OBJECT
private slots:
    void escapeHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Ala ma kota" << "Ala ma kota";
        QTest::newRow("tags") << "<b>x</b>" << "&lt;b&gt;x&lt;/b&gt;";
        QTest::newRow("quotes") << "a\"b'c" << "a&quot;b&#39;c";
        QTest::newRow("bare ampersand") << "R&D & co" << "R&amp;D &amp; co";
        // Complete references already in the text are kept, which makes escaping idempotent.
        QTest::newRow("named reference kept") << "a&nbsp;b&amp;c" << "a&nbsp;b&amp;c";
        QTest::newRow("numeric references kept") << "&#39;&#x27;" << "&#39;&#x27;";
        // Without its semicolon the reference is incomplete, so its ampersand is escaped.
        QTest::newRow("unterminated reference") << "&nbsp b" << "&amp;nbsp b";
        QTest::newRow("script") << "<script>alert(1)</script>"
                                << "&lt;script&gt;alert(1)&lt;/script&gt;";
        // Single quotes become "&#39;" so the text cannot close a single-quoted attribute.
        QTest::newRow("attribute breakout") << "x' onerror='y" << "x&#39; onerror=&#39;y";
    }

    void escapeHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(BaseUtils::escapeHtmlString(text), escaped);
        // The second argument must not change the result for any of these rows.
        QCOMPARE(BaseUtils::escapeHtmlString(text, true), escaped);
        // Escaping twice changes nothing, and unescaping gives the text back.
        QCOMPARE(BaseUtils::escapeHtmlString(escaped), escaped);
        // Rows whose input already holds references are skipped, since unescaping would decode
        // those too; "&nbsp;" comes back as U+00A0, not as the typed text.
        if (!text.contains(QLatin1String("&nbsp;")) && !text.contains(QLatin1String("&#")))
            QCOMPARE(BaseUtils::unescapeHtmlString(escaped), text);
    }

    void referencesAsThePatternTellsThem_data()
    {
        QTest::addColumn<QString>("text");
        // 31 extra letters give names of 32 and 33 characters, one at the limit and one past it;
        // the third text lacks the semicolon.
        const QString letters31 = QString(31, QLatin1Char('b'));
        const QStringList texts{
            "&a;", "&ab;", "&a1;", "&1a;", "&;", "&", "x&", "&#", "&#x", "&amp", "&#x41", "&#65",
            "&a" + letters31 + ";", "&a" + letters31 + "b;", "&a" + letters31,
            "&#;", "&#0;", "&#1;", "&#1234567;", "&#12345678;", "&#0000065;", "&#55296;", "&#1114111;",
            "&#1114112;", "&#x;", "&#x1;", "&#X10FFFF;", "&#x110000;", "&#x123456;", "&#x1234567;",
            "&#xG;", "&#x-1;", "&#-1;", "&&amp;", "&amp&amp;", "&;&#;&#x;&x;", "&&&&",
            "&nbsp;&NBSP;&Amp;&AMP;", "&apos;&quot;&lt;&gt;", "<&lt;>&gt;'\"", "&ampx;&amp;x",
            "&#65;&#x41;&#X41;&#x00041;", "&amp;&amp;&amp;",
            QStringLiteral("&\u0142;&#\u0661;&a\u0301;&#x\uff21;"),
            QStringLiteral("&amp;") + loneHigh,
            QStringLiteral("&lt;") + loneLow + QStringLiteral("&#65;"),
            loneHigh + QStringLiteral("&#39;&"),
            QStringLiteral("a&b") + loneLow + QStringLiteral("&nbsp;") + loneHigh,
            QStringLiteral("&") + loneHigh + QStringLiteral("amp;"),
            QStringLiteral("&#x41") + loneLow + QStringLiteral(";"),
            QString(loneHigh) + loneHigh + QStringLiteral("&gt;") + loneLow + loneLow,
        };
        for (const QString &text : texts)
            QTest::newRow(qPrintable(text.toHtmlEscaped())) << text;
    }

    void referencesAsThePatternTellsThem()
    {
        QFETCH(QString, text);
        // escapeHtmlDescription must escape each line exactly as the restated rule does and join
        // the lines with "<br/>".
        QCOMPARE(BaseUtils::escapeHtmlString(text), escapedByPattern(text));
        QCOMPARE(BaseUtils::unescapeHtmlString(text), unescapedByPattern(text));
        QCOMPARE(BaseUtils::escapeHtmlDescription(text + QLatin1Char('\n') + text),
                 escapedByPattern(text) + QStringLiteral("<br/>") + escapedByPattern(text));
    }

    void loneSurrogatesKeepEntities()
    {
        // Entity handling never depends on the text being well-formed UTF-16.
        QCOMPARE(BaseUtils::escapeHtmlString(QStringLiteral("&amp;") + loneHigh), QStringLiteral("&amp;") + loneHigh);
        // The lone surrogates sit next to the references and must not change how they are read.
        QCOMPARE(BaseUtils::escapeHtmlString(loneLow + QStringLiteral("R&D &lt;")),
                 loneLow + QStringLiteral("R&amp;D &lt;"));
        QCOMPARE(BaseUtils::unescapeHtmlString(loneHigh + QStringLiteral("&lt;b&gt;&#65;")),
                 loneHigh + QStringLiteral("<b>A"));
        QCOMPARE(BaseUtils::escapeHtmlDescription(QStringLiteral("&nbsp;\n") + loneLow),
                 QStringLiteral("&nbsp;<br/>") + loneLow);
    }

    void unescapeHtml_data()
    {
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("text");
        QTest::newRow("named") << "&lt;&gt;&amp;&quot;&apos;" << "<>&\"'";
        QTest::newRow("nbsp") << "a&nbsp;b" << QStringLiteral("a\u00a0b");
        QTest::newRow("numeric") << "&#322;&#x142;" << QStringLiteral("\u0142\u0142");
        // 1114112 is one past U+10FFFF, so the reference stays as written.
        QTest::newRow("outside unicode stays") << "&#1114112;" << "&#1114112;";
        // Read as the character it is, never as a byte-order mark to drop.
        QTest::newRow("zero width no-break space")
            << "a&#65279;b&#xFEFF;c" << QStringLiteral("a\ufeffb\ufeffc");
        QTest::newRow("unknown stays") << "&foo; & x" << "&foo; & x";
        // Only the sanitiser reads attribute values with HTML's whole table.
        QTest::newRow("other names of HTML stay") << "caf&eacute; &copy;" << "caf&eacute; &copy;";
    }

    void unescapeHtml()
    {
        QFETCH(QString, escaped);
        QFETCH(QString, text);
        QCOMPARE(BaseUtils::unescapeHtmlString(escaped), text);
    }

    void escapeDescription_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("one line") << "na urlopie" << "na urlopie" << "na urlopie";
        QTest::newRow("LF") << "jestem\nw pracy" << "jestem<br/>w pracy" << "jestem w pracy";
        QTest::newRow("CRLF is one break") << "a\r\nb" << "a<br/>b" << "a b";
        QTest::newRow("CR") << "a\rb" << "a<br/>b" << "a b";
        // In a tooltip each break becomes one blank, so two breaks give two blanks.
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << "a<br/><br/>b" << "a  b";
        QTest::newRow("markup escaped first")
            << "<b>x</b>\n\"y\"" << "&lt;b&gt;x&lt;/b&gt;<br/>&quot;y&quot;"
            << "&lt;b&gt;x&lt;/b&gt; &quot;y&quot;";
        // Escaping runs before breaks are added, so a typed break tag stays escaped text and is
        // not turned back into a break.
        QTest::newRow("a typed break tag stays text")
            << "a<br/>b" << "a&lt;br/&gt;b" << "a&lt;br/&gt;b";
        QTest::newRow("no links") << "http://example.com/" << "http://example.com/"
                                  << "http://example.com/";
    }

    void escapeDescription()
    {
        QFETCH(QString, text);
        QFETCH(QString, markup);
        QFETCH(QString, tooltip);
        QCOMPARE(BaseUtils::escapeHtmlDescription(text), markup);
        // The tooltip comes from the escaped markup, so it keeps the references and only turns
        // breaks into blanks.
        QCOMPARE(BaseUtils::unescapeHtmlDescription(markup), tooltip);
        // The tooltip can stand in a double-quoted attribute.
        QVERIFY(!tooltip.contains(QLatin1Char('"')));
        QVERIFY(!tooltip.contains(QLatin1Char('<')));
    }

    // Only "<br/>" as written becomes a blank; the rest of the text stays as it is.
    void unescapeDescription_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no break") << "a &lt;b&gt;" << "a &lt;b&gt;";
        QTest::newRow("two breaks") << "<br/><br/>" << "  ";
        QTest::newRow("breaks around") << "<br/>a<br/>" << " a ";
        QTest::newRow("unended break at the end") << "a<br/" << "a<br/";
        // Breaks are found left to right: in "<<br/>br/>" the first "<" is kept, "<br/>" becomes a
        // blank and "br/>" is left.
        QTest::newRow("a break inside a break") << "<<br/>br/>" << "< br/>";
        // "<br/" not followed by ">" stays, the complete "<br/>" after it becomes a blank, and the
        // last ">" stays.
        QTest::newRow("a break before >") << "<br/<br/>>" << "<br/ >";
        QTest::newRow("upper case") << "<BR/>" << "<BR/>";
        QTest::newRow("with a blank") << "<br />" << "<br />";
        QTest::newRow("without a slash") << "<br>" << "<br>";
        // Repeating a 12-character unit with two breaks 1 Mi times gives 2 Mi breaks to replace in
        // one large input.
        QTest::newRow("2 Mi breaks") << QStringLiteral("<br/><br/>a<").repeated(1024 * 1024)
                                     << QStringLiteral("  a<").repeated(1024 * 1024);
    }

    void unescapeDescription()
    {
        QFETCH(QString, markup);
        QFETCH(QString, tooltip);
        QCOMPARE(BaseUtils::unescapeHtmlDescription(markup), tooltip);
    }

    void escapeJs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes") << "it's \"quoted\"";
        QTest::newRow("backslashes") << "C:\\dir\\file";
        QTest::newRow("controls") << QStringLiteral("a\nb\rc\td\u0001e\u007f");
        QTest::newRow("separators") << QStringLiteral("x\u2028y\u2029z");
        QTest::newRow("script end") << "</script><script>alert(1)</script>";
        QTest::newRow("polish") << QStringLiteral("zażółć gęślą jaźń");
        QTest::newRow("breakout") << "'); alert(1); ('";
    }

    void escapeJs()
    {
        QFETCH(QString, text);
        const QString literal = BaseUtils::escapeJsString(text);
        // The literal contains no "<", so it cannot close a script element, and no raw U+2028 or
        // line feed, which older JavaScript does not allow inside a string literal.
        QVERIFY(!literal.contains(QLatin1Char('<')));
        QVERIFY(!literal.contains(QChar(0x2028)));
        QVERIFY(!literal.contains(QLatin1Char('\n')));
        QJSEngine engine;
        // The parentheses make the literal an expression whose value can be read back.
        const QJSValue value = engine.evaluate(QStringLiteral("(") + literal + QStringLiteral(")"));
        QVERIFY2(!value.isError(), qPrintable(literal));
        QCOMPARE(value.toString(), text);
        // Inserted bare into a call, it stays one argument.
        const QJSValue call = engine.evaluate(
            QStringLiteral("(function(a, b) { return b === undefined ? a : 'split'; })(")
            + literal + QStringLiteral(")"));
        // A literal that broke out of its quotes and added a second argument would make b defined,
        // and the call would return "split".
        QCOMPARE(call.toString(), text);
    }

    void escapeJsInAPageScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("comment and script opening") << "<!--<script>";
        QTest::newRow("comment, script, canary")
            << "<!--<script>window.canary = 1;</script>-->";
        QTest::newRow("script end") << "</script><script>window.canary = 1;</script>";
        QTest::newRow("upper case") << "<!--<SCRIPT></SCRIPT ><script>window.canary = 1</script>";
        QTest::newRow("comment end") << "-->]]></p><!--";
        QTest::newRow("escaped forms") << "\\u003c \\x3c &lt; %3C";
        QTest::newRow("separators") << QStringLiteral("<\u2028!--\u2029<script>");
    }

    void escapeJsInAPageScript()
    {
        QFETCH(QString, text);
        QWebPage page;
        QSignalSpy loaded(&page, &QWebPage::loadFinished);
        // The literal is placed in an inline script that is followed by a paragraph and a second
        // script, so any early end of the first script would show up in the checks below.
        page.mainFrame()->setHtml(QStringLiteral("<html><body><script>var value = ")
                                  + BaseUtils::escapeJsString(text)
                                  + QStringLiteral(";</script><p id=\"after\">after</p>"
                                                   "<script>var later = 2;</script></body></html>"));
        // Waits up to 30 seconds for the single loadFinished signal.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
        const auto run = [&page](const QString &script) {
            return page.mainFrame()->evaluateJavaScript(script);
        };
        // The rest of the page still parses, the value reads back exactly, nothing else ran.
        QCOMPARE(run(QStringLiteral("document.getElementById('after').textContent")).toString(),
                 QStringLiteral("after"));
        QCOMPARE(run(QStringLiteral("later")).toInt(), 2);
        // Exactly two script elements mean the text neither opened a script of its own nor ended
        // the first one early.
        QCOMPARE(run(QStringLiteral("document.getElementsByTagName('script').length")).toInt(), 2);
        QCOMPARE(run(QStringLiteral("value")).toString(), text);
        // canary stays undefined, so no script inside the value ran.
        QCOMPARE(run(QStringLiteral("typeof window.canary")).toString(), QStringLiteral("undefined"));
    }

    void version()
    {
        // Only checks that each build string is non-empty.
        QVERIFY(qstrlen(BaseUtils::getVersion()) > 0);
        QVERIFY(qstrlen(BaseUtils::getRevision()) > 0);
        QVERIFY(qstrlen(BaseUtils::getBuildDate()) > 0);
    }
};

HOLLET_TEST_MAIN(TestBaseUtils)
#include "tst_baseutils.moc"
