/*
 * Tests the two display limits on Event, the number of events and their maximum age in days, which
 * are read from the process-wide Settings. With no Settings instance, each getter warns and yields
 * 14. A newly created profile yields 10 events and 14 days. Values stored under the two keys are
 * then read back. The tests rely on running in declaration order: withoutSettings needs no
 * instance, newProfileDefaults creates the one that fromSettings uses, and cleanupTestCase deletes
 * it.
 */
#include "testmain.h"

#include "scratchprofile.h"

#include "Community/cevent.h"
#include "aessettingsdriver.h"
#include "settings.h"

using CommunityEvent::Event;

namespace {

// Each row of fromSettings writes the same value under both keys, so one expected number checks
// both getters.
const QString numberKey = QStringLiteral("userconfig.community.numberOfEventsToDisplay");
const QString daysKey = QStringLiteral("userconfig.community.daysOfEventsToDisplay");

} // namespace

// The limits read the process-wide settings, so this runs in a process of its own; the
// first test runs before any settings exist.
class TestCommunityDisplayLimits : public QObject
{
    Q_OBJECT

private slots:
    void withoutSettings()
    {
        QVERIFY(!Settings::getInstance());
        // Each getter logs its own warning, and an ignored message is consumed once, so each call
        // gets its own ignoreMessage.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no profile settings"));
        QCOMPARE(Event::getNumberOfEventsToDisplay(), 14);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no profile settings"));
        QCOMPARE(Event::getMaxAgeDaysOfEventsToDisplay(), 14);
    }

    void newProfileDefaults()
    {
        Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
            QStringLiteral("limits"));
        QVERIFY(Settings::getInstance());
        // The absent row of fromSettings gives 14 for both limits, so the 10 seen here comes from
        // what the new profile stores, not from the getter's fallback.
        QCOMPARE(Event::getNumberOfEventsToDisplay(), 10);
        QCOMPARE(Event::getMaxAgeDaysOfEventsToDisplay(), 14);
    }

    void fromSettings_data()
    {
        QTest::addColumn<QVariant>("stored"); // an invalid value removes the key
        QTest::addColumn<int>("expected");

        QTest::newRow("absent") << QVariant() << 14;
        QTest::newRow("ten") << QVariant(10) << 10;
        // A stored string that reads as a number is converted, so "25" gives 25.
        QTest::newRow("text of a number") << QVariant("25") << 25;
        QTest::newRow("zero") << QVariant(0) << 0;
        // Text that is not a number gives 0, the same as a stored zero, and not the fallback of
        // 14.
        QTest::newRow("no number") << QVariant("plenty") << 0;
    }

    void fromSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        Settings &settings = *Settings::getInstance();
        for (const QString &key : {numberKey, daysKey}) {
            if (stored.isValid())
                settings[key] = stored;
            else
                settings.remove(key);
            // Confirms the write or removal took effect before the getters read it.
            QCOMPARE(settings.contains(key), stored.isValid());
        }
        QCOMPARE(Event::getNumberOfEventsToDisplay(), expected);
        QCOMPARE(Event::getMaxAgeDaysOfEventsToDisplay(), expected);
    }

    // Deletes the instance created in newProfileDefaults.
    void cleanupTestCase() { delete Settings::getInstance(); }

private:
    ScratchProfile scratch;
};

HOLLET_TEST_MAIN(TestCommunityDisplayLimits)
#include "tst_communitydisplaylimits.moc"
