/*
 * Hands plugin libraries the host's services, each held as a QPointer so its getter reads null
 * once that service is deleted, and lets the loader fill in services made later through the
 * setters. The other calls forward to BaseUtils for the data directory, HTML escaping and build
 * information, and communityKey() reads one key from a JSON file in that data directory. Nothing
 * here owns or creates a service.
 */
#include "Plugin/pluginhelper.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <baseutils.h>
#include <logline.h>

PluginHelper::PluginHelper(QPointer<IAccountsLoader> accountsLoader,
                           QPointer<IContactsController> contactsController,
                           QPointer<IDatabase> database, QPointer<IEventProxy> eventProxy,
                           QPointer<ISettings> settings, QPointer<IWorkerThread> workerThread)
    : accountsLoaderPointer(accountsLoader),
      contactsControllerPointer(contactsController),
      databasePointer(database),
      eventProxyPointer(eventProxy),
      settingsPointer(settings),
      workerThreadPointer(workerThread)
{
}

PluginHelper::~PluginHelper() = default;

QPointer<IAccountsLoader> PluginHelper::accountsLoader() const
{
    return accountsLoaderPointer;
}

QPointer<IContactsController> PluginHelper::contactsController() const
{
    return contactsControllerPointer;
}

QPointer<IDatabase> PluginHelper::database() const
{
    return databasePointer;
}

QPointer<IEventProxy> PluginHelper::eventProxy() const
{
    return eventProxyPointer;
}

QPointer<ISettings> PluginHelper::settings() const
{
    return settingsPointer;
}

QPointer<IWorkerThread> PluginHelper::workerThread() const
{
    return workerThreadPointer;
}

QDir PluginHelper::dataDir() const
{
    return QDir(BaseUtils::getDataDir());
}

QString PluginHelper::escapeHtmlString(const QString &text) const
{
    return BaseUtils::escapeHtmlString(text, false);
}

QString PluginHelper::unescapeHtmlString(const QString &text) const
{
    return BaseUtils::unescapeHtmlString(text);
}

QByteArray PluginHelper::communityKey(const QString &service) const
{
    // The file is read afresh on every call; nothing is cached.
    QFile file(dataDir().filePath(QStringLiteral("communitykeys.json")));
    // A missing file, invalid JSON and a missing key all give the same empty result, told apart
    // only by the logged warning.
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARNING() << "!!! No community keys:" << file.fileName();
        return QByteArray();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error leaves the document null, so isObject() also catches invalid JSON; a valid
    // top-level array is refused the same way.
    if (!document.isObject()) {
        LOG_WARNING() << "!!! Unreadable community keys:" << file.fileName()
                      << error.errorString();
        return QByteArray();
    }
    // For example {"svc": "abc"} with service "svc" gives the bytes "abc"; a number or an absent
    // key fails the isString() check.
    const QJsonValue key = document.object().value(service);
    if (!key.isString()) {
        LOG_WARNING() << "!!! No community key for" << service;
        return QByteArray();
    }
    return key.toString().toUtf8();
}

const char *PluginHelper::buildDate() const
{
    // The pointers come straight from BaseUtils, which keeps them.
    return BaseUtils::getBuildDate();
}

const char *PluginHelper::version() const
{
    return BaseUtils::getVersion();
}

const char *PluginHelper::revision() const
{
    return BaseUtils::getRevision();
}

void PluginHelper::setAccountsLoader(QPointer<IAccountsLoader> accountsLoader)
{
    // Each setter replaces the pointer without locking, and a null argument clears the service;
    // the loader calls them only from its own thread.
    accountsLoaderPointer = accountsLoader;
}

void PluginHelper::setContactsController(QPointer<IContactsController> contactsController)
{
    contactsControllerPointer = contactsController;
}

void PluginHelper::setDatabase(QPointer<IDatabase> database)
{
    databasePointer = database;
}

void PluginHelper::setEventProxy(QPointer<IEventProxy> eventProxy)
{
    eventProxyPointer = eventProxy;
}

void PluginHelper::setSettings(QPointer<ISettings> settings)
{
    settingsPointer = settings;
}

void PluginHelper::setWorkerThread(QPointer<IWorkerThread> workerThread)
{
    workerThreadPointer = workerThread;
}
