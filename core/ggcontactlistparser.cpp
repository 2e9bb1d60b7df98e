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
    QStringList accepted;
    bool anyLine = false;
    for (const QString &line : qAsConst(lines)) {
        const QStringList fields = line.split(QLatin1Char(';'));
        const int n = fields.size();
        if (n < minimumFields)
            continue;
        const QString number = fields.at(n - 8);
        if (!digits.exactMatch(number))
            continue;
        QStringList groups;
        for (int i = 5; i <= n - 9; ++i) {
            if (!fields.at(i).isEmpty())
                groups.append(fields.at(i));
        }
        for (const QString &group : QStringList(groups)) {
            if (accepted.contains(group))
                continue;
            if (addGroup(group))
                accepted.append(group);
            else
                groups.removeAll(group);
        }
        addItem(fields.at(3), number, fields.at(0), fields.at(1), groups, QString());
        anyLine = true;
    }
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

    QHash<QString, QString> groupNames;
    const QDomElement groups = root.firstChildElement(QStringLiteral("Groups"));
    for (QDomElement group = groups.firstChildElement(QStringLiteral("Group")); !group.isNull();
         group = group.nextSiblingElement(QStringLiteral("Group"))) {
        const QDomElement idElement = group.firstChildElement(QStringLiteral("Id"));
        const QDomElement nameElement = group.firstChildElement(QStringLiteral("Name"));
        if (idElement.isNull() || nameElement.isNull())
            continue;
        const QString id = idElement.firstChild().nodeValue();
        const QString name = nameElement.firstChild().nodeValue();
        if (groupNames.contains(id) || groupNames.values().contains(name))
            continue;
        if (addGroup(name))
            groupNames.insert(id, name);
    }

    for (QDomElement contact = contacts.firstChildElement(QStringLiteral("Contact"));
         !contact.isNull(); contact = contact.nextSiblingElement(QStringLiteral("Contact"))) {
        QStringList names;
        const QDomElement memberships = contact.firstChildElement(QStringLiteral("Groups"));
        for (QDomElement groupId = memberships.firstChildElement(QStringLiteral("GroupId"));
             !groupId.isNull(); groupId = groupId.nextSiblingElement(QStringLiteral("GroupId"))) {
            const QString id = groupId.firstChild().nodeValue();
            if (id.isEmpty() || !groupNames.contains(id))
                continue;
            const QString name = groupNames.value(id);
            if (!names.contains(name))
                names.append(name);
        }
        addItem(textOf(contact, QStringLiteral("ShowName")),
                textOf(contact, QStringLiteral("GGNumber")),
                textOf(contact, QStringLiteral("FirstName")),
                textOf(contact, QStringLiteral("LastName")), names,
                textOf(contact.firstChildElement(QStringLiteral("Avatars")), QStringLiteral("URL")));
    }
    return true;
}

bool GGContactListParser::addGroup(const QString &name)
{
    return inControllerThread([this, name] {
        QString refusal;
        if (!AccountsValidator::validateGroupName(false, refusal, name, *controller))
            return false;
        if (!controller->containsGroupByName(name)) {
            QSharedPointer<Contact> self;
            new Group(self);
            toGuiThread(self);
            self->blockSignals(true);
            self->setName(name);
            self->blockSignals(false);
            controller->addGroup(self.staticCast<Group>());
        }
        ++groupCount;
        return true;
    });
}

bool GGContactListParser::addItem(const QString &displayName, const QString &number,
                                  const QString &firstName, const QString &lastName,
                                  const QStringList &groups, const QString &avatarUrl)
{
    // The export's avatar address is not fetched; the contact's account supplies avatars.
    Q_UNUSED(avatarUrl)
    if (displayName.isEmpty() || number.isEmpty())
        return false;
    return inControllerThread([=] {
        const QSharedPointer<Contact> known = controller->findContactByLogin(number);
        if (known && !known->isInternal())
            return false;
        QString name = displayName;
        for (int counter = 2; controller->containsContactByName(name); ++counter)
            name = QStringLiteral("%1 (%2)").arg(displayName).arg(counter);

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
            if (const QSharedPointer<Group> parent = controller->findGroupByName(group))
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
        ++contactCount;
        return true;
    });
}
