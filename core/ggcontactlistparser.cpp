#include "ggcontactlistparser.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegExp>
#include <QTextCodec>
#include <QTextStream>

#include <logline.h>

#include "ContactList/addresscontactitem.h"
#include "ContactList/contactscontroller.h"
#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "Plugin/accountsvalidator.h"

namespace {

const qint64 maximumFileSize = 5000000;
const int minimumFields = 13;
// Steps that go to the controller's thread in one trip: enough to spare the import most
// of its waits for that thread, few enough to keep each trip short there.
const int stepsPerTrip = 128;

QString textOf(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name).firstChild().nodeValue();
}

template <class T>
void toGuiThread(const QSharedPointer<T> &object)
{
    object->moveToThread(QCoreApplication::instance()->thread());
}

} // namespace

GGContactListParser::GGContactListParser(const QString &fileName, const QString &accountId,
                                         ContactsController *controller)
    : fileName(fileName)
    , accountId(accountId)
    , controller(controller ? controller : ContactsController::getInstance())
{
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
    if (!controller)
        return false;
    if (QThread::currentThread() == controller->thread())
        return step();
    bool result = false;
    QMetaObject::invokeMethod(controller.data(), step, Qt::BlockingQueuedConnection, &result);
    return result;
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

    const QRegExp digits(QStringLiteral("[0-9]*"));
    // Group names accepted so far; read and written only by the queued steps.
    QSet<QString> accepted;
    bool anyLine = false;
    for (const QString &line : qAsConst(lines)) {
        const QStringList fields = line.split(QLatin1Char(';'));
        const int n = fields.size();
        if (n < minimumFields)
            continue;
        const QString number = fields.at(n - 8);
        if (!digits.exactMatch(number))
            continue;
        QStringList candidates;
        for (int i = 5; i <= n - 9; ++i) {
            if (!fields.at(i).isEmpty())
                candidates.append(fields.at(i));
        }
        queueStep([this, &accepted, candidates, number, display = fields.at(3),
                   first = fields.at(0), last = fields.at(1)] {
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
            contactStep(display, number, first, last, groups);
        });
        anyLine = true;
    }
    runQueuedSteps();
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
        queueStep([this, &groupNames, &recordedNames, id = idElement.firstChild().nodeValue(),
                   name = nameElement.firstChild().nodeValue()] {
            if (groupNames.contains(id) || recordedNames.contains(name) || !groupStep(name))
                return;
            groupNames.insert(id, name);
            recordedNames.insert(name);
        });
    }
    runQueuedSteps();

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
        queueStep([this, names, display = textOf(contact, QStringLiteral("ShowName")),
                   number = textOf(contact, QStringLiteral("GGNumber")),
                   first = textOf(contact, QStringLiteral("FirstName")),
                   last = textOf(contact, QStringLiteral("LastName"))] {
            contactStep(display, number, first, last, names);
        });
    }
    runQueuedSteps();
    return true;
}

void GGContactListParser::queueStep(std::function<void()> step)
{
    queuedSteps.append(std::move(step));
    if (queuedSteps.size() >= stepsPerTrip)
        runQueuedSteps();
}

void GGContactListParser::runQueuedSteps()
{
    const QList<std::function<void()>> steps = std::move(queuedSteps);
    queuedSteps.clear();
    if (steps.isEmpty())
        return;
    inControllerThread([&steps] {
        for (const std::function<void()> &step : steps)
            step();
        return true;
    });
}

void GGContactListParser::buildIndex()
{
    if (index.built)
        return;
    index.built = true;
    for (const QSharedPointer<Group> &group : controller->getGroups()) {
        if (!index.groups.contains(group->getName()))
            index.groups.insert(group->getName(), group);
    }
    for (const QSharedPointer<Contact> &contact : controller->getContacts()) {
        index.contactNames.insert(contact->getName());
        if (!contact->inherits("MetaContact"))
            continue;
        for (const QSharedPointer<ImContactItem> &item :
             contact.staticCast<MetaContact>()->getItems<ImContactItem>()) {
            if (!index.loginInternal.contains(item->getLogin()))
                index.loginInternal.insert(item->getLogin(), contact->isInternal());
        }
    }
}

QString GGContactListParser::uniqueName(const QString &displayName)
{
    if (!index.contactNames.contains(displayName))
        return displayName;
    // Names are only ever added during the import, so every counter below the one kept
    // for this display name stays taken.
    int &counter = index.nextCounter[displayName];
    counter = qMax(counter, 2);
    QString name;
    do {
        name = QStringLiteral("%1 (%2)").arg(displayName).arg(counter++);
    } while (index.contactNames.contains(name));
    return name;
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
    return inControllerThread([=] {
        return contactStep(displayName, number, firstName, lastName, groups);
    });
}

bool GGContactListParser::groupStep(const QString &name)
{
    QString refusal;
    if (!AccountsValidator::validateGroupName(false, refusal, name, *controller))
        return false;
    buildIndex();
    if (!index.groups.value(name)) {
        QSharedPointer<Contact> self;
        new Group(self);
        toGuiThread(self);
        self->blockSignals(true);
        self->setName(name);
        self->blockSignals(false);
        const QSharedPointer<Group> group = self.staticCast<Group>();
        controller->addGroup(group);
        index.groups.insert(name, group);
    }
    ++groupCount;
    return true;
}

bool GGContactListParser::contactStep(const QString &displayName, const QString &number,
                                      const QString &firstName, const QString &lastName,
                                      const QStringList &groups)
{
    if (displayName.isEmpty() || number.isEmpty())
        return false;
    buildIndex();
    const auto known = index.loginInternal.constFind(number);
    if (known != index.loginInternal.constEnd() && !known.value())
        return false;
    const QString name = uniqueName(displayName);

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
    meta->addItem(imSelf);
    for (const QString &group : groups) {
        if (controller->getBlackListGroups().contains(group))
            continue;
        if (const QSharedPointer<Group> parent = index.groups.value(group))
            meta->addParent(parent);
    }
    if (!firstName.isEmpty() || !lastName.isEmpty()) {
        QSharedPointer<ContactItem> addressSelf;
        new AddressContactItem(addressSelf);
        toGuiThread(addressSelf);
        const QSharedPointer<AddressContactItem> address =
            addressSelf.staticCast<AddressContactItem>();
        address->setFirstName(firstName);
        address->setLastName(lastName);
        meta->addItem(addressSelf);
    }
    controller->addContact(contact, true);
    index.contactNames.insert(name);
    if (!index.loginInternal.contains(number))
        index.loginInternal.insert(number, contact->isInternal());
    ++contactCount;
    return true;
}
