/*
 * Checks how protocol states rank against each other, how states and disconnect causes turn into
 * the Polish texts shown to the user, what happens with values outside the enums, and that an
 * installed translator replaces those texts. Each state is fed both straight to the free functions
 * and through a StateEvent, so the event getters must give the same strings.
 */
#include "testmain.h"

#include <QRegularExpression>
#include <QTranslator>

#include "Protocol/pdisconnectevent.h"
#include "Protocol/protocolstate.h"
#include "Protocol/pstateevent.h"

using Protocol::State;

namespace {

// Answers one source text of one context, as a loaded translation file would.
class OneEntryTranslator : public QTranslator
{
public:
    // A QTranslator that answers one context and source text, so a test can install it without a
    // translation file.
    OneEntryTranslator(const char *context, const QString &source, const QString &translation)
        : context(context), source(source), translation(translation)
    {
    }

    // Reports itself non-empty, as a loaded translation file would.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        // context is a QByteArray, so == compares it byte for byte with the given C string; any
        // other lookup returns a null QString, which makes Qt fall back to the source text.
        if (context == this->context && QString::fromUtf8(sourceText) == source)
            return translation;
        return QString();
    }

private:
    QByteArray context;
    QString source;
    QString translation;
};

// Only the two states matter for the name getters; the time, texts and pointers stay empty.
ProtocolEvent::StateEvent stateEvent(State oldState, State newState)
{
    return ProtocolEvent::StateEvent({}, QDateTime(), {}, oldState, newState, QString(),
                                     QString(), QString(), QString());
}

} // namespace

class TestProtocolState : public QObject
{
    Q_OBJECT

private slots:
    void ranking_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("expected");

        // The expected sign of StateCompare per pair. Read from the rows: do not disturb ties with
        // away, available with extended away, offline with mobile, and tune with primitives;
        // invisible compares below available and above offline. For values outside the enum, 12
        // ties with offline, unset compares below invisible and -1 below available.
        QTest::newRow("dnd vs away") << 3 << 5 << 0;
        QTest::newRow("available vs extended away") << 2 << 6 << 0;
        QTest::newRow("invisible vs available") << 4 << 2 << -1;
        QTest::newRow("invisible vs offline") << 4 << 1 << 1;
        QTest::newRow("extended away vs invisible") << 6 << 4 << 1;
        QTest::newRow("unset vs invisible") << 0 << 4 << -1;
        QTest::newRow("offline vs mobile") << 1 << 7 << 0;
        QTest::newRow("out of range vs offline") << 12 << 1 << 0;
        QTest::newRow("negative vs available") << -1 << 2 << -1;
        QTest::newRow("tune vs primitives") << 8 << 9 << 0;
        QTest::newRow("away vs mobile") << 5 << 7 << 1;
        QTest::newRow("invisible vs invisible") << 4 << 4 << 0;
    }

    void ranking()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, expected);
        QCOMPARE(Protocol::StateCompare(State(first), State(second)), expected);
        // Swapping the arguments must flip the sign, so each row also checks the reverse order.
        QCOMPARE(Protocol::StateCompare(State(second), State(first)), -expected);
    }

    void stateNames_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");

        // Unset, tune, primitives and values outside 1 to 7 expect a null QString, not an empty
        // one.
        QTest::newRow("unset") << 0 << QString();
        QTest::newRow("offline") << 1 << QString::fromUtf8("rozłączony");
        QTest::newRow("available") << 2 << QString::fromUtf8("dostępny");
        QTest::newRow("do not disturb") << 3 << QString::fromUtf8("nie przeszkadzać");
        QTest::newRow("invisible") << 4 << QString::fromUtf8("niewidoczny");
        QTest::newRow("away") << 5 << QString::fromUtf8("zajęty");
        QTest::newRow("extended away") << 6 << QString::fromUtf8("bardzo zajęty");
        QTest::newRow("mobile") << 7 << QString("MOBILE");
        QTest::newRow("tune") << 8 << QString();
        QTest::newRow("primitives") << 9 << QString();
        QTest::newRow("past the end") << 10 << QString();
        QTest::newRow("negative") << -1 << QString();
    }

    void stateNames()
    {
        QFETCH(int, state);
        QFETCH(QString, name);
        QCOMPARE(Protocol::getStateAsString(State(state)), name);
        QCOMPARE(stateEvent(State(state), Protocol::StateOffline).getOldStateAsString(), name);
        QCOMPARE(stateEvent(Protocol::StateOffline, State(state)).getNewStateAsString(), name);
        // QCOMPARE of two QStrings treats null and empty as equal, so this line is what tells a
        // null name from an empty one.
        QCOMPARE(Protocol::getStateAsString(State(state)).isNull(), name.isNull());
    }

    void disconnectCauses_data()
    {
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("text");

        const char *const texts[] = {
            "Błąd połączenia sieciowego.",
            "Zła nazwa użytkownika.",
            "Bład autoryzacji.",
            "Autoryzacja niemożliwa.",
            "Brak obsługi SSL.",
            "Błąd szyfrowania.",
            "Nazwa uzytkownika jest już zajęta.",
            "Złe ustawienia.",
            "Nie dostarczono certyfikatu.",
            "Niezaufany certyfikat.",
            "Przeterminowany certyfikat.",
            "Nieaktywny certyfikat.",
            "Zła nazwa hosta na certyfikacie.",
            "Zły odcisk palca na certyfikacie.",
            "Samopodpisany certyfikat.",
            "Nienany bład certyfikatu.",
            "Nieznany błąd.",
        };
        // 0 to 16 covers all 17 entries of texts, one row per cause; values past the table are
        // tested in unknownDisconnectCause.
        for (int cause = 0; cause <= 16; ++cause)
            QTest::addRow("cause %d", cause) << cause << QString::fromUtf8(texts[cause]);
    }

    void disconnectCauses()
    {
        QFETCH(int, cause);
        const ProtocolEvent::DisconnectEvent event(
            {}, QDateTime(), ProtocolEvent::DisconnectEvent::DisconnectCause(cause));
        QTEST(event.getCauseForUser(), "text");
    }

    void unknownDisconnectCause_data()
    {
        QTest::addColumn<int>("cause");
        // 17 is the first value past the table of known causes; -1 is below it.
        QTest::newRow("past the end") << 17;
        QTest::newRow("negative") << -1;
    }

    void unknownDisconnectCause()
    {
        QFETCH(int, cause);
        // The warning is registered with ignoreMessage before getCauseForUser runs; if no matching
        // warning arrives, QTest fails the test.
        const ProtocolEvent::DisconnectEvent event(
            {}, QDateTime(), ProtocolEvent::DisconnectEvent::DisconnectCause(cause));
        // Prefix, then the text at once: this line names no thread.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QString::fromUtf8(
                "^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[ Protocol/pdisconnectevent\\.cpp +: *\\d+ \\]: "
                "Nieznana wartość ProtocolEvent::DisconnectEvent::DisconnectCause$")));
        // This is the call expected to emit the warning; it must return the unknown-cause text
        // without the full stop that cause 16 carries.
        QCOMPARE(event.getCauseForUser(), QString::fromUtf8("Nieznany błąd"));
    }

    void defaultDisconnectCause()
    {
        // A default DisconnectEvent has cause DisconnectOtherError and must yield the same text as
        // cause 16 in the table.
        QCOMPARE(ProtocolEvent::DisconnectEvent().getCauseForUser(),
                 QString::fromUtf8("Nieznany błąd."));
    }

    void translationsWin()
    {
        // Context "QObject" with the Polish do-not-disturb text is the only lookup this translator
        // answers.
        OneEntryTranslator translator("QObject", QString::fromUtf8("nie przeszkadzać"),
                                      QStringLiteral("do not disturb"));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const QString translated = Protocol::getStateAsString(Protocol::StateDoNotDisturb);
        const QString untouched = Protocol::getStateAsString(Protocol::StateAway);
        // The translator is removed before any QCOMPARE, because a failing compare returns from
        // the test at once and would leave this stack object installed after it is destroyed.
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(translated, QStringLiteral("do not disturb"));
        // Away has no entry, so it keeps its untranslated text.
        QCOMPARE(untouched, QString::fromUtf8("zajęty"));
    }
};

HOLLET_TEST_MAIN(TestProtocolState)
#include "tst_protocolstate.moc"
