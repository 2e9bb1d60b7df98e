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

// Builds the description an imported IM item is expected to have; the number fills both slots, and
// "gg:1" is the same account id that run() hands to every parser.
QString im(const QString &number)
{
    return QStringLiteral("{ImContactItem|gg://%1|%1||gg:1|bound}").arg(number);
}

QString address(const QString &first, const QString &last)
{
    return QStringLiteral("{AddressContactItem|address://%1  %2|%1||%2}").arg(first, last);
}

// The naming rule as the contact step states it: the display name, or the first of
// "name (2)", "name (3)", ... that no listed contact has.
QString firstFreeName(const QString &display, const QSet<QString> &taken)
{
    // Example: display "Ala K." with taken {"Ala K.", "Ala K. (2)"} tries "Ala K. (2)", finds it
    // taken, then returns "Ala K. (3)". The counter starts at 2, so no name ever gets "(1)".
    QString name = display;
    for (int counter = 2; taken.contains(name); ++counter)
        name = QStringLiteral("%1 (%2)").arg(display).arg(counter);
    return name;
}

// The display names of an import with many equal names, mixed with names the rule itself
// hands out and with a number that comes twice.
struct NamedLine
{
    // The show name written into the export; it is not unique across lines.
    QString display;
    // The GG number; manyEqualNames treats a repeated number as one contact.
    QString number;
};

QList<NamedLine> manyEqualNameLines()
{
    QList<NamedLine> lines;
    for (int i = 0; i < 300; ++i) {
        QString display = QStringLiteral("Ala K.");
        if (i % 50 == 49)
            display = QStringLiteral("Ala K. (%1)").arg(i / 20);
        else if (i % 7 == 3)
            display = QStringLiteral("Ola");
        else if (i % 11 == 5)
            display = QStringLiteral("Ala K. (2)");
        lines << NamedLine{display, QString::number(1000000 + i)};
    }
    lines << NamedLine{QStringLiteral("Ala K."), QStringLiteral("1000000")};
    return lines;
}

QByteArray textExport(const QList<NamedLine> &lines)
{
    // The header line comes first. Each later line puts the display name in the fourth semicolon
    // field and the number in the eighth, counting from one.
    QByteArray text = "GG70ExportString,;\n";
    for (const NamedLine &line : lines)
        text += (QStringLiteral(";;;%1;;;;%2;;;;;;;\n").arg(line.display, line.number)).toUtf8();
    return text;
}

QByteArray xmlExport(const QList<NamedLine> &lines)
{
    // Show names are HTML-escaped so that any name holding &, < or > still gives well-formed XML.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ContactBook><Contacts>\n";
    for (const NamedLine &line : lines)
        xml += QStringLiteral("<Contact><ShowName>%1</ShowName><GGNumber>%2</GGNumber></Contact>\n")
                   .arg(line.display.toHtmlEscaped(), line.number)
                   .toUtf8();
    return xml + "</Contacts></ContactBook>\n";
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Reports failure on an open error or a short write. The file closes when it goes out of
    // scope, so the content is on disk before the parser opens it.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Works for both Contact and Group lists, keeping the controller's order so order can be compared
// too.
template <class T>
QStringList namesOf(const QList<QSharedPointer<T>> &list)
{
    QStringList names;
    for (const QSharedPointer<T> &entry : list)
        names << entry->getName();
    return names;
}

QStringList parentsOf(const QSharedPointer<Contact> &contact)
{
    QStringList names;
    // Parents are held weakly; an expired parent is skipped, so only groups still alive are named.
    for (const QWeakPointer<Contact> &parent : contact->getParents()) {
        if (const QSharedPointer<Contact> group = parent.toStrongRef())
            names << group->getName();
    }
    return names;
}

} // namespace

// Each test function gets a fresh controller from init(). Every parser a test starts goes into
// parsers, so cleanup() can wait for it and free it even when a check fails early.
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
    void manyEqualNames_data();
    void manyEqualNames();
    void manyGroupsInXml();
    void manyGroupsInText();
    void oneGroupBatches_data();
    void oneGroupBatches();
    void fileSizeLimit();
    void controllerDeletedDuringTheImport();

private:
    // When given, the second argument receives the parser only if it finished in time. Otherwise
    // it is left unchanged.
    bool run(const QString &file, GGContactListParser **parser = nullptr);

    // Built once for the whole case with the id "gg:1", the same account id every parser here is
    // given.
    QSharedPointer<ProtocolPlugin> account;
    ContactsController *controller = nullptr;
    // Parsers are kept until cleanup() and never deleted by the tests that start them.
    QList<GGContactListParser *> parsers;
};

void TestGGContactListParser::initTestCase()
{
    account = TestAccount::make(QStringLiteral("gg:1"), QStringLiteral("gg"));
}

void TestGGContactListParser::init()
{
    // Built fresh for each function and each data row, so contacts listed by one run never reach
    // the next.
    controller = new ContactsController(nullptr, nullptr);
}

void TestGGContactListParser::cleanup()
{
    for (GGContactListParser *parser : qAsConst(parsers)) {
        // Blocks until the import's thread has ended, so delete never meets a running import.
        parser->wait();
        delete parser;
    }
    parsers.clear();
    // controllerDeletedDuringTheImport may already have deleted it and set it to null; deleting
    // null does nothing.
    delete controller;
}

void TestGGContactListParser::controllerDeletedDuringTheImport()
{
    // Thousands of lines, many trips to the GUI thread: the controller goes after the first
    // contacts have reached it, and the import ends without touching it again.
    QList<NamedLine> lines;
    // 5000 lines with numbers 2000000 to 2004999 and unique names, so no renaming slows the import
    // or changes the count.
    for (int i = 0; i < 5000; ++i)
        lines << NamedLine{QStringLiteral("K%1").arg(i), QString::number(2000000 + i)};
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/many.txt", textExport(lines)));
    auto *parser = new GGContactListParser(dir.path() + "/many.txt", QStringLiteral("gg:1"), controller);
    parsers.append(parser);
    QSignalSpy finished(parser, &GGContactListParser::finished);
    // Becomes null once the controller is deleted, so the check after the import proves the
    // deletion happened.
    QPointer<ContactsController> listed = controller;
    // Between two trips, once the first contacts are listed.
    int reached = 0;
    QTimer poll;
    // With a 0 ms interval this runs on every pass of the event loop. The loop only turns inside
    // finished.wait(), while the import is running.
    connect(&poll, &QTimer::timeout, this, [this, &reached, &poll] {
        reached = controller->getContacts().size();
        if (reached == 0)
            return;
        poll.stop();
        // The member is set to null as well, so cleanup() does not delete the controller a second
        // time.
        delete controller;
        controller = nullptr;
    });
    poll.start(0);
    parser->start();
    // The second test accepts a finished signal that was already recorded before wait() was
    // entered. The result flag is not checked, only that the import ended.
    QVERIFY(finished.wait(20000) || !finished.isEmpty());
    QVERIFY(!listed);
    QVERIFY(reached > 0);
    // Fewer than 5000 listed proves the controller went away in the middle of the import, not
    // after it.
    QVERIFY(reached < lines.size());
    // cleanup() waits again later; a second wait on an ended thread returns at once.
    QVERIFY(parser->wait(20000));
}

bool TestGGContactListParser::run(const QString &file, GGContactListParser **made)
{
    auto *parser = new GGContactListParser(file, QStringLiteral("gg:1"), controller);
    parsers.append(parser);
    QSignalSpy finished(parser, &GGContactListParser::finished);
    // The spy is connected before start(), so a finish that comes quickly is not lost.
    parser->start();
    // The import waits for the GUI thread at every step, so the event loop must run.
    if (!finished.wait(20000))
        return false;
    // Left unchanged on a timeout, so callers never get a parser that may still be running.
    if (made)
        *made = parser;
    // The first argument of the first finished emission is the import's success flag.
    return finished.first().first().toBool();
}

void TestGGContactListParser::import_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("groupCount");
    QTest::addColumn<QStringList>("contacts");
    const QString dir = QStringLiteral(FIXTURES_DIR "/contacts/");
    // Four contacts in file order. Two of them end up without a group and with empty group lists,
    // and Ola's missing last name shows as the two-space gap from address().
    QTest::newRow("text") << dir + "gg-list.txt" << true << 2
                          << QStringList{"MetaContact|Ala K.|shown|[Rodzina,Praca]|" + im("1234567")
                                             + "|" + address("Ala", "Kot"),
                                         "MetaContact|Ola|shown|[Praca]|" + im("2345678") + "|"
                                             + address("Ola", ""),
                                         "MetaContact|Ala K. (2)|shown|[]|" + im("3456789") + "|"
                                             + address("Ala", "Nowak"),
                                         "MetaContact|Ewa|shown|[]|" + im("4567890") + "|"
                                             + address("Ewa", "")};
    // The XML fixture gives a second contact with only an IM item and the name "Bez imienia".
    QTest::newRow("xml") << dir + "gg-list.xml" << true << 2
                         << QStringList{"MetaContact|Ala K.|shown|[Rodzina,Praca]|" + im("1234567")
                                            + "|" + address("Ala", "Kot"),
                                        "MetaContact|Bez imienia|shown|[]|" + im("7654321")};
    // A file that does not exist makes finished report false, and no counts are checked.
    QTest::newRow("missing file") << dir + "none.xml" << false << 0 << QStringList();
}

void TestGGContactListParser::import()
{
    QFETCH(QString, file);
    QFETCH(bool, ok);
    QFETCH(int, groupCount);
    QFETCH(QStringList, contacts);
    // Connected before run(), so the batch sent on the GUI thread is recorded.
    QSignalSpy added(controller, &ContactsController::contactsAdded);
    GGContactListParser *parser = nullptr;
    QCOMPARE(run(file, &parser), ok);
    if (!ok)
        return;
    // describeAll keeps the controller's order, which must match the file order.
    QCOMPARE(describeAll(controller->getContacts()), contacts);
    // The contact count equals the number of contacts listed here only because the controller
    // started empty.
    QCOMPARE(parser->getContactCount(), contacts.size());
    QCOMPARE(parser->getGroupCount(), groupCount);
    QCOMPARE(describeAll(controller->getGroups()),
             QStringList({"Group|Rodzina|shown|[]", "Group|Praca|shown|[]"}));
    // Made on the import's thread, every object lives in the GUI thread once listed.
    for (const QSharedPointer<Contact> &contact : controller->getContacts()) {
        // The objects are created on the import's thread and must have been moved, or signals and
        // timers on them would run on the wrong thread.
        QCOMPARE(contact->thread(), QCoreApplication::instance()->thread());
        const QSharedPointer<MetaContact> meta = contact.staticCast<MetaContact>();
        for (const QSharedPointer<ContactItem> &item : meta->getItems())
            QCOMPARE(item->thread(), QCoreApplication::instance()->thread());
    }
    // The batch can arrive after finished, so this polls. Exactly one batch must hold every
    // imported contact.
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(added.first().first().value<QList<ContactsController::Event<Contact> > >().size(),
             contacts.size());
}

void TestGGContactListParser::listedEntriesAreReused()
{
    // One listed group, "Praca", and one listed contact, "Ala K.", holding number 2345678. In
    // import() that number belonged to Ola.
    controller->loadContacts(
        {makeGroup(QStringLiteral("Praca"))},
        {makeMetaContact(QStringLiteral("Ala K."),
                         {makeImItem(QStringLiteral("2345678"), QSharedPointer<ProtocolPlugin>())})});

    GGContactListParser *parser = nullptr;
    QVERIFY(run(QStringLiteral(FIXTURES_DIR "/contacts/gg-list.txt"), &parser));
    // Three, not four: the line with 2345678 matches the listed contact, adds none and leaves its
    // name "Ala K.". With that name taken, the file's other two Ala entries land on "(2)" and
    // "(3)".
    QCOMPARE(parser->getContactCount(), 3);
    QCOMPARE(parser->getGroupCount(), 2);
    // Only "Rodzina" is new, yet getGroupCount() is 2, so the count includes a group that was
    // matched rather than created.
    QCOMPARE(controller->getGroups().size(), 2);
    QStringList names;
    for (const QSharedPointer<Contact> &contact : controller->getContacts())
        names << contact->getName();
    QCOMPARE(names, QStringList({"Ala K.", "Ala K. (2)", "Ala K. (3)", "Ewa"}));
}

void TestGGContactListParser::manyEqualNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("text") << QStringLiteral("list.txt");
    QTest::newRow("xml") << QStringLiteral("list.xml");
}

void TestGGContactListParser::manyEqualNames()
{
    QFETCH(QString, fileName);
    // A listed contact holds one of the names the rule would hand out.
    controller->loadContacts({}, {makeMetaContact(QStringLiteral("Ala K. (3)"),
                                                  {makeImItem(QStringLiteral("999"),
                                                              QSharedPointer<ProtocolPlugin>())})});
    const QList<NamedLine> lines = manyEqualNameLines();
    QTemporaryDir dir;
    const QString path = dir.path() + QLatin1Char('/') + fileName;
    QVERIFY(writeFile(path, fileName.endsWith(QLatin1String("xml")) ? xmlExport(lines)
                                                                    : textExport(lines)));

    // Replays the rule in file order with the listed name already taken. A repeated number is
    // skipped before its name is reserved.
    QSet<QString> taken{QStringLiteral("Ala K. (3)")};
    QSet<QString> numbers;
    QStringList expected{QStringLiteral("Ala K. (3)")};
    for (const NamedLine &line : lines) {
        if (numbers.contains(line.number))
            continue;
        numbers.insert(line.number);
        const QString name = firstFreeName(line.display, taken);
        taken.insert(name);
        expected << name;
    }

    GGContactListParser *parser = nullptr;
    QVERIFY(run(path, &parser));
    // 301 lines minus the repeat of 1000000.
    QCOMPARE(parser->getContactCount(), 300);
    const QStringList names = namesOf(controller->getContacts());
    QCOMPARE(names.mid(1, 3), QStringList({"Ala K.", "Ala K. (2)", "Ala K. (4)"}));
    QCOMPARE(names, expected);
}

void TestGGContactListParser::manyGroupsInXml()
{
    // Groups G0 to G199; then the same ids under other names, the same names under other
    // ids, and names the form check refuses: none of those makes a group.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<ContactBook><Groups>\n";
    // Names are inserted without escaping; none of the names used here need it.
    const auto group = [&xml](int id, const QString &name) {
        xml += QStringLiteral("<Group><Id>%1</Id><Name>%2</Name></Group>\n").arg(id).arg(name).toUtf8();
    };
    for (int i = 0; i < 200; ++i)
        group(i, QStringLiteral("G%1").arg(i));
    for (int i = 0; i < 200; ++i)
        group(i, QStringLiteral("H%1").arg(i));
    for (int i = 0; i < 200; ++i)
        group(200 + i, QStringLiteral("G%1").arg(i));
    for (int i = 0; i < 50; ++i)
        group(400 + i, QStringLiteral("zla|%1").arg(i));
    // Id 450 is the only group left after the refused ones, and the expected list below shows it
    // does not become a group either.
    group(450, QStringLiteral("Pozostali"));
    xml += "</Groups><Contacts>\n";
    // Contact i lists its group twice, an id whose group was passed over, a refused one
    // and the group from the other end.
    for (int i = 0; i < 200; ++i)
        xml += QStringLiteral("<Contact><ShowName>K%1</ShowName><GGNumber>%2</GGNumber><Groups>"
                              "<GroupId>%1</GroupId><GroupId>%1</GroupId><GroupId>%3</GroupId>"
                              "<GroupId>%4</GroupId><GroupId>450</GroupId><GroupId>%5</GroupId>"
                              "</Groups></Contact>\n")
                   .arg(i)
                   .arg(5000 + i)
                   .arg(200 + i)
                   .arg(400 + i % 50)
                   .arg(199 - i)
                   .toUtf8();
    xml += "</Contacts></ContactBook>\n";
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/groups.xml", xml));

    GGContactListParser *parser = nullptr;
    QVERIFY(run(dir.path() + "/groups.xml", &parser));
    // Only the first 200 groups count; reused ids, reused names, names with '|' and id 450 add
    // none.
    QCOMPARE(parser->getGroupCount(), 200);
    QCOMPARE(parser->getContactCount(), 200);
    QStringList expectedGroups;
    for (int i = 0; i < 200; ++i)
        expectedGroups << QStringLiteral("G%1").arg(i);
    QCOMPARE(namesOf(controller->getGroups()), expectedGroups);
    const QList<QSharedPointer<Contact>> contacts = controller->getContacts();
    QCOMPARE(contacts.size(), 200);
    for (int i = 0; i < 200; ++i) {
        QStringList parents{QStringLiteral("G%1").arg(i)};
        // 199 is odd, so 199 - i never equals i and every contact expects exactly two parents.
        if (199 - i != i)
            parents << QStringLiteral("G%1").arg(199 - i);
        QCOMPARE(parentsOf(contacts.at(i)), parents);
    }
}

void TestGGContactListParser::manyGroupsInText()
{
    // Every line names two of fifty groups, one of them twice, and a refused name.
    QByteArray text;
    // Line i names G(i % 50), the refused "zla|", G((i + 1) % 50) and G(i % 50) again. The number
    // sits in a later field than in textExport, and these files have no header line.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral(";;;K%1;;G%2;zla|;G%3;G%2;%4;;;;;;;\n")
                    .arg(i)
                    .arg(i % 50)
                    .arg((i + 1) % 50)
                    .arg(7000 + i)
                    .toUtf8();
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/groups.txt", text));

    GGContactListParser *parser = nullptr;
    QVERIFY(run(dir.path() + "/groups.txt", &parser));
    QCOMPARE(parser->getGroupCount(), 50);
    QCOMPARE(parser->getContactCount(), 300);
    QStringList expectedGroups;
    for (int i = 0; i < 50; ++i)
        expectedGroups << QStringLiteral("G%1").arg(i);
    QCOMPARE(namesOf(controller->getGroups()), expectedGroups);
    const QList<QSharedPointer<Contact>> contacts = controller->getContacts();
    for (int i = 0; i < 300; ++i) {
        QCOMPARE(contacts.at(i)->getName(), QStringLiteral("K%1").arg(i));
        QCOMPARE(parentsOf(contacts.at(i)),
                 QStringList({QStringLiteral("G%1").arg(i % 50), QStringLiteral("G%1").arg((i + 1) % 50)}));
    }
}

void TestGGContactListParser::oneGroupBatches_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("text") << QStringLiteral("list.txt");
    QTest::newRow("xml") << QStringLiteral("list.xml");
}

void TestGGContactListParser::oneGroupBatches()
{
    // Every contact joins the same group: the batches name each addition once and each
    // change of the group's members with the members from before it.
    QFETCH(QString, fileName);
    const int count = 150;
    QByteArray content;
    if (fileName.endsWith(QLatin1String("xml"))) {
        // In the XML form membership is given by group id 7; in the text form it is given by the
        // group name in the sixth field.
        content = "<?xml version=\"1.0\"?>\n<ContactBook><Groups><Group><Id>7</Id>"
                  "<Name>Wszyscy</Name></Group></Groups><Contacts>\n";
        for (int i = 0; i < count; ++i)
            content += QStringLiteral("<Contact><ShowName>K%1</ShowName><GGNumber>%2</GGNumber>"
                                      "<FirstName>Imie%1</FirstName><Groups><GroupId>7</GroupId>"
                                      "</Groups></Contact>\n")
                           .arg(i)
                           .arg(3000 + i)
                           .toUtf8();
        content += "</Contacts></ContactBook>\n";
    } else {
        for (int i = 0; i < count; ++i)
            content += QStringLiteral("Imie%1;;;K%1;;Wszyscy;%2;;;;;;;\n").arg(i).arg(3000 + i).toUtf8();
    }
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + QLatin1Char('/') + fileName, content));

    QSignalSpy groupsAdded(controller, &ContactsController::groupsAdded);
    QSignalSpy groupsChanged(controller, &ContactsController::groupsChanged);
    QSignalSpy contactsAdded(controller, &ContactsController::contactsAdded);
    QSignalSpy contactsChanged(controller, &ContactsController::contactsChanged);
    QSignalSpy itemsAdded(controller, &ContactsController::contactItemsAdded);
    QSignalSpy itemsChanged(controller, &ContactsController::contactItemsChanged);
    QVERIFY(run(dir.path() + QLatin1Char('/') + fileName));
    // The batches can arrive after finished, so these poll. Exactly one batch per signal must hold
    // the whole import.
    QTRY_COMPARE(groupsChanged.count(), 1);
    QTRY_COMPARE(itemsAdded.count(), 1);
    QCOMPARE(groupsAdded.count(), 1);
    QCOMPARE(contactsAdded.count(), 1);
    QCOMPARE(itemsChanged.count(), 0);

    const QList<QSharedPointer<Contact>> contacts = controller->getContacts();
    QCOMPARE(contacts.size(), count);
    const QSharedPointer<Group> group = controller->getGroups().value(0);
    QCOMPARE(controller->getGroups().size(), 1);
    QCOMPARE(group->getName(), QStringLiteral("Wszyscy"));
    QList<Contact *> members;
    // Children are held weakly; raw pointers allow comparing identity and order with the listed
    // contacts.
    for (const QWeakPointer<Contact> &member : group->getChildren())
        members << member.toStrongRef().data();
    QList<Contact *> expectedMembers;
    for (const QSharedPointer<Contact> &contact : contacts) {
        expectedMembers << contact.data();
        QCOMPARE(parentsOf(contact), QStringList{group->getName()});
    }
    QCOMPARE(members, expectedMembers);

    const auto added =
        groupsAdded.first().first().value<QList<ContactsController::Event<Group>>>();
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().object, group);
    const auto changed =
        groupsChanged.first().first().value<QList<ContactsController::Event<Group>>>();
    // One "children" event for each of the 150 contacts joining, all in one batch.
    QCOMPARE(changed.size(), count);
    for (int i = 0; i < count; ++i) {
        const ContactsController::Event<Group> &event = changed.at(i);
        QCOMPARE(event.object, group);
        QCOMPARE(event.property, QStringLiteral("children"));
        QList<Contact *> before;
        for (const QWeakPointer<Contact> &member : event.copy->getChildren())
            before << member.toStrongRef().data();
        // event.copy holds the group as it was before the change: event 0 has no members and event
        // 149 has the first 149 contacts.
        QCOMPARE(before, expectedMembers.mid(0, i));
    }

    const auto contactRecords =
        contactsAdded.first().first().value<QList<ContactsController::Event<Contact>>>();
    const auto itemRecords =
        itemsAdded.first().first().value<QList<ContactsController::Event<ContactItem>>>();
    QCOMPARE(contactRecords.size(), count);
    // Two items per contact, 300 records, in contact order with item 0 before item 1.
    QCOMPARE(itemRecords.size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        const QSharedPointer<MetaContact> meta = contacts.at(i).staticCast<MetaContact>();
        QCOMPARE(contactRecords.at(i).object, contacts.at(i));
        // A bare record has no property, as an addition has none.
        QVERIFY(contactRecords.at(i).isBare());
        QCOMPARE(meta->getItems().size(), 2);
        QCOMPARE(itemRecords.at(2 * i).object, meta->getItem(0));
        QCOMPARE(itemRecords.at(2 * i + 1).object, meta->getItem(1));
        QVERIFY(itemRecords.at(2 * i).isBare() && itemRecords.at(2 * i + 1).isBare());
        QVERIFY(contactRecords.at(i).time.isValid());
        // Each record is stamped with a valid local time.
        QCOMPARE(contactRecords.at(i).time.timeSpec(), Qt::LocalTime);
    }

    // The items joined their contacts before anyone listened to them, so no change of an
    // imported contact is announced: the first change batch holds only a later change.
    contacts.last()->setInternal(true);
    // Only the explicit setInternal call produces a change batch, and it holds a single "internal"
    // event.
    QTRY_COMPARE(contactsChanged.count(), 1);
    const auto contactChanges =
        contactsChanged.first().first().value<QList<ContactsController::Event<Contact>>>();
    QCOMPARE(contactChanges.size(), 1);
    QCOMPARE(contactChanges.first().object, contacts.last());
    QCOMPARE(contactChanges.first().property, QStringLiteral("internal"));
    QCOMPARE(itemsChanged.count(), 0);
}

void TestGGContactListParser::fileSizeLimit()
{
    QTemporaryDir dir;
    // The first, third and fourth fields give the first name, last name and display name, and the
    // eighth gives the number.
    const QByteArray line = "Ala;Kot;;Ala K.;;;;1234567;;;;;;;\n";
    QByteArray content = line;
    // Pads the file to exactly 5,000,000 bytes with one unterminated run of 'x' after the line; a
    // file of that size must still import.
    content.append(QByteArray(5000000 - content.size(), 'x'));
    QFile exact(dir.path() + "/exact.txt");
    QVERIFY(exact.open(QIODevice::WriteOnly));
    exact.write(content);
    exact.close();
    QVERIFY(run(exact.fileName()));

    QFile over(dir.path() + "/over.txt");
    QVERIFY(over.open(QIODevice::WriteOnly));
    // One more byte, 5,000,001 in all, must make the import report failure.
    over.write(content + "x");
    over.close();
    QVERIFY(!run(over.fileName()));
}

HOLLET_TEST_MAIN_WITHOUT_DEBUG_LINES(TestGGContactListParser)
#include "tst_ggcontactlistparser.moc"
