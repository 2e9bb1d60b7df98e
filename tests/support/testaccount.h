#ifndef TESTACCOUNT_H
#define TESTACCOUNT_H

// An instant-messaging account for the tests: a fixed id and protocol, answers set by the
// test (connection, file transfer, authorisation, login, display name, protocol label), and a
// record of the items handed to it and of the operations the rows call on it.

#include <QScopedPointer>

#include <Plugin/protocolinfo.h>
#include <Plugin/protocolplugin.h>

class TestAccount : public ProtocolPlugin
{
    Q_OBJECT
public:
    TestAccount(const QString &id, const QString &protocol);
    ~TestAccount() override;

    // A registered account, owned the way the plugin loader owns one.
    static QSharedPointer<ProtocolPlugin> make(const QString &id, const QString &protocol,
                                               bool registered = true);
    // An unregistered account, typed for the test to script.
    static QSharedPointer<TestAccount> makeScripted(const QString &id,
                                                    const QString &protocol = QStringLiteral("velmora"));

    QStringList added;
    QStringList removed;

    // The answers; login and display name are the id until set.
    bool connected = true;
    bool authorized = true;
    bool sendsFiles = false;
    QString login;
    QString displayName;
    // Gives the account a protocol kind whose label is the text.
    void setLabel(const QString &label);

    // One line per row operation: its name and the items' logins (rooms' names), " | " apart.
    QStringList calls;
    // The items of the last row operation, held weakly: an item holds its account.
    QList<QWeakPointer<ImContactItem>> handed;
    // One line per question: "canSendFile | login" or "isAuthorized | login".
    QStringList asked;

    void dispose() override {}
    void connectToEventProxy(QPointer<IEventProxy>) override {}
    void disconnectFromEventProxy(QPointer<IEventProxy>) override {}
    QString getId() const override { return id; }
    void setEnabled(bool) override {}
    QString getLogin() const override { return login; }
    QString getProtocol() const override { return protocol; }
    QString getDisplayName() const override { return displayName; }
    QSharedPointer<ImContactItem> getOwnContact() override { return {}; }
    void addContactItem(QSharedPointer<ProtocolContactItem> item, bool) override;
    void removeContactItem(QSharedPointer<ProtocolContactItem> item) override;
    ProtocolInfo *getProtocolInfo() override { return info.data(); }
    bool isConnected() const override { return connected; }
    QList<QSharedPointer<ImContactItem>> findContactItemsByAlias(QString) override { return {}; }
    bool isAuthorized(const QString &contact) override;
    bool canSendFile(const QString &contact) override;
    void authorize(QSharedPointer<ImContactItem> item) override;
    void startChat(QSharedPointer<ImContactItem> item) override;
    void startConference(QList<QSharedPointer<ImContactItem>> items) override;
    void joinRoom(QSharedPointer<RoomContactItem> room) override;
    bool isNewAccount() const override { return false; }
    bool isHidden() const override { return false; }

public slots:
    void connect() override {}
    void disconnect() override {}
    void deleteContactFromConference(QSharedPointer<ProtocolPlugin>, QString,
                                     QList<QSharedPointer<ImContactItem>>) override {}
    void composing(QString, bool) override {}

protected slots:
    void init() override {}

private:
    QString id;
    QString protocol;
    QScopedPointer<ProtocolInfo> info;
};

#endif
