/*
 * Reads and writes the contact list as XML in the profile directory. load reads contacts.xml,
 * falls back to its .bak copy and, if a file will not parse, retries once with its bytes cleaned.
 * It then migrates the list to the current version and hands it to the controller. save writes the
 * list and the backup through QSaveFile, and only once the list has been loaded, so an unreadable
 * file is never overwritten. The dirty flag, listReady and a periodic timer decide when saving
 * happens. Every object built while reading is moved to the application thread and kept quiet
 * while it is filled in.
 */
#include "contactsloader.h"

#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QThread>
#include <QTimerEvent>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <basesettings.h>
#include <logline.h>
#include <profilexml.h>

#include "ContactList/addresscontactitem.h"
#include "ContactList/contactscontroller.h"
#include "ContactList/group.h"
#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "ContactList/phonecontactitem.h"
#include "ContactList/roomcontactitem.h"
#include "ContactList/roomsinglecontact.h"
#include "ContactList/singlecontact.h"
#include "productinfo.h"

namespace {

// In milliseconds, so two minutes. The timer starts in the constructor and majorChanges restarts
// it after each save.
const int saveInterval = 120000;
// Written as the version attribute of the root; migrate runs the steps below this value.
const int currentVersion = 1;

bool isWhitespace(const QXmlStreamReader &xml)
{
    // A whitespace-only CDATA section counts as real text, not as indentation.
    return xml.isWhitespace() && !xml.isCDATA();
}

// The value of the element the reader stands on, which is read up to its end tag: its
// first run of text. Whitespace before a child element, comment or instruction only
// indents it and counts as no text; whitespace alone is the value as it stands.
QString readText(QXmlStreamReader &xml)
{
    // Characters tokens that come one after another are all appended while the first run lasts,
    // because a reader may report one text in pieces. For example, "Ann<!--x-->Bob" gives "Ann",
    // and "  <b/>Ann" gives an empty string.
    QString text;
    bool firstRun = true;
    bool whitespaceOnly = true;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            if (firstRun) {
                text += xml.text();
                whitespaceOnly = whitespaceOnly && isWhitespace(xml);
            }
            break;
        case QXmlStreamReader::EndElement:
            return text;
        case QXmlStreamReader::StartElement:
            // The child is consumed whole, so its text never counts and the reader stays at this
            // element's level.
            xml.skipCurrentElement();
            Q_FALLTHROUGH();
        default:
            if (firstRun && whitespaceOnly)
                text.clear();
            firstRun = false;
            break;
        }
    }
    // Reached only when the document ends or breaks before the end tag; whatever was gathered is
    // returned.
    return text;
}

// Hands each child element of the element the reader stands on to read(), with the index
// of its name in names; only the first child of each name counts, other children are
// skipped. read() reads the child up to its end tag.
template <size_t N, class Read>
void readChildren(QXmlStreamReader &xml, const QLatin1String (&names)[N], Read read)
{
    // For example, with names {name, hidden} and children <name>A</name><name>B</name>, read(0)
    // runs once for A and B is skipped. Unknown names are skipped whole as well.
    bool seen[N] = {};
    // Returns false at this element's end tag, so the loop stops there and leaves the reader on
    // it.
    while (xml.readNextStartElement()) {
        const QStringRef name = xml.name();
        size_t index = 0;
        while (index < N && name != names[index])
            ++index;
        if (index < N && !seen[index]) {
            seen[index] = true;
            // If read() stopped short of the child's end tag, the next readNextStartElement would
            // step into the child's own content.
            read(index);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The texts of the first children of these names; missing ones stay empty.
template <size_t N>
void readTexts(QXmlStreamReader &xml, const QLatin1String (&names)[N], QString (&texts)[N])
{
    readChildren(xml, names, [&](size_t index) { texts[index] = readText(xml); });
}

// Text content as it reads back: only characters XML allows, and each carriage return as
// a character reference, which readers keep where a literal one would become a line feed.
void writeText(QXmlStreamWriter &xml, const QString &text)
{
    // For example, "a\rb" is written as "a", then &#13;, then "b". Text without a carriage return
    // is written in one call without taking a substring.
    const QString clean = ProfileXml::cleaned(text);
    int from = 0;
    for (int cr = clean.indexOf(QLatin1Char('\r')); cr >= 0;
         cr = clean.indexOf(QLatin1Char('\r'), from)) {
        xml.writeCharacters(clean.mid(from, cr - from));
        // An entity name of "#13" makes the writer emit &#13;, which is a character reference.
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    xml.writeCharacters(from == 0 ? clean : clean.mid(from));
}

// A child element holding the value; an empty value gives an element without content.
void writeValue(QXmlStreamWriter &xml, const QString &name, const QString &value)
{
    // readText reads an empty element back as an empty string, so an empty value and a missing
    // element load the same.
    if (value.isEmpty()) {
        xml.writeEmptyElement(name);
        return;
    }
    xml.writeStartElement(name);
    writeText(xml, value);
    xml.writeEndElement();
}

void writeId(QXmlStreamWriter &xml, const QString &id)
{
    xml.writeAttribute(QStringLiteral("id"), ProfileXml::cleaned(id));
}

template <class T>
void toGuiThread(const QSharedPointer<T> &object)
{
    // Objects are created in whichever thread parses; moving them to the application's thread
    // makes their events and queued slots run there.
    object->moveToThread(QCoreApplication::instance()->thread());
}

} // namespace

QPointer<ContactsLoader> ContactsLoader::instance;

// Uses the settings directory and no controller of its own, so controller() falls back to the
// controller singleton.
ContactsLoader::ContactsLoader(QObject *parent)
    : ContactsLoader(BaseSettings::dir(), nullptr, parent)
{
}

// The directory is made absolute and given a trailing slash, so directory + fileName is a full
// path. An empty directory stays empty, and load and save then refuse to work. The default notice
// shows a warning box; setLoadFailureNotice can replace it.
ContactsLoader::ContactsLoader(const QString &directory, ContactsController *controller,
                               QObject *parent)
    : QObject(parent)
    , fileName(QStringLiteral("contacts.xml"))
    , backupFileName(QStringLiteral("contacts.xml.bak"))
    , ownController(controller)
    , loadFailureNotice([] {
        QMessageBox::warning(nullptr, QObject::tr("Informacja"),
                             QObject::tr("Nie udało się załadować listy kontaktów"));
    })
{
    if (!directory.isEmpty()) {
        this->directory = QDir(directory).absolutePath();
        if (!this->directory.endsWith(QLatin1Char('/')))
            this->directory += QLatin1Char('/');
    }
    // Once bound, only the given controller is used, even after it is gone; controller() then
    // returns null and nothing is saved.
    boundToController = controller != nullptr;
    // The timer runs from construction on, but saves before the list has loaded return early
    // without writing.
    timerId = startTimer(saveInterval);
}

ContactsLoader::~ContactsLoader()
{
    killTimer(timerId);
    // Forces a final write attempt; it is still skipped if the list never loaded or another
    // profile is open.
    dirty = true;
    save();
}

// Created lazily. deleteInstance is registered with qAddPostRoutine only once per process, so it
// runs when the application object is destroyed. A loader created again after that is not
// registered a second time.
ContactsLoader *ContactsLoader::getInstance()
{
    static bool exitHook = false;
    if (!instance) {
        instance = new ContactsLoader();
        if (!exitHook) {
            qAddPostRoutine(&ContactsLoader::deleteInstance);
            exitHook = true;
        }
    }
    return instance;
}

bool ContactsLoader::hasInstance()
{
    return !instance.isNull();
}

void ContactsLoader::deleteInstance()
{
    // Deleting a null instance does nothing.
    delete instance.data();
}

void ContactsLoader::createFile()
{
    // Only marks the list dirty; the file itself appears at the next save.
    dirty = true;
}

void ContactsLoader::setLoadFailureNotice(std::function<void()> notice)
{
    loadFailureNotice = std::move(notice);
}

ContactsController *ContactsLoader::controller() const
{
    if (boundToController)
        return ownController.data();
    // Never creates the controller: at shut-down it may already be gone.
    return ContactsController::hasInstance() ? ContactsController::getInstance() : nullptr;
}

bool ContactsLoader::minorChanges()
{
    // The write waits for the next timer tick. The result is always true.
    dirty = true;
    return true;
}

bool ContactsLoader::majorChanges()
{
    // Restarting the timer puts the next periodic save a full interval after this one. The result
    // is true whatever save returns.
    killTimer(timerId);
    dirty = true;
    save();
    timerId = startTimer(saveInterval);
    return true;
}

void ContactsLoader::timerEvent(QTimerEvent *event)
{
    // The timer id is not checked. Because this goes through majorChanges, every tick marks the
    // list dirty and writes the files whether or not anything changed.
    Q_UNUSED(event)
    majorChanges();
}

bool ContactsLoader::load()
{
    ContactsController *contacts = controller();
    if (directory.isEmpty() || !contacts) {
        LOG_WARNING() << "!!! no profile directory or contact controller; contacts not loaded";
        return false;
    }
    const QString listPath = directory + fileName;
    const QString backupPath = directory + backupFileName;
    if (!QFile::exists(listPath) && !QFile::exists(backupPath)) {
        // On a first run the defaults are created and listReady is set, so the first save creates
        // the file.
        contacts->createDefaultContacts();
        listReady = true;
        return true;
    }

    QList<QSharedPointer<Group> > groups;
    QList<QSharedPointer<Contact> > list;
    int version = 0;
    QString readPath = listPath;
    if (!loadDocumentContentFromFile(listPath, groups, list, &version)) {
        // Logs only when the main file exists but is unreadable; a missing main file falls back to
        // the backup without a warning.
        if (QFile::exists(listPath))
            LOG_WARNING() << "!!! contact list unreadable, reading its backup instead:"
                          << backupPath;
        readPath = backupPath;
        if (!loadDocumentContentFromFile(backupPath, groups, list, &version)) {
            LOG_WARNING() << "!!! neither contact list file could be read; nothing is saved"
                             " over them";
            if (loadFailureNotice)
                loadFailureNotice();
            // listReady stays false, so no later save can write over the two unreadable files.
            return false;
        }
    }
    LOG_DEBUG() << "zaladowano plik:" << readPath;
    // The size is capped at 64 MiB (64 << 20 bytes) and used by buildDocument to reserve its
    // buffer; a 200 KB file reserves about 225 KB for the next save.
    lastDocumentSize = int(qMin<qint64>(QFileInfo(readPath).size(), 64 << 20));

    // Migration edits the parsed objects before the controller takes them over, so the controller
    // receives the list already at the current version.
    migrate(version, list);
    contacts->loadContacts(groups, list);
    listReady = true;
    // On the first load migrate cannot save yet, because listReady was still false; the migrated
    // list is written here, now that the controller holds it.
    if (migratedSavePending) {
        migratedSavePending = false;
        majorChanges();
    }
    return true;
}

bool ContactsLoader::loadDocumentContentFromFile(const QString &path,
                                                 QList<QSharedPointer<Group> > &groups,
                                                 QList<QSharedPointer<Contact> > &contacts,
                                                 int *version)
{
    if (!QFile::exists(path)) {
        LOG_WARNING() << "Brak pliku:" << path;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARNING() << "Nie udało się otworzyć pliku:" << file.fileName();
        return false;
    }
    QString error;
    // parseXML clears its outputs on every call, so a failed first parse leaves nothing behind for
    // the retry.
    if (parseXML(file, groups, contacts, version, &error))
        return true;
    // Earlier versions wrote characters that XML does not allow as they stood.
    QByteArray content;
    // The first parse has used up the file, so it is rewound before being read in full.
    if (file.seek(0))
        content = file.readAll();
    QByteArray cleaned = ProfileXml::cleanedUtf8(content);
    // The retry happens only when cleaning changed the bytes; otherwise the first parse's error is
    // the one logged.
    if (cleaned != content) {
        QBuffer buffer(&cleaned);
        // The retry's own error is dropped; the logged error always comes from the raw bytes.
        QString ignored;
        if (buffer.open(QIODevice::ReadOnly)
            && parseXML(buffer, groups, contacts, version, &ignored)) {
            LOG_WARNING() << "!!!" << path
                          << "held characters XML does not allow; read as U+FFFD";
            return true;
        }
    }
    LOG_WARNING() << "błąd podczas wczytywania pliku:" << file.fileName() << error;
    return false;
}

void ContactsLoader::migrate(int documentVersion, const QList<QSharedPointer<Contact> > &contacts)
{
    // A dynamic property on this object. Once any migrate call has set it to currentVersion, it
    // outweighs the document's own attribute on later loads.
    const QVariant stored = property("version");
    const int version = stored.isValid() ? stored.toInt() : documentVersion;

    using Migration = void (*)(const QList<QSharedPointer<Contact> > &);
    // Entry n turns version n into n + 1. The trailing nullptr stops the loop should
    // currentVersion grow without a matching step. For example, version 0 runs migrateFrom0 once,
    // and the loop ends at step 1.
    static const Migration migrations[] = {&migrateFrom0, nullptr};
    // A negative version is read as the oldest one.
    for (int step = qMax(version, 0); step < currentVersion && migrations[step]; ++step)
        migrations[step](contacts);
    // buildDocument writes this value as the root's version attribute.
    setProperty("version", currentVersion);

    if (version != currentVersion) {
        // The migrated list is written only once it has reached the controller.
        if (listReady)
            majorChanges();
        else
            migratedSavePending = true;
    }
}

// Replaces every occurrence of the old host names: in room account ids the old IRC host becomes
// the new IM domain, and in meta contact names, IM logins and IM account ids the old IM domain
// does. Other single contacts are left as they are.
void migrateFrom0(const QList<QSharedPointer<Contact> > &contacts)
{
    const QString at = QStringLiteral("@");
    const QString oldIrc = at + ProductInfo::oldIrcHost();
    const QString oldDomain = at + ProductInfo::oldImDomain();
    const QString newDomain = at + ProductInfo::imDomain();
    for (const QSharedPointer<Contact> &contact : contacts) {
        // Each blocker lifts when its iteration ends, so none of these edits sends a change
        // notification.
        const QSignalBlocker blockContact(contact.data());
        if (contact->inherits("RoomSingleContact")) {
            const QSharedPointer<ContactItem> item =
                contact.staticCast<RoomSingleContact>()->getItem();
            if (!item || !item->inherits("RoomContactItem"))
                continue;
            const QSharedPointer<RoomContactItem> room = item.staticCast<RoomContactItem>();
            const QSignalBlocker blockItem(room.data());
            if (room->getPluginId().contains(oldIrc))
                room->setPlugin(QString(room->getPluginId()).replace(oldIrc, newDomain));
        } else if (contact->inherits("MetaContact")) {
            if (contact->getName().contains(oldDomain))
                contact->setName(QString(contact->getName()).replace(oldDomain, newDomain));
            const QSharedPointer<MetaContact> meta = contact.staticCast<MetaContact>();
            for (const QSharedPointer<ImContactItem> &im : meta->getItems<ImContactItem>()) {
                const QSignalBlocker blockItem(im.data());
                if (im->getLogin().contains(oldDomain))
                    im->setLogin(QString(im->getLogin()).replace(oldDomain, newDomain));
                if (im->getPluginId().contains(oldDomain))
                    im->setPlugin(QString(im->getPluginId()).replace(oldDomain, newDomain));
            }
        }
    }
}

bool ContactsLoader::parseXML(QIODevice &document, QList<QSharedPointer<Group> > &groups,
                              QList<QSharedPointer<Contact> > &contacts, int *version,
                              QString *error)
{
    // A document whose root is not "list" therefore reads as version 0 and goes through every
    // migration.
    groups.clear();
    contacts.clear();
    *version = 0;
    QXmlStreamReader xml(&document);
    bool groupsRead = false;
    bool contactsSkipped = false;
    if (xml.readNextStartElement()) {
        // The root's name does not matter; only a "list" root tells a version.
        if (xml.name() == QLatin1String("list"))
            *version = xml.attributes().value(QLatin1String("version")).toInt();
        bool contactsSeen = false;
        while (xml.readNextStartElement()) {
            // Only the first groups section is read; any later one is skipped like other unknown
            // children.
            if (xml.name() == QLatin1String("groups") && !groupsRead) {
                groupsRead = true;
                while (xml.readNextStartElement()) {
                    QSharedPointer<Group> group;
                    loadContact(xml, group, groups);
                    if (group)
                        groups.append(group);
                }
            } else if (xml.name() == QLatin1String("contacts") && !contactsSeen) {
                contactsSeen = true;
                // Contacts name their groups: before the groups they are read in a second
                // pass.
                if (groupsRead) {
                    loadContactsSection(xml, groups, contacts);
                } else {
                    contactsSkipped = true;
                    xml.skipCurrentElement();
                }
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // Reading the rest of the document catches well-formedness errors that come after the
    // sections; any error throws away everything read.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        *error = QStringLiteral("%1 (line %2, column %3)")
                     .arg(xml.errorString())
                     .arg(xml.lineNumber())
                     .arg(xml.columnNumber());
        groups.clear();
        contacts.clear();
        return false;
    }
    // For example, in <list><contacts/><groups/></list> the first pass skips the contacts and
    // reads the groups, and this pass rereads from the start to load the first contacts child with
    // those groups known. Both QFile and QBuffer can seek.
    if (contactsSkipped && groupsRead && document.seek(0)) {
        QXmlStreamReader again(&document);
        again.readNextStartElement();
        while (again.readNextStartElement()) {
            if (again.name() == QLatin1String("contacts")) {
                loadContactsSection(again, groups, contacts);
                break;
            }
            again.skipCurrentElement();
        }
    }
    return true;
}

void ContactsLoader::loadContactsSection(QXmlStreamReader &xml,
                                         QList<QSharedPointer<Group> > &groups,
                                         QList<QSharedPointer<Contact> > &contacts)
{
    // Nothing listens to the groups before the controller has them: their snapshots of
    // each new member would be made for nobody.
    std::vector<QSignalBlocker> quiet;
    // Reserving first keeps the blockers from being moved while the vector grows. Each one
    // restores its group's earlier state when the function returns.
    quiet.reserve(groups.size());
    for (const QSharedPointer<Group> &group : groups)
        quiet.emplace_back(group.data());
    while (xml.readNextStartElement()) {
        QSharedPointer<Contact> contact;
        loadContact(xml, contact, groups);
        if (contact)
            contacts.append(contact);
    }
}

bool ContactsLoader::save()
{
    LOG_DEBUG() << "save contacts";
    // Checks run in this order: nothing to write, list not loaded, no directory, another profile,
    // no controller. Only the last three count as failures.
    if (!dirty)
        return true;
    if (!listReady) {
        LOG_DEBUG() << "contact list not loaded yet; nothing saved";
        return true;
    }
    if (directory.isEmpty()) {
        LOG_WARNING() << "!!! no profile directory; contacts not saved";
        return false;
    }
    // When the settings point at another directory, saving is skipped and dirty stays set, so a
    // later save can still write this profile's list.
    if (BaseSettings::hasInstance()
        && QDir::cleanPath(QDir(BaseSettings::dir()).absolutePath())
            != QDir::cleanPath(directory)) {
        LOG_DEBUG() << "another profile is open; contacts not saved";
        return true;
    }
    ContactsController *contacts = controller();
    if (!contacts) {
        LOG_WARNING() << "!!! the contact controller is gone; contacts not saved";
        return false;
    }
    // On failure dirty stays true, so the next tick tries again.
    if (!writeListFiles(buildDocument(contacts->getGroups(), contacts->getContacts())))
        return false;
    dirty = false;
    LOG_DEBUG() << "contacts saved";
    return true;
}

bool ContactsLoader::writeListFiles(const QByteArray &content)
{
    const QString listPath = directory + fileName;
    const QString backupPath = directory + backupFileName;
    const QString previousPath = backupPath + QStringLiteral(".prev");
    // Content that ProfileXml::parses rejects is never written, so neither file is replaced by
    // something that would not load.
    if (!ProfileXml::parses(content, listPath))
        return false;
    // A directory or other non-file sitting at either path stops the save before anything is
    // touched.
    for (const QString &path : {listPath, backupPath}) {
        const QFileInfo info(path);
        if (info.exists() && !info.isFile()) {
            LOG_WARNING() << "!!! cannot replace, not a file:" << path;
            return false;
        }
    }

    // Both new files are written completely before anything is replaced.
    QSaveFile backup(backupPath);
    QSaveFile list(listPath);
    // If a write fails, the early return destroys both QSaveFile objects uncommitted, which throws
    // away their temporary files and leaves the old files untouched.
    for (QSaveFile *file : {&backup, &list}) {
        if (!file->open(QIODevice::WriteOnly) || file->write(content) != content.size()) {
            LOG_WARNING() << "!!! cannot write" << file->fileName() << file->errorString();
            return false;
        }
    }

    const bool hadBackup = QFile::exists(backupPath);
    // A leftover .prev from an earlier run is removed first, because QFile::rename does not
    // overwrite an existing target.
    QFile::remove(previousPath);
    if (hadBackup && !QFile::rename(backupPath, previousPath)) {
        LOG_WARNING() << "!!! cannot set the old backup aside:" << backupPath;
        return false;
    }
    // For example, with list A and backup A0 and a new content B: A0 is set aside as .prev, the
    // backup becomes B, then the list becomes B. If the list commit fails, the new backup is
    // deleted and A0 is put back, while the list stays A.
    auto restoreBackup = [&] {
        QFile::remove(backupPath);
        if (hadBackup)
            QFile::rename(previousPath, backupPath);
    };
    if (!backup.commit()) {
        LOG_WARNING() << "!!! cannot replace" << backupPath << backup.errorString();
        restoreBackup();
        return false;
    }
    if (!list.commit()) {
        LOG_WARNING() << "!!! cannot replace" << listPath << list.errorString();
        restoreBackup();
        return false;
    }
    // After a full success both files hold the same content and the set-aside backup is removed.
    if (hadBackup)
        QFile::remove(previousPath);
    return true;
}

QByteArray ContactsLoader::buildDocument(const QList<QSharedPointer<Group> > &groups,
                                         const QList<QSharedPointer<Contact> > &contacts)
{
    QByteArray bytes;
    // Room for a list the size of the last one, so that the buffer rarely grows.
    bytes.reserve(lastDocumentSize + lastDocumentSize / 8);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartElement(QStringLiteral("list"));
    // If migrate never ran, the property is invalid and this writes 0.
    xml.writeAttribute(QStringLiteral("version"), QString::number(property("version").toInt()));
    // Groups are written before contacts, so reading the file back never needs parseXML's second
    // pass.
    xml.writeStartElement(QStringLiteral("groups"));
    for (const QSharedPointer<Group> &group : groups)
        saveContact(xml, group.staticCast<Contact>());
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("contacts"));
    for (const QSharedPointer<Contact> &contact : contacts)
        saveContact(xml, contact);
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer starts with a line break before the root; the file does not.
    if (bytes.startsWith('\n'))
        bytes.remove(0, 1);
    // Becomes the size hint for the next save.
    lastDocumentSize = bytes.size();
    return bytes;
}

// Contacts and groups

void ContactsLoader::saveContact(QXmlStreamWriter &xml, QSharedPointer<Contact> contact)
{
    // Order matters: inherits is also true for a base class, so RoomSingleContact must be tested
    // before SingleContact, or a room contact would be saved as a plain single contact. Objects of
    // any other class write nothing.
    if (contact->inherits("Group"))
        saveContact(xml, contact.staticCast<Group>());
    else if (contact->inherits("MetaContact"))
        saveContact(xml, contact.staticCast<MetaContact>());
    else if (contact->inherits("RoomSingleContact"))
        saveContact(xml, contact.staticCast<RoomSingleContact>());
    else if (contact->inherits("SingleContact"))
        saveContact(xml, contact.staticCast<SingleContact>());
}

void ContactsLoader::saveContact(QXmlStreamWriter &xml, QSharedPointer<Group> group)
{
    // Temporary groups are left out of the file; a group is stored as just its name.
    if (group->isTemporary())
        return;
    writeValue(xml, QStringLiteral("group"), group->getName());
}

void ContactsLoader::saveCommon(QXmlStreamWriter &xml, const QString &tag,
                                const QSharedPointer<Contact> &contact)
{
    // The element stays open here; the caller writes the items and closes it.
    xml.writeStartElement(tag);
    writeValue(xml, QStringLiteral("name"), contact->getName());
    // A temporary contact is stored as hidden, so it loads back as hidden rather than as
    // temporary.
    const bool hidden = contact->isTemporary() || contact->isHidden();
    writeValue(xml, QStringLiteral("hidden"),
               hidden ? QStringLiteral("true") : QStringLiteral("false"));
    xml.writeStartElement(QStringLiteral("groups"));
    for (const QWeakPointer<Contact> &entry : contact->getParents()) {
        // A group deleted meanwhile leaves a dead entry; it names nothing any more.
        if (const QSharedPointer<Contact> group = entry.toStrongRef())
            writeValue(xml, QStringLiteral("group"), group->getName());
    }
    xml.writeEndElement();
}

void ContactsLoader::saveContact(QXmlStreamWriter &xml, QSharedPointer<MetaContact> contact)
{
    // Internal contacts are left out entirely, together with their items.
    if (contact->isInternal())
        return;
    saveCommon(xml, QStringLiteral("metacontact"), contact);
    xml.writeStartElement(QStringLiteral("items"));
    for (const QSharedPointer<ContactItem> &item : contact->getItems()) {
        if (item)
            saveContactItem(xml, item);
    }
    xml.writeEndElement();
    xml.writeEndElement();
}

void ContactsLoader::saveSingle(QXmlStreamWriter &xml, const QString &tag,
                                const QSharedPointer<SingleContact> &contact)
{
    if (contact->isInternal())
        return;
    saveCommon(xml, tag, contact);
    xml.writeStartElement(QStringLiteral("item"));
    // With no item an empty item element is written, which loads back as a contact without an
    // item.
    if (contact->getItem())
        saveContactItem(xml, contact->getItem());
    xml.writeEndElement();
    xml.writeEndElement();
}

void ContactsLoader::saveContact(QXmlStreamWriter &xml, QSharedPointer<SingleContact> contact)
{
    saveSingle(xml, QStringLiteral("singlecontact"), contact);
}

void ContactsLoader::saveContact(QXmlStreamWriter &xml, QSharedPointer<RoomSingleContact> contact)
{
    saveSingle(xml, QStringLiteral("roomsinglecontact"), contact);
}

// An unknown tag is skipped and contact is left untouched; the callers pass a null pointer and
// test it afterwards.
void ContactsLoader::loadContact(QXmlStreamReader &xml, QSharedPointer<Contact> &contact,
                                 QList<QSharedPointer<Group> > &groups)
{
    const QStringRef tag = xml.name();
    if (tag == QLatin1String("group")) {
        QSharedPointer<Group> group;
        loadContact(xml, group, groups);
        contact = group;
    } else if (tag == QLatin1String("metacontact")) {
        QSharedPointer<MetaContact> meta;
        loadContact(xml, meta, groups);
        contact = meta;
    } else if (tag == QLatin1String("roomsinglecontact")) {
        QSharedPointer<RoomSingleContact> room;
        loadContact(xml, room, groups);
        contact = room;
    } else if (tag == QLatin1String("singlecontact")) {
        QSharedPointer<SingleContact> single;
        loadContact(xml, single, groups);
        contact = single;
    } else {
        xml.skipCurrentElement();
    }
}

void ContactsLoader::loadContact(QXmlStreamReader &xml, QSharedPointer<Group> &group,
                                 QList<QSharedPointer<Group> > &groups)
{
    Q_UNUSED(groups)
    QSharedPointer<Contact> self;
    // The result of new is not kept; only self, which the constructor receives, holds the object
    // afterwards.
    new Group(self);
    toGuiThread(self);
    group = self.staticCast<Group>();
    group->blockSignals(true);
    group->setName(readText(xml));
    // Loaded groups are marked as not temporary, so saveContact writes them again.
    group->setTemporary(false);
    group->blockSignals(false);
}

namespace {

// Joins the contact to the first group of each name that a "group" child names.
void linkGroups(QXmlStreamReader &xml, const QSharedPointer<Contact> &contact,
                const QList<QSharedPointer<Group> > &groups)
{
    // Children other than "group" are skipped, and a name that matches no loaded group is ignored;
    // when several groups share a name, the first one is used.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("group")) {
            xml.skipCurrentElement();
            continue;
        }
        const QString name = readText(xml);
        for (const QSharedPointer<Group> &group : groups) {
            if (group->getName() == name) {
                // Links both ways: the group gains the contact as its child.
                contact->addParent(group);
                break;
            }
        }
    }
}

// A new contact of class T read from its element: the fields every contact element shares
// ("name", "hidden", "groups"), and the container of its items, named itemsTag, handed to
// readItems. Its signals stay blocked while it is read.
template <class T, class ReadItems>
QSharedPointer<T> readContactElement(QXmlStreamReader &xml, QLatin1String itemsTag,
                                     const QList<QSharedPointer<Group> > &groups,
                                     ReadItems readItems)
{
    QSharedPointer<Contact> self;
    new T(self);
    toGuiThread(self);
    const QSharedPointer<T> contact = self.template staticCast<T>();
    contact->blockSignals(true);
    const QLatin1String names[] = {QLatin1String("name"), QLatin1String("hidden"),
                                   QLatin1String("groups"), itemsTag};
    readChildren(xml, names, [&](size_t field) {
        switch (field) {
        case 0:
            contact->setName(readText(xml));
            break;
        case 1:
            // Only the exact text "true" hides the contact; "True" or "1" read as shown.
            contact->setHidden(readText(xml) == QLatin1String("true"));
            break;
        case 2:
            linkGroups(xml, self, groups);
            break;
        default:
            // Index 3 is itemsTag. Like every field, it is handed over only for the first element
            // of that name.
            readItems(contact);
        }
    });
    contact->blockSignals(false);
    return contact;
}

} // namespace

void ContactsLoader::loadContact(QXmlStreamReader &xml, QSharedPointer<MetaContact> &contact,
                                 QList<QSharedPointer<Group> > &groups)
{
    contact = readContactElement<MetaContact>(
        xml, QLatin1String("items"), groups, [&](const QSharedPointer<MetaContact> &meta) {
            // Each child of the items element is tried; an unknown tag gives a null item and is
            // skipped.
            while (xml.readNextStartElement()) {
                QSharedPointer<ContactItem> item;
                loadContactItem(xml, item);
                if (!item)
                    continue;
                // Attaching a loaded item is no change of the list either.
                item->blockSignals(true);
                meta->addItem(item);
                item->blockSignals(false);
            }
        });
}

template <class T>
void ContactsLoader::loadSingle(QXmlStreamReader &xml, QSharedPointer<T> &contact,
                                QList<QSharedPointer<Group> > &groups)
{
    contact = readContactElement<T>(
        xml, QLatin1String("item"), groups, [&](const QSharedPointer<T> &single) {
            // Only the first item element counts.
            if (!xml.readNextStartElement())
                return;
            QSharedPointer<ContactItem> item;
            loadContactItem(xml, item);
            // If the first child is of no known kind the contact is left without an item, and
            // saving it writes an empty item element.
            if (item) {
                item->blockSignals(true);
                single->setItem(item);
                item->blockSignals(false);
            }
            while (xml.readNextStartElement())
                xml.skipCurrentElement();
        });
}

void ContactsLoader::loadContact(QXmlStreamReader &xml, QSharedPointer<SingleContact> &contact,
                                 QList<QSharedPointer<Group> > &groups)
{
    loadSingle(xml, contact, groups);
}

void ContactsLoader::loadContact(QXmlStreamReader &xml, QSharedPointer<RoomSingleContact> &contact,
                                 QList<QSharedPointer<Group> > &groups)
{
    loadSingle(xml, contact, groups);
}

// Items

void ContactsLoader::saveContactItem(QXmlStreamWriter &xml, QSharedPointer<ContactItem> item)
{
    // Items of any other class write nothing and are missing from the next file.
    if (item->inherits("AddressContactItem"))
        saveContactItem(xml, item.staticCast<AddressContactItem>());
    else if (item->inherits("ImContactItem"))
        saveContactItem(xml, item.staticCast<ImContactItem>());
    else if (item->inherits("PhoneContactItem"))
        saveContactItem(xml, item.staticCast<PhoneContactItem>());
    else if (item->inherits("RoomContactItem"))
        saveContactItem(xml, item.staticCast<RoomContactItem>());
}

void ContactsLoader::saveContactItem(QXmlStreamWriter &xml, QSharedPointer<RoomContactItem> item)
{
    xml.writeStartElement(QStringLiteral("conference"));
    writeId(xml, item->getId());
    writeValue(xml, QStringLiteral("name"), item->getName());
    // The stored account id is written, so the room keeps its account id even when no account
    // object is attached.
    writeValue(xml, QStringLiteral("plugin"), item->getStoredPluginId());
    writeValue(xml, QStringLiteral("room"), item->getRoom());
    xml.writeEndElement();
}

void ContactsLoader::saveContactItem(QXmlStreamWriter &xml, QSharedPointer<PhoneContactItem> item)
{
    xml.writeStartElement(QStringLiteral("phone"));
    writeId(xml, item->getId());
    writeValue(xml, QStringLiteral("name"), item->getName());
    writeValue(xml, QStringLiteral("number"), item->getNumber());
    xml.writeEndElement();
}

void ContactsLoader::saveContactItem(QXmlStreamWriter &xml,
                                     QSharedPointer<AddressContactItem> item)
{
    xml.writeStartElement(QStringLiteral("address"));
    writeId(xml, item->getId());
    writeValue(xml, QStringLiteral("firstName"), item->getFirstName());
    writeValue(xml, QStringLiteral("secondName"), item->getSecondName());
    writeValue(xml, QStringLiteral("lastName"), item->getLastName());
    xml.writeEndElement();
}

void ContactsLoader::saveContactItem(QXmlStreamWriter &xml, QSharedPointer<ImContactItem> item)
{
    // Items that are not real are left out of the file.
    if (!item->isReal())
        return;
    xml.writeStartElement(QStringLiteral("im"));
    writeId(xml, item->getId());
    const QSharedPointer<AvatarInfo> avatar = item->getAvatar();
    if (avatar) {
        xml.writeStartElement(QStringLiteral("avatar"));
        // Only one of pixmap and url is written, pixmap taking precedence; when loading, url is
        // tried first.
        if (avatar->hasImage())
            writeValue(xml, QStringLiteral("pixmap"), avatar->toBase64());
        else
            writeValue(xml, QStringLiteral("url"), avatar->getUrl()->toString());
        // Up to its first zero byte, like any C string of the program.
        writeValue(xml, QStringLiteral("checksum"),
                   QString::fromUtf8(avatar->getChecksum().constData()));
        xml.writeEndElement();
    } else {
        // An empty avatar element loads back as no avatar, just as a missing one does.
        xml.writeEmptyElement(QStringLiteral("avatar"));
    }
    writeValue(xml, QStringLiteral("description"), item->getDescription());
    writeValue(xml, QStringLiteral("login"), item->getLogin());
    writeValue(xml, QStringLiteral("plugin"), item->getStoredPluginId());
    writeValue(xml, QStringLiteral("resource"), item->getResource());
    xml.writeEndElement();
}

void ContactsLoader::loadContactItem(QXmlStreamReader &xml, QSharedPointer<ContactItem> &item)
{
    const QStringRef tag = xml.name();
    if (tag == QLatin1String("address")) {
        QSharedPointer<AddressContactItem> address;
        loadContactItem(xml, address);
        item = address;
    } else if (tag == QLatin1String("conference")) {
        QSharedPointer<RoomContactItem> room;
        loadContactItem(xml, room);
        item = room;
    } else if (tag == QLatin1String("im")) {
        QSharedPointer<ImContactItem> im;
        loadContactItem(xml, im);
        item = im;
    } else if (tag == QLatin1String("phone")) {
        QSharedPointer<PhoneContactItem> phone;
        loadContactItem(xml, phone);
        item = phone;
    } else {
        xml.skipCurrentElement();
    }
}

void ContactsLoader::loadContactItem(QXmlStreamReader &xml, QSharedPointer<RoomContactItem> &item)
{
    static const QLatin1String names[] = {QLatin1String("name"), QLatin1String("room"),
                                          QLatin1String("plugin")};
    // The texts are indexed like names: name, room, plugin.
    QString texts[3];
    readTexts(xml, names, texts);
    QSharedPointer<ContactItem> self;
    new RoomContactItem(self);
    toGuiThread(self);
    QSharedPointer<RoomContactItem> room = self.staticCast<RoomContactItem>();
    room->blockSignals(true);
    room->setName(texts[0]);
    room->setRoom(texts[1]);
    room->setPlugin(texts[2]);
    room->blockSignals(false);
    // An item with an empty room is dropped, and the contact that holds it gets no item.
    if (room->getRoom().isEmpty()) {
        LOG_DEBUG() << "Empty login or plugin for contact";
        item.clear();
        return;
    }
    // A room whose account is not loaded now keeps its account id for a later start.
    if (!room->getPlugin())
        LOG_DEBUG() << "room" << room->getRoom() << "kept without its account"
                    << room->getPluginId();
    item = room;
}

void ContactsLoader::loadContactItem(QXmlStreamReader &xml, QSharedPointer<PhoneContactItem> &item)
{
    static const QLatin1String names[] = {QLatin1String("name"), QLatin1String("number")};
    QString texts[2];
    // Nothing is checked: an empty name or number is kept as it is.
    readTexts(xml, names, texts);
    QSharedPointer<ContactItem> self;
    new PhoneContactItem(self);
    toGuiThread(self);
    item = self.staticCast<PhoneContactItem>();
    item->blockSignals(true);
    item->setName(texts[0]);
    item->setNumber(texts[1]);
    item->blockSignals(false);
}

void ContactsLoader::loadContactItem(QXmlStreamReader &xml,
                                     QSharedPointer<AddressContactItem> &item)
{
    static const QLatin1String names[] = {QLatin1String("firstName"), QLatin1String("secondName"),
                                          QLatin1String("lastName")};
    QString texts[3];
    readTexts(xml, names, texts);
    QSharedPointer<ContactItem> self;
    new AddressContactItem(self);
    toGuiThread(self);
    item = self.staticCast<AddressContactItem>();
    item->blockSignals(true);
    item->setFirstName(texts[0]);
    item->setSecondName(texts[1]);
    item->setLastName(texts[2]);
    item->blockSignals(false);
}

void ContactsLoader::loadContactItem(QXmlStreamReader &xml, QSharedPointer<ImContactItem> &item)
{
    static const QLatin1String names[] = {QLatin1String("login"), QLatin1String("description"),
                                          QLatin1String("plugin"), QLatin1String("avatar")};
    static const QLatin1String avatarNames[] = {QLatin1String("url"), QLatin1String("pixmap"),
                                                QLatin1String("checksum")};
    QString texts[3];
    bool hasAvatar = false;
    // Flags only for url and pixmap; an empty or missing checksum is allowed, so index 2 sets no
    // flag.
    bool avatarPresent[2] = {};
    QString avatarTexts[3];
    readChildren(xml, names, [&](size_t field) {
        // Indexes 0 to 2 are login, description and plugin; index 3 is the avatar element, whose
        // children are read by a second readChildren.
        if (field < 3) {
            texts[field] = readText(xml);
            return;
        }
        hasAvatar = true;
        readChildren(xml, avatarNames, [&](size_t part) {
            if (part < 2)
                avatarPresent[part] = true;
            avatarTexts[part] = readText(xml);
        });
    });

    QSharedPointer<ContactItem> self;
    new ImContactItem(self);
    toGuiThread(self);
    item = self.staticCast<ImContactItem>();
    item->blockSignals(true);
    item->setLogin(texts[0]);
    item->setDescription(texts[1]);
    item->setPlugin(texts[2]);
    // An item whose account is not loaded keeps its avatar as well, for a later start.
    if (item->getLogin().isEmpty() || !item->getPlugin())
        LOG_DEBUG() << "Empty login or plugin for contact";

    QSharedPointer<AvatarInfo> avatar;
    if (hasAvatar) {
        const QByteArray checksum = avatarTexts[2].toUtf8();
        // For example, <avatar><pixmap>…</pixmap><checksum>c</checksum></avatar> skips the url
        // branch and decodes the image. If decoding fails, the avatar stays null.
        if (avatarPresent[0]) {
            avatar.reset(new AvatarInfo(QUrl(avatarTexts[0]), checksum));
        } else if (avatarPresent[1]) {
            QImage image;
            // Base64 text is ASCII, so the local 8-bit encoding does not change it; loadFromData
            // detects the image format from the data.
            if (image.loadFromData(QByteArray::fromBase64(avatarTexts[1].toLocal8Bit())))
                avatar.reset(new AvatarInfo(image, checksum));
            else
                LOG_DEBUG() << "Zły format awatara";
        }
    }
    // Always set, with null when there is no usable avatar.
    item->setAvatar(avatar);
    item->blockSignals(false);
}
