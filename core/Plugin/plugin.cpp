/*
 * Implements the account base: one self-owning shared pointer whose deleter defers deletion to the
 * event loop, an error slot guarded by a mutex and announced through connectionOK or
 * connectionError, and property access through the helper's settings to the entry named by the
 * settings root. Every account property call first checks that the helper, the settings and the
 * account's entry all exist, and otherwise does nothing or returns an empty value. A revision
 * counter grows with root changes, clears, removals and stored writes, so readers on other threads
 * can tell when values derived from them may be stale.
 */
#include "Plugin/plugin.h"

#include "Plugin/pluginerror.h"
#include "Plugin/plugininfo.h"
#include "ipluginhelper.h"

#include <isettings.h>
#include <logline.h>

#include <QCoreApplication>

Plugin::Plugin(QPointer<IPluginHelper> helper, QObject *parent)
    : QObject(nullptr), helper(helper)
{
    Q_UNUSED(parent)
    connect(this, &Plugin::initLaterSignal, this, &Plugin::init, Qt::QueuedConnection);
}

Plugin::~Plugin()
{
    LOG_DEBUG() << "Plugin::~Plugin";
}

QSharedPointer<PluginError> Plugin::getError() const
{
    // The copy is taken under the lock because setError() and clearError() may swap the pointer
    // from another thread.
    QMutexLocker locker(&errorMutex);
    return error;
}

void Plugin::setEnabled(bool enabled)
{
    // enabled is atomic, so it may be written and read from different threads without the mutex.
    this->enabled = enabled;
}

bool Plugin::isEnabled() const
{
    return enabled;
}

void Plugin::registerAccount(const QString &, const QString &, void *, void *)
{
}

void Plugin::setSettingsRoot(const QString &root)
{
    settingsRoot = root;
    // Values derived from the old entry, such as the id, are stale from here on.
    ++revision;
}

void Plugin::setInfo(PluginInfo *info)
{
    this->info = info;
}

PluginInfo *Plugin::getInfo() const
{
    return info;
}

QString Plugin::getName() const
{
    return info ? info->getName() : QString();
}

QString Plugin::getSettingsRoot() const
{
    return settingsRoot;
}

QPointer<IPluginHelper> Plugin::getHelper() const
{
    return helper;
}

void Plugin::switchActivation()
{
    // Goes through the virtuals, so a subclass's setEnabled() override sees the switch.
    setEnabled(!isEnabled());
}

void Plugin::initLater()
{
    emit initLaterSignal();
}

bool Plugin::hasError() const
{
    // Asks the virtual getError(), so an override decides.
    return !getError().isNull();
}

namespace {

// The owner's deleter: the account goes in its own thread's event loop. Once the application
// is closing down no loop runs again, and posting while Qt tears down the event queues (a
// queued signal holding the last owner) would dead-lock the process: the account is then left
// to the end of the process.
void deleteLaterUnlessClosingDown(Plugin *plugin)
{
    if (!QCoreApplication::closingDown())
        plugin->deleteLater();
}

} // namespace

QSharedPointer<Plugin> Plugin::toSharedPointer()
{
    // The weak self reference gives back the existing owner while any strong copy of it lives.
    if (QSharedPointer<Plugin> owner = self.toStrongRef())
        return owner;
    // An owner that has gone is not made again: the plugin is being deleted.
    if (ownerMade)
        return QSharedPointer<Plugin>();
    // deleteLater in place of delete; ownerMade makes every call after the owner has gone return
    // null rather than a second owner that would delete the object again.
    QSharedPointer<Plugin> owner(this, deleteLaterUnlessClosingDown);
    self = owner;
    ownerMade = true;
    return owner;
}

QWeakPointer<Plugin> Plugin::toWeakPointer() const
{
    // Null before the first toSharedPointer() call and after the owner has gone.
    return self;
}

void Plugin::validateConnection()
{
    // The base check just declares the connection good and emits connectionOK.
    clearError();
}

void Plugin::clearError()
{
    LOG_DEBUG() << "Plugin::clearError";
    {
        QMutexLocker locker(&errorMutex);
        // Released under the lock, and the signal sent after it, so a directly connected slot may
        // call getError() without blocking on the same mutex.
        error.reset();
    }
    // Sent on every call, even when there was no error before.
    emit connectionOK(toSharedPointer());
}

void Plugin::setError(PluginError *newError)
{
    LOG_DEBUG() << "Plugin::setError" << static_cast<const void *>(newError);
    if (!newError) {
        clearError();
        return;
    }
    // Ownership passes here: the caller must not delete newError afterwards.
    const QSharedPointer<PluginError> stored(newError);
    {
        QMutexLocker locker(&errorMutex);
        error = stored;
    }
    // The signal and the stored field share the error, so it lives while either holds it.
    emit connectionError(toSharedPointer(), stored);
}

// The account guard: the account's own entry, or a null pointer when the helper, the
// settings or the entry is missing.
ISettings *Plugin::accountSettings() const
{
    ISettings *settings = globalSettings();
    // The entry must already exist: after PluginLoader::unload() has removed it, reads give empty
    // values and writes are dropped.
    if (!settings || !settings->contains(settingsRoot))
        return nullptr;
    return settings;
}

ISettings *Plugin::globalSettings() const
{
    if (!helper)
        return nullptr;
    return helper->settings().data();
}

void Plugin::clearProperties()
{
    ISettings *settings = accountSettings();
    if (settings)
        (*settings)[settingsRoot].clear();
    // Counted even when no settings or entry were found.
    ++revision;
}

bool Plugin::hasProperty(const QString &name) const
{
    ISettings *settings = accountSettings();
    return settings && (*settings)[settingsRoot].contains(name);
}

void Plugin::setProperty(const QString &name, const QVariant &value, bool encrypted)
{
    ISettings *settings = accountSettings();
    // Without an entry the write is dropped and not counted.
    if (!settings)
        return;
    SettingsEntry child = (*settings)[settingsRoot][name];
    child = value;
    // The attribute is set or removed on every write, so a plain value written over an encrypted
    // one drops the flag.
    if (encrypted)
        child.setAttribute(QStringLiteral("encrypted"), QStringLiteral("true"));
    else
        child.removeAttribute(QStringLiteral("encrypted"));
    ++revision;
}

bool Plugin::removeProperty(const QString &name)
{
    ISettings *settings = accountSettings();
    const bool removed = settings && (*settings)[settingsRoot].remove(name);
    // Counted whether or not anything was removed.
    ++revision;
    return removed;
}

QVariant Plugin::property(const QString &name) const
{
    ISettings *settings = accountSettings();
    if (!settings)
        return QVariant();
    return (*settings)[settingsRoot][name].value();
}

quint64 Plugin::propertiesRevision() const
{
    return revision;
}

void Plugin::propertiesChangedElsewhere()
{
    // For example, PluginLoader::unload() calls it after removing the account's whole entry.
    ++revision;
}

bool Plugin::hasGlobalProperty(const QString &key) const
{
    ISettings *settings = globalSettings();
    // Keys run from the top of the settings, not from the account's entry; only the helper and the
    // settings must exist.
    return settings && settings->contains(key);
}

QVariant Plugin::globalProperty(const QString &key) const
{
    ISettings *settings = globalSettings();
    if (!settings)
        return QVariant();
    return (*settings)[key].value();
}
