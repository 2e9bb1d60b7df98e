// "contacts.xml": element readers, save/load round trips, migration and the safety of the
// two files.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <ContactList/contactscontroller.h>
#include <ContactList/contactsloader.h>
#include <ContactList/roomsinglecontact.h>

#include "contactdescription.h"
#include "testaccount.h"
#include "testmain.h"

namespace {

QDomElement parseElement(const QString &xml, QDomDocument &document)
{
    document.setContent(xml);
    return document.documentElement();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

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

template <class T>
QSharedPointer<T> item()
{
    QSharedPointer<ContactItem> self;
    new T(self);
    return self.staticCast<T>();
}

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
    explicit Profile(const QString &dir)
        : controller(nullptr, nullptr)
        , loader(dir, &controller)
    {
        loader.setLoadFailureNotice([this] { ++failureNotices; });
    }
    QString path(const QString &name) const { return loader.getDirectory() + name; }

    ContactsController controller;
    ContactsLoader loader;
    int failureNotices = 0;
};

} // namespace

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

private:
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
    const QString im = QStringLiteral(
        "<im id=\"bogus\">%1<description>opis</description><login>ola</login>"
        "<plugin>%2</plugin><resource>dom</resource></im>");
    const QString url = QStringLiteral(
        "<avatar><url>http://a/b.png</url><checksum>abc</checksum></avatar>");

    QTest::newRow("phone") << "<phone id=\"x\"><name>Dom</name><number>123</number></phone>"
                           << "PhoneContactItem|phone://123/Dom|Dom|123";
    QTest::newRow("phone without name") << "<phone><number>5</number></phone>"
                                        << "PhoneContactItem|phone://5/||5";
    QTest::newRow("address first name") << "<address><firstName>Ala</firstName></address>"
                                        << "AddressContactItem|address://Ala  |Ala||";
    QTest::newRow("conference bound")
        << "<conference id=\"room://inny\"><name>Kanał</name><plugin>nick@velmora.pl</plugin>"
           "<room>#k</room></conference>"
        << "RoomContactItem|room://#k|Kanał|#k|nick@velmora.pl|bound";
    QTest::newRow("conference of an account not loaded")
        << "<conference><name>K</name><plugin>gone@velmora.pl</plugin><room>#k</room></conference>"
        << "RoomContactItem|room://#k|K|#k|gone@velmora.pl|unbound";
    QTest::newRow("conference without room")
        << "<conference><name>K</name><plugin>nick@velmora.pl</plugin><room/></conference>"
        << "none";
    QTest::newRow("im with url avatar") << im.arg(url, "me@velmora.pl")
                                        << "ImContactItem|velmora://ola|ola|opis|me@velmora.pl|"
                                           "bound|http://a/b.png|abc";
    QTest::newRow("im url wins over pixmap")
        << im.arg("<avatar><pixmap>" + jpegBase64() + "</pixmap><url>http://x/</url></avatar>",
                  "me@velmora.pl")
        << "ImContactItem|velmora://ola|ola|opis|me@velmora.pl|bound|http://x/|";
    QTest::newRow("im jpeg pixmap")
        << im.arg("<avatar><pixmap>" + jpegBase64() + "</pixmap><checksum>s</checksum></avatar>",
                  "me@velmora.pl")
        << "ImContactItem|velmora://ola|ola|opis|me@velmora.pl|bound|image 3x2|s";
    QTest::newRow("im bad pixmap") << im.arg("<avatar><pixmap>bm90IGFuIGltYWdl</pixmap></avatar>",
                                             "me@velmora.pl")
                                   << "ImContactItem|velmora://ola|ola|opis|me@velmora.pl|bound";
    QTest::newRow("im of an account not loaded keeps its avatar")
        << im.arg(url, "gg:9") << "ImContactItem|gg://ola|ola|opis|gg:9|unbound|http://a/b.png|abc";
    QTest::newRow("im without login")
        << "<im><login/><plugin>me@velmora.pl</plugin></im>"
        << "ImContactItem|velmora://|||me@velmora.pl|bound";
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
    QDomDocument document;
    QDomElement element = parseElement(xml, document);
    QSharedPointer<ContactItem> loaded;
    profile.loader.loadContactItem(element, loaded);
    QCOMPARE(describeItem(loaded), expected);
    if (loaded) {
        QVERIFY(!loaded->signalsBlocked());
        QCOMPARE(loaded->thread(), QCoreApplication::instance()->thread());
    }
}

void TestContactsLoader::readContact_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty meta") << "<metacontact/>" << "MetaContact||shown|[]";
    QTest::newRow("hidden") << "<metacontact><name>A</name><hidden>true</hidden></metacontact>"
                            << "MetaContact|A|hidden|[]";
    QTest::newRow("hidden is case-sensitive")
        << "<metacontact><name>A</name><hidden>TRUE</hidden></metacontact>"
        << "MetaContact|A|shown|[]";
    QTest::newRow("hidden with spaces")
        << "<metacontact><hidden> true</hidden></metacontact>" << "MetaContact||shown|[]";
    QTest::newRow("groups by exact name")
        << "<metacontact><name>A</name><groups><group>Praca</group><group>Praca</group>"
           "<group>praca</group><group>Nieznana</group><other>Dom</other><group>Dom</group>"
           "</groups></metacontact>"
        << "MetaContact|A|shown|[Praca,Dom]";
    QTest::newRow("meta items in file order")
        << "<metacontact><name>A</name><items><im><login>a</login><plugin>me@velmora.pl</plugin>"
           "</im><email/><phone><number>1</number></phone><address><lastName>Kot</lastName>"
           "</address></items></metacontact>"
        << "MetaContact|A|shown|[]|{ImContactItem|velmora://a|a||me@velmora.pl|bound}"
           "|{PhoneContactItem|phone://1/||1}|{AddressContactItem|address://  Kot|||Kot}";
    QTest::newRow("single takes the first item")
        << "<singlecontact><name>S</name><item><phone><number>2</number></phone>"
           "<conference><room>#r</room></conference></item></singlecontact>"
        << "SingleContact|S|shown|[]|{PhoneContactItem|phone://2/||2}";
    QTest::newRow("single without item") << "<singlecontact><name>S</name><item/></singlecontact>"
                                         << "SingleContact|S|shown|[]|{none}";
    QTest::newRow("room")
        << "<roomsinglecontact><name>#r</name><groups><group>Dom</group></groups><item>"
           "<conference><name>#r</name><plugin>nick@velmora.pl</plugin><room>#r</room>"
           "</conference></item></roomsinglecontact>"
        << "RoomSingleContact|#r|shown|[Dom]|{RoomContactItem|room://#r|#r|#r|nick@velmora.pl|"
           "bound}";
    QTest::newRow("group inside contacts") << "<group>G</group>" << "Group|G|shown|[]";
    QTest::newRow("unknown element") << "<person><name>X</name></person>" << "";
}

void TestContactsLoader::readContact()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    Profile profile(dir.path());
    QList<QSharedPointer<Group> > groups;
    for (const QString &name : QStringList{"Praca", "Praca", "Dom"}) {
        QDomDocument groupDocument;
        QDomElement element = parseElement(QStringLiteral("<x>%1</x>").arg(name), groupDocument);
        QSharedPointer<Group> group;
        profile.loader.loadContact(element, group, groups);
        groups.append(group);
    }
    QDomDocument document;
    QDomElement element = parseElement(xml, document);
    QSharedPointer<Contact> loaded;
    profile.loader.loadContact(element, loaded, groups);
    QCOMPARE(loaded ? describeContact(loaded) : QString(), expected);
    if (expected.contains(QLatin1String("[Praca")))
        QVERIFY(groups.at(1)->getChildren().isEmpty());
    if (loaded) {
        QVERIFY(!loaded->signalsBlocked());
        QVERIFY(!loaded->isTemporary());
    }
}

void TestContactsLoader::roundTrip()
{
    QTemporaryDir dir;
    QStringList written;
    {
        Profile profile(dir.path());
        QVERIFY(profile.loader.load()); // no file: the default list
        ContactsController &controller = profile.controller;

        QSharedPointer<Contact> groupSelf;
        new Group(groupSelf);
        groupSelf->setName(QStringLiteral("Praca"));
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

    const QString text = profile.loader
                             .buildDocument({temporaryGroup.staticCast<Group>()},
                                            {internal, temporary})
                             .toString(2);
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
    QVERIFY(profile.loader.load());
    QCOMPARE(describeAll(profile.controller.getContacts()),
             QStringList({"RoomSingleContact|#velmora|shown|[]|{RoomContactItem|room://#velmora|"
                          "#velmora|#velmora|nick@velmora.pl|bound}",
                          "RoomSingleContact|#nowi_użytkownicy|shown|[]|{RoomContactItem|"
                          "room://#nowi_użytkownicy|#nowi_użytkownicy|#nowi_użytkownicy|"
                          "nick@velmora.pl|bound}"}));
    QTest::qWait(1200);
    QCOMPARE(added.count(), 0);
    QVERIFY(!QFile::exists(profile.path("contacts.xml")));
    QCOMPARE(profile.controller.getRooms().size(), 2);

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
    QTest::addColumn<QString>("blocked");
    QTest::newRow("list is a directory") << "contacts.xml";
    QTest::newRow("backup is a directory") << "contacts.xml.bak";
    QTest::newRow("profile directory is gone") << "";
}

void TestContactsLoader::failedSaveKeepsBothFiles()
{
    QFETCH(QString, blocked);
    QTemporaryDir root;
    const QString dir = root.path() + "/profile";
    QVERIFY(QDir().mkpath(dir));
    const QByteArray original = "<list version=\"1\"><groups/><contacts><metacontact><name>Jan"
                                "</name></metacontact></contacts></list>";
    for (const QString &name : QStringList{"contacts.xml", "contacts.xml.bak"}) {
        if (name == blocked)
            QVERIFY(QDir(dir).mkpath(name + "/inside"));
        else
            QVERIFY(writeFile(dir + "/" + name, original));
    }
    Profile profile(dir);
    QVERIFY(profile.loader.load());
    QCOMPARE(profile.controller.getContacts().size(), 1);
    profile.controller.getContacts().first()->setName(QStringLiteral("Zmieniony"));

    QString keptIn = dir;
    if (blocked.isEmpty()) {
        keptIn = root.path() + "/moved";
        QVERIFY(QDir().rename(dir, keptIn));
        QVERIFY(writeFile(dir, "a file where the directory was"));
    }
    profile.loader.createFile();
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
    QVERIFY(readFile(profile.path("contacts.xml")).startsWith("<list version=\"1\">"));
    QCOMPARE(readFile(profile.path("contacts.xml")), readFile(profile.path("contacts.xml.bak")));
}

HOLLET_TEST_MAIN(TestContactsLoader)
#include "tst_contactsloader.moc"
