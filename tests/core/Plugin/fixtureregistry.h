#ifndef TESTS_FIXTUREREGISTRY_H
#define TESTS_FIXTUREREGISTRY_H

// A profile's settings without a key, the fixture plugin library and a fresh account
// registry for each test: what the tests of the registry and of its readers share.

#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include "fixturelibrary.h"

class PluginHelper;
class Plugin;

class FixtureRegistry
{
public:
    FixtureRegistry();
    ~FixtureRegistry();

    // Opens the profile's settings and loads the library; false with errorString() if not.
    bool open(const QString &profile);
    QString errorString() const;
    // An empty registry in place of the last one; the library's accounts are made for it.
    void reset();
    // Deletes the registry and the settings.
    void close();

    // An account of the plugin with these properties, not yet registered.
    template <class T>
    QSharedPointer<T> account(const QString &plugin, const QString &key, const QVariantMap &properties)
    {
        return library->createAccount(plugin, key, properties).template staticCast<T>();
    }

private:
    QScopedPointer<PluginHelper> helper;
    QScopedPointer<FixtureLibrary> library;
};

#endif
