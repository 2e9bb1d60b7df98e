#include <QJSEngine>
#include <QtTest>

#include <baseutils.h>

#include "testmain.h"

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
        QTest::newRow("named reference kept") << "a&nbsp;b&amp;c" << "a&nbsp;b&amp;c";
        QTest::newRow("numeric references kept") << "&#39;&#x27;" << "&#39;&#x27;";
        QTest::newRow("unterminated reference") << "&nbsp b" << "&amp;nbsp b";
        QTest::newRow("script") << "<script>alert(1)</script>"
                                << "&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("attribute breakout") << "x' onerror='y" << "x&#39; onerror=&#39;y";
    }

    void escapeHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(BaseUtils::escapeHtmlString(text), escaped);
        QCOMPARE(BaseUtils::escapeHtmlString(text, true), escaped);
        // Escaping twice changes nothing, and unescaping gives the text back.
        QCOMPARE(BaseUtils::escapeHtmlString(escaped), escaped);
        if (!text.contains(QLatin1String("&nbsp;")) && !text.contains(QLatin1String("&#")))
            QCOMPARE(BaseUtils::unescapeHtmlString(escaped), text);
    }

    void unescapeHtml_data()
    {
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("text");
        QTest::newRow("named") << "&lt;&gt;&amp;&quot;&apos;" << "<>&\"'";
        QTest::newRow("nbsp") << "a&nbsp;b" << QStringLiteral("a\u00a0b");
        QTest::newRow("numeric") << "&#322;&#x142;" << QStringLiteral("\u0142\u0142");
        QTest::newRow("outside unicode stays") << "&#1114112;" << "&#1114112;";
        QTest::newRow("unknown stays") << "&foo; & x" << "&foo; & x";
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
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << "a<br/><br/>b" << "a  b";
        QTest::newRow("markup escaped first")
            << "<b>x</b>\n\"y\"" << "&lt;b&gt;x&lt;/b&gt;<br/>&quot;y&quot;"
            << "&lt;b&gt;x&lt;/b&gt; &quot;y&quot;";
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
        QCOMPARE(BaseUtils::unescapeHtmlDescription(markup), tooltip);
        // The tooltip can stand in a double-quoted attribute.
        QVERIFY(!tooltip.contains(QLatin1Char('"')));
        QVERIFY(!tooltip.contains(QLatin1Char('<')));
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
        QVERIFY(!literal.contains(QLatin1String("</")));
        QVERIFY(!literal.contains(QChar(0x2028)));
        QVERIFY(!literal.contains(QLatin1Char('\n')));
        QJSEngine engine;
        const QJSValue value = engine.evaluate(QStringLiteral("(") + literal + QStringLiteral(")"));
        QVERIFY2(!value.isError(), qPrintable(literal));
        QCOMPARE(value.toString(), text);
        // Inserted bare into a call, it stays one argument.
        const QJSValue call = engine.evaluate(
            QStringLiteral("(function(a, b) { return b === undefined ? a : 'split'; })(")
            + literal + QStringLiteral(")"));
        QCOMPARE(call.toString(), text);
    }

    void version()
    {
        QVERIFY(qstrlen(BaseUtils::getVersion()) > 0);
        QVERIFY(qstrlen(BaseUtils::getRevision()) > 0);
        QVERIFY(qstrlen(BaseUtils::getBuildDate()) > 0);
    }
};

HOLLET_TEST_MAIN(TestBaseUtils)
#include "tst_baseutils.moc"
