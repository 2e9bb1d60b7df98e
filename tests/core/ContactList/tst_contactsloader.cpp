// "contacts.xml": element readers, save/load round trips, migration and the safety of the
// two files.

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <ContactList/contactscontroller.h>
#include <ContactList/contactsloader.h>
#include <ContactList/roomsinglecontact.h>

#include "contactdescription.h"
#include "profiletexts.h"
#include "testaccount.h"
#include "testmain.h"

namespace {

// Reads the one element of xml with the reader function and checks that the reader ends on
// that element's end tag.
template <class Read>
void readElement(const QString &xml, Read read)
{
    // The reader is placed on the root element and the loader function reads it. Afterwards the
    // reader must rest on that same element's end tag with no error, so a reader that stops early
    // or reads past its element fails here.
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    const QString name = reader.name().toString();
    read(reader);
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QVERIFY(reader.isEndElement());
    QCOMPARE(reader.name().toString(), name);
}

// An unreadable file reads as "<missing>", so a comparison with expected content fails instead of
// matching empty bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A 3x2 blue image saved as JPEG and Base64-encoded, the form a pixmap avatar takes in the file;
// it reads back as "image 3x2".
QString jpegBase64()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

// Creates an item by handing an empty shared pointer to its constructor, and returns it cast to
// its own type.
template <class T>
QSharedPointer<T> item()
{
    QSharedPointer<ContactItem> self;
    new T(self);
    return self.staticCast<T>();
}

// The same for a contact, which is named before it is returned.
template <class T>
QSharedPointer<T> contact(const QString &name)
{
    QSharedPointer<Contact> self;
    new T(self);
    self->setName(name);
    return self.staticCast<T>();
}

// A controller and a loader over one profile directory.
struct Profile
{
    // The controller's parent and hub are both null, so it gets no protocol events.
    explicit Profile(const QString &dir)
        : controller(nullptr, nullptr)
        , loader(dir, &controller)
    {
        // Counts each load failure the loader reports, so tests can tell whether a failure was
        // notified.
        loader.setLoadFailureNotice([this] { ++failureNotices; });
    }
    // The name is appended with no separator. The tests compare it with the directory plus
    // "/contacts.xml", so getDirectory ends with a slash.
    QString path(const QString &name) const { return loader.getDirectory() + name; }

    // Declared before the loader, so it is built first and destroyed last. The loader, which holds
    // its address, can still use it while being destroyed.
    ContactsController controller;
    ContactsLoader loader;
    int failureNotices = 0;
};

} // namespace

// Each test builds its own Profile over a fresh temporary directory, so files never carry over
// between tests.
class TestContactsLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readItem_data();
    void readItem();
    void readContact_data();
    void readContact();
    void roundTrip();
    void writerLeavesOut();
    void noFileMakesDefaultList();
    void saveBeforeLoadWritesNothing();
    void corruptListFallsBackToBackup();
    void unreadableFilesAreKept();
    void failedSaveKeepsBothFiles_data();
    void failedSaveKeepsBothFiles();
    void migratesVersion0();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void savedFileReadsAsADomDocument();
    void avatarTextsAreCleaned();
    void filesOfTheOldWriterAreRead();
    void contentThatDoesNotParseReplacesNothing();
    void documentSections_data();
    void documentSections();

private:
    // Both live for the whole case. An item naming one of their ids reads as bound, and any other
    // id as unbound.
    QSharedPointer<ProtocolPlugin> imAccount;
    QSharedPointer<ProtocolPlugin> ircAccount;
};

void TestContactsLoader::initTestCase()
{
    imAccount = TestAccount::make(QStringLiteral("me@velmora.pl"), QStringLiteral("velmora"));
    ircAccount = TestAccount::make(QStringLiteral("nick@velmora.pl"), QStringLiteral("voradavazi"));
}

void TestContactsLoader::readItem_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    // %1 is the avatar element and %2 the plugin id. The id attribute is ignored, since every
    // expected id is built from the fields.
    const QString im = QStringLiteral(
        "<im id=\"bogus\">%1<description>opis</description><login>ola</login>"
        "<plugin>%2</plugin><resource>dom</resource></im>");
    // An avatar given by URL and checksum.
    const QString url = QStringLiteral(
        "<avatar><url>http://a/b.png</url><checksum>abc</checksum></avatar>");

    QTest::newRow("phone") << "<phone id=\"x\"><name>Dom</name><number>123</number></phone>"
                           << "PhoneContactItem|phone://123/Dom|Dom|123";
    // No name leaves the part after the slash empty.
    QTest::newRow("phone without name") << "<phone><number>5</number></phone>"
                                        << "PhoneContactItem|phone://5/||5";
    // An address id joins first, second and last name with spaces, so Ala alone gives "Ala" and
    // two trailing spaces.
    QTest::newRow("address first name") << "<address><firstName>Ala</firstName></address>"
                                        << "AddressContactItem|address://Ala  |Ala||";
    QTest::newRow("conference bound")
        << "<conference id=\"room://inny\"><name>Kanał</name><plugin>nick@velmora.pl</plugin>"
           "<room>#k</room></conference>"
        << "RoomContactItem|room://#k|Kanał|#k|nick@velmora.pl|bound";
    // An unknown account keeps its plugin id but leaves the item unbound.
    QTest::newRow("conference of an account not loaded")
        << "<conference><name>K</name><plugin>gone@velmora.pl</plugin><room>#k</room></conference>"
        << "RoomContactItem|room://#k|K|#k|gone@velmora.pl|unbound";
    // An empty room yields no item at all.
    QTest::newRow("conference without room")
        << "<conference><name>K</name><plugin>nick@velmora.pl</plugin><room/></conference>"
        << "none";
    QTest::newRow("im with url avatar") << im.arg(url, "me@velmora.pl")
                                        << "ImContactItem|velmora://ola|ola|opis|me@velmora.pl|"
                                           "bound|http://a/b.png|abc";
    // When both are present the URL is kept and the pixmap dropped; no checksum was given, so that
    // field is empty.
    QTest::newRow("im url wins over pixmap")
        << im.arg("<avatar><pixmap>" + jpegBase64() + "</pixmap><url>http://x/</url></avatar>",
                  "me@velmora.pl")
        << "ImContactItem|velmora://ola|ola|opis|me@velmora.pl|bound|http://x/|";
    // A pixmap alone is decoded into a 3x2 image and keeps its checksum.
    QTest::newRow("im jpeg pixmap")
        << im.arg("<avatar><pixmap>" + jpegBase64() + "</pixmap><checksum>s</checksum></avatar>",
                  "me@velmora.pl")
        << "ImContactItem|velmora://ola|ola|opis|me@velmora.pl|bound|image 3x2|s";
    // Pixmap data that does not load leaves the item with no avatar.
    QTest::newRow("im bad pixmap") << im.arg("<avatar><pixmap>bm90IGFuIGltYWdl</pixmap></avatar>",
                                             "me@velmora.pl")
                                   << "ImContactItem|velmora://ola|ola|opis|me@velmora.pl|bound";
    QTest::newRow("im of an account not loaded keeps its avatar")
        << im.arg(url, "gg:9") << "ImContactItem|gg://ola|ola|opis|gg:9|unbound|http://a/b.png|abc";
    // An empty login gives an id made of the prefix alone.
    QTest::newRow("im without login")
        << "<im><login/><plugin>me@velmora.pl</plugin></im>"
        << "ImContactItem|velmora://|||me@velmora.pl|bound";
    // Unknown elements, and names that differ only in case, give no item.
    QTest::newRow("unknown element") << "<email><name>x</name></email>" << "none";
    QTest::newRow("element names are case-sensitive") << "<Phone><number>1</number></Phone>"
                                                      << "none";
}

void TestContactsLoader::readItem()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    Profile profile(dir.path());
    QSharedPointer<ContactItem> loaded;
    // loadContactItem fills loaded through its reference argument, or leaves it null.
    readElement(xml,
                [&](QXmlStreamReader &reader) { profile.loader.loadContactItem(reader, loaded); });
    QCOMPARE(describeItem(loaded), expected);
    // A loaded item comes back with signals unblocked and in the application's main thread.
    if (loaded) {
        QVERIFY(!loaded->signalsBlocked());
        QCOMPARE(loaded->thread(), QCoreApplication::instance()->thread());
    }
}

void TestContactsLoader::readContact_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    // Contact strings are type|name|shown or hidden|[groups], followed by each item in braces.
    QTest::newRow("empty meta") << "<metacontact/>" << "MetaContact||shown|[]";
    // hidden counts only as exactly "true"; any other case, or surrounding spaces, reads as shown.
    QTest::newRow("hidden") << "<metacontact><name>A</name><hidden>true</hidden></metacontact>"
                            << "MetaContact|A|hidden|[]";
    QTest::newRow("hidden is case-sensitive")
        << "<metacontact><name>A</name><hidden>TRUE</hidden></metacontact>"
        << "MetaContact|A|shown|[]";
    QTest::newRow("hidden with spaces")
        << "<metacontact><hidden> true</hidden></metacontact>" << "MetaContact||shown|[]";
    // Groups are matched by exact name against the list passed in, in first-seen order. The
    // duplicate Praca is kept once, "praca" and Nieznana are dropped, and non-group children are
    // skipped.
    QTest::newRow("groups by exact name")
        << "<metacontact><name>A</name><groups><group>Praca</group><group>Praca</group>"
           "<group>praca</group><group>Nieznana</group><other>Dom</other><group>Dom</group>"
           "</groups></metacontact>"
        << "MetaContact|A|shown|[Praca,Dom]";
    // Items keep file order, and the unknown email element is skipped.
    QTest::newRow("meta items in file order")
        << "<metacontact><name>A</name><items><im><login>a</login><plugin>me@velmora.pl</plugin>"
           "</im><email/><phone><number>1</number></phone><address><lastName>Kot</lastName>"
           "</address></items></metacontact>"
        << "MetaContact|A|shown|[]|{ImContactItem|velmora://a|a||me@velmora.pl|bound}"
           "|{PhoneContactItem|phone://1/||1}|{AddressContactItem|address://  Kot|||Kot}";
    // A single contact keeps only its first item; an empty item element gives none.
    QTest::newRow("single takes the first item")
        << "<singlecontact><name>S</name><item><phone><number>2</number></phone>"
           "<conference><room>#r</room></conference></item></singlecontact>"
        << "SingleContact|S|shown|[]|{PhoneContactItem|phone://2/||2}";
    QTest::newRow("single without item") << "<singlecontact><name>S</name><item/></singlecontact>"
                                         << "SingleContact|S|shown|[]|{none}";
    // Room contacts read their groups and their room item like the other kinds.
    QTest::newRow("room")
        << "<roomsinglecontact><name>#r</name><groups><group>Dom</group></groups><item>"
           "<conference><name>#r</name><plugin>nick@velmora.pl</plugin><room>#r</room>"
           "</conference></item></roomsinglecontact>"
        << "RoomSingleContact|#r|shown|[Dom]|{RoomContactItem|room://#r|#r|#r|nick@velmora.pl|"
           "bound}";
    // A group element reads as a Group; an unknown element gives null, shown as an empty string.
    QTest::newRow("group inside contacts") << "<group>G</group>" << "Group|G|shown|[]";
    QTest::newRow("unknown element") << "<person><name>X</name></person>" << "";
    // Whitespace alone is kept as the name.
    QTest::newRow("whitespace name") << "<metacontact><name> \t </name></metacontact>"
                                     << "MetaContact| \t |shown|[]";
    // Indentation around a child element gives an empty name, and a newline alone in hidden reads
    // as shown.
    QTest::newRow("indentation is no name")
        << "<metacontact><name>\n  <b>x</b>\n</name><hidden>\n</hidden></metacontact>"
        << "MetaContact||shown|[]";
    // Text is read only up to the comment, so the name is Ala, not Alama.
    QTest::newRow("text up to the first child")
        << "<metacontact><name>Ala<!-- c -->ma</name></metacontact>" << "MetaContact|Ala|shown|[]";
    // Entity references, a character reference and CDATA are decoded and joined, giving <A&Ł<&>.
    QTest::newRow("entities and CDATA")
        << "<metacontact><name>&lt;A&amp;&#x141;<![CDATA[<&>]]></name></metacontact>"
        << "MetaContact|<A&Ł<&>|shown|[]";
    // Only the first of repeated children counts: the name is A, and the item comes from the
    // first, empty item element.
    QTest::newRow("first of repeated children")
        << "<singlecontact><name>A</name><name>B</name><item/><item><phone><number>3</number>"
           "</phone></item></singlecontact>"
        << "SingleContact|A|shown|[]|{none}";
}

void TestContactsLoader::readContact()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    Profile profile(dir.path());
    QList<QSharedPointer<Group> > groups;
    // Three groups come from the same reader over text-only elements. Two share the name Praca, so
    // the contact rows can check which of them gets linked.
    for (const QString &name : QStringList{"Praca", "Praca", "Dom"}) {
        QSharedPointer<Group> group;
        readElement(QStringLiteral("<x>%1</x>").arg(name), [&](QXmlStreamReader &reader) {
            profile.loader.loadContact(reader, group, groups);
        });
        groups.append(group);
    }
    QSharedPointer<Contact> loaded;
    readElement(xml, [&](QXmlStreamReader &reader) {
        profile.loader.loadContact(reader, loaded, groups);
    });
    // A null result compares as an empty string.
    QCOMPARE(loaded ? describeContact(loaded) : QString(), expected);
    // A contact in Praca is linked to the first of the two Praca groups, never the second.
    if (expected.contains(QLatin1String("[Praca")))
        QVERIFY(groups.at(1)->getChildren().isEmpty());
    if (loaded) {
        // A loaded contact has signals unblocked and is not temporary.
        QVERIFY(!loaded->signalsBlocked());
        QVERIFY(!loaded->isTemporary());
    }
}

void TestContactsLoader::roundTrip()
{
    QTemporaryDir dir;
    QStringList written;
    {
        // The first profile writes within this scope. Its destruction ends it before the second
        // profile reads the same directory.
        Profile profile(dir.path());
        QVERIFY(profile.loader.load()); // no file: the default list
        ContactsController &controller = profile.controller;

        QSharedPointer<Contact> groupSelf;
        new Group(groupSelf);
        groupSelf->setName(QStringLiteral("Praca"));
        // The group is listed first, so the contacts below are written with it as parent.
        controller.loadContacts({groupSelf.staticCast<Group>()}, {});

        const auto meta = contact<MetaContact>(QStringLiteral("Jan"));
        meta->addParent(groupSelf);
        const auto urlIm = item<ImContactItem>();
        urlIm->setLogin(QStringLiteral("jan"));
        urlIm->setPlugin(imAccount);
        urlIm->setResource(QStringLiteral("dropped"));
        urlIm->setAvatar(QSharedPointer<AvatarInfo>::create(QUrl("http://a/j.png"), "abc"));
        const auto imageIm = item<ImContactItem>();
        imageIm->setLogin(QStringLiteral("jan2"));
        imageIm->setPlugin(QStringLiteral("gg:123")); // account not loaded
        QImage picture(5, 3, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        imageIm->setAvatar(QSharedPointer<AvatarInfo>::create(picture, "sum"));
        const auto phone = item<PhoneContactItem>();
        phone->setNumber(QStringLiteral("600"));
        phone->setName(QStringLiteral("kom"));
        const auto address = item<AddressContactItem>();
        address->setFirstName(QStringLiteral("Jan"));
        address->setLastName(QStringLiteral("Kowalski"));
        for (const QSharedPointer<ContactItem> &added :
             QList<QSharedPointer<ContactItem> >{urlIm, imageIm, phone, address})
            meta->addItem(added);

        const auto single = contact<SingleContact>(QStringLiteral("Tel"));
        const auto singlePhone = item<PhoneContactItem>();
        singlePhone->setNumber(QStringLiteral("1"));
        single->setItem(singlePhone);

        const auto room = contact<RoomSingleContact>(QStringLiteral("#stary"));
        const auto roomItem = item<RoomContactItem>();
        roomItem->setRoom(QStringLiteral("#stary"));
        roomItem->setName(QStringLiteral("Stary"));
        roomItem->setPlugin(QStringLiteral("removed@velmora.pl")); // account not loaded
        room->setItem(roomItem);

        // Listing the contacts counts as a major change. The file is already written when checked,
        // and the list and its backup are byte for byte the same.
        controller.loadContacts({}, {meta, single, room});
        written = describeAll(controller.getContacts());
        QVERIFY(profile.loader.majorChanges());
        QCOMPARE(readFile(profile.path("contacts.xml")), readFile(profile.path("contacts.xml.bak")));
    }
    Profile reread(dir.path());
    QVERIFY(reread.loader.load());
    QStringList expected = written;
    expected.replaceInStrings(QStringLiteral("/dropped"), QString()); // resources are not kept
    QCOMPARE(describeAll(reread.controller.getContacts()), expected);
    QCOMPARE(describeAll(reread.controller.getGroups()), QStringList({"Group|Praca|shown|[]"}));
    // Five contacts: the two default rooms, then meta, single and room. Index 2 is the meta
    // contact, whose image avatar on an unloaded account survives the round trip.
    QCOMPARE(written.size(), 5);
    QVERIFY(written.at(2).contains(QLatin1String("image 5x3|sum")));
}

void TestContactsLoader::writerLeavesOut()
{
    QTemporaryDir dir;
    Profile profile(dir.path());
    QSharedPointer<Contact> temporaryGroup;
    new Group(temporaryGroup);
    temporaryGroup->setName(QStringLiteral("Tymczasowa"));
    temporaryGroup->setTemporary(true);
    const auto internal = contact<MetaContact>(QStringLiteral("Wewn"));
    internal->setInternal(true);
    const auto temporary = contact<MetaContact>(QStringLiteral("Tymcz"));
    temporary->setTemporary(true);
    temporary->addParent(temporaryGroup);
    const auto notReal = item<ImContactItem>();
    notReal->setLogin(QStringLiteral("x"));
    notReal->setReal(false);
    temporary->addItem(notReal);

    // buildDocument leaves out the temporary group, the internal contact and the item marked not
    // real. It keeps the temporary contact, written as hidden and naming its temporary group.
    const QString text = QString::fromUtf8(profile.loader.buildDocument(
        {temporaryGroup.staticCast<Group>()}, {internal, temporary}));
    // The output uses two-space indentation and version 0, and empty sections become self-closing
    // tags.
    QCOMPARE(text, QStringLiteral("<list version=\"0\">\n  <groups/>\n  <contacts>\n"
                                  "    <metacontact>\n      <name>Tymcz</name>\n"
                                  "      <hidden>true</hidden>\n      <groups>\n"
                                  "        <group>Tymczasowa</group>\n      </groups>\n"
                                  "      <items/>\n    </metacontact>\n  </contacts>\n</list>\n"));
}

void TestContactsLoader::noFileMakesDefaultList()
{
    QTemporaryDir dir;
    Profile profile(dir.path());
    QSignalSpy added(&profile.controller, &ContactsController::contactsAdded);
    // With no file, load succeeds and lists two default rooms on the irc account.
    QVERIFY(profile.loader.load());
    QCOMPARE(describeAll(profile.controller.getContacts()),
             QStringList({"RoomSingleContact|#velmora|shown|[]|{RoomContactItem|room://#velmora|"
                          "#velmora|#velmora|nick@velmora.pl|bound}",
                          "RoomSingleContact|#nowi_użytkownicy|shown|[]|{RoomContactItem|"
                          "room://#nowi_użytkownicy|#nowi_użytkownicy|#nowi_użytkownicy|"
                          "nick@velmora.pl|bound}"}));
    // Loading the default list announces nothing and writes no file.
    QTest::qWait(1200);
    QCOMPARE(added.count(), 0);
    QVERIFY(!QFile::exists(profile.path("contacts.xml")));
    QCOMPARE(profile.controller.getRooms().size(), 2);

    // A file appears only after createFile and save, and it starts with version 0.
    profile.loader.createFile();
    QVERIFY(profile.loader.save());
    QVERIFY(readFile(profile.path("contacts.xml")).startsWith("<list version=\"0\">"));
}

void TestContactsLoader::saveBeforeLoadWritesNothing()
{
    QTemporaryDir dir;
    const QByteArray original = readFile(QStringLiteral(FIXTURES_DIR "/contacts/contacts-v0.xml"));
    {
        Profile profile(dir.path());
        // The file exists but is never loaded. save still reports success and majorChanges is set,
        // yet the file stays as it was and no backup appears.
        QVERIFY(writeFile(profile.path("contacts.xml"), original));
        profile.loader.createFile();
        QVERIFY(profile.loader.save());
        QVERIFY(profile.loader.majorChanges());
        QCOMPARE(readFile(profile.path("contacts.xml")), original);
        QVERIFY(!QFile::exists(profile.path("contacts.xml.bak")));
    } // the loader's last save at destruction writes nothing either
    QCOMPARE(readFile(dir.path() + "/contacts.xml"), original);
    QVERIFY(!QFile::exists(dir.path() + "/contacts.xml.bak"));
}

void TestContactsLoader::corruptListFallsBackToBackup()
{
    QTemporaryDir dir;
    Profile profile(dir.path());
    const QByteArray backup = "<list version=\"1\"><groups/><contacts><metacontact><name>Z kopii"
                              "</name></metacontact></contacts></list>";
    // An unclosed list with a readable backup: load reads the backup, logs the two warnings and
    // sends no failure notice.
    QVERIFY(writeFile(profile.path("contacts.xml"), "<list><groups>"));
    QVERIFY(writeFile(profile.path("contacts.xml.bak"), backup));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("błąd podczas wczytywania pliku:"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("contact list unreadable, reading its backup instead"));
    QVERIFY(profile.loader.load());
    QCOMPARE(describeAll(profile.controller.getContacts()),
             QStringList({"MetaContact|Z kopii|shown|[]"}));
    QCOMPARE(profile.failureNotices, 0);
}

void TestContactsLoader::unreadableFilesAreKept()
{
    QTemporaryDir dir;
    Profile profile(dir.path());
    // When both files are unreadable, load fails and one notice is sent. The list stays empty and
    // both files keep their bytes.
    QVERIFY(writeFile(profile.path("contacts.xml"), "garbage"));
    QVERIFY(writeFile(profile.path("contacts.xml.bak"), "<list"));
    QVERIFY(!profile.loader.load());
    QCOMPARE(profile.failureNotices, 1);
    QVERIFY(profile.controller.getContacts().isEmpty());
    QVERIFY(profile.loader.majorChanges());
    QCOMPARE(readFile(profile.path("contacts.xml")), QByteArray("garbage"));
    QCOMPARE(readFile(profile.path("contacts.xml.bak")), QByteArray("<list"));
}

void TestContactsLoader::failedSaveKeepsBothFiles_data()
{
    // blocked names the file replaced by a directory, or is empty when the whole profile directory
    // is taken away.
    QTest::addColumn<QString>("blocked");
    QTest::newRow("list is a directory") << "contacts.xml";
    QTest::newRow("backup is a directory") << "contacts.xml.bak";
    QTest::newRow("profile directory is gone") << "";
}

void TestContactsLoader::failedSaveKeepsBothFiles()
{
    QFETCH(QString, blocked);
    QTemporaryDir root;
    // A subdirectory, so the empty row can move it aside.
    const QString dir = root.path() + "/profile";
    QVERIFY(QDir().mkpath(dir));
    const QByteArray original = "<list version=\"1\"><groups/><contacts><metacontact><name>Jan"
                                "</name></metacontact></contacts></list>";
    for (const QString &name : QStringList{"contacts.xml", "contacts.xml.bak"}) {
        // A non-empty directory stands where the blocked file would be.
        if (name == blocked)
            QVERIFY(QDir(dir).mkpath(name + "/inside"));
        else
            QVERIFY(writeFile(dir + "/" + name, original));
    }
    Profile profile(dir);
    QVERIFY(profile.loader.load());
    QCOMPARE(profile.controller.getContacts().size(), 1);
    // The rename gives the save something to write.
    profile.controller.getContacts().first()->setName(QStringLiteral("Zmieniony"));

    QString keptIn = dir;
    // The directory moves to keptIn and a plain file takes its path, so the loader's directory is
    // no longer a directory.
    if (blocked.isEmpty()) {
        keptIn = root.path() + "/moved";
        QVERIFY(QDir().rename(dir, keptIn));
        QVERIFY(writeFile(dir, "a file where the directory was"));
    }
    profile.loader.createFile();
    // The save reports failure. Both entries remain as they were in keptIn, and no other entry,
    // such as a leftover temporary, is there.
    QVERIFY(!profile.loader.save());
    for (const QString &name : QStringList{"contacts.xml", "contacts.xml.bak"}) {
        if (name == blocked)
            QVERIFY(QFileInfo(keptIn + "/" + name + "/inside").isDir());
        else
            QCOMPARE(readFile(keptIn + "/" + name), original);
    }
    QCOMPARE(QDir(keptIn).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

void TestContactsLoader::migratesVersion0()
{
    QTemporaryDir dir;
    Profile profile(dir.path());
    // A version 0 fixture; the expected list shows its contents after migration.
    QVERIFY(QFile::copy(QStringLiteral(FIXTURES_DIR "/contacts/contacts-v0.xml"),
                        profile.path("contacts.xml")));
    QVERIFY(profile.loader.load());
    QCOMPARE(describeAll(profile.controller.getContacts()),
             QStringList({"MetaContact|jan@velmora.pl|shown|[Praca]|{ImContactItem|"
                          "velmora://jan@velmora.pl|jan@velmora.pl|w pracy|me@velmora.pl|bound}",
                          "RoomSingleContact|#velmora|shown|[]|{RoomContactItem|room://#velmora|"
                          "#velmora|#velmora|nick@velmora.pl|bound}",
                          "SingleContact|ola@im.velmora.pl|shown|[]|{PhoneContactItem|"
                          "phone://1/x|x|1}"}));
    // The migrated list is written at once, with everything that was loaded.
    Profile reread(dir.path());
    QVERIFY(reread.loader.load());
    QCOMPARE(describeAll(reread.controller.getContacts()),
             describeAll(profile.controller.getContacts()));
    // The migrated file starts with version 1 and matches its backup.
    QVERIFY(readFile(profile.path("contacts.xml")).startsWith("<list version=\"1\">"));
    QCOMPARE(readFile(profile.path("contacts.xml")), readFile(profile.path("contacts.xml.bak")));
}

void TestContactsLoader::textsRoundTrip_data()
{
    // addProfileTextRows supplies the text and expected columns; the carriage-return row must come
    // back unchanged.
    addProfileTextRows();
    QTest::newRow("carriage returns") << "\r\n\r" << "\r\n\r";
}

void TestContactsLoader::textsRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Counts the default contacts so they can be skipped on reading.
    int defaultContacts = 0;
    {
        Profile profile(dir.path());
        QVERIFY(profile.loader.load());
        defaultContacts = profile.controller.getContacts().size();
        const auto group = contact<Group>(text);
        const auto meta = contact<MetaContact>(text);
        const auto im = item<ImContactItem>();
        im->setLogin(text);
        im->setDescription(text);
        im->setResource(text);
        // Plugin ids are set as plain text, so these items refer to no loaded account.
        im->setPlugin(text);
        const auto phone = item<PhoneContactItem>();
        phone->setName(text);
        phone->setNumber(text);
        const auto address = item<AddressContactItem>();
        address->setFirstName(text);
        address->setSecondName(text);
        address->setLastName(text);
        const auto conference = item<RoomContactItem>();
        conference->setName(text);
        conference->setRoom(text);
        conference->setPlugin(text);
        for (const QSharedPointer<ContactItem> &added :
             QList<QSharedPointer<ContactItem> >{im, phone, address, conference})
            meta->addItem(added);
        const auto single = contact<SingleContact>(text);
        const auto singleItem = item<PhoneContactItem>();
        singleItem->setNumber(text);
        single->setItem(singleItem);
        const auto room = contact<RoomSingleContact>(text);
        const auto roomItem = item<RoomContactItem>();
        roomItem->setName(text);
        roomItem->setRoom(text);
        roomItem->setPlugin(text);
        room->setItem(roomItem);
        for (const QSharedPointer<Contact> &member :
             QList<QSharedPointer<Contact> >{meta, single, room})
            member->addParent(group);
        // Listing writes the file at once, with version 0 and a matching backup.
        profile.controller.loadContacts({group}, {meta, single, room});
        QVERIFY(profile.loader.majorChanges());
        const QByteArray saved = readFile(profile.path("contacts.xml"));
        QVERIFY(saved.startsWith("<list version=\"0\">"));
        QCOMPARE(readFile(profile.path("contacts.xml.bak")), saved);
    }

    Profile reread(dir.path());
    QVERIFY(reread.loader.load());
    const QList<QSharedPointer<Group> > groups = reread.controller.getGroups();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first()->getName(), expected);
    const QList<QSharedPointer<Contact> > contacts =
        reread.controller.getContacts().mid(defaultContacts);
    QCOMPARE(contacts.size(), 3);
    for (const QSharedPointer<Contact> &loaded : contacts) {
        QCOMPARE(loaded->getName(), expected);
        QCOMPARE(loaded->getParents().size(), 1);
        // Each reread contact's one parent is the reread group, so the link is restored by name.
        QCOMPARE(loaded->getParents().first().toStrongRef(), groups.first().staticCast<Contact>());
    }

    const auto meta = contacts.at(0).dynamicCast<MetaContact>();
    QVERIFY(meta);
    QCOMPARE(meta->getItems().size(), 4);
    // Items keep their order: im, phone, address, conference. The resource is not compared.
    const auto im = meta->getItems().at(0).dynamicCast<ImContactItem>();
    QVERIFY(im);
    QCOMPARE(im->getLogin(), expected);
    QCOMPARE(im->getDescription(), expected);
    QCOMPARE(im->getPluginId(), expected);
    const auto phone = meta->getItems().at(1).dynamicCast<PhoneContactItem>();
    QVERIFY(phone);
    QCOMPARE(phone->getName(), expected);
    QCOMPARE(phone->getNumber(), expected);
    const auto address = meta->getItems().at(2).dynamicCast<AddressContactItem>();
    QVERIFY(address);
    QCOMPARE(address->getFirstName(), expected);
    QCOMPARE(address->getSecondName(), expected);
    QCOMPARE(address->getLastName(), expected);
    const auto conference = meta->getItems().at(3).dynamicCast<RoomContactItem>();
    QVERIFY(conference);
    QCOMPARE(conference->getName(), expected);
    QCOMPARE(conference->getRoom(), expected);
    QCOMPARE(conference->getPluginId(), expected);

    const auto single = contacts.at(1).dynamicCast<SingleContact>();
    // The single contact must not read back as a room.
    QVERIFY(single && !single.dynamicCast<RoomSingleContact>());
    const auto singleItem = single->getItem().dynamicCast<PhoneContactItem>();
    QVERIFY(singleItem);
    QCOMPARE(singleItem->getNumber(), expected);

    const auto room = contacts.at(2).dynamicCast<RoomSingleContact>();
    QVERIFY(room);
    const auto roomItem = room->getItem().dynamicCast<RoomContactItem>();
    QVERIFY(roomItem);
    QCOMPARE(roomItem->getName(), expected);
    QCOMPARE(roomItem->getRoom(), expected);
    QCOMPARE(roomItem->getPluginId(), expected);
}

void TestContactsLoader::savedFileReadsAsADomDocument()
{
    // Older versions read the list as a DOM document: a file written now must read the same
    // way there.
    QTemporaryDir dir;
    // The name mixes XML special characters, letters outside ASCII and a character outside the
    // Basic Multilingual Plane.
    const QString name = QStringLiteral("Zażółć & <gęślą> \"jaźń\" 😀");
    {
        Profile profile(dir.path());
        QVERIFY(profile.loader.load());
        const auto group = contact<Group>(QStringLiteral("Łódź"));
        const auto meta = contact<MetaContact>(name);
        meta->addParent(group);
        const auto im = item<ImContactItem>();
        im->setLogin(QStringLiteral("ola"));
        im->setPlugin(imAccount);
        im->setDescription(name);
        meta->addItem(im);
        profile.controller.loadContacts({group}, {meta});
        QVERIFY(profile.loader.majorChanges());
    }
    QFile file(dir.path() + "/contacts.xml");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QString error;
    // A parse failure fails the test with the parser's message.
    QVERIFY2(document.setContent(&file, false, &error), qPrintable(error));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("list"));
    // The root carries version 0, and the sections, elements and attributes follow the layout
    // checked here.
    QCOMPARE(root.attribute(QStringLiteral("version")), QStringLiteral("0"));
    QCOMPARE(root.firstChildElement("groups").firstChildElement("group").firstChild().nodeValue(),
             QStringLiteral("Łódź"));
    const QDomElement meta = root.firstChildElement("contacts").firstChildElement("metacontact");
    QCOMPARE(meta.firstChildElement("name").firstChild().nodeValue(), name);
    QCOMPARE(meta.firstChildElement("groups").firstChildElement("group").firstChild().nodeValue(),
             QStringLiteral("Łódź"));
    const QDomElement im = meta.firstChildElement("items").firstChildElement("im");
    // The id attribute is the protocol prefix followed by the login.
    QCOMPARE(im.attribute("id"), QStringLiteral("velmora://ola"));
    QCOMPARE(im.firstChildElement("description").firstChild().nodeValue(), name);
    QCOMPARE(im.firstChildElement("login").firstChild().nodeValue(), QStringLiteral("ola"));
    QCOMPARE(im.firstChildElement("plugin").firstChild().nodeValue(),
             QStringLiteral("me@velmora.pl"));
    // An avatar element is written even though no avatar was set.
    QVERIFY(!im.firstChildElement("avatar").isNull());
}

void TestContactsLoader::avatarTextsAreCleaned()
{
    QTemporaryDir dir;
    {
        Profile profile(dir.path());
        QVERIFY(profile.loader.load());
        const auto im = item<ImContactItem>();
        im->setLogin(QStringLiteral("ola"));
        im->setPlugin(imAccount);
        // The URL holds U+FFFF, and the checksum holds a control byte and the UTF-8 bytes of
        // U+FFFE, none of which XML allows.
        im->setAvatar(QSharedPointer<AvatarInfo>::create(
            QUrl(QStringLiteral("http://a/") + QChar(0xFFFF) + QStringLiteral("b")),
            QByteArray("c\x01s\xef\xbf\xbe")));
        const auto meta = contact<MetaContact>(QStringLiteral("A"));
        meta->addItem(im);
        profile.controller.loadContacts({}, {meta});
        QVERIFY(profile.loader.majorChanges());
    }
    Profile reread(dir.path());
    QVERIFY(reread.loader.load());
    const auto meta = reread.controller.getContacts().last().dynamicCast<MetaContact>();
    QVERIFY(meta);
    const auto im = meta->getItems<ImContactItem>().value(0);
    QVERIFY(im && im->getAvatar());
    // Each such character reads back as U+FFFD; in the checksum it becomes the three UTF-8 bytes
    // of U+FFFD.
    QCOMPARE(im->getAvatar()->getUrl()->toString(),
             QStringLiteral("http://a/") + QChar(0xFFFD) + QStringLiteral("b"));
    QCOMPARE(im->getAvatar()->getChecksum(), QByteArray("c\xef\xbf\xbds\xef\xbf\xbd"));
}

void TestContactsLoader::filesOfTheOldWriterAreRead()
{
    // Earlier versions wrote such characters as they stood; the list is read with each as
    // U+FFFD rather than lost.
    QTemporaryDir dir;
    Profile profile(dir.path());
    // U+0001 in the group name, U+FFFF in the contact name and U+FFFE as the phone name, written
    // raw into both files.
    const QByteArray old = "<list version=\"1\">\n  <groups>\n    <group>G\x01</group>\n"
                           "  </groups>\n  <contacts>\n    <metacontact>\n      <name>Jan"
                           "\xef\xbf\xbf</name>\n      <hidden>false</hidden>\n      <groups>\n"
                           "        <group>G\x01</group>\n      </groups>\n      <items>\n"
                           "        <phone>\n          <name>\xef\xbf\xbe</name>\n"
                           "          <number>1</number>\n        </phone>\n      </items>\n"
                           "    </metacontact>\n  </contacts>\n</list>\n";
    QVERIFY(writeFile(profile.path("contacts.xml"), old));
    QVERIFY(writeFile(profile.path("contacts.xml.bak"), old));
    // Loading logs one warning about the characters and still succeeds, with no failure notice.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("characters XML does not allow"));
    QVERIFY(profile.loader.load());
    const QString bad(QChar(0xFFFD));
    // The replaced character also shows in the phone id, which ends with the phone's name.
    QCOMPARE(describeAll(profile.controller.getContacts()),
             QStringList({"MetaContact|Jan" + bad + "|shown|[G" + bad + "]|{PhoneContactItem|"
                          "phone://1/" + bad + "|" + bad + "|1}"}));
    QCOMPARE(profile.failureNotices, 0);
}

void TestContactsLoader::contentThatDoesNotParseReplacesNothing()
{
    QTemporaryDir dir;
    Profile profile(dir.path());
    const QByteArray list = "<list version=\"1\"><groups/><contacts/></list>";
    const QByteArray backup = "<list version=\"1\"><groups><group>B</group></groups></list>";
    QVERIFY(writeFile(profile.path("contacts.xml"), list));
    QVERIFY(writeFile(profile.path("contacts.xml.bak"), backup));
    // Empty content, an unclosed element, a control character and two root elements: none of these
    // parses.
    for (const QByteArray &content :
         {QByteArray(), QByteArray("<list><groups>"), QByteArray("<list>\x01</list>"),
          QByteArray("<list/><list/>")}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("contacts.xml.* not replaced"));
        // writeListFiles refuses each and logs a warning. Both files stay as they were, and no
        // third file is left, hidden ones included.
        QVERIFY(!profile.loader.writeListFiles(content));
        QCOMPARE(readFile(profile.path("contacts.xml")), list);
        QCOMPARE(readFile(profile.path("contacts.xml.bak")), backup);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
    // Well-formed content is accepted and written to both files alike, even with no sections.
    QVERIFY(profile.loader.writeListFiles("<list/>"));
    QCOMPARE(readFile(profile.path("contacts.xml")), QByteArray("<list/>"));
    QCOMPARE(readFile(profile.path("contacts.xml.bak")), QByteArray("<list/>"));
}

void TestContactsLoader::documentSections_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("contacts");
    // One contact in G, reused by every row.
    const QByteArray contact = "<contacts><metacontact><name>A</name><groups><group>G</group>"
                               "</groups></metacontact></contacts>";
    // The sections may come in either order; the contact is still linked to G.
    QTest::newRow("groups first") << "<list version=\"1\"><groups><group>G</group></groups>"
                                         + contact + "</list>"
                                  << QStringList({"Group|G|shown|[]"})
                                  << QStringList({"MetaContact|A|shown|[G]"});
    QTest::newRow("contacts first") << "<list version=\"1\">" + contact
                                           + "<groups><group>G</group></groups></list>"
                                    << QStringList({"Group|G|shown|[]"})
                                    << QStringList({"MetaContact|A|shown|[G]"});
    // Without a groups section nothing is listed, not even the contact.
    QTest::newRow("no groups section, no contacts")
        << "<list version=\"1\">" + contact + "</list>" << QStringList() << QStringList();
    // Only the first groups section and the first contacts section are read.
    QTest::newRow("only the first sections count")
        << "<list version=\"1\"><groups><group>G</group></groups><groups><group>H</group>"
           "</groups>" + contact + "<contacts><singlecontact/></contacts></list>"
        << QStringList({"Group|G|shown|[]"}) << QStringList({"MetaContact|A|shown|[G]"});
    // The root name is not checked, and unknown children are skipped even when they hold contacts.
    QTest::newRow("any root, other children ignored")
        << "<lista><x><metacontact/></x><groups><group>G</group></groups>" + contact
               + "</lista>"
        << QStringList({"Group|G|shown|[]"}) << QStringList({"MetaContact|A|shown|[G]"});
}

void TestContactsLoader::documentSections()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, contacts);
    QTemporaryDir dir;
    Profile profile(dir.path());
    // Only the list file is written, with no backup, and every row loads.
    QVERIFY(writeFile(profile.path("contacts.xml"), document));
    QVERIFY(profile.loader.load());
    QCOMPARE(describeAll(profile.controller.getGroups()), groups);
    QCOMPARE(describeAll(profile.controller.getContacts()), contacts);
}

HOLLET_TEST_MAIN(TestContactsLoader)
#include "tst_contactsloader.moc"
