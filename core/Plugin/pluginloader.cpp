/*
 * Finds plugin libraries in the plugins folder next to the executable, registers each plugin's
 * information object under its name, creates accounts from the saved settings and takes accounts,
 * plugins and libraries down again. One process-wide instance is made by the first getInstance(),
 * fills the shared PluginHelper with the services that exist and is deleted by a post-routine at
 * exit. A record per plugin name ties its factory, information object, library file and live
 * accounts together; unloading a whole plugin is deferred to a PluginUnloadCommand on the command
 * queue, which holds a shared lifeline to learn whether the loader still exists. The records are
 * guarded by one mutex, which nested calls take again in the same thread.
 */
#include "Plugin/pluginloader.h"

#include "Command/command.h"
#include "Command/commandfactory.h"
#include "Command/commandqueue.h"
#include "ContactList/contact.h"
#include "ContactList/contactscontroller.h"
#include "ContactList/imcontactitem.h"
#include "Plugin/accountsloader.h"
#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/pluginfactory.h"
#include "Plugin/plugininfo.h"
#include "Plugin/pluginunloadcommand.h"
#include "Plugin/protocolplugin.h"
#include "checktask.h"
#include "database.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "productinfo.h"
#include "settings.h"
#include "workerthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPluginLoader>
#include <QThread>

#include <basesettingshelper.h>
#include <logline.h>

namespace {

void deleteAtExit()
{
    // Runs from Qt's post-routine list while QCoreApplication is being torn down.
    PluginLoader::deleteInstance();
}

void showWarningBox(const QString &text)
{
    // Modal: blocks until the user presses OK.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
    // The text names a library file: never let it be read as markup.
    box.setTextFormat(Qt::PlainText);
    // Closing this box never counts towards quitting the application, even when it is the last
    // window.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.exec();
}

// The class whose information objects make up a module: "community" gives
// "CommunityPluginInfo", an empty name "PluginInfo".
QByteArray moduleInfoClass(const QString &module)
{
    // For example "mailbox" gives "MailboxPluginInfo"; only the first letter is raised.
    QString name = module;
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    // Latin-1 bytes, because QObject::inherits takes the class name as a char pointer.
    return (name + QStringLiteral("PluginInfo")).toLatin1();
}

// Takes the account off the registry list of its kind; false when it is not of that kind.
template <class Kind>
bool removeAs(const QSharedPointer<Plugin> &plugin,
              void (AccountsLoader::*remove)(QSharedPointer<Kind>))
{
    // objectCast is a checked QObject cast; null means the account is of another kind.
    const QSharedPointer<Kind> account = plugin.objectCast<Kind>();
    if (!account)
        return false;
    // The kind is still reported when the registry is gone, so the caller's kind test does not
    // depend on it.
    if (AccountsLoader::hasInstance())
        (AccountsLoader::getInstance()->*remove)(account);
    return true;
}

// An object left behind by a check thread that has ended comes back to this thread, so
// that its deferred deletion can still run.
void reclaim(QObject *object)
{
    // A null thread() means the object's thread has ended; objects still tied to a thread are left
    // where they are.
    if (object && !object->thread())
        object->moveToThread(QThread::currentThread());
}

} // namespace

// Set by getInstance(), cleared by deleteInstance().
PluginLoader *PluginLoader::instance = nullptr;
// Empty unless set, and then warnings go to a message box.
PluginLoader::WarningPresenter PluginLoader::warningPresenter;

PluginLoader::PluginLoader()
    : pluginHelper(QPointer<IAccountsLoader>(), QPointer<IContactsController>(),
                   QPointer<IDatabase>(), QPointer<IEventProxy>(), QPointer<ISettings>(),
                   QPointer<IWorkerThread>())
    , lifeline(std::make_shared<Lifeline>())
    , mutex(lifeline->mutex)
    , homeThread(QThread::currentThread())
{
    // Queued unload commands find the loader through this field; the destructor clears it.
    lifeline->loader = this;
    // The services in the order their constructors need each other.
    const QPointer<IWorkerThread> workerThread = WorkerThread::getInstance();
    const QPointer<ISettings> settings = Settings::getInstance();
    const QPointer<IEventProxy> eventProxy = EventProxyFactory::getInstance();
    // Only the database is checked for existence before it is taken.
    const QPointer<IDatabase> database =
        Database::hasInstance() ? Database::getInstance() : nullptr;
    const QPointer<IContactsController> contactsController = ContactsController::getInstance();
    const QPointer<IAccountsLoader> accountsLoader = AccountsLoader::getInstance();
    pluginHelper.setAccountsLoader(accountsLoader);
    pluginHelper.setContactsController(contactsController);
    pluginHelper.setDatabase(database);
    pluginHelper.setEventProxy(eventProxy);
    pluginHelper.setSettings(settings);
    pluginHelper.setWorkerThread(workerThread);

    // Each candidate is tried in turn; one that fails is logged and skipped.
    const QStringList candidates = discover();
    LOG_DEBUG() << "Library paths:" << QCoreApplication::libraryPaths();
    for (const QString &candidate : candidates)
        loadCandidate(candidate);

    loadOrder();
    // Cleared after loading, so only accounts loaded later raise it.
    newPlugins = false;
}

PluginLoader::~PluginLoader()
{
    QMutexLocker locker(&mutex);
    // Unload commands still queued find no loader from now on.
    lifeline->loader = nullptr;
    // Each unloadLib() call removes the record it was given, so the map shrinks until the loop
    // ends.
    while (!plugins.isEmpty())
        unloadLib(plugins.begin().value());
    // Drops any loader objects still kept for library files.
    libraries.clear();
}

PluginLoader *PluginLoader::getInstance()
{
    if (!instance) {
        // Made before instance is set; instance is then set and the exit hook registered once per
        // process.
        PluginLoader *created = new PluginLoader();
        instance = created;
        // Registered after the contact controller's hook, so at exit the loader goes first.
        static const bool exitHook = [] {
            qAddPostRoutine(deleteAtExit);
            return true;
        }();
        Q_UNUSED(exitHook)
        return instance;
    }
    // Later calls from the loader's own thread fill in services made since; calls from other
    // threads only read the instance.
    if (QThread::currentThread() == instance->homeThread)
        instance->refillHelper();
    return instance;
}

bool PluginLoader::hasInstance()
{
    return instance != nullptr;
}

std::shared_ptr<PluginLoader::Lifeline> PluginLoader::lifelineOfInstance()
{
    // A caller may keep the lifeline past deleteInstance(); its loader field then reads null.
    return instance ? instance->lifeline : std::shared_ptr<Lifeline>();
}

void PluginLoader::deleteInstance()
{
    if (!instance)
        return;
    // The destructor retires every account and clears the lifeline's loader.
    delete instance;
    instance = nullptr;
}

void PluginLoader::setWarningPresenter(WarningPresenter presenter)
{
    // Once set, enableModule() hands failure texts to it instead of opening a box.
    warningPresenter = std::move(presenter);
}

void PluginLoader::loadOrder()
{
    order.clear();
    // The order getPluginsInfo() prefers: the protocol plugin first, then these names; names not
    // registered are skipped, and registered plugins missing here follow in map order.
    order << ProductInfo::protocolPluginName()
          // The community portals.
          << QStringLiteral("fotoklub") << QStringLiteral("kumple") << QStringLiteral("sasiedzi")
          << QStringLiteral("szkolna") << QStringLiteral("pracownia")
          << QStringLiteral("blogowo") << QStringLiteral("znajomi") << QStringLiteral("gwarek")
          << QStringLiteral("rodzinka") << QStringLiteral("studnia")
          << QStringLiteral("pogaduszki") << QStringLiteral("zlotowa")
          << QStringLiteral("velmoramail") << QStringLiteral("velmorablog")
          << QStringLiteral("velmorafeed");
}

bool PluginLoader::hasNewPlugins() const
{
    return newPlugins;
}

void PluginLoader::setNewPlugins(bool newPlugins)
{
    this->newPlugins = newPlugins;
}

// Discovery and registration

QStringList PluginLoader::discover()
{
    // The library file names of the three platforms.
    const QStringList filters = {QStringLiteral("*.dll"), QStringLiteral("lib*.so"),
                                 QStringLiteral("lib*.dylib")};
    // Only the plugins folder beside the executable is searched, not
    // QCoreApplication::libraryPaths().
    const QDir directory(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    QStringList candidates;
    // No plugins folder: no candidates and no error.
    if (!directory.exists())
        return candidates;

    const QStringList files = directory.entryList(filters, QDir::Files, QDir::Unsorted);
    for (const QString &file : files)
        candidates << directory.absoluteFilePath(file);
    const QStringList subdirectories =
        directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : subdirectories) {
        // A folder is skipped when a library of the same name lies beside it, e.g. folder "abc"
        // next to "abc.dll" or "libabc.so", so that plugin is loaded once, from the top level.
        if (files.contains(name + QStringLiteral(".dll"))
            || files.contains(QStringLiteral("lib") + name + QStringLiteral(".so"))
            || files.contains(QStringLiteral("lib") + name + QStringLiteral(".dylib")))
            continue;
        // The folder itself is the candidate; loadCandidate() looks inside it for the library.
        candidates << directory.absoluteFilePath(name);
    }
    // Guards against one path being listed twice.
    candidates.removeDuplicates();
    return candidates;
}

bool PluginLoader::isAcceptableName(const QString &name)
{
    // The name becomes a folder below the profile's plugins/ and a part of settings keys.
    return BaseSettingsHelper::isValidName(name) && !name.contains(QStringLiteral(".."));
}

void PluginLoader::loadCandidate(const QString &candidate)
{
    QString path = candidate;
    const QFileInfo candidateInfo(candidate);
    if (candidateInfo.isDir()) {
        const QString name = candidateInfo.fileName();
        const QDir directory(candidate);
        // For example folder "abc" matches "abc.dll", "abc_x.dll" or "libabc2.so"; with several
        // matches the first in the unsorted listing is used.
        const QStringList matches = directory.entryList(
            {name + QStringLiteral("*.dll"), QStringLiteral("lib") + name + QStringLiteral("*.so"),
             QStringLiteral("lib") + name + QStringLiteral("*.dylib")},
            QDir::Files, QDir::Unsorted);
        if (matches.isEmpty())
            return;
        // The folder joins the library search path, so libraries kept beside the plugin can be
        // found when it loads.
        QCoreApplication::addLibraryPath(candidate);
        path = directory.absoluteFilePath(matches.first());
    }

    // Shared, so the libraries map can hold it and unloadLibrary() can take it out again.
    std::shared_ptr<QPluginLoader> library = std::make_shared<QPluginLoader>(path);
    // Objects made by the library may be deleted after it was let go: keep its code mapped.
    library->setLoadHints(QLibrary::PreventUnloadHint);
    // Failures are logged at debug level only: a bad file in the folder never stops start-up.
    if (!library->load()) {
        LOG_DEBUG().noquote() << QStringLiteral("Cannot load (1) %1 (%2)")
                           .arg(library->fileName(), library->errorString());
        return;
    }
    // Qt makes the root object on the first call; null when that fails.
    QObject *root = library->instance();
    PluginFactory *factory = qobject_cast<PluginFactory *>(root);
    if (!factory) {
        const QString error = root ? QStringLiteral("its root object is no plugin factory")
                                   : library->errorString();
        // Releases the root object; PreventUnloadHint keeps the code mapped.
        library->unload();
        LOG_DEBUG().noquote()
            << QStringLiteral("Cannot load (2) %1 (%2)").arg(library->fileName(), error);
        return;
    }
    // The helper must reach the factory before anything else is asked of it.
    factory->setPluginHelper(QPointer<IPluginHelper>(&pluginHelper));
    const QList<PluginInfo *> infos = factory->getPluginsInfo();
    // An empty list leaves nothing to register, so the library is let go.
    if (infos.isEmpty()) {
        library->unload();
        LOG_DEBUG().noquote() << QStringLiteral("Cannot create %1::PluginInfo from PluginFactory")
                           .arg(library->fileName());
        return;
    }

    int registered = 0;
    // Walked from last to first, so of two entries with the same name the later one is kept; a
    // duplicate of an already registered name or a refused name is deleted here, since the caller
    // owns these objects.
    for (int i = infos.size() - 1; i >= 0; --i) {
        PluginInfo *info = infos.at(i);
        if (plugins.contains(info->getName())
            || !registerInfo(info, factory, root, library->fileName()))
            delete info;
        else
            ++registered;
    }
    // No plugin taken: the library's root goes and the file is not recorded.
    if (registered == 0) {
        library->unload();
        LOG_DEBUG().noquote()
            << QStringLiteral("%1 is disabled or already loaded").arg(library->fileName());
        return;
    }
    // Keyed by the same file name each record stores, so unloadLib() can tell when the last plugin
    // of a file is gone.
    libraries.insert(library->fileName(), library);
    LOG_DEBUG().noquote() << QStringLiteral("Plugin loaded %1").arg(library->fileName());
}

bool PluginLoader::registerInfo(PluginInfo *info, PluginFactory *factory, QObject *root,
                                const QString &fileName)
{
    const QString name = info->getName();
    // For example a name with ".." could reach outside the profile's plugins folder.
    if (!isAcceptableName(name)) {
        LOG_WARNING() << "!!! Refusing the plugin name" << name << "of" << fileName;
        return false;
    }
    // The trailing "/." makes absolutePath() give the libraries folder itself.
    info->setLibPath(
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/libraries/."))
            .absolutePath());
    info->setPluginPath(QFileInfo(fileName).absolutePath());
    // Without base settings the settings path stays empty.
    if (BaseSettings::hasInstance())
        info->setPluginSettingsPath(
            QFileInfo(BaseSettings::file(QStringLiteral("plugins/") + name)).absoluteFilePath());

    PluginData record;
    record.factory = factory;
    record.info = info;
    record.root = root;
    record.fileName = fileName;
    // From here the loader owns info until unloadLib() deletes it.
    plugins.insert(name, record);

    // Registered under the plugin's name; the prototypes stay the plugin's, and
    // unregisterPrototypes() undoes this before the information object goes.
    if (QList<Command *> *prototypes = info->getPrototypes()) {
        CommandFactory *commands = CommandFactory::getInstance();
        for (Command *prototype : *prototypes)
            commands->registerCommand(prototype, name);
    }
    return true;
}

void PluginLoader::refillHelper()
{
    // Only services that exist are taken: nothing is built again once shut-down has begun.
    // Runs in the loader's own thread only: the plugins read the helper from other threads.
    if (!pluginHelper.accountsLoader() && AccountsLoader::hasInstance())
        pluginHelper.setAccountsLoader(AccountsLoader::getInstance());
    if (!pluginHelper.contactsController() && ContactsController::hasInstance())
        pluginHelper.setContactsController(ContactsController::getInstance());
    // May write null again while no database exists.
    if (!pluginHelper.database())
        pluginHelper.setDatabase(Database::hasInstance() ? Database::getInstance() : nullptr);
    // Unlike the others, the event proxy and the settings are asked without an existence check.
    if (!pluginHelper.eventProxy())
        pluginHelper.setEventProxy(EventProxyFactory::getInstance());
    if (!pluginHelper.settings())
        pluginHelper.setSettings(Settings::getInstance());
    if (!pluginHelper.workerThread() && WorkerThread::hasInstance())
        pluginHelper.setWorkerThread(WorkerThread::getInstance());
}

QList<PluginInfo *> PluginLoader::getPluginsInfo() const
{
    // The loader still owns the returned objects, and unloadLib() may delete them later.
    QMutexLocker locker(&mutex);
    QList<PluginInfo *> infos;
    // Ordered names first, then the rest, each object once.
    for (const QString &name : order) {
        const auto found = plugins.constFind(name);
        if (found != plugins.constEnd())
            infos.append(found->info);
    }
    for (const PluginData &record : plugins) {
        if (!infos.contains(record.info))
            infos.append(record.info);
    }
    return infos;
}

// Accounts

void PluginLoader::enableModule(const QString &module)
{
    // For example "community" keeps CommunityPluginInfo objects and any subclass of it, as
    // inherits() matches base classes too.
    const QByteArray infoClass = moduleInfoClass(module);
    // Names, not information objects: while the warning box of a failed account is open, the
    // worker thread may retire a plugin and delete its information object.
    QStringList names;
    {
        QMutexLocker locker(&mutex);
        // getPluginsInfo() locks the same mutex again in this thread.
        for (PluginInfo *info : getPluginsInfo()) {
            if (info->inherits(infoClass.constData()))
                names << info->getName();
        }
    }
    for (const QString &name : qAsConst(names)) {
        Settings *settings = Settings::getInstance();
        // Each child of "plugins.<name>" is one account, loaded from "plugins.<name>.<account>".
        const QStringList accounts = (*settings)[QStringLiteral("plugins.") + name].keys(false);
        for (const QString &account : accounts) {
            LOG_DEBUG().noquote() << QStringLiteral("Loading ") + name;
            // load() reports a factory failure by throwing a QString; any other exception passes
            // on.
            try {
                const QSharedPointer<Plugin> plugin =
                    load(name, QStringLiteral("plugins.%1.%2").arg(name, account), false);
                if (plugin)
                    LOG_DEBUG().noquote() << QStringLiteral("Plugin loaded %1 (true)").arg(name);
                else
                    LOG_DEBUG().noquote() << QStringLiteral("Plugin disabled ") + name;
            } catch (const QString &text) {
                LOG_WARNING().noquote() << text;
                // The failure of one account is shown, and the loop goes on with the next.
                if (warningPresenter)
                    warningPresenter(text);
                else
                    showWarningBox(text);
            }
        }
    }
}

QSharedPointer<Plugin> PluginLoader::load(QString pluginName, QString settingsRoot,
                                          bool noSchedule)
{
    QMutexLocker locker(&mutex);
    const auto found = plugins.find(pluginName);
    // An unknown plugin gives null without throwing.
    if (found == plugins.end())
        return QSharedPointer<Plugin>();
    Settings *settings = Settings::getInstance();
    const SettingsEntry entry = (*settings)[settingsRoot];
    // Accounts marked disabled or removed in the settings are not created; both give null, as an
    // unknown plugin does.
    if (entry.attribute(QStringLiteral("disabled")) == QLatin1String("true"))
        return QSharedPointer<Plugin>();
    if (entry.attribute(QStringLiteral("removed")) == QLatin1String("true"))
        return QSharedPointer<Plugin>();

    PluginData &record = found.value();
    const QSharedPointer<Plugin> plugin = record.factory->createPlugin(pluginName);
    if (!plugin)
        throw QStringLiteral("Cannot create %1 from PluginFactory").arg(record.fileName);

    const QPointer<IEventProxy> hub = pluginHelper.eventProxy();
    try {
        // Listed before init(), so a failing init can be undone by removing it again.
        record.instances.append(plugin);
        plugin->setSettingsRoot(settingsRoot);
        plugin->setInfo(record.info);
        plugin->connectToEventProxy(hub);
        // init() runs here, in the caller's thread; any exception undoes the listing and the proxy
        // link and gives null without rethrowing.
        plugin->init();
    } catch (...) {
        record.instances.removeAll(plugin);
        plugin->disconnectFromEventProxy(hub);
        return QSharedPointer<Plugin>();
    }

    // Set only for the four checked kinds; protocol accounts are not scheduled here.
    QWeakPointer<TimeoutPlugin> scheduled;
    AccountsLoader *registry = AccountsLoader::getInstance();
    // The first matching kind wins, so an account is added to one list only.
    if (const QSharedPointer<BlogPlugin> blog = plugin.objectCast<BlogPlugin>()) {
        registry->addBlogAccount(blog);
        scheduled = blog;
    } else if (const QSharedPointer<CommunityPlugin> community =
                   plugin.objectCast<CommunityPlugin>()) {
        registry->addCommunityAccount(community);
        if (Database::hasInstance()) {
            Database *database = Database::getInstance();
            const QString id = community->getId();
            // The portal row is made once per id: an id below zero means there is none yet.
            if (database->getPortalId(id) < 0)
                database->insertIntoCommunityPortals(id);
        }
        scheduled = community;
    } else if (const QSharedPointer<FeedPlugin> feed = plugin.objectCast<FeedPlugin>()) {
        registry->addFeedAccount(feed);
        scheduled = feed;
    } else if (const QSharedPointer<MailboxPlugin> mailbox = plugin.objectCast<MailboxPlugin>()) {
        registry->addMailboxAccount(mailbox);
        scheduled = mailbox;
    } else if (const QSharedPointer<ProtocolPlugin> protocol =
                   plugin.objectCast<ProtocolPlugin>()) {
        const QSharedPointer<ImContactItem> own = protocol->getOwnContact();
        const QSharedPointer<Contact> contact = own ? own->getContact() : QSharedPointer<Contact>();
        // The account's own contact takes the profile's name.
        if (contact)
            contact->setName(settings->getProfile());
        else
            LOG_WARNING() << "!!! The account" << protocol->getId() << "has no own contact";
        registry->addAccount(protocol);
        // Only protocol accounts raise the flag the constructor cleared.
        if (protocol->isNewAccount())
            newPlugins = true;
    }

    // noSchedule leaves the account unscheduled; with no worker thread nothing is scheduled.
    if (!noSchedule && scheduled && !scheduled.isNull()) {
        // A scheduler that is gone (shut-down) is not started again.
        if (WorkerThread::hasInstance())
            WorkerThread::getInstance()->schedule(scheduled);
    }
    return plugin;
}

void PluginLoader::reinitPlugin(QSharedPointer<Plugin> plugin)
{
    // Returns at once; init() runs later in the plugin's thread.
    plugin->initLater();
}

// Unloading

void PluginLoader::retire(const QSharedPointer<Plugin> &plugin)
{
    // The four checked kinds are tried in order and the first match stops the chain, so the
    // account leaves one list only.
    const bool timeout = removeAs<BlogPlugin>(plugin, &AccountsLoader::removeBlogAccount)
        || removeAs<CommunityPlugin>(plugin, &AccountsLoader::removeCommunityAccount)
        || removeAs<FeedPlugin>(plugin, &AccountsLoader::removeFeedAccount)
        || removeAs<MailboxPlugin>(plugin, &AccountsLoader::removeMailboxAccount);
    // Not a checked kind: tried as a protocol account.
    if (!timeout)
        removeAs<ProtocolPlugin>(plugin, &AccountsLoader::removeAccount);
    const QSharedPointer<TimeoutPlugin> checked = plugin.objectCast<TimeoutPlugin>();
    // Only checked kinds were scheduled, so only they are unscheduled.
    if (timeout && WorkerThread::hasInstance())
        WorkerThread::getInstance()->unschedule(checked.toWeakRef());

    // Cut off from the proxy before dispose() runs.
    plugin->disconnectFromEventProxy(pluginHelper.eventProxy());
    plugin->dispose();

    // Asked before the plugin moves: its tasks lived in the same ended thread.
    const bool orphaned = !plugin->thread();
    // Brings an orphaned account back so its deleteLater() still runs.
    reclaim(plugin.data());
    // The tasks move only when the account itself had lost its thread.
    if (checked && orphaned) {
        reclaim(checked->getCheckTask().data());
        reclaim(checked->getValidateTask().data());
    }
}

bool PluginLoader::unload(QSharedPointer<Plugin> plugin, bool keepSettings, bool unused)
{
    Q_UNUSED(unused)
    QMutexLocker locker(&mutex);
    // An account without its information object cannot be matched to a record, so nothing is done.
    if (!plugin || !plugin->getInfo())
        return false;
    const auto found = plugins.find(plugin->getInfo()->getName());
    if (found == plugins.end())
        return false;
    const QString root = plugin->getSettingsRoot();
    // keepSettings false erases the account's whole entry; an empty root erases nothing.
    if (!keepSettings && !root.isEmpty()) {
        if (Settings *settings = Settings::getInstance())
            settings->remove(root, QDomElement(), true);
        // A presence record still held for the account must ask it for its id again.
        plugin->propertiesChangedElsewhere();
    }
    // Retired while its record still lists it.
    retire(plugin);
    QList<QSharedPointer<Plugin>> &instances = found.value().instances;
    // Removes the first listed pointer to the same object.
    for (int i = 0; i < instances.size(); ++i) {
        if (instances.at(i).data() == plugin.data()) {
            instances.removeAt(i);
            break;
        }
    }
    return true;
}

void PluginLoader::disableModule(const QString &module)
{
    QMutexLocker locker(&mutex);
    const QByteArray infoClass = moduleInfoClass(module);
    for (PluginInfo *info : getPluginsInfo()) {
        if (!info->inherits(infoClass.constData()))
            continue;
        const QString name = info->getName();
        // Each unload() removes the first instance, so the loop ends; contains() first, because
        // plugins[name] would otherwise insert an empty record.
        while (plugins.contains(name) && !plugins[name].instances.isEmpty()) {
            const QSharedPointer<Plugin> first = plugins[name].instances.first();
            LOG_DEBUG() << "Unloading " << first->getName();
            // keepSettings true leaves the accounts' settings for a later enableModule().
            unload(first, true, true);
        }
    }
}

bool PluginLoader::unload(QString pluginName)
{
    QMutexLocker locker(&mutex);
    const auto found = plugins.find(pluginName);
    if (found == plugins.end())
        return false;
    // Its command is on its way already.
    if (retiring.contains(pluginName))
        return true;
    // Hands over to unload(PluginData &), which only queues the removal.
    return unload(found.value());
}

void PluginLoader::unregisterPrototypes(PluginInfo *info)
{
    if (QList<Command *> *prototypes = info->getPrototypes()) {
        CommandFactory *commands = CommandFactory::getInstance();
        for (Command *prototype : *prototypes)
            commands->unregisterCommand(prototype, info->getName());
    }
}

bool PluginLoader::unload(PluginData &record)
{
    QMutexLocker locker(&mutex);
    // The prototypes go at once and the name is marked retiring; the command later removes the
    // plugin through unloadLib(name).
    const QString name = record.info->getName();
    unregisterPrototypes(record.info);
    retiring.insert(name);
    // The command carries the lifeline; if the loader is deleted before it runs, the lifeline's
    // loader reads null.
    CommandQueue::getInstance()->enqueue(
        new PluginUnloadCommand(QPointer<IPluginHelper>(&pluginHelper), name, lifeline));
    return true;
}

bool PluginLoader::unloadLib(const QString &pluginName)
{
    QMutexLocker locker(&mutex);
    // Cleared even for an unknown name, so a later unload(name) queues a new command.
    retiring.remove(pluginName);
    const auto found = plugins.find(pluginName);
    if (found == plugins.end())
        return false;
    return unloadLib(found.value());
}

bool PluginLoader::unloadLib(PluginData &record)
{
    QMutexLocker locker(&mutex);
    const QString name = record.info->getName();
    // Every account is retired before its information object goes.
    while (!record.instances.isEmpty()) {
        const QSharedPointer<Plugin> plugin = record.instances.takeFirst();
        retire(plugin);
    }
    // The prototypes belong to the information object: none may be cloned once it is gone.
    unregisterPrototypes(record.info);
    // The unload command runs on the worker thread while the GUI thread may be walking the
    // information objects (forms, module walks): the object goes when its own thread is free.
    if (record.info->thread() == QThread::currentThread())
        delete record.info;
    else
        record.info->deleteLater();
    // Copied before remove() destroys the record it comes from.
    const QString fileName = record.fileName;
    plugins.remove(name);
    // The library stays while any other plugin of the same file remains; a file with plugins "a"
    // and "b" goes only with the second.
    for (const PluginData &other : qAsConst(plugins)) {
        if (other.fileName == fileName)
            return true;
    }
    return unloadLibrary(fileName);
}

bool PluginLoader::unloadLibrary(const QString &fileName)
{
    // take() removes the entry; an unknown file gives false.
    const std::shared_ptr<QPluginLoader> library = libraries.take(fileName);
    if (!library)
        return false;
    // The code stays mapped (see loadCandidate); the root object goes now.
    return library->unload();
}
