/*
 * Runs the announcements of a background-checked account around each run of its check task.
 * startCheck, the three finishCheck endings and dropQueuedCheck emit signals that
 * connectToEventProxy wires to the event hub. Every ending also emits checkEnded, carrying the
 * postponement flag that postponeCheck may set from another thread. init reads the check timing
 * from the account's properties and prepares both tasks. validateConnection hands the validation
 * task to the scheduler.
 */
#include "Plugin/timeoutplugin.h"

#include "Plugin/pluginerror.h"
#include "checktask.h"
#include "ieventproxy.h"
#include "ipluginhelper.h"
#include "iworkerthread.h"

#include <logline.h>

TimeoutPlugin::TimeoutPlugin(QPointer<IPluginHelper> helper, QObject *parent)
    : Plugin(helper, parent)
{
}

TimeoutPlugin::~TimeoutPlugin() = default;

void TimeoutPlugin::dispose()
{
    LOG_DEBUG() << "TimeoutPlugin::dispose";
    const QPointer<IPluginHelper> helper = getHelper();
    // The helper may already be gone; a null proxy then makes disconnectFromEventProxy do nothing.
    disconnectFromEventProxy(helper ? helper->eventProxy() : QPointer<IEventProxy>());
}

void TimeoutPlugin::connectToEventProxy(QPointer<IEventProxy> proxy)
{
    IEventProxy *hub = proxy.data();
    // Direct connections run the hub's slot in the emitting thread before emit returns, so the hub
    // has handled each step before the check goes on.
    QObject::connect(this, SIGNAL(checkStarted(QSharedPointer<TimeoutPlugin>)), hub,
                     SLOT(onCheckStarted(QSharedPointer<TimeoutPlugin>)), Qt::DirectConnection);
    QObject::connect(this, SIGNAL(checkFinished(QSharedPointer<TimeoutPlugin>)), hub,
                     SLOT(onCheckFinished(QSharedPointer<TimeoutPlugin>)), Qt::DirectConnection);
    QObject::connect(this, SIGNAL(checkCancelled(QSharedPointer<TimeoutPlugin>)), hub,
                     SLOT(onCheckCancelled(QSharedPointer<TimeoutPlugin>)),
                     Qt::DirectConnection);
    // The connection results are relayed as the hub's own signals, signal to signal, with the
    // default connection type.
    QObject::connect(this, SIGNAL(connectionError(QSharedPointer<Plugin>,QSharedPointer<PluginError>)),
                     hub, SIGNAL(connectionError(QSharedPointer<Plugin>,QSharedPointer<PluginError>)));
    QObject::connect(this, SIGNAL(connectionOK(QSharedPointer<Plugin>)), hub,
                     SIGNAL(connectionOK(QSharedPointer<Plugin>)));
}

void TimeoutPlugin::disconnectFromEventProxy(QPointer<IEventProxy> proxy)
{
    // Cuts every connection from this account to the hub at once, the three slots and both relayed
    // signals alike.
    if (proxy)
        QObject::disconnect(this, nullptr, proxy.data(), nullptr);
}

QString TimeoutPlugin::getOldName() const
{
    return oldName;
}

void TimeoutPlugin::setOldName(const QString &name)
{
    oldName = name;
}

void TimeoutPlugin::startCheck()
{
    // A postponement belongs to the run it was raised for. Raised after that run had already
    // ended (from a thread of its own), it would make this run's end look postponed.
    givingWay = false;
    // Hands listeners a shared pointer, so the account stays alive while they hold it.
    emit checkStarted(toTimeoutPointer());
}

void TimeoutPlugin::finishCheckOK()
{
    LOG_DEBUG() << "TimeoutPlugin::finishCheckOK";
    // The old error is cleared before checkFinished, so listeners never see a past run's error on
    // a good run.
    clearError();
    const QSharedPointer<TimeoutPlugin> self = toTimeoutPointer();
    emit checkFinished(self);
    endCheck(self);
}

void TimeoutPlugin::finishCheckError(const QString &message)
{
    LOG_DEBUG() << "TimeoutPlugin::finishCheckError" << message;
    // The error is set before checkFinished, so a listener that reads it sees this run's message.
    setError(new PluginError(message, toWeakPointer()));
    const QSharedPointer<TimeoutPlugin> self = toTimeoutPointer();
    emit checkFinished(self);
    endCheck(self);
}

void TimeoutPlugin::finishCheckWithoutStatus()
{
    LOG_DEBUG() << "TimeoutPlugin::finishCheckWithoutStatus";
    const QSharedPointer<TimeoutPlugin> self = toTimeoutPointer();
    // checkCancelled comes first, so the hub knows there is no status before it sees the run end
    // like the other two endings.
    emit checkCancelled(self);
    emit checkFinished(self);
    endCheck(self);
}

void TimeoutPlugin::postponeCheck()
{
    // Only sets the flag; endCheck reports it and clears it as the run ends.
    givingWay = true;
}

void TimeoutPlugin::dropQueuedCheck()
{
    LOG_DEBUG() << "TimeoutPlugin::dropQueuedCheck" << getId();
    // There was no run, so nothing was postponed.
    emit checkEnded(toTimeoutPointer(), false);
}

void TimeoutPlugin::endCheck(const QSharedPointer<TimeoutPlugin> &self)
{
    // exchange reads and clears in one atomic step, so a postponement is reported once. For
    // example, postponeCheck sets true, then the run ends with checkEnded(self, true) and the flag
    // is false again.
    emit checkEnded(self, givingWay.exchange(false));
}

int TimeoutPlugin::getFirstCheckDelay() const
{
    // The field is atomic, so this read needs no lock while init() stores it.
    return firstCheckDelay;
}

int TimeoutPlugin::getCheckInterval() const
{
    return checkInterval;
}

bool TimeoutPlugin::isOnlyLastEventToCompare() const
{
    return onlyLastEventToCompare;
}

void TimeoutPlugin::setOnlyLastEventToCompare(bool only)
{
    onlyLastEventToCompare = only;
}

void TimeoutPlugin::validateConnection()
{
    const QPointer<IPluginHelper> helper = getHelper();
    // There is no scheduler when the helper is gone or has no worker thread.
    IWorkerThread *scheduler = helper ? helper->workerThread().data() : nullptr;
    if (!scheduler) {
        LOG_WARNING() << "!!! No scheduler to validate the account" << getId();
        return;
    }
    // The scheduler gets only a weak reference, so its queue alone does not keep the task alive.
    scheduler->enqueue(getValidateTask().toWeakRef(), true);
}

void TimeoutPlugin::init()
{
    LOG_DEBUG() << "TimeoutPlugin::init";
    // For example, an unset property keeps 60000 ms, and a property "120000" gives 120000.
    firstCheckDelay = readTiming(QStringLiteral("firstCheckDelay"), defaultFirstCheckDelay);
    checkInterval = readTiming(QStringLiteral("checkInterval"), defaultCheckInterval);
    // A plugin that offers no task is told about rather than trusted: the account stays
    // loaded, but without its checks.
    if (const QSharedPointer<CheckTask> check = getCheckTask())
        check->init();
    else
        LOG_WARNING() << "!!! The account" << getId() << "has no check task";
    // The validation task is handled like the check task: it is initialised if it exists,
    // otherwise a warning is logged.
    if (const QSharedPointer<CheckTask> validate = getValidateTask())
        validate->init();
    else
        LOG_WARNING() << "!!! The account" << getId() << "has no validation task";
}

int TimeoutPlugin::readTiming(const QString &name, int fallback) const
{
    // Reads the account's property of that name. An unset one gives a null QVariant.
    const QVariant value = property(name);
    // A value that is no number counts as 0, so the check is due at once.
    return value.isNull() ? fallback : value.toInt();
}

QSharedPointer<TimeoutPlugin> TimeoutPlugin::toTimeoutPointer()
{
    // staticCast makes no type check. It holds because this object is a TimeoutPlugin.
    return toSharedPointer().staticCast<TimeoutPlugin>();
}
