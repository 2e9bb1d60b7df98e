// What contact rows do when the user acts on them: double-clicks with their information
// boxes, the page's links and the account icons' Base64 fields, leaving a room, the edit
// action's warning, and the description on the clipboard.

#include <QClipboard>
#include <QTimer>

#include <aessettingsdriver.h>
#include <ContactList/metacontact.h>
#include <ContactList/roomcontactitem.h>
#include <TreeView/metacontacttreeitem.h>
#include <TreeView/singlecontacttreeitem.h>
#include <settings.h>

#include "contactrowtools.h"
#include "modalboxresponder.h"
#include "recordingactionhelper.h"
#include "scratchprofile.h"
#include "testaccount.h"
#include "testmain.h"

namespace {

// Returns the Base64 of the login's UTF-8 bytes. An account-link argument is two such fields
// joined by a bar: the contact's login, then the account's login.
QString field(const QString &login)
{
    return QString::fromLatin1(login.toUtf8().toBase64());
}

} // namespace

// Each test builds rows over contacts made by the shared helpers, acts on them through a
// RecordingActionHelper, and reads back the calls the helper and the scripted accounts recorded,
// together with the message boxes the ModalBoxResponder captured or answered.
class TestContactRowActions : public QObject
{
    Q_OBJECT

private slots:
    // Creates the "rows" profile directory under the scratch profiles directory before opening the
    // settings on it. The settings then stay open for the tests that follow.
    void initTestCase()
    {
        QDir().mkpath(scratch.profilesDir() + QStringLiteral("/rows"));
        openSettings();
    }

    void withoutSettingsTheProfileCountsAsOnline()
    {
        // Deleting the instance must leave getInstance() null. A double click then starts the chat
        // with no box, as if the profile were online.
        delete Settings::getInstance();
        QVERIFY(!Settings::getInstance());
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        MetaContactTreeItem row(makeMetaContact(
            QStringLiteral("Jan"), {makeImItem(QStringLiteral("jan"), account, Protocol::StateAvailable)}));
        RecordingActionHelper helper;
        ModalBoxResponder responder;
        row.doubleClick(&helper);
        QVERIFY(responder.boxes.isEmpty());
        QCOMPARE(account->calls, QStringList{QStringLiteral("startChat | jan")});
        // Reopens the settings so the tests that follow find an instance again.
        openSettings();
    }

    void doubleClickOpensOrExplains_data()
    {
        // Every row also holds a phone item and an address item, and the "items" column names what
        // is added to them.
        QTest::addColumn<QString>("items"); // "im", "room", "phone", "bare" (no account)
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("call");
        QTest::newRow("IM item") << "im" << true << false << "" << "startChat | jan";
        QTest::newRow("room") << "room" << true << false << "" << "joinRoom | #kanal";
        QTest::newRow("only phone and address") << "phone" << true << false << "" << "";
        QTest::newRow("no account") << "bare" << true << false
                                    << QStringLiteral("Kontakt nie jest przypisany do żadnego protokołu.")
                                    << "";
        // A disconnected account and an offline profile give the same information box and no call,
        // for rooms as well as IM items.
        QTest::newRow("disconnected") << "im" << false << false << "Brak połączenia." << "";
        QTest::newRow("profile offline") << "im" << true << true << "Brak połączenia." << "";
        QTest::newRow("room, profile offline") << "room" << true << true << "Brak połączenia."
                                               << "";
    }

    void doubleClickOpensOrExplains()
    {
        QFETCH(QString, items);
        QFETCH(bool, connected);
        QFETCH(bool, offline);
        QFETCH(QString, box);
        QFETCH(QString, call);
        // The offline setting lives on in the shared Settings instance, so this test sets it for
        // each data row.
        Settings::getInstance()->setProperty("offline", offline);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        account->connected = connected;
        QList<QSharedPointer<ContactItem>> contents{makePhoneItem(QStringLiteral("600")),
                                                    makeAddressItem(QStringLiteral("Nowak"))};
        // The IM item is offline, yet the connected case starts a chat, so the contact's own state
        // does not block a double click.
        if (items == QLatin1String("im"))
            contents << makeImItem(QStringLiteral("jan"), account, Protocol::StateOffline);
        else if (items == QLatin1String("room"))
            contents << makeRoomItem(QStringLiteral("Kanał"), QStringLiteral("#kanal"), account);
        else if (items == QLatin1String("bare"))
            contents << makeImItem(QStringLiteral("jan"), QSharedPointer<ProtocolPlugin>());
        MetaContactTreeItem row(makeMetaContact(QStringLiteral("Jan"), contents));
        RecordingActionHelper helper;
        ModalBoxResponder responder;
        row.doubleClick(&helper);

        // An empty call column or box column means nothing of that kind may be recorded.
        QCOMPARE(account->calls, call.isEmpty() ? QStringList() : QStringList{call});
        QCOMPARE(responder.boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            const ModalBoxResponder::Box &shown = responder.boxes.first();
            QCOMPARE(shown.icon, QMessageBox::Information);
            QCOMPARE(shown.title, QStringLiteral("Komunikator"));
            QCOMPARE(shown.text, box);
            QCOMPARE(shown.buttons, QStringList{QStringLiteral("OK")});
            // The box is parented to the helper's widget.
            QCOMPARE(shown.parent, helper.parentWidget());
        }
        // A double click keeps no helper.
        row.actionArchive();
        QVERIFY(!helper.calls.contains(QStringLiteral("showArchive | jan")));
    }

    // The second IM item is on a connected account, but only the first protocol item is tried. Its
    // disconnected account produces the box, and neither account records a call.
    void doubleClickTriesOnlyTheFirstProtocolItem()
    {
        Settings::getInstance()->setProperty("offline", false);
        const auto down = TestAccount::makeScripted(QStringLiteral("down"));
        down->connected = false;
        const auto up = TestAccount::makeScripted(QStringLiteral("up"));
        MetaContactTreeItem row(makeMetaContact(
            QStringLiteral("Jan"), {makeImItem(QStringLiteral("jan"), down, Protocol::StateAvailable),
                                    makeImItem(QStringLiteral("jan2"), up, Protocol::StateAvailable)}));
        RecordingActionHelper helper;
        ModalBoxResponder responder;
        row.doubleClick(&helper);
        QCOMPARE(responder.boxes.size(), 1);
        QCOMPARE(responder.boxes.first().text, QStringLiteral("Brak połączenia."));
        QVERIFY(down->calls.isEmpty());
        QVERIFY(up->calls.isEmpty());
    }

    void linksRunTheActionTheirWordNames_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("helperCall");
        QTest::addColumn<QString>("accountCall");
        // Transfer and archive pass the login, while sms, edit and delete pass the contact name.
        // Chat and join go to the account, not the helper. Words match case-sensitively, so "Chat"
        // does nothing, just like an unknown word.
        QTest::newRow("chat") << "chat" << "" << "startChat | jan";
        QTest::newRow("transfer") << "transfer" << "sendFile | jan" << "";
        QTest::newRow("archive") << "archive" << "showArchive | jan" << "";
        QTest::newRow("sms") << "sms" << "sendSms | Jan" << "";
        QTest::newRow("edit") << "edit" << "editContact | Jan" << "";
        QTest::newRow("delete") << "delete" << "deleteContacts | Jan" << "";
        QTest::newRow("join") << "join" << "" << "joinRoom | #kanal";
        QTest::newRow("capitalised word") << "Chat" << "" << "";
        QTest::newRow("unknown word") << "conference" << "" << "";
    }

    void linksRunTheActionTheirWordNames()
    {
        QFETCH(QString, word);
        QFETCH(QString, helperCall);
        QFETCH(QString, accountCall);
        // The profile is offline and the account disconnected, yet chat and join still run, so
        // links skip the checks a double click makes.
        Settings::getInstance()->setProperty("offline", true);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        account->connected = false;
        MetaContactTreeItem row(makeMetaContact(
            QStringLiteral("Jan"),
            {makeImItem(QStringLiteral("jan"), account, Protocol::StateAvailable),
             makeRoomItem(QStringLiteral("Kanał"), QStringLiteral("#kanal"), account)}));
        RecordingActionHelper helper;
        row.handleLink(&helper, word, QString());
        QCOMPARE(helper.calls, helperCall.isEmpty() ? QStringList() : QStringList{helperCall});
        QCOMPARE(account->calls, accountCall.isEmpty() ? QStringList() : QStringList{accountCall});

        // Whatever the word, the row now holds the helper.
        helper.calls.clear();
        // Even after an unknown or capitalised word, actionArchive reaches this helper and passes
        // the login.
        row.actionArchive();
        QCOMPARE(helper.calls, QStringList{QStringLiteral("showArchive | jan")});
    }

    void accountLinksChatOnThatAccount_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("chatted"); // "account: login", or empty
        const QString nowak = QStringLiteral("nowak@jabber.example");
        // Only the first two bar-separated fields of the argument are read.
        QTest::newRow("first account") << field(nowak) + "|" + field("konto-a") << "a: " + nowak;
        QTest::newRow("same login, second account")
            << field(nowak) + "|" + field("konto-b") << "b: " + nowak;
        QTest::newRow("text after a second bar is ignored")
            << field(nowak) + "|" + field("konto-b") + "|" + field("konto-a") << "b: " + nowak;
        QTest::newRow("non-ASCII logins") << field(QStringLiteral("żółw")) + "|"
                + field(QStringLiteral("konto-ł"))
                                         << QStringLiteral("c: żółw");
        QTest::newRow("one field: no account matches") << field(nowak) << "";
        QTest::newRow("logins compare case-sensitively")
            << field(nowak.toUpper()) + "|" + field("konto-a") << "";
        // The byte array holds 25 bytes: the 20-byte login, a zero byte and "rest". The field
        // decodes to the login as if it ended at the zero byte.
        QTest::newRow("a zero byte ends the field")
            << QString::fromLatin1(QByteArray("nowak@jabber.example\0rest", 25).toBase64()) + "|"
                + field("konto-a")
            << "a: " + nowak;
        QTest::newRow("the same login twice on one account: the first")
            << field("dwa") + "|" + field("konto-a") << "a: dwa";
    }

    void accountLinksChatOnThatAccount()
    {
        QFETCH(QString, argument);
        QFETCH(QString, chatted);
        // The account icons' chats start whatever the connection and the profile say.
        Settings::getInstance()->setProperty("offline", true);
        // Account a is disconnected and the profile is offline, yet a chat on a still starts.
        const auto a = TestAccount::makeScripted(QStringLiteral("a"));
        a->login = QStringLiteral("konto-a");
        a->connected = false;
        const auto b = TestAccount::makeScripted(QStringLiteral("b"));
        b->login = QStringLiteral("konto-b");
        const auto c = TestAccount::makeScripted(QStringLiteral("c"));
        c->login = QStringLiteral("konto-ł");
        const QString nowak = QStringLiteral("nowak@jabber.example");
        const auto firstTwin = makeImItem(QStringLiteral("dwa"), a, Protocol::StateAvailable);
        // The first nowak item has no account and is never chosen. Accounts a and b both have a
        // nowak item, so the account field alone picks between them. "dwa" appears twice on
        // account a.
        MetaContactTreeItem row(makeMetaContact(
            QStringLiteral("Jan"),
            {makeImItem(nowak, QSharedPointer<ProtocolPlugin>(), Protocol::StateAvailable),
             makeImItem(nowak, a, Protocol::StateOffline),
             makeImItem(nowak, b, Protocol::StateAvailable),
             makeImItem(QStringLiteral("żółw"), c, Protocol::StateAvailable), firstTwin,
             makeImItem(QStringLiteral("dwa"), a, Protocol::StateAway)}));
        RecordingActionHelper helper;
        row.handleLink(&helper, QStringLiteral("chat"), argument);

        // Records each account's calls as "id: login", taking the login from after the " | "
        // separator.
        QStringList seen;
        for (const auto &account : {a, b, c}) {
            for (const QString &call : account->calls)
                seen << account->getId() + QStringLiteral(": ") + call.section(QStringLiteral(" | "), 1);
        }
        // An empty chatted column means no account may record a call.
        QCOMPARE(seen, chatted.isEmpty() ? QStringList() : QStringList{chatted});
        // Of twins, the first in item order.
        if (chatted == QLatin1String("a: dwa"))
            QCOMPARE(a->handed, QList<QWeakPointer<ImContactItem>>{firstTwin});
    }

    void leavingARoomAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("left");
        // The "yes" and "no" rows click the box's buttons, and the "escape" row presses Escape,
        // which counts as no.
        QTest::newRow("yes") << "Tak" << true;
        QTest::newRow("no") << "Nie" << false;
        QTest::newRow("escape") << "" << false;
    }

    void leavingARoomAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, left);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        // The room name holds markup, a %2 and an ampersand. The box must show them unchanged as
        // plain text, so none of them is read as markup or as an argument placeholder.
        const auto room = makeRoomItem(QStringLiteral("<b>Pokój</b> %2 & co"), QStringLiteral("#pokoj"),
                                       account);
        const auto owner = makeMetaContact(QStringLiteral("Kanał"), {room});
        SingleContactTreeItem row(room);
        RecordingActionHelper helper;
        ModalBoxResponder responder;
        if (answer.isEmpty())
            responder.pressEscape();
        else
            responder.click(answer);
        // handleLink gives the row this helper. A leaveRoom call with the account id and room id
        // is recorded only when the answer is yes.
        row.handleLink(&helper, QStringLiteral("leave"), QString());

        QCOMPARE(responder.boxes.size(), 1);
        const ModalBoxResponder::Box &box = responder.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.title, QStringLiteral("Opuszczanie kanału"));
        QCOMPARE(box.text, QStringLiteral("Czy napewno chcesz opuścić kanał :  <b>Pokój</b> %2 & co?"));
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.buttons, (QStringList{QStringLiteral("Tak"), QStringLiteral("Nie")}));
        // The question has no parent widget, and closing it must not quit the application.
        QCOMPARE(box.parent, nullptr);
        QVERIFY(!box.quitOnClose);
        QCOMPARE(helper.calls, left ? QStringList{QStringLiteral("leaveRoom | acc | #pokoj")}
                                    : QStringList());
    }

    void aRowDeletedWhileItAsksIsNotTouched()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const auto room = makeRoomItem(QStringLiteral("Pokój"), QStringLiteral("#pokoj"), account);
        const auto owner = makeMetaContact(QStringLiteral("Kanał"), {room});
        // The row is made on the heap because the timer deletes it. requestContextMenu hands it
        // the helper, so a leave could reach that helper.
        auto *row = new SingleContactTreeItem(room);
        RecordingActionHelper helper;
        row->requestContextMenu(&helper);
        ModalBoxResponder responder;
        responder.click(QStringLiteral("Tak"));
        // The list drops the row while its question is open.
        QTimer::singleShot(0, [row] { delete row; });
        // The recorded answer is yes, yet the helper records nothing, because the row was deleted
        // while its question was open.
        row->actionLeave();
        QCOMPARE(responder.boxes.size(), 1);
        QCOMPARE(responder.boxes.first().answer, QStringLiteral("Tak"));
        QVERIFY(helper.calls.isEmpty());
    }

    void leavingWithoutHelperOrRoomDoesNothing()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const auto room = makeRoomItem(QStringLiteral("Pokój"), QStringLiteral("#pokoj"), account);
        const auto owner = makeMetaContact(QStringLiteral("Kanał"), {room});
        SingleContactTreeItem row(room);
        // Without a helper the question is still asked. An item that is not a room asks nothing,
        // so the box count stays at one.
        ModalBoxResponder responder;
        responder.click(QStringLiteral("Tak"));
        row.actionLeave();
        QCOMPARE(responder.boxes.size(), 1);

        SingleContactTreeItem noRoom(makeImItem(QStringLiteral("jan"), account));
        noRoom.actionLeave();
        QCOMPARE(responder.boxes.size(), 1);
    }

    void editShowsTheHostsFailure()
    {
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const auto item = makeImItem(QStringLiteral("jan"), account);
        const auto plain = makeSingleContact(QStringLiteral("Jan"), item);
        SingleContactTreeItem row(item);
        RecordingActionHelper helper;
        // The helper throws on editContact with a message holding markup. The row must show that
        // message in a warning box as plain text.
        helper.throwOn(QStringLiteral("editContact"), QStringLiteral("Kontakt <i>zajęty</i>"));
        ModalBoxResponder responder;
        row.handleLink(&helper, QStringLiteral("edit"), QString());

        // A contact that is no meta contact is edited as null.
        QCOMPARE(helper.calls, QStringList{QStringLiteral("editContact | null")});
        QCOMPARE(responder.boxes.size(), 1);
        const ModalBoxResponder::Box &box = responder.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Ostrzeżenie"));
        QCOMPARE(box.text, QStringLiteral("Kontakt <i>zajęty</i>"));
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(box.parent, nullptr);
        QVERIFY(!box.quitOnClose);

        // Without a failure there is no box.
        RecordingActionHelper quiet;
        row.handleLink(&quiet, QStringLiteral("edit"), QString());
        QCOMPARE(responder.boxes.size(), 1);
    }

    void theDescriptionGoesToTheClipboardAsItIs_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("two lines and markup") << "linia 1\r\nlinia <b>2</b> & \"3\"";
        QTest::newRow("empty") << "";
    }

    void theDescriptionGoesToTheClipboardAsItIs()
    {
        QFETCH(QString, description);
        // The clipboard is first set to "before" so that the empty case shows the text was
        // replaced rather than left alone.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        MetaContactTreeItem row(makeMetaContact(
            QStringLiteral("Jan"),
            {makeImItem(QStringLiteral("jan"), account, Protocol::StateAway, description)}));
        // Copies the description of the row's IM item. Carriage return with line feed, tags, the
        // ampersand and the quotes must all come out unchanged.
        row.actionCopyDesc();
        QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), description);
    }

private:
    // The profile's settings, opened without a key: the profile runs offline.
    static void openSettings()
    {
        // Uses an AesSettingsDriver built from two empty strings, for the "rows" profile.
        Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
            QStringLiteral("rows"));
        QVERIFY(Settings::getInstance()->isOffline());
    }

    // Its profilesDir is where initTestCase makes the "rows" directory. As a member, it is
    // constructed together with the test object, before initTestCase runs.
    ScratchProfile scratch;
};

HOLLET_TEST_MAIN(TestContactRowActions)
#include "tst_contactrowactions.moc"
