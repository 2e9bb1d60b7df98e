/*
 * Gives every community account its shared behaviour: an id made from the portal name of the
 * plugin's CommunityPluginInfo and the subclass's login, a direct link from retrievedEvent to the
 * event proxy, a mood task handed to the helper's worker thread, and an authorisation window
 * reached through one process-wide factory object. The window signal is connected lazily, once per
 * account, on the first showAuthorizationWindow() call that finds a factory, so
 * setAuthorizationWindowFactory() must come before it for any window to appear. The mood,
 * login-script, token and page hooks are empty defaults that subclasses may override.
 */
#include "Plugin/communityplugin.h"

#include "Plugin/communityplugininfo.h"
#include "checktask.h"
#include "ieventproxy.h"
#include "ipluginhelper.h"
#include "iworkerthread.h"
#include "settings.h"

#include <logline.h>

// One for all community accounts; a QPointer, so it reads null once the factory object is deleted.
QPointer<QObject> CommunityPlugin::authorizationWindowFactory;

CommunityPlugin::CommunityPlugin(QPointer<IPluginHelper> helper, QObject *parent)
    : TimeoutPlugin(helper, parent)
{
}

CommunityPlugin::~CommunityPlugin() = default;

QString CommunityPlugin::getId() const
{
    // For example, portal "abc" and login "jan" give "abc::jan"; without an information object the
    // id starts with "::".
    return getPortalName() + QStringLiteral("::") + getLogin();
}

void CommunityPlugin::connectToEventProxy(QPointer<IEventProxy> proxy)
{
    // The base class connects its own check signals first; the direct connection runs the proxy's
    // slot in the emitting thread, during the emit.
    TimeoutPlugin::connectToEventProxy(proxy);
    QObject::connect(
        this,
        SIGNAL(retrievedEvent(QSharedPointer<CommunityEvent::Event>,QSharedPointer<CommunityPlugin>)),
        proxy.data(),
        SLOT(onRetrievedCommunityEvent(QSharedPointer<CommunityEvent::Event>,QSharedPointer<CommunityPlugin>)),
        Qt::DirectConnection);
}

QString CommunityPlugin::getPortalName() const
{
    // Null both when no information object was set or it has been deleted (Plugin holds it in a
    // QPointer) and when it is of another kind.
    const auto *info = qobject_cast<CommunityPluginInfo *>(getInfo());
    return info ? info->getPortalName() : QString();
}

QString CommunityPlugin::getAuthorizationJSLogin()
{
    return QString();
}

QUrl CommunityPlugin::getAuthenticateTokenUrl()
{
    return QUrl();
}

void CommunityPlugin::enqueueSetMoodTask(QWeakPointer<CheckTask> task)
{
    const QPointer<IPluginHelper> helper = getHelper();
    // The helper and its worker thread are both guarded pointers and may already be gone during
    // shut-down.
    IWorkerThread *scheduler = helper ? helper->workerThread().data() : nullptr;
    if (!scheduler) {
        LOG_WARNING() << "!!! No scheduler for the mood of" << getId();
        return;
    }
    scheduler->schedule(task, 0, 60000, true);
}

QSharedPointer<CommunityPlugin> CommunityPlugin::toSharedPointer()
{
    // Shares the one owner Plugin::toSharedPointer() made; the unchecked staticCast holds because
    // this object is a CommunityPlugin, and a gone owner gives null.
    return Plugin::toSharedPointer().staticCast<CommunityPlugin>();
}

QPointer<QObject> CommunityPlugin::getAuthorizationWindowFactory()
{
    return authorizationWindowFactory;
}

void CommunityPlugin::setAuthorizationWindowFactory(QObject *factory)
{
    // Accounts already connected stay connected to the old factory, since their per-account flag
    // is never reset.
    if (authorizationWindowFactory != factory)
        authorizationWindowFactory = factory;
}

void CommunityPlugin::fixZeroTime(QDateTime &dateTime)
{
    // Only hour and minute are checked: 00:00:37 becomes 00:00:37.100, while 00:01 and a null
    // date-time are left as they are.
    if (!dateTime.isNull() && dateTime.time().hour() == 0 && dateTime.time().minute() == 0)
        dateTime = dateTime.addMSecs(100);
}

void CommunityPlugin::fixZeroTime(QTime &time, const QString &text)
{
    // Goes by the text alone: "00:00" moves the time by 100 ms, but "0:00" or "00:00:00" does not.
    if (text == QLatin1String("00:00"))
        time = time.addMSecs(100);
}

void CommunityPlugin::getMood()
{
}

void CommunityPlugin::setMood(QString)
{
}

void CommunityPlugin::showAuthorizationWindow()
{
    LOG_DEBUG() << "showAuthorizationWindow()";
    const Settings *settings = Settings::getInstance();
    // In offline mode nothing is connected or emitted.
    if (settings && settings->isOffline())
        return;
    // With no factory yet, nothing is connected and the flag stays false, so a later call tries
    // again.
    if (!authorizationWindowConnected && authorizationWindowFactory) {
        // Queued: the factory's slot runs in its own thread's event loop, and the shared pointer
        // in the call keeps the account alive until then.
        QObject::connect(this, SIGNAL(showAuthorizationWindow(QSharedPointer<CommunityPlugin>)),
                         authorizationWindowFactory.data(),
                         SLOT(showAuthorizationWindow(QSharedPointer<CommunityPlugin>)),
                         Qt::QueuedConnection);
        authorizationWindowConnected = true;
    }
    // If the owner is gone, toSharedPointer() gives null and the slot receives a null pointer.
    emit showAuthorizationWindow(toSharedPointer());
}

void CommunityPlugin::onAuthorizationPageLoaded(QUrl)
{
}

void CommunityPlugin::onAuthorizationWindowClose()
{
}
