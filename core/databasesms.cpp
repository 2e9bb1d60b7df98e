// Sent SMS.

#include "database.h"

#include <QMutexLocker>
#include <QSqlError>

#include <logline.h>

#include "ContactList/contactscontroller.h"
#include "ContactList/metacontact.h"
#include "ContactList/phonecontactitem.h"

// Binds the values in the same order as the columns in the statement. Returns false when the
// database is closed; otherwise it returns whatever execute reports.
bool Database::insertSms(QString number, QString content, int date)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    CachedQuery query =
        prepared(QStringLiteral("INSERT INTO sms(number, content, date) values(?,?,?)"));
    query.addBindValue(number);
    query.addBindValue(content);
    query.addBindValue(date);
    return execute(query);
}

// An empty argument returns every stored message. Otherwise the argument is first matched as a
// number, and only when that gives no rows is it tried as a meta contact name. Each row holds id,
// number, content and date as strings.
QList<QStringList> Database::getSms(QString numberOrName)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return {};
    CachedQuery query = prepared(
        numberOrName.isEmpty()
            ? QStringLiteral("SELECT id, number, content, date FROM sms")
            : QStringLiteral("SELECT id, number, content, date FROM sms WHERE number = ?"));
    if (!numberOrName.isEmpty())
        query.addBindValue(numberOrName);
    if (!execute(query))
        return {};
    const QList<QStringList> messages = readRows(query);
    if (!messages.isEmpty())
        return messages;

    // Not a number with messages: the name of a meta contact, whose numbers are looked up.
    const QSharedPointer<MetaContact> contact =
        ContactsController::getInstance()->findContactByName(numberOrName).dynamicCast<MetaContact>();
    if (!contact)
        return {};
    const QList<QSharedPointer<PhoneContactItem>> phones = contact->getItems<PhoneContactItem>();
    if (phones.isEmpty())
        return {};
    // With two phone numbers the loop leaves "... WHERE number = ? OR number = ? OR", and chop(3)
    // drops the trailing " OR". The numbers are then bound in the same order as the phones list.
    QString statement = QStringLiteral("SELECT id, number, content, date FROM sms WHERE");
    for (int i = 0; i < phones.size(); ++i)
        statement += QStringLiteral(" number = ? OR");
    statement.chop(3);
    CachedQuery numbers = prepared(statement);
    for (const QSharedPointer<PhoneContactItem> &phone : phones)
        numbers.addBindValue(phone->getNumber());
    numbers.exec();
    // Failure is detected from the driver's error text rather than a return value. It is logged
    // and gives an empty list.
    if (!numbers.lastError().databaseText().isEmpty()) {
        LOG_DEBUG() << "Last error:" << numbers.lastError().databaseText();
        return {};
    }
    return readRows(numbers);
}

QStringList Database::getSmsNumbers()
{
    const QMutexLocker locker(&mutex);
    QStringList numbers;
    if (!isOpen())
        return numbers;
    // DISTINCT yields each number once, however many messages it has.
    CachedQuery query = prepared(QStringLiteral("SELECT DISTINCT number FROM sms"));
    if (!execute(query))
        return numbers;
    while (query.next())
        numbers << query.value(0).toString();
    return numbers;
}

bool Database::deleteSms(int smsId)
{
    const QMutexLocker locker(&mutex);
    if (!isOpen())
        return false;
    // Returns false when the database is closed or the statement fails.
    CachedQuery query = prepared(QStringLiteral("DELETE FROM sms WHERE id=?"));
    query.addBindValue(smsId);
    return execute(query);
}
