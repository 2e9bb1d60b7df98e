/*
 * A protocol account whose answers the test scripts. make builds one behind a shared pointer and,
 * unless asked not to, registers it with the accounts loader. Each row operation adds a text line
 * to calls and keeps its items weakly in handed. isAuthorized and canSendFile log to asked and
 * return the flags the test set. Contact items added or removed are recorded by their ids.
 */
#include "testaccount.h"

#include <ContactList/imcontactitem.h>
#include <ContactList/protocolcontactitem.h>
#include <ContactList/roomcontactitem.h>
#include <Plugin/accountsloader.h>

namespace {

// A protocol kind known only by its label.
class LabelledProtocol : public ProtocolInfo
{
public:
    explicit LabelledProtocol(const QString &label)
        : ProtocolInfo(QStringLiteral("test"), label, QString(), 0)
    {
    }
    // Accepts every login and leaves the second argument untouched.
    bool checkLogin(const QString &, QString *) override { return true; }
};

QString loginOf(const QSharedPointer<ImContactItem> &item)
{
    return item ? item->getLogin() : QStringLiteral("null");
}

} // namespace

TestAccount::TestAccount(const QString &id, const QString &protocol)
    : ProtocolPlugin(QPointer<IPluginHelper>())
    , login(id)
    , displayName(id)
    , id(id)
    , protocol(protocol)
{
}

TestAccount::~TestAccount() = default;

QSharedPointer<ProtocolPlugin> TestAccount::make(const QString &id, const QString &protocol,
                                                 bool registered)
{
    const QSharedPointer<ProtocolPlugin> account = (new TestAccount(id, protocol))->toSharedPointer();
    // Registration hands the loader the same shared pointer the caller gets back.
    if (registered)
        AccountsLoader::getInstance()->addAccount(account);
    return account;
}

QSharedPointer<TestAccount> TestAccount::makeScripted(const QString &id, const QString &protocol)
{
    // The static cast holds because make always constructs a TestAccount.
    return make(id, protocol, false).staticCast<TestAccount>();
}

void TestAccount::setLabel(const QString &label)
{
    // Replaces any earlier protocol kind. Until this is called, getProtocolInfo returns null,
    // since a QScopedPointer starts empty.
    info.reset(new LabelledProtocol(label));
}

void TestAccount::addContactItem(QSharedPointer<ProtocolContactItem> item, bool)
{
    // Only the id is kept. The second argument is ignored.
    added.append(item->getId());
}

void TestAccount::removeContactItem(QSharedPointer<ProtocolContactItem> item)
{
    removed.append(item->getId());
}

bool TestAccount::isAuthorized(const QString &contact)
{
    asked << QStringLiteral("isAuthorized | ") + contact;
    return authorized;
}

bool TestAccount::canSendFile(const QString &contact)
{
    asked << QStringLiteral("canSendFile | ") + contact;
    return sendsFiles;
}

void TestAccount::authorize(QSharedPointer<ImContactItem> item)
{
    // handed is replaced, not extended, so it holds only the last operation's items.
    handed = {item};
    calls << QStringLiteral("authorize | ") + loginOf(item);
}

void TestAccount::startChat(QSharedPointer<ImContactItem> item)
{
    handed = {item};
    calls << QStringLiteral("startChat | ") + loginOf(item);
}

void TestAccount::startConference(QList<QSharedPointer<ImContactItem>> items)
{
    // Each shared pointer is turned into a weak one as it is copied, so the account keeps no item
    // alive.
    handed = QList<QWeakPointer<ImContactItem>>(items.cbegin(), items.cend());
    QStringList logins;
    for (const QSharedPointer<ImContactItem> &item : items)
        logins << loginOf(item);
    calls << QStringLiteral("startConference | ") + logins.join(QStringLiteral(", "));
}

void TestAccount::joinRoom(QSharedPointer<RoomContactItem> room)
{
    // A null room is written as "null" and is never dereferenced.
    calls << QStringLiteral("joinRoom | ") + (room ? room->getRoom() : QStringLiteral("null"));
}
