#include "ggcontactlistparser.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSignalBlocker>
#include <QTextCodec>
#include <QTextStream>

#include <logline.h>

#include <algorithm>

#include "ContactList/addresscontactitem.h"
#include "ContactList/contactscontroller.h"
#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "Plugin/accountsvalidator.h"

namespace {

const qint64 maximumFileSize = 5000000;
const int minimumFields = 13;
// Steps that go to the controller's thread in one trip: enough to spare both threads most
// of the hand-overs, few enough to keep each trip short there.
const int stepsPerTrip = 128;
// Trips on their way at once: the import reads ahead of the controller's thread by at most
// this many.
const int tripsAhead = 4;

// Whether the field is a number as the export writes it: ASCII digits only, maybe none.
bool isNumber(const QStringRef &field)
{
    return std::all_of(field.cbegin(), field.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString textOf(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name).firstChild().nodeValue();
}

template <class T>
void toGuiThread(const QSharedPointer<T> &object)
{
    object->moveToThread(QCoreApplication::instance()->thread());
}

void addQuietly(const QSharedPointer<MetaContact> &meta, const QSharedPointer<ContactItem> &item)
{
    const QSignalBlocker quiet(item.data());
    meta->addItem(item);
}

} // namespace

GGContactListParser::GGContactListParser(const QString &fileName, const QString &accountId,
                                         ContactsController *controller)
    : fileName(fileName)
    , accountId(accountId)
    , controller(controller ? controller : ContactsController::getInstance())
    , steps(stepsPerTrip, tripsAhead)
{
    steps.setReceiver(this->controller);
}

GGContactListParser::~GGContactListParser()
{
    LOG_DEBUG() << "~GGContactListParser";
}

void GGContactListParser::run()
{
    LOG_DEBUG() << "GGContactListParser run";
    const bool ok = fileName.endsWith(QLatin1String("xml")) ? getXmlVersion() : getTxtVersion();
    emit finished(ok);
}

template <class F>
bool GGContactListParser::inControllerThread(F step)
{
    // The controller may go while the import reads: only its own thread looks at it.
    return steps.call(step);
}

bool GGContactListParser::openFile(QFile &file) const
{
    const QFileInfo info(file.fileName());
    return info.exists() && info.size() <= maximumFileSize
        && file.open(QIODevice::ReadOnly | QIODevice::Text);
}

bool GGContactListParser::getTxtVersion()
{
    QFile file(fileName);
    if (!openFile(file))
        return false;
    QStringList lines;
    QTextStream stream(&file);
    stream.setCodec(QTextCodec::codecForLocale());
    while (!stream.atEnd())
        lines.append(stream.readLine());
    file.close();

    if (!lines.isEmpty() && lines.first().contains(QLatin1String("GG")))
        lines.removeFirst();
    if (lines.isEmpty())
        return false;

    buildContactIndex(lines.size());
    // Group names accepted so far; read and written only by the queued steps.
    QSet<QString> accepted;
    bool anyLine = false;
    for (const QString &line : qAsConst(lines)) {
        // Only the fields read become strings of their own.
        const QVector<QStringRef> fields = line.splitRef(QLatin1Char(';'));
        const int n = fields.size();
        if (n < minimumFields || !isNumber(fields.at(n - 8)))
            continue;
        QStringList candidates;
        for (int i = 5; i <= n - 9; ++i) {
            if (!fields.at(i).isEmpty())
                candidates.append(fields.at(i).toString());
        }
        const QSharedPointer<MetaContact> contact =
            makeContact(fields.at(3).toString(), fields.at(n - 8).toString(),
                        fields.at(0).toString(), fields.at(1).toString());
        steps.queue([this, &accepted, candidates, contact] {
            // The line's groups in order, without the names the group step refuses.
            QStringList groups;
            QSet<QString> refused;
            for (const QString &group : candidates) {
                if (refused.contains(group))
                    continue;
                if (!accepted.contains(group)) {
                    if (!groupStep(group)) {
                        refused.insert(group);
                        continue;
                    }
                    accepted.insert(group);
                }
                groups.append(group);
            }
            if (contact)
                listContact(contact, groups);
        });
        anyLine = true;
    }
    steps.finish();
    return anyLine;
}

bool GGContactListParser::getXmlVersion()
{
    QFile file(fileName);
    if (!openFile(file))
        return false;
    QDomDocument document;
    QString error;
    if (!document.setContent(&file, false, &error) || !error.isEmpty()) {
        LOG_WARNING() << error;
        return false;
    }
    file.close();

    const QDomElement root = document.documentElement();
    const QDomElement contacts = root.firstChildElement(QStringLiteral("Contacts"));
    if (root.isNull() || contacts.isNull())
        return false;

    // Id to name of the accepted groups, and their names; written only by the queued
    // steps, read here once they have all run.
    QHash<QString, QString> groupNames;
    QSet<QString> recordedNames;
    const QDomElement groups = root.firstChildElement(QStringLiteral("Groups"));
    for (QDomElement group = groups.firstChildElement(QStringLiteral("Group")); !group.isNull();
         group = group.nextSiblingElement(QStringLiteral("Group"))) {
        const QDomElement idElement = group.firstChildElement(QStringLiteral("Id"));
        const QDomElement nameElement = group.firstChildElement(QStringLiteral("Name"));
        if (idElement.isNull() || nameElement.isNull())
            continue;
        steps.queue([this, &groupNames, &recordedNames, id = idElement.firstChild().nodeValue(),
                     name = nameElement.firstChild().nodeValue()] {
            if (groupNames.contains(id) || recordedNames.contains(name) || !groupStep(name))
                return;
            groupNames.insert(id, name);
            recordedNames.insert(name);
        });
    }
    steps.finish();

    buildContactIndex(contacts.childNodes().count());
    for (QDomElement contact = contacts.firstChildElement(QStringLiteral("Contact"));
         !contact.isNull(); contact = contact.nextSiblingElement(QStringLiteral("Contact"))) {
        QStringList names;
        QSet<QString> joined;
        const QDomElement memberships = contact.firstChildElement(QStringLiteral("Groups"));
        for (QDomElement groupId = memberships.firstChildElement(QStringLiteral("GroupId"));
             !groupId.isNull(); groupId = groupId.nextSiblingElement(QStringLiteral("GroupId"))) {
            const QString id = groupId.firstChild().nodeValue();
            const auto found = groupNames.constFind(id);
            if (id.isEmpty() || found == groupNames.constEnd() || joined.contains(found.value()))
                continue;
            names.append(found.value());
            joined.insert(found.value());
        }
        // The avatar address is not fetched; the contact's account supplies avatars.
        const QSharedPointer<MetaContact> made =
            makeContact(textOf(contact, QStringLiteral("ShowName")),
                        textOf(contact, QStringLiteral("GGNumber")),
                        textOf(contact, QStringLiteral("FirstName")),
                        textOf(contact, QStringLiteral("LastName")));
        if (made)
            steps.queue([this, names, made] { listContact(made, names); });
    }
    steps.finish();
    return true;
}

void GGContactListParser::buildContactIndex(int newContacts)
{
    if (contactIndex.built)
        return;
    contactIndex.built = true;
    inControllerThread([this, newContacts] {
        // Room for every contact the import may add, so that the sets never grow on the way.
        const int room = controller->getContacts().size() + newContacts;
        contactIndex.names.reserve(room);
        contactIndex.loginInternal.reserve(room);
        for (const QSharedPointer<Contact> &contact : controller->getContacts()) {
            contactIndex.names.insert(contact->getName());
            if (!contact->inherits("MetaContact"))
                continue;
            for (const QSharedPointer<ImContactItem> &item :
                 contact.staticCast<MetaContact>()->getItems<ImContactItem>()) {
                if (!contactIndex.loginInternal.contains(item->getLogin()))
                    contactIndex.loginInternal.insert(item->getLogin(), contact->isInternal());
            }
        }
        return true;
    });
}

void GGContactListParser::buildGroupIndex()
{
    if (groupsIndexed)
        return;
    groupsIndexed = true;
    for (const QSharedPointer<Group> &group : controller->getGroups()) {
        if (!groups.contains(group->getName()))
            groups.insert(group->getName(), group);
    }
}

QString GGContactListParser::uniqueName(const QString &displayName)
{
    // Names are only ever added during the import, so every counter below the one kept
    // for this display name stays taken, and a display name with a counter is taken. The
    // name handed out is taken at once: one look-up tells whether it was free and takes it.
    QSet<QString> &names = contactIndex.names;
    const auto kept = contactIndex.nextCounter.find(displayName);
    if (kept == contactIndex.nextCounter.end()) {
        const int taken = names.size();
        names.insert(displayName);
        if (names.size() != taken)
            return displayName;
    }
    int &counter = kept != contactIndex.nextCounter.end()
        ? kept.value()
        : contactIndex.nextCounter.insert(displayName, 2).value();
    for (;;) {
        const QString name = QStringLiteral("%1 (%2)").arg(displayName).arg(counter++);
        const int taken = names.size();
        names.insert(name);
        if (names.size() != taken)
            return name;
    }
}

bool GGContactListParser::addGroup(const QString &name)
{
    return inControllerThread([this, name] { return groupStep(name); });
}

bool GGContactListParser::addItem(const QString &displayName, const QString &number,
                                  const QString &firstName, const QString &lastName,
                                  const QStringList &groups, const QString &avatarUrl)
{
    // The export's avatar address is not fetched; the contact's account supplies avatars.
    Q_UNUSED(avatarUrl)
    buildContactIndex(1);
    const QSharedPointer<MetaContact> contact =
        makeContact(displayName, number, firstName, lastName);
    return contact && inControllerThread([&] { return listContact(contact, groups); });
}

bool GGContactListParser::groupStep(const QString &name)
{
    QString refusal;
    if (!AccountsValidator::validateGroupName(false, refusal, name, *controller))
        return false;
    buildGroupIndex();
    if (!groups.value(name)) {
        QSharedPointer<Contact> self;
        new Group(self);
        toGuiThread(self);
        self->blockSignals(true);
        self->setName(name);
        self->blockSignals(false);
        const QSharedPointer<Group> group = self.staticCast<Group>();
        controller->addGroup(group);
        groups.insert(name, group);
    }
    ++groupCount;
    return true;
}

QSharedPointer<MetaContact> GGContactListParser::makeContact(const QString &displayName,
                                                         const QString &number,
                                                         const QString &firstName,
                                                         const QString &lastName)
{
    if (displayName.isEmpty() || number.isEmpty())
        return QSharedPointer<MetaContact>();
    // One look-up tells whether the number is known, and keeps a place for it if not.
    const int knownLogins = contactIndex.loginInternal.size();
    bool &internal = contactIndex.loginInternal[number];
    const bool newLogin = contactIndex.loginInternal.size() != knownLogins;
    if (!newLogin && !internal)
        return QSharedPointer<MetaContact>();
    const QString name = uniqueName(displayName);

    // Nothing is connected to the new objects yet, so what they announce while they are
    // filled reaches no one. An item's announcement of its new owner would travel through
    // the contact's queued relay to no one: it is not sent at all.
    QSharedPointer<ContactItem> imSelf;
    new ImContactItem(imSelf);
    toGuiThread(imSelf);
    const QSharedPointer<ImContactItem> im = imSelf.staticCast<ImContactItem>();
    im->setLogin(number);
    im->setPlugin(accountId);

    QSharedPointer<Contact> contact;
    new MetaContact(contact);
    toGuiThread(contact);
    const QSharedPointer<MetaContact> meta = contact.staticCast<MetaContact>();
    meta->setName(name);
    addQuietly(meta, imSelf);
    if (!firstName.isEmpty() || !lastName.isEmpty()) {
        QSharedPointer<ContactItem> addressSelf;
        new AddressContactItem(addressSelf);
        toGuiThread(addressSelf);
        const QSharedPointer<AddressContactItem> address =
            addressSelf.staticCast<AddressContactItem>();
        address->setFirstName(firstName);
        address->setLastName(lastName);
        addQuietly(meta, addressSelf);
    }
    if (newLogin)
        internal = meta->isInternal();
    return meta;
}

bool GGContactListParser::listContact(const QSharedPointer<MetaContact> &meta,
                                      const QStringList &groupNames)
{
    if (!controller)
        return false;
    buildGroupIndex();
    const QStringList reserved = controller->getBlackListGroups();
    for (const QString &group : groupNames) {
        if (reserved.contains(group))
            continue;
        if (const QSharedPointer<Group> parent = groups.value(group))
            meta->addParent(parent);
    }
    controller->addContact(meta, true);
    ++contactCount;
    return true;
}
