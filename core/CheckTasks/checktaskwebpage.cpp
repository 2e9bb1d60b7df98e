/*
 * Drives the task's page object through connect, lock, unlock and disconnect with the page server,
 * a small state machine kept in status. A lock request connects first, the connected signal then
 * asks for the lock, and the locked signal marks the page usable. Unlocking asks the server, and
 * the unlocked signal disconnects unless a status handler asked for the page again. A lock asked
 * for while an unlock is pending is remembered in lockAfterUnlock and asked for again afterwards,
 * and finishing or aborting the task gives back any page that is not disconnected.
 */
#include "CheckTasks/checktaskwebpage.h"

#include <fakewebpage.h>
#include <logline.h>
#include <pageprocessor.h>

QString CheckTaskWebPage::serverName()
{
    return QStringLiteral("VelmoraServer");
}

CheckTaskWebPage::CheckTaskWebPage(QWeakPointer<TimeoutPlugin> plugin)
    : PluginCheckTask(plugin)
{
}

CheckTaskWebPage::~CheckTaskWebPage()
{
    // Deletion is deferred until control returns to the event loop.
    if (page)
        page->deleteLater();
}

void CheckTaskWebPage::afterFinish()
{
    // A disconnected page holds no lock, so there is nothing to give back; any other status, even
    // one still connecting, is unlocked before the base class finishes the task.
    if (page && status != PageDisconnected)
        requirePageUnlock();
    PluginCheckTask::afterFinish();
}

void CheckTaskWebPage::afterAbort()
{
    // As in afterFinish, the page is given back before the base class handles the abort.
    if (page && status != PageDisconnected)
        requirePageUnlock();
    PluginCheckTask::afterAbort();
}

void CheckTaskWebPage::setNeedImages(bool need)
{
    needImages = need;
}

bool CheckTaskWebPage::getNeedImages() const
{
    return needImages;
}

CheckTaskWebPage::PageStatus CheckTaskWebPage::getStatus() const
{
    return status;
}

FakeWebPage *CheckTaskWebPage::getWebPage() const
{
    return page;
}

void CheckTaskWebPage::setStatus(PageStatus newStatus)
{
    status = newStatus;
    // Emitted on every call, even without a change, so onWebPageConnected reports PageConnected
    // and then PageLocking as two signals.
    emit statusChanged(newStatus);
}

void CheckTaskWebPage::ensureWebPage()
{
    // The page is made once and reused for every later lock, and its signals are wired only here,
    // so each connection exists once.
    if (page)
        return;
    page = new FakeWebPage(serverName());
    LOG_DEBUG() << "Creating FakeWebPage";
    connect(page, SIGNAL(connected()), this, SLOT(onWebPageConnected()));
    connect(page, SIGNAL(locked()), this, SLOT(onWebPageLocked()));
    connect(page, SIGNAL(unlocked()), this, SLOT(onWebPageUnlocked()));
    // Without a server no answer would ever come; the task must not wait in a step for it.
    connect(page, SIGNAL(disconnected()), this, SLOT(onWebPageDisonnected()));
    // Script results and loaded pages are passed on as this task's own signals.
    connect(page, SIGNAL(javaScriptResult(QVariant)), this, SIGNAL(javaScriptResult(QVariant)));
    connect(page, SIGNAL(pageLoaded(QUrl)), this, SIGNAL(pageLoaded(QUrl)));
}

void CheckTaskWebPage::requirePageLock()
{
    LOG_DEBUG() << "CheckTaskWebPage::requirePageLock";
    ensureWebPage();
    // Only a disconnected page starts a connection; the lock itself is asked for in
    // onWebPageConnected. Statuses already on the way to the lock, or holding it, need nothing
    // more.
    switch (status) {
    case PageDisconnected:
        setStatus(PageConnecting);
        page->connectToServer(true);
        break;
    case PageConnecting:
    case PageConnected:
    case PageLocking:
    case PageLocked:
        break;
    case PageUnlocking:
        // Served once the pending unlock has arrived, instead of being lost.
        LOG_DEBUG() << "Lock asked for while unlocking; asked again after the unlock";
        lockAfterUnlock = true;
        break;
    default:
        LOG_DEBUG() << "Invalid page status for locking:" << int(status);
        break;
    }
}

void CheckTaskWebPage::requirePageUnlock()
{
    LOG_DEBUG() << "CheckTaskWebPage::requirePageUnlock";
    ensureWebPage();
    // An explicit unlock cancels any lock queued during an earlier unlock.
    lockAfterUnlock = false;
    // A disconnected page has nothing to release, and an unlock already pending is not asked for
    // twice.
    if (status == PageDisconnected || status == PageUnlocking)
        return;
    setStatus(PageUnlocking);
    page->requestUnlock();
}

void CheckTaskWebPage::connectPageProcessor(PageProcessor *processor)
{
    ensureWebPage();
    processor->connectToWebPage(*page, true, false);
}

void CheckTaskWebPage::onWebPageConnected()
{
    LOG_DEBUG() << "Connected";
    // A connected signal in any other status is ignored, so only a connection this task asked for
    // leads to a lock request.
    if (status != PageConnecting)
        return;
    setStatus(PageConnected);
    setStatus(PageLocking);
    page->requestLock();
}

void CheckTaskWebPage::onWebPageDisonnected()
{
    LOG_DEBUG() << "Disconnected";
    // A dropped connection also drops a queued lock; a lock needed later starts again from
    // requirePageLock.
    lockAfterUnlock = false;
    setStatus(PageDisconnected);
}

void CheckTaskWebPage::onWebPageLocked()
{
    LOG_DEBUG() << "Locked";
    // Images are set before PageLocked is reported, so a handler of statusChanged already finds
    // the page set up.
    if (status == PageLocking) {
        page->enableImages(getNeedImages());
        setStatus(PageLocked);
        return;
    }
    LOG_DEBUG() << "Ale ja nie prosiłem o locka...";
    // A lock that arrives in any other status was not asked for here and is given back at once.
    requirePageUnlock();
}

void CheckTaskWebPage::onWebPageUnlocked()
{
    LOG_DEBUG() << "Unlocked";
    // The flag is read and cleared before setStatus, since a status handler may call
    // requirePageUnlock, which also changes it.
    const bool lockAgain = lockAfterUnlock;
    lockAfterUnlock = false;
    setStatus(PageDisconnected);
    // A status handler that asked for the page again keeps the connection it is making.
    if (status != PageDisconnected)
        return;
    page->disconnectFromServer();
    // The queued lock runs after the disconnect, so starting from PageDisconnected it opens a
    // fresh connection.
    if (lockAgain)
        requirePageLock();
}
