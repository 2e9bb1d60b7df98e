// The status options as the profile's settings hold them, read again on every load.

#include <QtTest>

#include "AccountState/statesettings.h"
#include "aessettingsdriver.h"
#include "scratchprofile.h"
#include "settings.h"
#include "testmain.h"

class TestStateSettings : public QObject
{
    Q_OBJECT

private:
    ScratchProfile scratch;

    // Looks up "userconfig.status" on every call, and writes go straight into the profile's
    // settings.
    SettingsEntry status() { return (*Settings::getInstance())[QStringLiteral("userconfig.status")]; }

    // Both values are stored as text; StateSettings sees them only on its next loadSettings.
    void write(const QString &useLast, const QString &defaultState)
    {
        status()[QStringLiteral("uselast")] = useLast;
        status()[QStringLiteral("default")] = defaultState;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
            QStringLiteral("status")));
    }

    // Before any load, defaultState is already StateOffline. A fresh profile then loads with
    // useLast on, an empty away description and StateAway for auto-away.
    void freshProfileUsesTheLastState()
    {
        StateSettings settings;
        QCOMPARE(settings.defaultState, int(Protocol::StateOffline));
        settings.loadSettings();
        QVERIFY(settings.useLast);
        QCOMPARE(settings.defaultState, int(Protocol::StateOffline));
        QCOMPARE(settings.awayDescription, QString());
        QCOMPARE(settings.autoAwayState, int(Protocol::StateAway));
    }

    // Only "false" in any case, "0" and empty text read as off. Any other text, such as "TRUE",
    // "1" or "tak", reads as on.
    void useLast_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("useLast");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("other case") << "TRUE" << true;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("any word") << "tak" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
    }
    void useLast()
    {
        QFETCH(QString, text);
        QFETCH(bool, useLast);
        write(text, QStringLiteral("6"));
        StateSettings settings;
        settings.loadSettings();
        // With default "6" stored, the off rows expect 6 and the on rows keep StateOffline.
        QCOMPARE(settings.useLast, useLast);
        // "default" is read only while the last state is not used.
        QCOMPARE(settings.defaultState, useLast ? int(Protocol::StateOffline) : 6);
    }

    // "dostępny" is no number, so it is read as default state 0.
    void defaultThatIsNoNumberIsZero()
    {
        write(QStringLiteral("false"), QStringLiteral("dostępny"));
        StateSettings settings;
        settings.loadSettings();
        QCOMPARE(settings.defaultState, 0);
    }

    // After a load with uselast off and default 4, a load with uselast on keeps 4 even though 3 is
    // now stored.
    void switchingToTheLastStateKeepsTheDefault()
    {
        StateSettings settings;
        write(QStringLiteral("false"), QStringLiteral("4"));
        settings.loadSettings();
        QCOMPARE(settings.defaultState, 4);
        write(QStringLiteral("true"), QStringLiteral("3"));
        settings.loadSettings();
        QVERIFY(settings.useLast);
        QCOMPARE(settings.defaultState, 4);
    }

    // The StateExtendedAway set before loading is reset to StateAway by the load. The away
    // description is read on each load, so an empty stored value clears the earlier text.
    void awayDescriptionAndState()
    {
        StateSettings settings;
        status()[QStringLiteral("awaydescription")] = QStringLiteral("zaraz wracam");
        settings.autoAwayState = Protocol::StateExtendedAway;
        settings.loadSettings();
        QCOMPARE(settings.awayDescription, QStringLiteral("zaraz wracam"));
        QCOMPARE(settings.autoAwayState, int(Protocol::StateAway));
        status()[QStringLiteral("awaydescription")] = QString();
        settings.loadSettings();
        QCOMPARE(settings.awayDescription, QString());
    }
};

HOLLET_TEST_MAIN(TestStateSettings)
#include "tst_statesettings.moc"
