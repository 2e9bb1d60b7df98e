#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <baseutils.h>
#include <htmlsanitizer.h>

#include <libxml/HTMLparser.h>

#include "testmain.h"

namespace {

// The addresses of the links and images in the markup, as a page reads them.
QStringList addressesRead(const QString &markup)
{
    static const QRegularExpression address(QStringLiteral("<(?:a|img)\\b[^>]*\\b(?:href|src)=\"([^\"]*)\""));
    QStringList addresses;
    QRegularExpressionMatchIterator it = address.globalMatch(markup);
    while (it.hasNext())
        addresses << BaseUtils::unescapeHtmlString(it.next().captured(1));
    return addresses;
}

// An image with the title, whose load fails and would set the canary were its handler kept.
QString imageTitled(const QString &title)
{
    return QStringLiteral("<img src=\"http://127.0.0.1:1/a.png\" title=\"") + title
        + QStringLiteral("\" onerror=\"window.canary = 1\">");
}

// The title of the markup's first image as a page reads it, then the type of the canary.
QStringList titleReadByPage(const QString &markup)
{
    QWebPage page;
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    page.mainFrame()->setHtml(QStringLiteral("<html><body>") + markup + QStringLiteral("</body></html>"),
                              QUrl(QStringLiteral("http://127.0.0.1:1/")));
    if (loaded.isEmpty() && !loaded.wait(30000))
        return QStringList{QStringLiteral("(not loaded)"), QString()};
    const auto run = [&page](const QString &code) {
        return page.mainFrame()->evaluateJavaScript(code).toString();
    };
    return QStringList{run(QStringLiteral("document.images[0].getAttribute('title')")),
                       run(QStringLiteral("typeof window.canary"))};
}

// Readable in a failure message: every character outside printable ASCII as \uXXXX.
QString shown(const QString &text)
{
    QString readable;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            readable += c;
        else
            readable += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return readable;
}

} // namespace

class TestHtmlSanitizer : public QObject
{
    Q_OBJECT
private slots:
    void sanitize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("markup");

        QTest::newRow("plain") << "a & b" << "a &amp; b";
        QTest::newRow("formatting kept") << "<b>x</b> <I>y</I><br/>" << "<b>x</b> <i>y</i><br>";
        QTest::newRow("script shown as text")
            << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("handler attribute dropped") << "<b onmouseover=\"x()\">b</b>" << "<b>b</b>";
        QTest::newRow("image without a web source shown")
            << "<img src=x onerror=alert(1)>" << "&lt;img src=x onerror=alert(1)&gt;";
        QTest::newRow("image with a web source")
            << "<IMG SRC='https://e.org/a.png' onerror=alert(1) alt=\"A\" width=300>"
            << "<img src=\"https://e.org/a.png\" alt=\"A\" width=\"300\">";
        QTest::newRow("image with a script source shown")
            << "<img src=\"javascript:alert(1)\">" << "&lt;img src=&quot;javascript:alert(1)&quot;&gt;";
        QTest::newRow("image with a mail source shown")
            << "<img src=mailto:a@b.c/>" << "&lt;img src=mailto:a@b.c/&gt;";
        QTest::newRow("image without source shown") << "<img alt=a>" << "&lt;img alt=a&gt;";
        QTest::newRow("banner link")
            << "<a href=\"http://ads.example/c?x=1&y=2\"><img src=\"http://ads.example/b.gif\"></a>"
            << "<a href=\"http://ads.example/c?x=1&amp;y=2\"><img src=\"http://ads.example/b.gif\"></a>";
        QTest::newRow("http link") << "<a href='http://e.org/'>l</a>" << "<a href=\"http://e.org/\">l</a>";
        QTest::newRow("mailto link") << "<a href=mailto:a@b.c>m</a>" << "<a href=\"mailto:a@b.c\">m</a>";
        QTest::newRow("script link") << "<a href=\"javascript:x()\">l</a>" << "<a>l</a>";
        QTest::newRow("hidden script link")
            << "<a href=\"java&#x09;script&#58;x()\">l</a>" << "<a>l</a>";
        QTest::newRow("data link") << "<a href=\"data:text/html,x\">l</a>" << "<a>l</a>";
        QTest::newRow("second href ignored")
            << "<a href=\"http://e.org/\" href=\"javascript:x()\">l</a>" << "<a href=\"http://e.org/\">l</a>";
        QTest::newRow("attribute value escaped")
            << "<font color='red\" onclick=\"x'>c</font>"
            << "<font color=\"red&quot; onclick=&quot;x\">c</font>";
        QTest::newRow("unclosed tags closed") << "<b><i>x" << "<b><i>x</i></b>";
        QTest::newRow("stray closing tags") << "x</b></td>" << "x&lt;/td&gt;";
        QTest::newRow("link closed before a script") << "<a href=http://e.org/>x</a><script>y()</script>"
                                                     << "<a href=\"http://e.org/\">x</a>&lt;script&gt;y()&lt;/script&gt;";
        QTest::newRow("style dropped") << "<span style=\"background:url(x)\">s</span>"
                                       << "<span>s</span>";
        QTest::newRow("broken tag") << "a <b x" << "a &lt;b x";
        QTest::newRow("closing what is not open") << "</b><b>x</i></b></b>" << "<b>x</b>";
        QTest::newRow("closing an outer tag") << "<b><i><u>x</i>y</u></b>" << "<b><i><u>x</u></i>y</b>";
        // An unpaired surrogate neither in the text nor in a tag changes what is kept.
        const QChar high(0xd800);
        const QChar low(0xdc00);
        QTest::newRow("lone surrogate after a reference")
            << QStringLiteral("a &amp; b") + high << QStringLiteral("a &amp; b") + high;
        QTest::newRow("lone surrogate in the text")
            << QStringLiteral("<i>") + low + QStringLiteral("</i> &lt;") << QStringLiteral("<i>") + low + QStringLiteral("</i> &lt;");
        QTest::newRow("lone surrogate in an attribute")
            << QStringLiteral("<font color=\"red") + high + QStringLiteral("\" face='x'>c</font>")
            << QStringLiteral("<font color=\"red") + high + QStringLiteral("\" face=\"x\">c</font>");
        QTest::newRow("lone surrogate after a tag")
            << QStringLiteral("<a href='http://e.org/'>") + low + QStringLiteral("</a>")
            << QStringLiteral("<a href=\"http://e.org/\">") + low + QStringLiteral("</a>");
        QTest::newRow("surrogate pair in an attribute")
            << QStringLiteral("<img src=http://e.org/a.png alt=\"\U0001F600\">")
            << QStringLiteral("<img src=\"http://e.org/a.png\" alt=\"\U0001F600\">");
    }

    void sanitize()
    {
        QFETCH(QString, text);
        QFETCH(QString, markup);
        QCOMPARE(HtmlSanitizer::sanitize(text), markup);
        // What it writes passes it again unchanged: lists that restore these forms can rely
        // on them.
        QCOMPARE(HtmlSanitizer::sanitize(markup), markup);
    }

    // The address a page reads is the one that was checked, and a second pass changes nothing:
    // no character reference is left in a written value for the page to decode again.
    void secondPass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QStringList>("addresses");

        QTest::newRow("image with an escaped reference")
            << "<img src=\"http://x/a&amp;#34;b\">" << "<img src=\"http://x/a&amp;#34;b\">"
            << QStringList{"http://x/a&#34;b"};
        QTest::newRow("link with an escaped reference")
            << "<a href=\"http://x/a&amp;#34;b\">l</a>" << "<a href=\"http://x/a&amp;#34;b\">l</a>"
            << QStringList{"http://x/a&#34;b"};
        QTest::newRow("escaped quote reference in a query")
            << "<a href='http://x/?q=&amp;quot;'>l</a>" << "<a href=\"http://x/?q=&amp;quot;\">l</a>"
            << QStringList{"http://x/?q=&quot;"};
        QTest::newRow("reference joined by a dropped control")
            << QStringLiteral("<img src=http://x/&#3") + QChar(0) + QStringLiteral("4;>")
            << "<img src=\"http://x/&amp;#34;\">" << QStringList{"http://x/&#34;"};
        QTest::newRow("reference joined by a dropped control, no host")
            << QStringLiteral("<img src=&#104;ttp:&#3") + QChar(0) + QStringLiteral("4;>")
            << QStringLiteral("&lt;img src=&#104;ttp:&amp;#3") + QChar(0) + QStringLiteral("4;&gt;")
            << QStringList();
        QTest::newRow("title with an escaped reference")
            << "<img src=http://e.org/a.png title=\"&amp;#34;\" alt='&amp;lt;b&amp;gt;'>"
            << "<img src=\"http://e.org/a.png\" title=\"&amp;#34;\" alt=\"&amp;lt;b&amp;gt;\">"
            << QStringList{"http://e.org/a.png"};
        QTest::newRow("font with escaped references")
            << "<font color=\"&amp;#39;red\" face=&amp;amp; size='&#51;'>c</font>"
            << "<font color=\"&amp;#39;red\" face=\"&amp;amp;\" size=\"3\">c</font>" << QStringList();
        // Named references of HTML's table are read as a page reads them; a name outside it,
        // an escaped one and one without ";" stay written out.
        QTest::newRow("title and alt with named references")
            << "<img src=\"http://x/a.png\" title=\"caf&eacute; &copy;\" "
               "alt=\"&Eacute;t&eacute; &amp;eacute; &foo; &eacute &#233;\">"
            << QStringLiteral("<img src=\"http://x/a.png\" title=\"caf\u00e9 \u00a9\" "
                              "alt=\"\u00c9t\u00e9 &amp;eacute; &amp;foo; &amp;eacute \u00e9\">")
            << QStringList{"http://x/a.png"};
        // Two names HTML 4 gave other characters: read as a page reads them today.
        QTest::newRow("title and address with angle brackets")
            << "<img src=\"http://x/a.png\" title=\"&lang;x&rang;\"><a href=\"http://x/&lang;a&rang;\">l</a>"
            << QStringLiteral("<img src=\"http://x/a.png\" title=\"\u27e8x\u27e9\">"
                              "<a href=\"http://x/%E2%9F%A8a%E2%9F%A9\">l</a>")
            << QStringList{"http://x/a.png", "http://x/%E2%9F%A8a%E2%9F%A9"};
        // A name read whole or not at all: one that a name of the table begins with, or one
        // of the table's names cut short or lengthened, stays written out.
        QTest::newRow("title with names near those of the table")
            << "<img src=\"http://x/a.png\" title=\"&su;&noti;&AE;&eacutex;\">"
            << "<img src=\"http://x/a.png\" title=\"&amp;su;&amp;noti;&amp;AE;&amp;eacutex;\">"
            << QStringList{"http://x/a.png"};
        // Read as the character it is, never as a byte-order mark to drop.
        QTest::newRow("title with zero width no-break spaces")
            << "<img src=\"http://x/a.png\" title=\"a&#65279;b&#xFEFF;c\">"
            << QStringLiteral("<img src=\"http://x/a.png\" title=\"a\ufeffb\ufeffc\">")
            << QStringList{"http://x/a.png"};
        QTest::newRow("font with named references")
            << "<font face='Fran&ccedil;ais &hellip;&mdash;&euro;' color=&Alpha;>f</font>"
            << QStringLiteral("<font face=\"Fran\u00e7ais \u2026\u2014\u20ac\" color=\"\u0391\">f</font>")
            << QStringList();
        // In an address only a reference closed by ";" is read: "&copy=2" is a parameter.
        QTest::newRow("address with named references")
            << "<a href=\"http://x/caf&eacute;?a=1&copy=2&amp;b=&copy;\">l</a>"
            << "<a href=\"http://x/caf%C3%A9?a=1&amp;copy=2&amp;b=%C2%A9\">l</a>"
            << QStringList{"http://x/caf%C3%A9?a=1&copy=2&b=%C2%A9"};
        // Escaping makes the tag longer than a tag may be: it is shown as text, as a long tag
        // given is.
        const QString ampersands(600, QLatin1Char('&'));
        QTest::newRow("tag grown past the window by escaping")
            << QStringLiteral("<font color=\"") + ampersands + QStringLiteral("\">c</font>")
            << QStringLiteral("&lt;font color=&quot;") + QString(ampersands).replace(QLatin1String("&"), QLatin1String("&amp;"))
                   + QStringLiteral("&quot;&gt;c")
            << QStringList();
    }

    void secondPass()
    {
        QFETCH(QString, text);
        QFETCH(QString, markup);
        QFETCH(QStringList, addresses);

        const QString once = HtmlSanitizer::sanitize(text);
        QCOMPARE(shown(once), shown(markup));
        QCOMPARE(shown(HtmlSanitizer::sanitize(once)), shown(once));
        QCOMPARE(addressesRead(once), addresses);
    }

    // Web addresses need a host, for images and links alike; links may also be mail.
    void hostRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("link");

        QTest::newRow("http with a host") << "http://e.org/a.png" << true << true;
        QTest::newRow("https with a host, capitals") << "HTTPS://E.org/a.png" << true << true;
        QTest::newRow("address with a port") << "http://127.0.0.1:8080/" << true << true;
        QTest::newRow("IPv6 host") << "http://[::1]/x" << true << true;
        QTest::newRow("http without slashes") << "http:foo" << false << false;
        QTest::newRow("https with one slash") << "https:/x.png" << false << false;
        QTest::newRow("http with three slashes") << "http:///x" << false << false;
        QTest::newRow("port without a host") << "http://:80/x" << false << false;
        QTest::newRow("user without a host") << "http://user@/x" << false << false;
        QTest::newRow("mail") << "mailto:a@b.c" << false << true;
        QTest::newRow("relative") << "//e.org/a.png" << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
    }

    void hostRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, image);
        QFETCH(bool, link);

        const QString escaped = BaseUtils::escapeHtmlString(address);
        const QString picture = HtmlSanitizer::sanitize(QStringLiteral("<img src=\"%1\">").arg(escaped));
        QCOMPARE(picture.startsWith(QLatin1String("<img src=")), image);
        const QString anchor = HtmlSanitizer::sanitize(QStringLiteral("<a href=\"%1\">x</a>").arg(escaped));
        QCOMPARE(anchor.startsWith(QLatin1String("<a href=")), link);
        QCOMPARE(anchor.startsWith(QLatin1String("<a>")), !link);
    }

    // Inputs built from a small alphabet of pieces, mostly in the shape of tags so that the
    // pieces meet inside attribute values, from a fixed seed: each passes a second time
    // unchanged, and every address written reads back as an allowed one.
    void generatedInputsPassAgainUnchanged_data()
    {
        QTest::addColumn<QString>("text");

        const QChar nul(0);
        const QStringList names = {"b", "I", "a", "A", "img", "IMG", "font", "FONT", "br", "span",
                                   "script", "td"};
        const QStringList attributes = {"href", "src", "SRC", "title", "alt", "color", "face",
                                        "size", "onerror", "style"};
        // Half the pieces of a value come from those that make or break character references.
        const QStringList references = {"&amp;", "&", "#34;", "&#3", "4;", "nbsp;", "amp;", "#",
                                        QString(nul), "\x01"};
        const QStringList pieces = {
            "http://e.org/", "https://e.org", "http:", "//", "mailto:a@b.c", "javascript:", "x",
            "/", "&#34;", "&#104;", "&quot;", "&#x09;", " ", "\t", "'", "\"", "<", ">",
            QString(QChar(0xd800)), QString(QChar(0xdc00)), QStringLiteral("\U0001F600"),
            QString(300, QLatin1Char('&'))};
        const QStringList quotes = {"\"", "'", ""};
        const QStringList blanks = {" ", "\n", "", "/"};
        QRandomGenerator random(20240611);
        const auto pick = [&random](const QStringList &from) {
            return from.at(random.bounded(from.size()));
        };
        for (int row = 0; row < 4000; ++row) {
            QString text;
            for (int segment = random.bounded(1, 6); segment > 0; --segment) {
                switch (random.bounded(4)) {
                case 0: // text
                    for (int i = random.bounded(1, 4); i > 0; --i)
                        text += pick(random.bounded(2) ? references : pieces);
                    break;
                case 1: // a closing tag
                    text += QStringLiteral("</") + pick(names) + QLatin1Char('>');
                    break;
                default: // an opening tag with attributes
                    text += QLatin1Char('<') + pick(names);
                    for (int i = random.bounded(4); i > 0; --i) {
                        const QString quote = pick(quotes);
                        text += pick(blanks) + pick(attributes) + QLatin1Char('=') + quote;
                        for (int j = random.bounded(8); j > 0; --j)
                            text += pick(random.bounded(2) ? references : pieces);
                        text += quote;
                    }
                    text += pick(blanks) + QLatin1Char('>');
                    break;
                }
            }
            QTest::addRow("generated %d", row) << text;
        }
    }

    void generatedInputsPassAgainUnchanged()
    {
        QFETCH(QString, text);

        const QString once = HtmlSanitizer::sanitize(text);
        QVERIFY2(HtmlSanitizer::sanitize(once) == once,
                 qPrintable(shown(text) + QStringLiteral(" -> ") + shown(once)));
        for (const QString &address : addressesRead(once)) {
            const QUrl url(address, QUrl::StrictMode);
            const bool web = (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                && !url.host().isEmpty();
            QVERIFY2(url.isValid() && (web || url.scheme() == QLatin1String("mailto")),
                     qPrintable(shown(text) + QStringLiteral(" -> ") + shown(address)));
            // What the page reads is written back the same way: nothing left to decode twice.
            QVERIFY2(url.toString(QUrl::FullyEncoded) == address,
                     qPrintable(shown(text) + QStringLiteral(" -> ") + shown(address)));
        }
    }

    // A real page reads the attributes the sanitiser wrote: the address is the checked one,
    // and no script of the markup runs. Images point at a closed port on this machine, so
    // a handler that survived would run when their loading fails.
    void pageReadsTheCheckedAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("address");

        QTest::newRow("image with an escaped reference")
            << "<img src=\"http://127.0.0.1:1/a&amp;#34;b\" onerror=\"window.canary = 1\">"
            << "document.images[0].getAttribute('src')" << "http://127.0.0.1:1/a&#34;b";
        QTest::newRow("link with an escaped reference")
            << "<a href=\"http://127.0.0.1:1/a&amp;#34;b\" onclick=\"window.canary = 1\">l</a>"
            << "document.links[0].getAttribute('href')" << "http://127.0.0.1:1/a&#34;b";
        QTest::newRow("reference joined by a dropped control")
            << QStringLiteral("<img src=http://127.0.0.1:1/&#3") + QChar(0)
                   + QStringLiteral("4;x onerror=window.canary=1>")
            << "document.images[0].getAttribute('src')" << "http://127.0.0.1:1/&#34;x";
        QTest::newRow("escaped quote closing the value")
            << "<img src='http://127.0.0.1:1/&amp;quot; onerror=&amp;quot;window.canary=1'>"
            << "document.images[0].getAttribute('src')"
            << "http://127.0.0.1:1/&quot;onerror=&quot;window.canary=1";
        QTest::newRow("title with an escaped reference")
            << "<img src=http://127.0.0.1:1/a.png title='&amp;#34;&gt;&lt;script&gt;window.canary=1&lt;/script&gt;'>"
            << "document.images[0].getAttribute('title')" << "&#34;><script>window.canary=1</script>";
        QTest::newRow("hidden script link")
            << "<a href=\"java&#x09;script:window.canary=1\">l</a>"
            << "String(document.links.length) + document.body.innerHTML.indexOf('href')" << "0-1";
    }

    void pageReadsTheCheckedAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, script);
        QFETCH(QString, address);

        QWebPage page;
        QSignalSpy loaded(&page, &QWebPage::loadFinished);
        page.mainFrame()->setHtml(QStringLiteral("<html><body>") + HtmlSanitizer::sanitize(text)
                                  + QStringLiteral("</body></html>"),
                                  QUrl(QStringLiteral("http://127.0.0.1:1/")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
        const auto run = [&page](const QString &code) {
            return page.mainFrame()->evaluateJavaScript(code).toString();
        };
        QCOMPARE(run(script), address);
        QCOMPARE(run(QStringLiteral("typeof window.canary")), QStringLiteral("undefined"));
    }

    // A title written with references of HTML's table reads the same in a real page before
    // and after the sanitiser, and its text reads back exactly.
    void pageReadsTheTitleAsWritten_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("read");

        QTest::newRow("accented letters") << "caf&eacute; &Agrave; la cr&egrave;me"
                                          << QStringLiteral("caf\u00e9 \u00c0 la cr\u00e8me");
        QTest::newRow("signs") << "&copy; &reg; &trade; &euro; &pound; &sect;"
                               << QStringLiteral("\u00a9 \u00ae \u2122 \u20ac \u00a3 \u00a7");
        QTest::newRow("punctuation") << "&hellip;&mdash;&ndash;&laquo;&raquo;&bdquo;&rdquo;"
                                     << QStringLiteral("\u2026\u2014\u2013\u00ab\u00bb\u201e\u201d");
        QTest::newRow("greek and maths") << "&Omega;&alpha;&le;&ne;&infin;&sum;"
                                         << QStringLiteral("\u03a9\u03b1\u2264\u2260\u221e\u2211");
        QTest::newRow("markup characters") << "&lt;script&gt;window.canary=1&lt;/script&gt;&quot;"
                                           << "<script>window.canary=1</script>\"";
        QTest::newRow("escaped and unknown names") << "&amp;eacute; &foo; &amp;amp;"
                                                   << "&eacute; &foo; &amp;";
        QTest::newRow("numeric") << "&#233;&#x20AC;&#xe9;" << QStringLiteral("\u00e9\u20ac\u00e9");
        QTest::newRow("angle brackets") << "&lang;x&rang;" << QStringLiteral("\u27e8x\u27e9");
        QTest::newRow("names near those of the table")
            << "&su;&noti;&AE;&eacutex;" << "&su;&noti;&AE;&eacutex;";
        QTest::newRow("zero width no-break spaces")
            << "a&#65279;b&#xFEFF;c" << QStringLiteral("a\ufeffb\ufeffc");
    }

    void pageReadsTheTitleAsWritten()
    {
        QFETCH(QString, title);
        QFETCH(QString, read);

        const QString text = imageTitled(title);
        const QStringList raw = titleReadByPage(text);
        const QStringList sanitized = titleReadByPage(HtmlSanitizer::sanitize(text));
        QCOMPARE(shown(raw.first()), shown(read));
        QCOMPARE(shown(sanitized.first()), shown(read));
        QCOMPARE(sanitized.last(), QStringLiteral("undefined"));
    }

    // Every name of HTML's table (libxml2's) in one title: the page reads the sanitised title
    // as it reads the title given.
    void pageReadsEveryNameOfTheTable()
    {
        QString title;
        int names = 0;
        for (uint value = 1; value <= 0xffff; ++value) {
            if (const htmlEntityDesc *const entity = htmlEntityValueLookup(value)) {
                title += QLatin1Char('&') + QLatin1String(entity->name) + QStringLiteral("; ");
                ++names;
            }
        }
        QVERIFY2(names > 250, qPrintable(QString::number(names)));
        const QString text = imageTitled(title);
        const QStringList raw = titleReadByPage(text);
        const QStringList sanitized = titleReadByPage(HtmlSanitizer::sanitize(text));
        // The page knows every name: no reference stays written out.
        QCOMPARE(raw.first().count(QLatin1Char(';')), 0);
        QCOMPARE(shown(sanitized.first()), shown(raw.first()));
        QCOMPARE(sanitized.last(), QStringLiteral("undefined"));
    }

    void aPairAtTheWindowsEnd()
    {
        // A tag longer than the window, which ends between the halves of a pair, is text; the
        // pair stays whole.
        const QString pair = QStringLiteral("\U0001F600");
        const QString text = QStringLiteral("<b title=\"") + QString(2037, QLatin1Char('x')) + pair
            + QStringLiteral("\">y</b>");
        const QString markup = HtmlSanitizer::sanitize(text);
        QVERIFY(markup.startsWith(QStringLiteral("&lt;b title=&quot;x")));
        QVERIFY(markup.contains(pair));
        QVERIFY(markup.endsWith(QStringLiteral("&quot;&gt;y")));
    }

    void unterminatedTagsShownAsText()
    {
        // Every unterminated tag start becomes text of its own; none swallows the rest.
        const QString text = QStringLiteral("<a href='").repeated(20000);
        const QString markup = HtmlSanitizer::sanitize(text);
        QVERIFY(!markup.contains(QLatin1Char('<')));
        QCOMPARE(markup.count(QStringLiteral("&lt;a href=")), 20000);
    }
};

HOLLET_TEST_MAIN(TestHtmlSanitizer)
#include "tst_htmlsanitizer.moc"
