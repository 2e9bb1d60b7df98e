// The stores that reach into the contact list: file transfers filed under the sender's
// contact, and SMS looked up by a meta contact's phone numbers.

#include <QtTest>

#include <testmain.h>

#include <ContactList/contactscontroller.h>
#include <ContactList/imcontactitem.h>
#include <ContactList/metacontact.h>
#include <ContactList/phonecontactitem.h>

#include "database.h"
#include "contactbuilders.h"
#include "scratchdatabase.h"
#include "testaccount.h"

using ProtocolEvent::StateTransferEvent;

namespace {

// Builds a phone item with the given number. The new item is handed the empty pointer `self` and
// is then reached only through it, so the number is set through `self` and `self` is what gets
// returned.
QSharedPointer<ContactItem> phone(const QString &number)
{
    QSharedPointer<ContactItem> self;
    new PhoneContactItem(self);
    self.staticCast<PhoneContactItem>()->setNumber(number);
    return self;
}

// Builds an archived transfer event from the sender, time and file name, with the remaining fields
// fixed. The local path is the name under "/local/", so "a.txt" gives "/local/a.txt".
StateTransferEvent transfer(const QSharedPointer<ImContactItem> &sender, const QDateTime &time,
                            const QString &file)
{
    return StateTransferEvent({}, time, sender, QStringLiteral("t"), QStringLiteral("own"), file,
                              QStringLiteral("/local/") + file, 1, true,
                              StateTransferEvent::TransferStateArchived);
}

} // namespace

// Each test gets a fresh scratch archive and a fresh gg account, made in init and dropped in
// cleanup.
class TestDatabaseContacts : public QObject
{
    Q_OBJECT

    ScratchDatabase *scratch = nullptr;
    Database *db = nullptr;
    QSharedPointer<ProtocolPlugin> account;

    // Counts rows through the scratch connection. The table name is pasted into the statement, so
    // it is only ever given literal table names.
    int count(const QString &table) const
    {
        return scratch->value(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

private slots:
    // QtTest runs this before every test function. A null archive fails the test here, before any
    // statement runs.
    void init()
    {
        scratch = new ScratchDatabase;
        db = scratch->open();
        QVERIFY(db);
        account = TestAccount::make(QStringLiteral("gg-account"), QStringLiteral("gg"), false);
    }

    // The account is cleared before the archive is deleted. Both pointers are then reset, so no
    // test reaches a deleted archive.
    void cleanup()
    {
        account.clear();
        delete scratch;
        scratch = nullptr;
        db = nullptr;
    }

    // Two transfers from one item that belongs to "Ala": the first with a real time, the second
    // with a null time. Only one user row may appear.
    void transferOfANewSenderCreatesTheUser()
    {
        const auto ala = makeMetaContact(QStringLiteral("Ala"));
        const auto item = makeImItem(QStringLiteral("1001"), account, QStringLiteral("desk"));
        ala->addItem(item);
        // 1300000000 seconds in UTC is stored and read back as the string "1300000000", while the
        // null time of the second transfer reads back as "0".
        const QDateTime time = QDateTime::fromSecsSinceEpoch(1300000000, Qt::UTC);

        QVERIFY(db->insertFileTransfer(transfer(item, time, QStringLiteral("a.txt"))));
        QVERIFY(db->insertFileTransfer(transfer(item, QDateTime(), QStringLiteral("b.txt"))));

        const int userId = db->getUserId(QStringLiteral("Ala"));
        QVERIFY(userId > 0);
        QCOMPARE(count(QStringLiteral("users")), 1);
        // The login part keeps its resource; the prefix is the network type.
        QCOMPARE(db->getMessangers(userId), (QList<QStringList>{{"gg", "1001/desk"}}));
        const QList<QStringList> files = db->getFileTransfersForUser(QStringLiteral("Ala"));
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).mid(0, 2), (QStringList{"a.txt", "1300000000"}));
        QCOMPARE(files.at(1).mid(0, 2), (QStringList{"b.txt", "0"}));
        QCOMPARE(files.at(0).size(), 3);
    }

    // With two users both named "Ala", the transfer is filed under the first id. No user or
    // messanger row is added.
    void transferOfAKnownNameUsesTheFirstUser()
    {
        const int first = db->insertUser(QStringLiteral("Ala"));
        db->insertUser(QStringLiteral("Ala"));
        const auto ala = makeMetaContact(QStringLiteral("Ala"));
        const auto item = makeImItem(QStringLiteral("1001"), account);
        ala->addItem(item);

        QVERIFY(db->insertFileTransfer(transfer(item, QDateTime(), QStringLiteral("a.txt"))));
        QCOMPARE(count(QStringLiteral("users")), 2);
        QCOMPARE(count(QStringLiteral("messanger")), 0);
        QCOMPARE(scratch->value(QStringLiteral("SELECT userId FROM files")).toInt(), first);
    }

    // Two senders that cannot be filed: no item at all, or an item that was never added to a meta
    // contact.
    void transferWithoutAKnownSenderIsSkipped_data()
    {
        QTest::addColumn<bool>("withSender");

        QTest::newRow("no sender") << false;
        QTest::newRow("sender without a contact") << true;
    }

    void transferWithoutAKnownSenderIsSkipped()
    {
        QFETCH(bool, withSender);
        const auto item = withSender ? makeImItem(QStringLiteral("1001"), account)
                                     : QSharedPointer<ImContactItem>();
        // The warning must appear in both rows, since QtTest fails a test whose ignored message
        // never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("!!! file transfer")));
        QVERIFY(!db->insertFileTransfer(transfer(item, QDateTime(), QStringLiteral("a.txt"))));
        QCOMPARE(count(QStringLiteral("files")), 0);
        QCOMPARE(count(QStringLiteral("users")), 0);
        QCOMPARE(count(QStringLiteral("messanger")), 0);
    }

    // The argument is either a number or a meta contact name. The expected contents are in the
    // order getSms gives them.
    void smsOfAMetaContactsNumbers_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("contents");

        QTest::newRow("a number") << "600" << QStringList{"to 600"};
        QTest::newRow("a meta contact") << "Ola" << QStringList{"to 600", "to 700", "again 700"};
        // The number is matched only as written, so a prefixed spelling finds nothing.
        QTest::newRow("a number spelt otherwise") << "+48 600" << QStringList();
        QTest::newRow("a contact without phones") << "Ewa" << QStringList();
        QTest::newRow("a contact whose numbers have none") << "Iza" << QStringList();
        QTest::newRow("no contact") << "Nobody" << QStringList();
    }

    void smsOfAMetaContactsNumbers()
    {
        QFETCH(QString, argument);
        QFETCH(QStringList, contents);

        // The controller is process-wide, so every contact added here is removed at the end of the
        // test to keep the other rows clean.
        ContactsController *contacts = ContactsController::getInstance();
        const auto ola = makeMetaContact(QStringLiteral("Ola"));
        // A number listed twice matches each message once.
        ola->addItem(phone(QStringLiteral("600")));
        ola->addItem(phone(QStringLiteral("700")));
        ola->addItem(phone(QStringLiteral("700")));
        contacts->addContact(ola, false);
        contacts->addContact(makeMetaContact(QStringLiteral("Ewa")), false);
        const auto iza = makeMetaContact(QStringLiteral("Iza"));
        iza->addItem(phone(QStringLiteral("900")));
        contacts->addContact(iza, false);

        db->insertSms(QStringLiteral("600"), QStringLiteral("to 600"), 10);
        db->insertSms(QStringLiteral("700"), QStringLiteral("to 700"), 20);
        db->insertSms(QStringLiteral("800"), QStringLiteral("to 800"), 30);
        db->insertSms(QStringLiteral("700"), QStringLiteral("again 700"), 40);

        QStringList found;
        // Column 2 of each row is the message content. The row for "800" belongs to no contact and
        // must never appear.
        const QList<QStringList> sms = db->getSms(argument);
        for (const QStringList &row : sms)
            found << row.value(2);
        QCOMPARE(found, contents);

        // Removal iterates over a copy of the contact list, because each removal changes the
        // controller's own list.
        for (const QSharedPointer<Contact> &contact : QList<QSharedPointer<Contact>>(contacts->getContacts()))
            contacts->removeContact(contact);
    }
};

HOLLET_TEST_MAIN(TestDatabaseContacts)
#include "tst_databasecontacts.moc"
