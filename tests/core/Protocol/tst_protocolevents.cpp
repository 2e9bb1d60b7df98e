/*
 * Checks the protocol event classes as plain values: what a default-constructed event holds, how a
 * message's type bits map to its flag getters, and that every constructor argument comes back from
 * its getter. It also checks that copies, QVariant boxes and threads keep or release the shared
 * plugin and contact pointers as expected. Pointers made by countedStandIn add one to a QAtomicInt
 * each time their last reference goes, so each test reads that counter to see exactly when an
 * event let go.
 */
#include "testmain.h"

#include <QThread>

#include "Protocol/pauthorizationevent.h"
#include "Protocol/pcomposingevent.h"
#include "Protocol/pconferenceevent.h"
#include "Protocol/pconnectionevent.h"
#include "Protocol/pcontactevent.h"
#include "Protocol/pdisconnectevent.h"
#include "Protocol/pmenuevent.h"
#include "Protocol/pmessageevent.h"
#include "Protocol/pprogresstransferevent.h"
#include "Protocol/pstateevent.h"
#include "Protocol/pstatetransferevent.h"

using namespace ProtocolEvent;

namespace {

// The events only name the plugin and contact-model classes. A stand-in address with a
// counting deleter shows when the last reference to one goes; it is never dereferenced.
template <class T>
QSharedPointer<T> countedStandIn(QAtomicInt *releases)
{
    // The static char gives one address per T that lives for the whole run; nothing is ever read
    // through it.
    static char address;
    // The deleter only counts, so each pointer made here adds one to releases when its last strong
    // reference goes, and nothing is freed.
    return QSharedPointer<T>(reinterpret_cast<T *>(&address), [releases](T *) { releases->ref(); });
}

// One fixed UTC time is used by every constructed event, so getTime() can be compared exactly.
const QDateTime when(QDate(2011, 3, 14), QTime(9, 26, 53), Qt::UTC);

} // namespace

class TestProtocolEvents : public QObject
{
    Q_OBJECT

private slots:
    // A default-constructed event must hold nulls, empty strings and zeros, with
    // DisconnectOtherError as the disconnect cause.
    void defaults()
    {
        const MessageEvent message;
        QVERIFY(message.getSource().isNull());
        QVERIFY(message.getTime().isNull());
        QVERIFY(message.getSender().isNull());
        QVERIFY(message.getAlias().isEmpty());
        QVERIFY(message.getAccountId().isEmpty());
        QVERIFY(message.getContent().isEmpty());
        // type() is QEvent's own event type, which must stay QEvent::None.
        QCOMPARE(message.type(), QEvent::None);

        QCOMPARE(DisconnectEvent().getCause(), DisconnectEvent::DisconnectOtherError);
        QCOMPARE(int(StateTransferEvent().getState()), 0);
        QCOMPARE(ProgressTransferEvent().getProgress(), 0.0);
        QCOMPARE(TransferEvent().isIncoming(), false);
        QVERIFY(TransferEvent().getFilename().isEmpty());
        QVERIFY(ContactEvent().getContact().isNull());
        QVERIFY(MenuEvent().getContacts().isEmpty());
        QVERIFY(StateEvent().getNewText().isEmpty());
        QVERIFY(AuthorizationEvent().getContent().isEmpty());
        QVERIFY(ConferenceEvent().getName().isEmpty());
    }

    void messageFlags_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("chat");
        QTest::addColumn<bool>("conference");
        QTest::addColumn<bool>("addUser");
        QTest::addColumn<bool>("removeUser");
        QTest::addColumn<bool>("begin");
        QTest::addColumn<bool>("end");
        QTest::addColumn<bool>("system");

        // The columns give the expected getter results for each type value. Read from the rows:
        // 0x1 is chat, 0x10 conference, 0x100 add user, 0x1000 remove user, 0x1000000 begin and
        // 0x10000000 end, and isSystem is true exactly when some bit other than 0x1 and 0x10 is
        // set; e.g. 0x101 gives chat, add user and system, while 0x11 gives no system.
        QTest::newRow("none") << 0 << false << false << false << false << false << false << false;
        QTest::newRow("chat") << 0x1 << true << false << false << false << false << false << false;
        QTest::newRow("conference") << 0x10 << false << true << false << false << false << false << false;
        QTest::newRow("chat+conference") << 0x11 << true << true << false << false << false << false << false;
        // 0x2 has no getter of its own but still turns on isSystem.
        QTest::newRow("unnamed bit") << 0x2 << false << false << false << false << false << false << true;
        QTest::newRow("add user") << 0x100 << false << false << true << false << false << false << true;
        QTest::newRow("chat+add user") << 0x101 << true << false << true << false << false << false << true;
        QTest::newRow("remove user") << 0x1000 << false << false << false << true << false << false << true;
        QTest::newRow("begin") << 0x1000000 << false << false << false << false << true << false << true;
        QTest::newRow("conference end") << 0x10000010 << false << true << false << false << false << true << true;
        // int(0x80000001u) is negative as an int; getType must hand it back unchanged, and bit 0x1
        // must still read as chat.
        QTest::newRow("top bit") << int(0x80000001u) << true << false << false << false << false << false << true;
        // 0x11011111 also sets 0x10000, which no column names.
        QTest::newRow("all named") << 0x11011111 << true << true << true << true << true << true << true;
    }

    void messageFlags()
    {
        QFETCH(int, type);
        // Only the type varies; the other arguments are fixed, so a flag getter that reads any
        // other field would show.
        const MessageEvent event({}, when, {}, "room", "me@server", "hi", type, true);
        QCOMPARE(event.getType(), type);
        QTEST(event.isChat(), "chat");
        QTEST(event.isConference(), "conference");
        QTEST(event.isAddUser(), "addUser");
        QTEST(event.isRemoveUser(), "removeUser");
        QTEST(event.isBeginConversation(), "begin");
        QTEST(event.isEndConversation(), "end");
        QTEST(event.isSystem(), "system");
    }

    // Every argument has a distinct value, so two parameters swapped inside a constructor would
    // fail a QCOMPARE.
    void constructorsKeepArgumentOrder()
    {
        QAtomicInt releases;
        const auto sender = countedStandIn<ImContactItem>(&releases);

        const MessageEvent message({}, when, sender, "alias", "account", "content",
                                   MessageEvent::MessageTypeChat, true);
        QCOMPARE(message.getTime(), when);
        QCOMPARE(message.getSender(), sender);
        QCOMPARE(message.getAlias(), QString("alias"));
        QCOMPARE(message.getAccountId(), QString("account"));
        QCOMPARE(message.getContent(), QString("content"));
        QVERIFY(message.isIncoming());

        const StateEvent state({}, when, sender, Protocol::StateAway, Protocol::StateInvisible,
                               "old", "new", "old status", "new status");
        QCOMPARE(state.getOldState(), Protocol::StateAway);
        QCOMPARE(state.getNewState(), Protocol::StateInvisible);
        QCOMPARE(state.getOldText(), QString("old"));
        QCOMPARE(state.getNewText(), QString("new"));
        QCOMPARE(state.getOldStatusText(), QString("old status"));
        QCOMPARE(state.getNewStatusText(), QString("new status"));

        // 5000000000 exceeds 2^32 (4294967296), so a size kept in 32 bits would not compare equal.
        const StateTransferEvent transfer({}, when, sender, "t1", "account", "a.txt",
                                          "/tmp/a.txt", Q_UINT64_C(5000000000), true,
                                          StateTransferEvent::TransferStateArchived);
        QCOMPARE(transfer.getTransferId(), QString("t1"));
        QCOMPARE(transfer.getAccountId(), QString("account"));
        QCOMPARE(transfer.getFilename(), QString("a.txt"));
        QCOMPARE(transfer.getLocalFilename(), QString("/tmp/a.txt"));
        QCOMPARE(transfer.getSize(), Q_UINT64_C(5000000000));
        QVERIFY(transfer.isIncoming());
        QCOMPARE(transfer.getState(), StateTransferEvent::TransferStateArchived);

        const ConnectionEvent connection({}, when, ConnectionEvent::ConnectionTypeAccount,
                                         ConnectionEvent::ConnectionCauseDisconnected);
        QCOMPARE(connection.getType(), ConnectionEvent::ConnectionTypeAccount);
        QCOMPARE(connection.getCause(), ConnectionEvent::ConnectionCauseDisconnected);

        const AuthorizationEvent authorization({}, when, sender, "account", "let me in");
        QCOMPARE(authorization.getAccountId(), QString("account"));
        QCOMPARE(authorization.getContent(), QString("let me in"));

        // 4 is cast from a plain int, checking that the type comes back as given, whether or not 4
        // is a named enumerator.
        const ConferenceEvent conference({}, when, sender, "room",
                                         ConferenceEvent::ConferenceEventType(4));
        QCOMPARE(conference.getName(), QString("room"));
        QCOMPARE(int(conference.getType()), 4);
        QVERIFY(ComposingEvent({}, when, sender, true).isTyping());
    }

    // Progress belongs to the derived ProgressTransferEvent, so it must survive both a plain copy
    // and a QVariant round trip, which needs the type registered with the meta-type system.
    void progressSurvivesCopy()
    {
        const ProgressTransferEvent event({}, when, {}, "t1", "account", "a.txt", "", 10, false,
                                          0.5);
        QCOMPARE(event.getProgress(), 0.5);
        const ProgressTransferEvent copy = event;
        QCOMPARE(copy.getProgress(), 0.5);
        const QVariant boxed = QVariant::fromValue(event);
        QCOMPARE(boxed.value<ProgressTransferEvent>().getProgress(), 0.5);
    }

    void copyTakesEverything()
    {
        QAtomicInt releases;
        MessageEvent event({}, when, countedStandIn<ImContactItem>(&releases), "alias", "account",
                           "content", 0x10000010, false);
        // ignore() clears the accepted flag that QEvent sets by default, so the copy's
        // isAccepted() shows whether that flag travels too.
        event.ignore();
        const QVariant boxed = QVariant::fromValue(event);
        // The name must be the fully qualified one the type was registered under.
        QCOMPARE(boxed.typeName(), "ProtocolEvent::MessageEvent");
        const MessageEvent copy = boxed.value<MessageEvent>();
        QCOMPARE(copy.type(), QEvent::None);
        QCOMPARE(copy.isAccepted(), false);
        QCOMPARE(copy.getTime(), when);
        QCOMPARE(copy.getSender(), event.getSender());
        QCOMPARE(copy.getContent(), QString("content"));
        QCOMPARE(copy.getType(), 0x10000010);
        QCOMPARE(copy.isIncoming(), false);
    }

    // Clearing the original's list, however getContacts hands it out, must leave the copy's one
    // entry; the deleter runs only once both events are gone at the end of the block.
    void menuContactsAreSharedNotCopied()
    {
        QAtomicInt releases;
        {
            MenuEvent event({}, when, {countedStandIn<ProtocolContactItem>(&releases)});
            MenuEvent copy = event;
            event.getContacts().clear();
            QCOMPARE(copy.getContacts().size(), 1);
            QCOMPARE(releases.loadRelaxed(), 0);
        }
        QCOMPARE(releases.loadRelaxed(), 1);
    }

    // getSource() is read through toStrongRef(), so the event holds the plugin weakly: resetting
    // the only strong pointer runs the deleter at once and the source turns null, while the cause
    // and time stay readable.
    void sourceOfDeletedAccount()
    {
        QAtomicInt releases;
        auto account = countedStandIn<ProtocolPlugin>(&releases);
        const DisconnectEvent event(account, when, DisconnectEvent::DisconnectNetworkError);
        QCOMPARE(event.getSource().toStrongRef(), account);
        account.reset();
        QCOMPARE(releases.loadRelaxed(), 1);
        QVERIFY(event.getSource().toStrongRef().isNull());
        QCOMPARE(event.getCause(), DisconnectEvent::DisconnectNetworkError);
        QCOMPARE(event.getTime(), when);
    }

    // Both pointers share one counter. Deleting the original releases nothing because the copy
    // still shares both pointers; deleting the copy on another thread must drop both, giving 2.
    void senderReleasedWithLastCopyAcrossThreads()
    {
        QAtomicInt releases;
        auto *event = new ContactEvent({}, when, countedStandIn<ImContactItem>(&releases),
                                       countedStandIn<Contact>(&releases));
        auto *copy = new ContactEvent(*event);
        delete event;
        QCOMPARE(releases.loadRelaxed(), 0);

        QScopedPointer<QThread> thread(QThread::create([copy] { delete copy; }));
        thread->start();
        // Waits at most 60 s, so a stuck thread fails the test instead of hanging it.
        QVERIFY(thread->wait(60000));
        QCOMPARE(releases.loadRelaxed(), 2);
    }
};

HOLLET_TEST_MAIN(TestProtocolEvents)
#include "tst_protocolevents.moc"
