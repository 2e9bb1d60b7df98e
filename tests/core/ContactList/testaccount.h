/*
 * Answers every ProtocolPlugin query with a fixed value, and every other hook does nothing. The
 * one id also serves as login and display name. The account always reports connected, authorizes
 * anyone, sends no files, and has no own contact or protocol info. Only addContactItem and
 * removeContactItem have an effect: each appends the item's id to the public added or removed
 * list, which tests read directly. The base class gets a null helper, and make is the way an
 * account reaches AccountsLoader.
 */
#ifndef TESTACCOUNT_H
#define TESTACCOUNT_H

// An instant-messaging account for the contact-list tests: a fixed id and protocol, and a
// record of the items handed to it and withdrawn from it.

#include <Plugin/protocolplugin.h>

class TestAccount : public ProtocolPlugin
{
    Q_OBJECT
public:
    TestAccount(const QString &id, const QString &protocol)
        : ProtocolPlugin(QPointer<IPluginHelper>())
        , id(id)
        , protocol(protocol)
    {
    }

    // A registered account, owned the way the plugin loader owns one.
    static QSharedPointer<ProtocolPlugin> make(const QString &id, const QString &protocol,
                                               bool registered = true);

    // Ids are appended in call order and duplicates are kept. Nothing here clears either list, and
    // the bool passed to addContactItem is not recorded.
    QStringList added;
    QStringList removed;

    void dispose() override {}
    void connectToEventProxy(QPointer<IEventProxy>) override {}
    void disconnectFromEventProxy(QPointer<IEventProxy>) override {}
    QString getId() const override { return id; }
    void setEnabled(bool) override {}
    QString getLogin() const override { return id; }
    QString getProtocol() const override { return protocol; }
    QString getDisplayName() const override { return id; }
    QSharedPointer<ImContactItem> getOwnContact() override { return {}; }
    void addContactItem(QSharedPointer<ProtocolContactItem> item, bool) override;
    void removeContactItem(QSharedPointer<ProtocolContactItem> item) override;
    ProtocolInfo *getProtocolInfo() override { return nullptr; }
    bool isConnected() const override { return true; }
    QList<QSharedPointer<ImContactItem>> findContactItemsByAlias(QString) override { return {}; }
    bool isAuthorized(const QString &) override { return true; }
    bool canSendFile(const QString &) override { return false; }
    void authorize(QSharedPointer<ImContactItem>) override {}
    void startChat(QSharedPointer<ImContactItem>) override {}
    void startConference(QList<QSharedPointer<ImContactItem>>) override {}
    void joinRoom(QSharedPointer<RoomContactItem>) override {}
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
};

#endif
