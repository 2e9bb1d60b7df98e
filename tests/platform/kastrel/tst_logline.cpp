#include <QRegularExpression>
#include <QtTest>

#include <logline.h>

#include "testmain.h"

class TestLogLine : public QObject
{
    Q_OBJECT
private slots:
    void sourceName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("core subfolder") << "/src/x/core/Plugin/pluginloader.cpp"
                                        << "Plugin/pluginloader.cpp";
        QTest::newRow("core top") << "/a/core/settings.cpp" << "settings.cpp";
        QTest::newRow("updater") << "/a/updater/downloader.cpp" << "downloader.cpp";
        QTest::newRow("platform layer") << "/a/platform/kastrel/basesettings.cpp"
                                        << "basesettings.cpp";
        QTest::newRow("elsewhere") << "/a/tests/tst_x.cpp" << "tst_x.cpp";
    }
    void sourceName()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QCOMPARE(Log::sourceName(file.toUtf8().constData()), expected);
    }

    void prefixLayout()
    {
        const QString prefix = Log::prefix(QStringLiteral("aessettingsdriver"), 24);
        const QRegularExpression shape(
            QStringLiteral("^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[ aessettingsdriver {23}:  24 \\]: $"));
        QVERIFY2(shape.match(prefix).hasMatch(), qPrintable(prefix));
    }

    void macroLinesCarryTheirSite()
    {
        // The macros form a site's text once and reuse it: each line still names its own.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { lines << message; });
        QList<int> sites;
        for (int i = 0; i < 2; ++i) {
            sites << __LINE__ + 1;
            LOG_DEBUG() << "first" << i;
            sites << __LINE__ + 1;
            LOG_WARNING() << "second" << i;
        }
        qInstallMessageHandler(previous);
        QCOMPARE(lines.size(), 4);
        for (int i = 0; i < lines.size(); ++i) {
            const QString expected = Log::prefix(QStringLiteral("tst_logline.cpp"), sites.at(i));
            // The time may have moved on a second; the rest is fixed.
            QCOMPARE(lines.at(i).mid(17, expected.size() - 17), expected.mid(17));
            QVERIFY2(lines.at(i).endsWith(QStringLiteral(" %1 %2")
                                              .arg(i % 2 ? QStringLiteral("second")
                                                         : QStringLiteral("first"))
                                              .arg(i / 2)),
                     qPrintable(lines.at(i)));
        }
    }

    void linesReadAsQtsOwnStreamWritesThem()
    {
        // The same items streamed into a line and into Qt's own debug stream behind the same
        // prefix give the same text: spaces, quoting, types with their own stream operator.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { lines << message; });
        const QString site = Log::site(QStringLiteral("tst_logline.cpp"), 1);
        const QString quoted = QStringLiteral("Ala \"K.\" ");
        const QUrl url(QStringLiteral("http://example.org/a b"));
        const QStringList list{QStringLiteral("a"), QString()};
        const auto both = [&](const std::function<void(QDebug)> &items) {
            items(Log::Line(QtDebugMsg, site).stream());
            items(Log::lineAt(qDebug(), site));
        };
        both([&](QDebug d) { d << "addContact:" << quoted; });
        both([&](QDebug d) { d.noquote() << quoted << 12 << 'x'; });
        both([&](QDebug d) { d.nospace() << "a" << 1 << quoted; });
        both([&](QDebug d) { d << url << list << QByteArray("bytes"); });
        both([&](QDebug d) { d << QString(400, QLatin1Char('y')); });
        both([](QDebug) {});
        qInstallMessageHandler(previous);
        QCOMPARE(lines.size(), 12);
        for (int i = 0; i < lines.size(); i += 2)
            QCOMPARE(lines.at(i).mid(17), lines.at(i + 1).mid(17));
    }

    void switchedOffLevelsAreNotFormatted_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("evaluated");
        QTest::newRow("all on") << QString() << QStringList{"debug 1", "warning 2"} << 2;
        QTest::newRow("debug off") << QStringLiteral("default.debug=false")
                                   << QStringList{"warning 1"} << 1;
        QTest::newRow("warning off") << QStringLiteral("default.warning=false")
                                     << QStringList{"debug 1"} << 1;
        // Rules of other categories leave the lines alone.
        QTest::newRow("other category off")
            << QStringLiteral("other.debug=false") << QStringList{"debug 1", "warning 2"} << 2;
    }
    void switchedOffLevelsAreNotFormatted()
    {
        // A line the main program switched off never reaches the handler, and nothing of it
        // is computed; the lines that are on keep their order.
        QFETCH(QString, rules);
        QFETCH(QStringList, expected);
        QFETCH(int, evaluated);
        static QStringList lines;
        lines.clear();
        QLoggingCategory::setFilterRules(rules);
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { lines << message; });
        int calls = 0;
        const auto count = [&calls] { return ++calls; };
        LOG_DEBUG() << "debug" << count();
        if (calls >= 0)
            LOG_WARNING() << "warning" << count();
        else
            QFAIL("a line macro took the else of its if");
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(calls, evaluated);
        QStringList tails;
        for (const QString &line : qAsConst(lines))
            tails << line.section(QLatin1Char(' '), -2);
        QCOMPARE(tails, expected);
    }
};

HOLLET_TEST_MAIN(TestLogLine)
#include "tst_logline.moc"
