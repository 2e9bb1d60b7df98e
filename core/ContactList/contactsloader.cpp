#include "contactsloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QThread>
#include <QTimerEvent>

#include <basesettings.h>
#include <logline.h>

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

const int saveInterval = 120000;
const int currentVersion = 1;

// The value of a child element: the value of its first child node, empty when missing.
QString valueOf(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name).firstChild().nodeValue();
}

QDomElement appendValue(QDomDocument &document, QDomElement &parent, const QString &name,
                        const QString &value)
{
    QDomElement element = document.createElement(name);
    if (!value.isEmpty())
        element.appendChild(document.createTextNode(value));
    parent.appendChild(element);
    return element;
}

template <class T>
void toGuiThread(const QSharedPointer<T> &object)
{
    object->moveToThread(QCoreApplication::instance()->thread());
}

void replaceInText(const QDomElement &element, const QString &from, const QString &to)
{
    QDomNode text = element.firstChild();
    if (text.isNull())
        return;
    text.setNodeValue(text.nodeValue().replace(from, to));
}


} // namespace

QPointer<ContactsLoader> ContactsLoader::instance;

ContactsLoader::ContactsLoader(QObject *parent)
    : ContactsLoader(BaseSettings::dir(), nullptr, parent)
{
}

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
    boundToController = controller != nullptr;
    timerId = startTimer(saveInterval);
}

ContactsLoader::~ContactsLoader()
{
    killTimer(timerId);
    dirty = true;
    save();
}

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
    delete instance.data();
}

void ContactsLoader::createFile()
{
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
    dirty = true;
    return true;
}

bool ContactsLoader::majorChanges()
{
    killTimer(timerId);
    dirty = true;
    save();
    timerId = startTimer(saveInterval);
    return true;
}

void ContactsLoader::timerEvent(QTimerEvent *event)
{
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
        contacts->createDefaultContacts();
        listReady = true;
        return true;
    }

    QString readPath = listPath;
    if (!loadDocumentContentFromFile(listPath)) {
        if (QFile::exists(listPath))
            LOG_WARNING() << "!!! contact list unreadable, reading its backup instead:"
                          << backupPath;
        readPath = backupPath;
        if (!loadDocumentContentFromFile(backupPath)) {
            LOG_WARNING() << "!!! neither contact list file could be read; nothing is saved"
                             " over them";
            if (loadFailureNotice)
                loadFailureNotice();
            return false;
        }
    }
    LOG_DEBUG() << "zaladowano plik:" << readPath;

    migrate();
    QList<QSharedPointer<Group> > groups;
    QList<QSharedPointer<Contact> > list;
    parseXML(groups, list);
    contacts->loadContacts(groups, list);
    listReady = true;
    if (migratedSavePending) {
        migratedSavePending = false;
        majorChanges();
    }
    return true;
}

bool ContactsLoader::loadDocumentContentFromFile(QString path)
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
    QDomDocument parsed;
    if (!parsed.setContent(&file, false, &error) || !error.isEmpty()) {
        LOG_WARNING() << "błąd podczas wczytywania pliku:" << file.fileName() << error;
        return false;
    }
    document = parsed;
    return true;
}

void ContactsLoader::migrate()
{
    int version = 0;
    const QVariant stored = property("version");
    if (stored.isValid()) {
        version = stored.toInt();
    } else {
        const QDomElement list = document.firstChildElement(QStringLiteral("list"));
        if (list.hasAttribute(QStringLiteral("version")))
            version = list.attribute(QStringLiteral("version")).toInt();
    }

    using Migration = void (*)(QDomDocument &);
    static const Migration migrations[] = {static_cast<Migration>(&migrateFrom0), nullptr};
    // A negative version is read as the oldest one.
    for (int step = qMax(version, 0); step < currentVersion && migrations[step]; ++step)
        migrations[step](document);
    setProperty("version", currentVersion);

    if (version != currentVersion) {
        // The migrated list is written only once it has reached the controller.
        if (listReady)
            majorChanges();
        else
            migratedSavePending = true;
    }
}

void migrateFrom0(QDomDocument &document)
{
    const QDomElement contacts = document.firstChildElement(QStringLiteral("list"))
                                     .firstChildElement(QStringLiteral("contacts"));
    if (contacts.isNull())
        return;
    const QString at = QStringLiteral("@");
    for (QDomElement room = contacts.firstChildElement(QStringLiteral("roomsinglecontact"));
         !room.isNull(); room = room.nextSiblingElement(QStringLiteral("roomsinglecontact"))) {
        const QDomElement plugin = room.firstChildElement(QStringLiteral("item"))
                                       .firstChildElement(QStringLiteral("conference"))
                                       .firstChildElement(QStringLiteral("plugin"));
        replaceInText(plugin, at + ProductInfo::oldIrcHost(), at + ProductInfo::imDomain());
    }
    const QString oldDomain = at + ProductInfo::oldImDomain();
    const QString newDomain = at + ProductInfo::imDomain();
    for (QDomElement meta = contacts.firstChildElement(QStringLiteral("metacontact"));
         !meta.isNull(); meta = meta.nextSiblingElement(QStringLiteral("metacontact"))) {
        replaceInText(meta.firstChildElement(QStringLiteral("name")), oldDomain, newDomain);
        const QDomElement items = meta.firstChildElement(QStringLiteral("items"));
        for (QDomElement im = items.firstChildElement(QStringLiteral("im")); !im.isNull();
             im = im.nextSiblingElement(QStringLiteral("im"))) {
            replaceInText(im.firstChildElement(QStringLiteral("login")), oldDomain, newDomain);
            replaceInText(im.firstChildElement(QStringLiteral("plugin")), oldDomain, newDomain);
        }
    }
}

void ContactsLoader::parseXML(QList<QSharedPointer<Group> > &groups,
                              QList<QSharedPointer<Contact> > &contacts)
{
    const QDomElement root = document.documentElement();
    if (root.isNull())
        return;
    const QDomElement groupsElement = root.firstChildElement(QStringLiteral("groups"));
    if (groupsElement.isNull())
        return;
    for (QDomElement element = groupsElement.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        QSharedPointer<Group> group;
        loadContact(element, group, groups);
        if (group)
            groups.append(group);
    }
    const QDomElement contactsElement = root.firstChildElement(QStringLiteral("contacts"));
    if (contactsElement.isNull())
        return;
    for (QDomElement element = contactsElement.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        QSharedPointer<Contact> contact;
        loadContact(element, contact, groups);
        if (contact)
            contacts.append(contact);
    }
}

bool ContactsLoader::save()
{
    LOG_DEBUG() << "save contacts";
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
    const QByteArray content =
        buildDocument(contacts->getGroups(), contacts->getContacts()).toByteArray(2);
    if (!writeListFiles(content))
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
    for (QSaveFile *file : {&backup, &list}) {
        if (!file->open(QIODevice::WriteOnly) || file->write(content) != content.size()) {
            LOG_WARNING() << "!!! cannot write" << file->fileName() << file->errorString();
            return false;
        }
    }

    const bool hadBackup = QFile::exists(backupPath);
    QFile::remove(previousPath);
    if (hadBackup && !QFile::rename(backupPath, previousPath)) {
        LOG_WARNING() << "!!! cannot set the old backup aside:" << backupPath;
        return false;
    }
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
    if (hadBackup)
        QFile::remove(previousPath);
    return true;
}

QDomDocument ContactsLoader::buildDocument(const QList<QSharedPointer<Group> > &groups,
                                           const QList<QSharedPointer<Contact> > &contacts)
{
    QDomDocument built;
    QDomElement root = built.createElement(QStringLiteral("list"));
    root.setAttribute(QStringLiteral("version"), property("version").toInt());
    built.appendChild(root);
    QDomElement groupsElement = built.createElement(QStringLiteral("groups"));
    for (const QSharedPointer<Group> &group : groups)
        saveContact(built, groupsElement, group.staticCast<Contact>());
    root.appendChild(groupsElement);
    QDomElement contactsElement = built.createElement(QStringLiteral("contacts"));
    for (const QSharedPointer<Contact> &contact : contacts)
        saveContact(built, contactsElement, contact);
    root.appendChild(contactsElement);
    return built;
}

// Contacts and groups

void ContactsLoader::saveContact(QDomDocument &document, QDomElement &parent,
                                 QSharedPointer<Contact> contact)
{
    if (contact->inherits("Group"))
        saveContact(document, parent, contact.staticCast<Group>());
    else if (contact->inherits("MetaContact"))
        saveContact(document, parent, contact.staticCast<MetaContact>());
    else if (contact->inherits("RoomSingleContact"))
        saveContact(document, parent, contact.staticCast<RoomSingleContact>());
    else if (contact->inherits("SingleContact"))
        saveContact(document, parent, contact.staticCast<SingleContact>());
}

void ContactsLoader::saveContact(QDomDocument &document, QDomElement &parent,
                                 QSharedPointer<Group> group)
{
    if (group->isTemporary())
        return;
    appendValue(document, parent, QStringLiteral("group"), group->getName());
}

QDomElement ContactsLoader::saveCommon(QDomDocument &document, const QString &tag,
                                       const QSharedPointer<Contact> &contact)
{
    QDomElement element = document.createElement(tag);
    appendValue(document, element, QStringLiteral("name"), contact->getName());
    const bool hidden = contact->isTemporary() || contact->isHidden();
    appendValue(document, element, QStringLiteral("hidden"),
                hidden ? QStringLiteral("true") : QStringLiteral("false"));
    QDomElement groups = appendValue(document, element, QStringLiteral("groups"), QString());
    for (const QWeakPointer<Contact> &entry : contact->getParents()) {
        // A group deleted meanwhile leaves a dead entry; it names nothing any more.
        if (const QSharedPointer<Contact> group = entry.toStrongRef())
            appendValue(document, groups, QStringLiteral("group"), group->getName());
    }
    return element;
}

void ContactsLoader::saveContact(QDomDocument &document, QDomElement &parent,
                                 QSharedPointer<MetaContact> contact)
{
    if (contact->isInternal())
        return;
    QDomElement element = saveCommon(document, QStringLiteral("metacontact"), contact);
    QDomElement items = appendValue(document, element, QStringLiteral("items"), QString());
    for (const QSharedPointer<ContactItem> &item : contact->getItems()) {
        if (item)
            saveContactItem(document, items, item);
    }
    parent.appendChild(element);
}

void ContactsLoader::saveSingle(QDomDocument &document, QDomElement &parent, const QString &tag,
                                const QSharedPointer<SingleContact> &contact)
{
    if (contact->isInternal())
        return;
    QDomElement element = saveCommon(document, tag, contact);
    QDomElement item = appendValue(document, element, QStringLiteral("item"), QString());
    if (contact->getItem())
        saveContactItem(document, item, contact->getItem());
    parent.appendChild(element);
}

void ContactsLoader::saveContact(QDomDocument &document, QDomElement &parent,
                                 QSharedPointer<SingleContact> contact)
{
    saveSingle(document, parent, QStringLiteral("singlecontact"), contact);
}

void ContactsLoader::saveContact(QDomDocument &document, QDomElement &parent,
                                 QSharedPointer<RoomSingleContact> contact)
{
    saveSingle(document, parent, QStringLiteral("roomsinglecontact"), contact);
}

void ContactsLoader::loadContact(QDomElement &element, QSharedPointer<Contact> &contact,
                                 QList<QSharedPointer<Group> > &groups)
{
    const QString tag = element.tagName();
    if (tag == QLatin1String("group")) {
        QSharedPointer<Group> group;
        loadContact(element, group, groups);
        contact = group;
    } else if (tag == QLatin1String("metacontact")) {
        QSharedPointer<MetaContact> meta;
        loadContact(element, meta, groups);
        contact = meta;
    } else if (tag == QLatin1String("roomsinglecontact")) {
        QSharedPointer<RoomSingleContact> room;
        loadContact(element, room, groups);
        contact = room;
    } else if (tag == QLatin1String("singlecontact")) {
        QSharedPointer<SingleContact> single;
        loadContact(element, single, groups);
        contact = single;
    }
}

void ContactsLoader::loadContact(QDomElement &element, QSharedPointer<Group> &group,
                                 QList<QSharedPointer<Group> > &groups)
{
    Q_UNUSED(groups)
    QSharedPointer<Contact> self;
    new Group(self);
    toGuiThread(self);
    group = self.staticCast<Group>();
    group->blockSignals(true);
    group->setName(element.firstChild().nodeValue());
    group->setTemporary(false);
    group->blockSignals(false);
}

void ContactsLoader::loadCommon(QDomElement &element, const QSharedPointer<Contact> &contact,
                                const QList<QSharedPointer<Group> > &groups)
{
    contact->setName(valueOf(element, QStringLiteral("name")));
    contact->setHidden(valueOf(element, QStringLiteral("hidden")) == QLatin1String("true"));
    const QDomElement names = element.firstChildElement(QStringLiteral("groups"));
    for (QDomElement reference = names.firstChildElement(QStringLiteral("group"));
         !reference.isNull(); reference = reference.nextSiblingElement(QStringLiteral("group"))) {
        const QString name = reference.firstChild().nodeValue();
        for (const QSharedPointer<Group> &group : groups) {
            if (group->getName() == name) {
                contact->addParent(group);
                group->addChild(contact);
                break;
            }
        }
    }
}

void ContactsLoader::loadContact(QDomElement &element, QSharedPointer<MetaContact> &contact,
                                 QList<QSharedPointer<Group> > &groups)
{
    QSharedPointer<Contact> self;
    new MetaContact(self);
    toGuiThread(self);
    contact = self.staticCast<MetaContact>();
    contact->blockSignals(true);
    loadCommon(element, self, groups);
    const QDomElement items = element.firstChildElement(QStringLiteral("items"));
    for (QDomElement child = items.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        QSharedPointer<ContactItem> item;
        loadContactItem(child, item);
        if (!item)
            continue;
        // Attaching a loaded item is no change of the list either.
        item->blockSignals(true);
        contact->addItem(item);
        item->blockSignals(false);
    }
    contact->blockSignals(false);
}

template <class T>
void ContactsLoader::loadSingle(QDomElement &element, QSharedPointer<T> &contact,
                                QList<QSharedPointer<Group> > &groups)
{
    QSharedPointer<Contact> self;
    new T(self);
    toGuiThread(self);
    contact = self.template staticCast<T>();
    contact->blockSignals(true);
    loadCommon(element, self, groups);
    QDomElement child = element.firstChildElement(QStringLiteral("item")).firstChildElement();
    if (!child.isNull()) {
        QSharedPointer<ContactItem> item;
        loadContactItem(child, item);
        if (item) {
            item->blockSignals(true);
            contact->setItem(item);
            item->blockSignals(false);
        }
    }
    contact->blockSignals(false);
}

void ContactsLoader::loadContact(QDomElement &element, QSharedPointer<SingleContact> &contact,
                                 QList<QSharedPointer<Group> > &groups)
{
    loadSingle(element, contact, groups);
}

void ContactsLoader::loadContact(QDomElement &element, QSharedPointer<RoomSingleContact> &contact,
                                 QList<QSharedPointer<Group> > &groups)
{
    loadSingle(element, contact, groups);
}

// Items

void ContactsLoader::saveContactItem(QDomDocument &document, QDomElement &parent,
                                     QSharedPointer<ContactItem> item)
{
    if (item->inherits("AddressContactItem"))
        saveContactItem(document, parent, item.staticCast<AddressContactItem>());
    else if (item->inherits("ImContactItem"))
        saveContactItem(document, parent, item.staticCast<ImContactItem>());
    else if (item->inherits("PhoneContactItem"))
        saveContactItem(document, parent, item.staticCast<PhoneContactItem>());
    else if (item->inherits("RoomContactItem"))
        saveContactItem(document, parent, item.staticCast<RoomContactItem>());
}

void ContactsLoader::saveContactItem(QDomDocument &document, QDomElement &parent,
                                     QSharedPointer<RoomContactItem> item)
{
    QDomElement element = document.createElement(QStringLiteral("conference"));
    element.setAttribute(QStringLiteral("id"), item->getId());
    appendValue(document, element, QStringLiteral("name"), item->getName());
    appendValue(document, element, QStringLiteral("plugin"), item->getStoredPluginId());
    appendValue(document, element, QStringLiteral("room"), item->getRoom());
    parent.appendChild(element);
}

void ContactsLoader::saveContactItem(QDomDocument &document, QDomElement &parent,
                                     QSharedPointer<PhoneContactItem> item)
{
    QDomElement element = document.createElement(QStringLiteral("phone"));
    element.setAttribute(QStringLiteral("id"), item->getId());
    appendValue(document, element, QStringLiteral("name"), item->getName());
    appendValue(document, element, QStringLiteral("number"), item->getNumber());
    parent.appendChild(element);
}

void ContactsLoader::saveContactItem(QDomDocument &document, QDomElement &parent,
                                     QSharedPointer<AddressContactItem> item)
{
    QDomElement element = document.createElement(QStringLiteral("address"));
    element.setAttribute(QStringLiteral("id"), item->getId());
    appendValue(document, element, QStringLiteral("firstName"), item->getFirstName());
    appendValue(document, element, QStringLiteral("secondName"), item->getSecondName());
    appendValue(document, element, QStringLiteral("lastName"), item->getLastName());
    parent.appendChild(element);
}

void ContactsLoader::saveContactItem(QDomDocument &document, QDomElement &parent,
                                     QSharedPointer<ImContactItem> item)
{
    if (!item->isReal())
        return;
    QDomElement element = document.createElement(QStringLiteral("im"));
    element.setAttribute(QStringLiteral("id"), item->getId());
    QDomElement avatarElement = appendValue(document, element, QStringLiteral("avatar"), QString());
    if (const QSharedPointer<AvatarInfo> avatar = item->getAvatar()) {
        if (avatar->hasImage())
            appendValue(document, avatarElement, QStringLiteral("pixmap"), avatar->toBase64());
        else
            appendValue(document, avatarElement, QStringLiteral("url"), avatar->getUrl()->toString());
        // Up to its first zero byte, like any C string of the program.
        appendValue(document, avatarElement, QStringLiteral("checksum"),
                    QString::fromUtf8(avatar->getChecksum().constData()));
    }
    appendValue(document, element, QStringLiteral("description"), item->getDescription());
    appendValue(document, element, QStringLiteral("login"), item->getLogin());
    appendValue(document, element, QStringLiteral("plugin"), item->getStoredPluginId());
    appendValue(document, element, QStringLiteral("resource"), item->getResource());
    parent.appendChild(element);
}

void ContactsLoader::loadContactItem(QDomElement &element, QSharedPointer<ContactItem> &item)
{
    const QString tag = element.tagName();
    if (tag == QLatin1String("address")) {
        QSharedPointer<AddressContactItem> address;
        loadContactItem(element, address);
        item = address;
    } else if (tag == QLatin1String("conference")) {
        QSharedPointer<RoomContactItem> room;
        loadContactItem(element, room);
        item = room;
    } else if (tag == QLatin1String("im")) {
        QSharedPointer<ImContactItem> im;
        loadContactItem(element, im);
        item = im;
    } else if (tag == QLatin1String("phone")) {
        QSharedPointer<PhoneContactItem> phone;
        loadContactItem(element, phone);
        item = phone;
    }
}

void ContactsLoader::loadContactItem(QDomElement &element, QSharedPointer<RoomContactItem> &item)
{
    QSharedPointer<ContactItem> self;
    new RoomContactItem(self);
    toGuiThread(self);
    QSharedPointer<RoomContactItem> room = self.staticCast<RoomContactItem>();
    room->blockSignals(true);
    room->setName(valueOf(element, QStringLiteral("name")));
    room->setRoom(valueOf(element, QStringLiteral("room")));
    room->setPlugin(valueOf(element, QStringLiteral("plugin")));
    room->blockSignals(false);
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

void ContactsLoader::loadContactItem(QDomElement &element, QSharedPointer<PhoneContactItem> &item)
{
    QSharedPointer<ContactItem> self;
    new PhoneContactItem(self);
    toGuiThread(self);
    item = self.staticCast<PhoneContactItem>();
    item->blockSignals(true);
    item->setName(valueOf(element, QStringLiteral("name")));
    item->setNumber(valueOf(element, QStringLiteral("number")));
    item->blockSignals(false);
}

void ContactsLoader::loadContactItem(QDomElement &element, QSharedPointer<AddressContactItem> &item)
{
    QSharedPointer<ContactItem> self;
    new AddressContactItem(self);
    toGuiThread(self);
    item = self.staticCast<AddressContactItem>();
    item->blockSignals(true);
    item->setFirstName(valueOf(element, QStringLiteral("firstName")));
    item->setSecondName(valueOf(element, QStringLiteral("secondName")));
    item->setLastName(valueOf(element, QStringLiteral("lastName")));
    item->blockSignals(false);
}

void ContactsLoader::loadContactItem(QDomElement &element, QSharedPointer<ImContactItem> &item)
{
    QSharedPointer<ContactItem> self;
    new ImContactItem(self);
    toGuiThread(self);
    item = self.staticCast<ImContactItem>();
    item->blockSignals(true);
    item->setLogin(valueOf(element, QStringLiteral("login")));
    item->setDescription(valueOf(element, QStringLiteral("description")));
    item->setPlugin(valueOf(element, QStringLiteral("plugin")));
    // An item whose account is not loaded keeps its avatar as well, for a later start.
    if (item->getLogin().isEmpty() || !item->getPlugin())
        LOG_DEBUG() << "Empty login or plugin for contact";

    QSharedPointer<AvatarInfo> avatar;
    const QDomElement avatarElement = element.firstChildElement(QStringLiteral("avatar"));
    if (!avatarElement.isNull()) {
        const QDomElement url = avatarElement.firstChildElement(QStringLiteral("url"));
        const QDomElement pixmap = avatarElement.firstChildElement(QStringLiteral("pixmap"));
        const QByteArray checksum = valueOf(avatarElement, QStringLiteral("checksum")).toUtf8();
        if (!url.isNull()) {
            avatar.reset(new AvatarInfo(QUrl(url.firstChild().nodeValue()), checksum));
        } else if (!pixmap.isNull()) {
            QImage image;
            if (image.loadFromData(
                    QByteArray::fromBase64(pixmap.firstChild().nodeValue().toLocal8Bit())))
                avatar.reset(new AvatarInfo(image, checksum));
            else
                LOG_DEBUG() << "Zły format awatara";
        }
    }
    item->setAvatar(avatar);
    item->blockSignals(false);
}
