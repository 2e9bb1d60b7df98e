/*
 * Implements the part of a contact item that binds it to an instant-messaging account. The item
 * keeps a plugin id alongside a shared pointer to the account. Either setter rebuilds the id
 * through the subclass's buildId and announces the change as "plugin".
 */
#include "protocolcontactitem.h"

#include "Plugin/accountsloader.h"
#include "Plugin/protocolplugin.h"

ProtocolContactItem::ProtocolContactItem(QSharedPointer<ContactItem> &self, QObject *parent)
    : ContactItem(self, parent)
{
}

ProtocolContactItem::ProtocolContactItem(QSharedPointer<ContactItem> &self, const QString &id,
                                         const QWeakPointer<Contact> &contact,
                                         ProtocolPlugin *plugin, QObject *parent)
    : ContactItem(self, id, contact, parent)
    // The account's owner is the plugin framework's; the item only shares it.
    , plugin(plugin ? plugin->toSharedPointer() : QSharedPointer<ProtocolPlugin>())
{
}

ProtocolContactItem::ProtocolContactItem(QSharedPointer<ContactItem> &self,
                                         const ProtocolContactItem &other)
    : ContactItem(self, other)
    , pluginId(other.pluginId)
    , plugin(other.plugin)
{
}

// The destructor is defined out of line, in this file.
ProtocolContactItem::~ProtocolContactItem() = default;

// The id is kept even when no loaded account matches it, so getStoredPluginId can still return it.
// This call creates the loader singleton if it does not exist yet.
void ProtocolContactItem::setPlugin(const QString &pluginId)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    this->pluginId = pluginId;
    plugin = AccountsLoader::getInstance()->getProtocolAccountById(pluginId);
    // buildId is pure here, so the subclass's override forms the id, and it may read the account
    // that was just bound.
    buildId();
    announce(copy, QStringLiteral("plugin"));
}

// The id is taken from the account, so the id and the pointer always agree after this call.
void ProtocolContactItem::setPlugin(QSharedPointer<ProtocolPlugin> plugin)
{
    const QSharedPointer<AbstractContactItem> copy = changeSnapshot();
    pluginId = plugin ? plugin->getId() : QString();
    this->plugin = plugin;
    buildId();
    announce(copy, QStringLiteral("plugin"));
}

QSharedPointer<ProtocolPlugin> ProtocolContactItem::getPlugin() const
{
    return plugin;
}

QString ProtocolContactItem::getPluginId() const
{
    return pluginId;
}

QString ProtocolContactItem::getStoredPluginId() const
{
    // For example, after setPlugin("x") with no account "x" loaded, this returns "x".
    return plugin ? plugin->getId() : pluginId;
}
