#include <QtTest>

#include <htmlsanitizer.h>

#include "testmain.h"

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
