#ifndef HOLLET_PLUGINLOADER_H
#define HOLLET_PLUGINLOADER_H

// Finds and keeps the plugin libraries, makes one account object per configured account
// and takes accounts, modules and whole plugins away again.

#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "Plugin/pluginhelper.h"

class Plugin;
class PluginFactory;
class PluginInfo;
class QPluginLoader;
class QThread;

class PluginLoader
{
public:
    // One registered plugin.
    struct PluginData
    {
        PluginFactory *factory = nullptr;
        PluginInfo *info = nullptr; // owned
        QList<QSharedPointer<Plugin>> instances;
        QObject *root = nullptr;
        QString fileName;
    };

    // What an unload command keeps of the loader that queued it: the loader's lock, and the
    // loader until its destruction begins. Outlives the loader.
    struct Lifeline
    {
        QRecursiveMutex mutex;
        PluginLoader *loader = nullptr;
    };

    // Shows the text of a failed account to the user; the default is a modal warning box.
    using WarningPresenter = std::function<void(const QString &text)>;

    static PluginLoader *getInstance();
    // Whether a loader exists; never makes one.
    static bool hasInstance();
    // The lifeline of the loader that exists now; null when there is none. Never makes one.
    static std::shared_ptr<Lifeline> lifelineOfInstance();
    static void deleteInstance();
    // An empty presenter restores the warning box.
    static void setWarningPresenter(WarningPresenter presenter);

    void loadOrder();
    bool hasNewPlugins() const;
    void setNewPlugins(bool newPlugins);

    void enableModule(const QString &module);
    // Throws a QString when the plugin's factory makes no account.
    QSharedPointer<Plugin> load(QString pluginName, QString settingsRoot, bool noSchedule);
    void reinitPlugin(QSharedPointer<Plugin> plugin);

    bool unload(QSharedPointer<Plugin> plugin, bool keepSettings, bool unused);
    void disableModule(const QString &module);
    // Retires a plugin: its prototypes go now, the rest on the worker thread.
    bool unload(QString pluginName);
    bool unload(PluginData &record);
    bool unloadLib(PluginData &record);
    // The unload command's step: the record is looked up now; false when it has gone.
    bool unloadLib(const QString &pluginName);

    // Registered plugins, the known ones first in load order.
    QList<PluginInfo *> getPluginsInfo() const;

private:
    PluginLoader();
    ~PluginLoader();
    Q_DISABLE_COPY(PluginLoader)

    static QStringList discover();
    static bool isAcceptableName(const QString &name);
    void loadCandidate(const QString &candidate);
    // Registers the information object, owned from then on; false, and nothing kept, for
    // a name that cannot be a folder and a part of settings keys.
    bool registerInfo(PluginInfo *info, PluginFactory *factory, QObject *root,
                      const QString &fileName);
    void refillHelper();
    void unregisterPrototypes(PluginInfo *info);
    // Registry, scheduler, hub and dispose: every way out of an account goes through here.
    void retire(const QSharedPointer<Plugin> &plugin);
    bool unloadLibrary(const QString &fileName);

    QHash<QString, PluginData> plugins;
    // One Qt plugin loader per library file: Qt unloads only through the object that loaded.
    QHash<QString, std::shared_ptr<QPluginLoader>> libraries;
    QStringList order;
    PluginHelper pluginHelper;
    bool newPlugins = false;
    // Plugins whose unload command is queued.
    QSet<QString> retiring;
    const std::shared_ptr<Lifeline> lifeline;
    // The worker thread runs unloadLib while the GUI thread uses the table.
    QRecursiveMutex &mutex;
    // The services are filled into the helper in this thread only.
    QThread *const homeThread;

    static PluginLoader *instance;
    static WarningPresenter warningPresenter;
};

#endif
