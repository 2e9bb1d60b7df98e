// Prints how long the documented start-up takes to have 300 timeout accounts scheduled,
// and how long the shut-down takes. The fixture plugins do no work of their own.

#include <QApplication>
#include <QElapsedTimer>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtCrypto>

#include <baseutils.h>

#include "ContactList/contactscontroller.h"
#include "ContactList/contactsloader.h"
#include "Plugin/accountsloader.h"
#include "Plugin/pluginloader.h"
#include "aessettingsdriver.h"
#include "database.h"
#include "eventproxyfactory.h"
#include "settings.h"
#include "settingshelper.h"
#include "workerthread.h"

namespace {

// 300 feed accounts; the profile name and password serve both creating and opening the key.
constexpr int accountCount = 300;
const QString profile = QStringLiteral("bench");
const QString password = QStringLiteral("bench-password-1");

Settings *openProfile()
{
    QString keyHex;
    // nullptr when the key check fails; otherwise the Settings instance for the profile is
    // created.
    if (SettingsHelper::getLocalSettingsKey(profile, password, keyHex) != 0)
        return nullptr;
    return Settings::createInstance(
        QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, keyHex)), profile);
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    BaseUtils::setProfilesDir(dir.path());

    Settings *settings = openProfile();
    if (!settings) {
        out << "cannot create the profile\n";
        return 1;
    }
    for (int i = 0; i < accountCount; ++i) {
        // Each account gets a login, a local feed address and a first check an hour away.
        SettingsEntry entry = (*settings)[QStringLiteral("plugins.fixturefeed.account%1").arg(i)];
        entry[QStringLiteral("login")] = QStringLiteral("feed%1").arg(i);
        entry[QStringLiteral("url")] = QStringLiteral("http://127.0.0.1/feed%1").arg(i);
        // Far in the future: the benchmark measures scheduling, not checks.
        entry[QStringLiteral("firstCheckDelay")] = 3600000;
    }
    // Saved before the timer starts, so writing the profile is not counted.
    settings->saveXml();
    // Plugin warnings are printed among the figures rather than presented.
    PluginLoader::setWarningPresenter([&out](const QString &text) { out << "warning " << text << '\n'; });

    QElapsedTimer timer;
    // The start-up span covers the event proxy, the database, the plugin loader with five modules
    // and the contacts load.
    timer.start();
    EventProxyFactory::getInstance();
    Database::createInstance(false);
    PluginLoader *loader = PluginLoader::getInstance();
    for (const QString &module : {QStringLiteral("protocol"), QStringLiteral("community"),
                                  QStringLiteral("mailbox"), QStringLiteral("feed"),
                                  QStringLiteral("blog")})
        loader->enableModule(module);
    ContactsLoader::getInstance()->load();
    const qint64 startNs = timer.nsecsElapsed();
    // Counted after the timer is read, so the counting is not in the start-up figure.
    const int scheduled = WorkerThread::getInstance()->getQueuedTasks().size();
    const int accounts = AccountsLoader::getInstance()->getAllAccounts().size();

    timer.restart();
    WorkerThread::deleteInstance();
    PluginLoader::deleteInstance();
    ContactsLoader::deleteInstance();
    ContactsController::deleteInstance();
    Database::deleteInstance();
    // Posted events, then deferred deletions, are run inside the timed span, so objects released
    // with deleteLater count in the shut-down time.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 stopNs = timer.nsecsElapsed();
    // Deleted after the timer is read, so closing the profile is not in the shut-down figure.
    delete settings;

    out << accounts << " accounts loaded, " << scheduled << " periodic tasks scheduled\n";
    out << "start-up to all accounts scheduled: " << startNs / 1e6 << " ms (target < 500 ms)\n";
    out << "shut-down: " << stopNs / 1e6 << " ms (target < 300 ms)\n";
    return 0;
}
