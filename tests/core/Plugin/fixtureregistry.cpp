/*
 * Gives a test case one profile's settings, a PluginHelper bound to the current account registry
 * and a FixtureLibrary that uses that helper. open() must run before reset(), account() and
 * close(), because they use the helper and the library it creates.
 */
#include "fixtureregistry.h"

#include "Plugin/accountsloader.h"
#include "Plugin/pluginhelper.h"
#include "aessettingsdriver.h"
#include "settings.h"

FixtureRegistry::FixtureRegistry() = default;

FixtureRegistry::~FixtureRegistry() = default;

bool FixtureRegistry::open(const QString &profile)
{
    if (!Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())), profile))
        return false;
    helper.reset(new PluginHelper(AccountsLoader::getInstance(), nullptr, nullptr, nullptr,
                                  Settings::getInstance(), nullptr));
    library.reset(new FixtureLibrary(helper.data()));
    return library->isLoaded();
}

QString FixtureRegistry::errorString() const
{
    return library ? library->errorString() : QStringLiteral("no settings");
}

void FixtureRegistry::reset()
{
    AccountsLoader::deleteInstance();
    // Without this the helper would keep pointing at the registry just deleted.
    helper->setAccountsLoader(AccountsLoader::getInstance());
}

void FixtureRegistry::close()
{
    AccountsLoader::deleteInstance();
    delete Settings::getInstance();
}
