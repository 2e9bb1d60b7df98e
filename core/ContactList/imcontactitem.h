/*
 * Declares ImContactItem, a ProtocolContactItem that adds a login, a resource, texts, a presence
 * state, an avatar and a "real" flag. The set* methods snapshot, write and announce the change,
 * and the login and resource setters also rebuild the id. The non-const getters hand out
 * references, so writing through them changes a field with no snapshot, no announce and no new id.
 */
#ifndef HOLLET_IMCONTACTITEM_H
#define HOLLET_IMCONTACTITEM_H

// One login on an instant-messaging account, with its presence, description and avatar.

#include "protocolcontactitem.h"

#include "ContactList/avatarinfo.h"
#include "Protocol/protocolstate.h"

class ImContactItem : public ProtocolContactItem
{
    Q_OBJECT
public:
    ImContactItem(QSharedPointer<ContactItem> &self, QObject *parent = nullptr);
    ImContactItem(QSharedPointer<ContactItem> &self, const QString &name, const QString &login,
                  const QString &resource, const QString &description, const QString &statusText,
                  Protocol::State state, const QSharedPointer<AvatarInfo> &avatar,
                  const QWeakPointer<Contact> &contact, ProtocolPlugin *plugin,
                  QObject *parent = nullptr);
    // Copies every field, the "real" flag included, and rebuilds the id.
    ImContactItem(QSharedPointer<ContactItem> &self, const ImContactItem &other);

    void buildId() override;
    QSharedPointer<AbstractContactItem> clone() override;

    const QString &getLogin() const { return login; }
    // A write through this reference leaves the stored id holding the old login until buildId
    // runs.
    QString &getLogin() { return login; }
    const QString &getResource() const { return resource; }
    QString &getResource() { return resource; }
    const QString &getDescription() const { return description; }
    QString &getDescription() { return description; }
    const QString &getStatusText() const { return statusText; }
    QString &getStatusText() { return statusText; }
    Protocol::State getState() const { return state; }
    bool isReal() const { return real; }
    QSharedPointer<AvatarInfo> getAvatar() const { return avatar; }

    // True both for the unset state and for the offline state.
    bool isOffline() const;
    QString getStateAsString() const;
    QString getIdWithoutResource() const;
    // Returns "login/resource", or the bare login when the resource is empty. The protocol prefix
    // is never included.
    QString getLoginWithResource() const;

    // Equal when both name one login on one protocol; resources do not count.
    bool equals(const QSharedPointer<ImContactItem> &other) const;
    bool equals(const QSharedPointer<ContactItem> &other) const;
    // A full id ("protocol://login[/resource]") or a login ("login[/resource]").
    bool equals(const QString &idOrLogin) const;

    void setLogin(const QString &login);
    void setResource(const QString &resource);
    void setDescription(const QString &description);
    void setStatusText(const QString &statusText);
    void setState(Protocol::State state);
    void setReal(bool real);
    void setAvatar(const QSharedPointer<AvatarInfo> &avatar);
    // Does nothing in this class.
    void refreshStatus() {}

private:
    QString name; // kept for the plugins that pass it; nothing here reads it
    QString login;
    QString resource;
    QString description;
    QString statusText;
    // Starts unset, which isOffline counts as offline.
    Protocol::State state = Protocol::StateUnset;
    QSharedPointer<AvatarInfo> avatar;
    // Changed only by setReal and by the copy constructor.
    bool real = true;
};

#endif
