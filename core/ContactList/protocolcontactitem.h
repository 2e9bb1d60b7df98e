#ifndef HOLLET_PROTOCOLCONTACTITEM_H
#define HOLLET_PROTOCOLCONTACTITEM_H

// A contact item that lives on an instant-messaging account; it shares the account's
// ownership while it is bound to it.

#include "contactitem.h"

class ProtocolPlugin;

class ProtocolContactItem : public ContactItem
{
    Q_OBJECT
public:
    ProtocolContactItem(QSharedPointer<ContactItem> &self, QObject *parent = nullptr);
    ProtocolContactItem(QSharedPointer<ContactItem> &self, const QString &id,
                        const QWeakPointer<Contact> &contact, ProtocolPlugin *plugin,
                        QObject *parent = nullptr);
    ProtocolContactItem(QSharedPointer<ContactItem> &self, const ProtocolContactItem &other);
    ~ProtocolContactItem() override;

    // Binds the loaded account of that id, or none when no such account is loaded.
    virtual void setPlugin(const QString &pluginId);
    // Binds the given account; a null pointer unbinds and clears the plugin id.
    virtual void setPlugin(QSharedPointer<ProtocolPlugin> plugin);
    virtual QSharedPointer<ProtocolPlugin> getPlugin() const;
    virtual QString getPluginId() const;
    virtual void buildId() = 0;

    // The id the contacts file stores: the bound account's, else the stored plugin id.
    QString getStoredPluginId() const;

private:
    QString pluginId;
    QSharedPointer<ProtocolPlugin> plugin;
};

#endif
