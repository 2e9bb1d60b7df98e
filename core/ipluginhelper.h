#ifndef HOLLET_IPLUGINHELPER_H
#define HOLLET_IPLUGINHELPER_H

// Everything a plugin library may reach of the host: its services, the data directory,
// HTML escaping, the installed version and the keys of community services.

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>

class IAccountsLoader;
class IContactsController;
class IDatabase;
class IEventProxy;
class ISettings;
class IWorkerThread;

class IPluginHelper : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IPluginHelper() override = default;

    virtual QPointer<IAccountsLoader> accountsLoader() const = 0;
    virtual QPointer<IContactsController> contactsController() const = 0;
    virtual QPointer<IDatabase> database() const = 0;
    virtual QPointer<IEventProxy> eventProxy() const = 0;
    virtual QPointer<ISettings> settings() const = 0;
    virtual QPointer<IWorkerThread> workerThread() const = 0;
    virtual QDir dataDir() const = 0;
    virtual QString escapeHtmlString(const QString &text) const = 0;
    virtual QString unescapeHtmlString(const QString &text) const = 0;
    // The key of the named community service; empty when none is known.
    virtual QByteArray communityKey(const QString &service) const = 0;
    virtual const char *buildDate() const = 0;
    virtual const char *version() const = 0;
    virtual const char *revision() const = 0;
};

#endif
