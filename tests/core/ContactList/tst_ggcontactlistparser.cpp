// The Gadu-Gadu import: the text and XML forms, run on the import's own thread, with every
// change reaching the controller in the GUI thread in file order.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <ContactList/contactscontroller.h>
#include <ggcontactlistparser.h>

#include "contactbuilders.h"
#include "contactdescription.h"
#include "testaccount.h"
#include "testmain.h"

namespace {

QString im(const QString &number)
{
    return QStringLiteral("{ImContactItem|gg://%1|%1||gg:1|bound}").arg(number);
}

QString address(const QString &first, const QString &last)
{
    return QStringLiteral("{AddressContactItem|address://%1  %2|%1||%2}").arg(first, last);
}

} // namespace

class TestGGContactListParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void import_data();
    void import();
    void listedEntriesAreReused();
    void fileSizeLimit();

private:
    bool run(const QString &file, GGContactListParser **parser = nullptr);

    QSharedPointer<ProtocolPlugin> account;
    ContactsController *controller = nullptr;
    QList<GGContactListParser *> parsers;
};

void TestGGContactListParser::initTestCase()
{
    account = TestAccount::make(QStringLiteral("gg:1"), QStringLiteral("gg"));
}

void TestGGContactListParser::init()
{
    controller = new ContactsController(nullptr, nullptr);
}

void TestGGContactListParser::cleanup()
{
    for (GGContactListParser *parser : qAsConst(parsers)) {
        parser->wait();
        delete parser;
    }
    parsers.clear();
    delete controller;
}

bool TestGGContactListParser::run(const QString &file, GGContactListParser **made)
{
    auto *parser = new GGContactListParser(file, QStringLiteral("gg:1"), controller);
    parsers.append(parser);
    QSignalSpy finished(parser, &GGContactListParser::finished);
    parser->start();
    // The import waits for the GUI thread at every step, so the event loop must run.
    if (!finished.wait(20000))
        return false;
    if (made)
        *made = parser;
    return finished.first().first().toBool();
}

void TestGGContactListParser::import_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("groupCount");
    QTest::addColumn<QStringList>("contacts");
    const QString dir = QStringLiteral(FIXTURES_DIR "/contacts/");
    QTest::newRow("text") << dir + "gg-list.txt" << true << 2
                          << QStringList{"MetaContact|Ala K.|shown|[Rodzina,Praca]|" + im("1234567")
                                             + "|" + address("Ala", "Kot"),
                                         "MetaContact|Ola|shown|[Praca]|" + im("2345678") + "|"
                                             + address("Ola", ""),
                                         "MetaContact|Ala K. (2)|shown|[]|" + im("3456789") + "|"
                                             + address("Ala", "Nowak"),
                                         "MetaContact|Ewa|shown|[]|" + im("4567890") + "|"
                                             + address("Ewa", "")};
    QTest::newRow("xml") << dir + "gg-list.xml" << true << 2
                         << QStringList{"MetaContact|Ala K.|shown|[Rodzina,Praca]|" + im("1234567")
                                            + "|" + address("Ala", "Kot"),
                                        "MetaContact|Bez imienia|shown|[]|" + im("7654321")};
    QTest::newRow("missing file") << dir + "none.xml" << false << 0 << QStringList();
}

void TestGGContactListParser::import()
{
    QFETCH(QString, file);
    QFETCH(bool, ok);
    QFETCH(int, groupCount);
    QFETCH(QStringList, contacts);
    QSignalSpy added(controller, &ContactsController::contactsAdded);
    GGContactListParser *parser = nullptr;
    QCOMPARE(run(file, &parser), ok);
    if (!ok)
        return;
    QCOMPARE(describeAll(controller->getContacts()), contacts);
    QCOMPARE(parser->getContactCount(), contacts.size());
    QCOMPARE(parser->getGroupCount(), groupCount);
    QCOMPARE(describeAll(controller->getGroups()),
             QStringList({"Group|Rodzina|shown|[]", "Group|Praca|shown|[]"}));
    for (const QSharedPointer<Contact> &contact : controller->getContacts())
        QCOMPARE(contact->thread(), QCoreApplication::instance()->thread());
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(added.first().first().value<QList<ContactsController::Event<Contact> > >().size(),
             contacts.size());
}

void TestGGContactListParser::listedEntriesAreReused()
{
    controller->loadContacts(
        {makeGroup(QStringLiteral("Praca"))},
        {makeMetaContact(QStringLiteral("Ala K."),
                         {makeImItem(QStringLiteral("2345678"), QSharedPointer<ProtocolPlugin>())})});

    GGContactListParser *parser = nullptr;
    QVERIFY(run(QStringLiteral(FIXTURES_DIR "/contacts/gg-list.txt"), &parser));
    QCOMPARE(parser->getContactCount(), 3);
    QCOMPARE(parser->getGroupCount(), 2);
    QCOMPARE(controller->getGroups().size(), 2);
    QStringList names;
    for (const QSharedPointer<Contact> &contact : controller->getContacts())
        names << contact->getName();
    QCOMPARE(names, QStringList({"Ala K.", "Ala K. (2)", "Ala K. (3)", "Ewa"}));
}

void TestGGContactListParser::fileSizeLimit()
{
    QTemporaryDir dir;
    const QByteArray line = "Ala;Kot;;Ala K.;;;;1234567;;;;;;;\n";
    QByteArray content = line;
    content.append(QByteArray(5000000 - content.size(), 'x'));
    QFile exact(dir.path() + "/exact.txt");
    QVERIFY(exact.open(QIODevice::WriteOnly));
    exact.write(content);
    exact.close();
    QVERIFY(run(exact.fileName()));

    QFile over(dir.path() + "/over.txt");
    QVERIFY(over.open(QIODevice::WriteOnly));
    over.write(content + "x");
    over.close();
    QVERIFY(!run(over.fileName()));
}

HOLLET_TEST_MAIN(TestGGContactListParser)
#include "tst_ggcontactlistparser.moc"
