#ifndef TESTS_FIXTURELIBRARY_H
#define TESTS_FIXTURELIBRARY_H

// The fixture plugin library, loaded from the plugins/ folder beside the test, and accounts
// made from it the way the loader makes them.

#include <QList>
#include <QPluginLoader>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class IEventProxy;
class IPluginHelper;
class Plugin;
class PluginFactory;
class PluginInfo;

class FixtureLibrary
{
public:
    static QString communityPlugin() { return QStringLiteral("fixturecommunity"); }
    static QString mailboxPlugin() { return QStringLiteral("fixturemailbox"); }
    static QString feedPlugin() { return QStringLiteral("fixturefeed"); }
    static QString blogPlugin() { return QStringLiteral("fixtureblog"); }
    static QString protocolPlugin();
    // The settings key of an account: "plugins.<plugin>.<account>".
    static QString settingsRoot(const QString &plugin, const QString &account);

    explicit FixtureLibrary(QPointer<IPluginHelper> helper);
    ~FixtureLibrary();

    bool isLoaded() const { return factory != nullptr; }
    QString errorString() const { return loader.errorString(); }
    PluginInfo *info(const QString &plugin) const;
    // Settings root, information object, hub connection and init(), in the loader's order.
    QSharedPointer<Plugin> createAccount(const QString &plugin, const QString &account,
                                         QPointer<IEventProxy> hub = QPointer<IEventProxy>());
    // The same after writing the account's kind and properties into the profile's settings.
    QSharedPointer<Plugin> createAccount(const QString &plugin, const QString &account,
                                         const QVariantMap &properties);
    // Hands the factory another host object for the accounts made after it.
    void setHelper(QPointer<IPluginHelper> helper);

private:
    QPluginLoader loader;
    PluginFactory *factory = nullptr;
    QList<PluginInfo *> infos;
};

#endif
