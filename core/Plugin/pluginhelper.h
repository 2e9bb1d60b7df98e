#ifndef HOLLET_PLUGINHELPER_H
#define HOLLET_PLUGINHELPER_H

// The host object handed to plugin libraries: watches the six services without owning
// them, so each getter reads null once its service is gone.

#include "iaccountsloader.h"
#include "icontactscontroller.h"
#include "idatabase.h"
#include "ieventproxy.h"
#include "ipluginhelper.h"
#include "iworkerthread.h"

#include <isettings.h>

class PluginHelper : public IPluginHelper
{
    Q_OBJECT
public:
    PluginHelper(QPointer<IAccountsLoader> accountsLoader,
                 QPointer<IContactsController> contactsController, QPointer<IDatabase> database,
                 QPointer<IEventProxy> eventProxy, QPointer<ISettings> settings,
                 QPointer<IWorkerThread> workerThread);
    ~PluginHelper() override;

    QPointer<IAccountsLoader> accountsLoader() const override;
    QPointer<IContactsController> contactsController() const override;
    QPointer<IDatabase> database() const override;
    QPointer<IEventProxy> eventProxy() const override;
    QPointer<ISettings> settings() const override;
    QPointer<IWorkerThread> workerThread() const override;
    QDir dataDir() const override;
    QString escapeHtmlString(const QString &text) const override;
    QString unescapeHtmlString(const QString &text) const override;
    // Read from the data directory's "communitykeys.json", an object of service names and
    // keys; the repository ships placeholders only.
    QByteArray communityKey(const QString &service) const override;
    const char *buildDate() const override;
    const char *version() const override;
    const char *revision() const override;

    void setAccountsLoader(QPointer<IAccountsLoader> accountsLoader);
    void setContactsController(QPointer<IContactsController> contactsController);
    void setDatabase(QPointer<IDatabase> database);
    void setEventProxy(QPointer<IEventProxy> eventProxy);
    void setSettings(QPointer<ISettings> settings);
    void setWorkerThread(QPointer<IWorkerThread> workerThread);

private:
    QPointer<IAccountsLoader> accountsLoaderPointer;
    QPointer<IContactsController> contactsControllerPointer;
    QPointer<IDatabase> databasePointer;
    QPointer<IEventProxy> eventProxyPointer;
    QPointer<ISettings> settingsPointer;
    QPointer<IWorkerThread> workerThreadPointer;
};

#endif
