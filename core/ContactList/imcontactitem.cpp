#include "imcontactitem.h"

#include "Plugin/protocolplugin.h"

ImContactItem::ImContactItem(QSharedPointer<ContactItem> &self, QObject *parent)
    : ProtocolContactItem(self, parent)
{
}

ImContactItem::ImContactItem(QSharedPointer<ContactItem> &self, const QString &name,
                             const QString &login, const QString &resource,
                             const QString &description, const QString &statusText,
                             Protocol::State state, const QSharedPointer<AvatarInfo> &avatar,
                             const QWeakPointer<Contact> &contact, ProtocolPlugin *plugin,
                             QObject *parent)
    : ProtocolContactItem(self, QString(), contact, plugin, parent)
    , name(name)
    , login(login)
    , resource(resource)
    , description(description)
    , statusText(statusText)
    , state(state)
    , avatar(avatar)
{
    // The fields are set by now, so the id takes in the login, the resource and the account that
    // the base constructor bound.
    buildId();
}

ImContactItem::ImContactItem(QSharedPointer<ContactItem> &self, const ImContactItem &other)
    : ProtocolContactItem(self, other)
    , name(other.name)
    , login(other.login)
    , resource(other.resource)
    , description(other.description)
    , statusText(other.statusText)
    , state(other.state)
    , avatar(other.avatar)
    , real(other.real)
{
    // The id is rebuilt from the copied fields. This copy also takes the "real" flag, which the
    // field constructor leaves at its default of true.
    buildId();
}

void ImContactItem::buildId()
{
    QString prefix;
    if (const QSharedPointer<ProtocolPlugin> account = getPlugin()) {
        prefix = account->getProtocol();
    } else {
        prefix = getPluginId().section(QLatin1Char(':'), 0, 0);
        if (prefix.isEmpty())
            prefix = QStringLiteral("tarnis");
    }
    QString id = prefix + QStringLiteral("://") + login;
    if (!resource.isEmpty())
        id += QLatin1Char('/') + resource;
    storeId(id);
}

QSharedPointer<AbstractContactItem> ImContactItem::clone()
{
    return snapshotOf(*this);
}

bool ImContactItem::isOffline() const
{
    return state == Protocol::StateUnset || state == Protocol::StateOffline;
}

QString ImContactItem::getStateAsString() const
{
    return Protocol::getStateAsString(state);
}

QString ImContactItem::getIdWithoutResource() const
{
    const QString &id = getId();
    if (resource.isEmpty())
        return id;
    return id.left(id.lastIndexOf(QLatin1Char('/')));
}

QString ImContactItem::getLoginWithResource() const
{
    return resource.isEmpty() ? login : login + QLatin1Char('/') + resource;
}

// The other item must not be null, because it is dereferenced.
bool ImContactItem::equals(const QSharedPointer<ImContactItem> &other) const
{
    return getIdWithoutResource() == other->getIdWithoutResource();
}

bool ImContactItem::equals(const QSharedPointer<ContactItem> &other) const
{
    // The cast gives null for any item that is not an ImContactItem, so phone or room items never
    // compare equal.
    const QSharedPointer<ImContactItem> im = other.dynamicCast<ImContactItem>();
    return im && equals(im);
}

bool ImContactItem::equals(const QString &idOrLogin) const
{
    const QString scheme = QStringLiteral("://");
    const int schemeAt = idOrLogin.indexOf(scheme);
    if (schemeAt >= 0) {
        QString id = idOrLogin;
        if (idOrLogin.indexOf(QLatin1Char('/'), schemeAt + scheme.size()) >= 0)
            id = idOrLogin.left(idOrLogin.lastIndexOf(QLatin1Char('/')));
        return id == getIdWithoutResource();
    }
    const int slash = idOrLogin.lastIndexOf(QLatin1Char('/'));
    return (slash >= 0 ? idOrLogin.left(slash) : idOrLogin) == login;
}

void ImContactItem::setLogin(const QString &login)
{
    // The snapshot must be taken before the write so that announce receives the old state. The id
    // is rebuilt because the login is part of it.
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->login = login;
    buildId();
    announce(copy, QStringLiteral("login"));
}

void ImContactItem::setResource(const QString &resource)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->resource = resource;
    buildId();
    announce(copy, QStringLiteral("resource"));
}

void ImContactItem::setDescription(const QString &description)
{
    // The description is not part of the id, so no rebuild is needed.
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->description = description;
    announce(copy, QStringLiteral("description"));
}

void ImContactItem::setStatusText(const QString &statusText)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->statusText = statusText;
    announce(copy, QStringLiteral("statusText"));
}

// The state is not part of the id. isOffline reads this field.
void ImContactItem::setState(Protocol::State state)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->state = state;
    announce(copy, QStringLiteral("state"));
}

void ImContactItem::setReal(bool real)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->real = real;
    announce(copy, QStringLiteral("real"));
}

void ImContactItem::setAvatar(const QSharedPointer<AvatarInfo> &avatar)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->avatar = avatar;
    announce(copy, QStringLiteral("avatar"));
}
