/*
 * Loads the fixture plugin library from the plugins folder beside the test executable and builds
 * accounts from its factory, in the steps the header gives as the loader's. The constructor takes
 * the first file whose name contains "fixtureplugins", loads it, casts its root object to
 * PluginFactory and keeps the factory's PluginInfo list. If any of these steps fails, the factory
 * stays null, isLoaded() is false and both createAccount overloads return a null pointer. The
 * overload that takes properties first writes the account's kind and properties into the Settings
 * singleton under settingsRoot(), and then makes the account with the plain overload.
 */
#include "fixturelibrary.h"

#include <QCoreApplication>
#include <QDir>

#include "Plugin/plugin.h"
#include "Plugin/pluginfactory.h"
#include "Plugin/plugininfo.h"
#include "ieventproxy.h"
#include "ipluginhelper.h"
#include "productinfo.h"
#include "settings.h"

QString FixtureLibrary::protocolPlugin()
{
    return ProductInfo::protocolPluginName();
}

QString FixtureLibrary::settingsRoot(const QString &plugin, const QString &account)
{
    // For plugin "fixturefeed" and account "news" this gives "plugins.fixturefeed.news", and each
    // property key is appended to it after a dot.
    return QStringLiteral("plugins.%1.%2").arg(plugin, account);
}

FixtureLibrary::FixtureLibrary(QPointer<IPluginHelper> helper)
{
    const QDir plugins(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    // Only the first match in QDir's listing is used, and with no match nothing is loaded, so
    // isLoaded() stays false.
    const QStringList files = plugins.entryList({QStringLiteral("*fixtureplugins*")}, QDir::Files);
    if (files.isEmpty())
        return;
    loader.setFileName(plugins.filePath(files.first()));
    // Accounts are deleted later by their event loop, so the code must stay mapped.
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    factory = qobject_cast<PluginFactory *>(loader.instance());
    if (!factory)
        return;
    factory->setPluginHelper(helper);
    infos = factory->getPluginsInfo();
}

FixtureLibrary::~FixtureLibrary()
{
    // The library owns the info objects the factory handed out, so any pointer returned by info()
    // or given to an account through setInfo() dies with it.
    qDeleteAll(infos);
}

PluginInfo *FixtureLibrary::info(const QString &plugin) const
{
    for (PluginInfo *candidate : infos) {
        if (candidate->getName() == plugin)
            return candidate;
    }
    return nullptr;
}

QSharedPointer<Plugin> FixtureLibrary::createAccount(const QString &plugin,
                                                     const QString &account,
                                                     QPointer<IEventProxy> hub)
{
    if (!factory)
        return QSharedPointer<Plugin>();
    const QSharedPointer<Plugin> created = factory->createPlugin(plugin);
    if (!created)
        return created;
    // Root, info and the optional hub connection are all in place before init() runs last; a
    // plugin name the info list lacks gives setInfo a null pointer.
    created->setSettingsRoot(settingsRoot(plugin, account));
    created->setInfo(info(plugin));
    if (hub)
        created->connectToEventProxy(hub);
    created->init();
    return created;
}

QSharedPointer<Plugin> FixtureLibrary::createAccount(const QString &plugin, const QString &account,
                                                     const QVariantMap &properties)
{
    const QString root = settingsRoot(plugin, account);
    Settings &settings = *Settings::getInstance();
    // The kind is written first, so a property named "kind" in the map would overwrite it.
    settings[root + QStringLiteral(".kind")] = plugin;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        settings[root + QLatin1Char('.') + it.key()] = it.value();
    return createAccount(plugin, account);
}

void FixtureLibrary::setHelper(QPointer<IPluginHelper> helper)
{
    if (factory)
        factory->setPluginHelper(helper);
}
