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
};

HOLLET_TEST_MAIN(TestLogLine)
#include "tst_logline.moc"
