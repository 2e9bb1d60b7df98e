/*
 * Keeps one process-wide registry of named page servers, guarded by a mutex, through which code in
 * any thread reaches a server by name. dispatch runs a message on the server in the server's own
 * thread, and attach wires a client object's slots to the server's signals. Each server tracks
 * connected client ids with their page-reset flag, a first-come queue of lock requests, and the
 * holder, where 0 means the page is free. Page work runs only for the holder, and every answer is
 * broadcast as a signal tagged with the client's id.
 */
#include "pageserver.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <logline.h>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, PageServer *> servers;
};
Q_GLOBAL_STATIC(Registry, registry)

} // namespace

PageServer::PageServer(const QString &name, QObject *parent)
    : QObject(parent)
    , name(name)
{
    qRegisterMetaType<PageMap>("PageMap");
    QMutexLocker lock(&registry->mutex);
    // The new server takes the entry over; the earlier one stays alive but can no longer be found
    // by name.
    if (registry->servers.contains(name))
        LOG_WARNING() << "!!! A page server named" << name << "already runs; the new one replaces it";
    registry->servers.insert(name, this);
}

PageServer::~PageServer()
{
    QMutexLocker lock(&registry->mutex);
    // Removes the entry only while it still points here, so destroying a replaced server leaves
    // its replacement registered.
    if (registry->servers.value(name) == this)
        registry->servers.remove(name);
}

QString PageServer::getName() const
{
    return name;
}

quint64 PageServer::getLockHolder() const
{
    return holder;
}

QList<quint64> PageServer::getWaitingClients() const
{
    return waiting;
}

bool PageServer::isConnected(quint64 client) const
{
    return clients.contains(client);
}

bool PageServer::dispatch(const QString &name, std::function<void(PageServer *)> message)
{
    QMutexLocker lock(&registry->mutex);
    PageServer *server = registry->servers.value(name);
    if (!server)
        return false;
    if (server->thread() == QThread::currentThread()) {
        // Only this thread may delete the server, so it outlives the unlocked call.
        lock.unlock();
        message(server);
        return true;
    }
    // Posted while the registry is locked: the server cannot be deleted before the event
    // is queued, and Qt drops the event if the server goes before it runs.
    QMetaObject::invokeMethod(server, [server, message] { message(server); }, Qt::QueuedConnection);
    return true;
}

bool PageServer::attach(const QString &name, QObject *client)
{
    QMutexLocker lock(&registry->mutex);
    PageServer *server = registry->servers.value(name);
    if (!server)
        return false;
    // These are string signatures, so the client must offer slots with exactly these names and
    // arguments. Every attached object receives every answer, and the id says whose it is.
    connect(server, SIGNAL(connected(quint64)), client, SLOT(onServerConnected(quint64)));
    connect(server, SIGNAL(disconnected(quint64)), client, SLOT(onServerDisconnected(quint64)));
    connect(server, SIGNAL(locked(quint64)), client, SLOT(onServerLocked(quint64)));
    connect(server, SIGNAL(unlocked(quint64)), client, SLOT(onServerUnlocked(quint64)));
    connect(server, SIGNAL(pageLoaded(quint64,QUrl)), client, SLOT(onServerPageLoaded(quint64,QUrl)));
    connect(server, SIGNAL(loadProgress(quint64,int)), client, SLOT(onServerLoadProgress(quint64,int)));
    connect(server, SIGNAL(javaScriptResult(quint64,QVariant)), client,
            SLOT(onServerJavaScriptResult(quint64,QVariant)));
    connect(server, SIGNAL(mapReady(quint64,PageMap)), client, SLOT(onServerMapReady(quint64,PageMap)));
    return true;
}

void PageServer::clientConnect(quint64 client, bool resetPage)
{
    // Connecting again only replaces the reset flag, which preparePage receives when this client
    // is granted the lock.
    clients.insert(client, resetPage);
    emit connected(client);
}

void PageServer::clientRequestLock(quint64 client)
{
    if (!clients.contains(client)) {
        LOG_WARNING() << "!!! Lock asked for by a client that is not connected:" << client;
        return;
    }
    // A client that already holds the lock or is already queued is not added again, so each id
    // appears at most once in the queue.
    if (holder == client || waiting.contains(client))
        return;
    // Example: while client 5 holds the lock, a request from 7 leaves waiting as [7] and grantNext
    // returns at once; when 5 unlocks, 7 is granted.
    waiting.append(client);
    grantNext();
}

void PageServer::clientRequestUnlock(quint64 client)
{
    if (holder == client) {
        releaseLock(client);
        emit unlocked(client);
        grantNext();
        return;
    }
    // A client still connecting or still waiting gives up its place; it is told all the same.
    waiting.removeAll(client);
    emit unlocked(client);
}

void PageServer::clientDisconnect(quint64 client)
{
    // Removed from the queue before the lock is handed on, so the leaving client cannot be granted
    // it; no unlocked signal is sent on this path.
    waiting.removeAll(client);
    clients.remove(client);
    if (holder == client) {
        releaseLock(client);
        grantNext();
    }
}

void PageServer::clientGone(quint64 client)
{
    if (holder == client)
        LOG_DEBUG() << "Page client" << client << "went away holding the lock";
    clientDisconnect(client);
}

void PageServer::clientEnableImages(quint64 client, bool enable)
{
    if (acceptsPageWork(client, "enableImages"))
        setImagesEnabled(enable);
}

void PageServer::clientLoad(quint64 client, const QUrl &url)
{
    if (acceptsPageWork(client, "load"))
        load(url);
}

void PageServer::clientSetHtml(quint64 client, const QString &html, const QUrl &baseUrl)
{
    if (acceptsPageWork(client, "setHtml"))
        setHtml(html, baseUrl);
}

void PageServer::clientEvaluateJavaScript(quint64 client, const QString &script)
{
    if (acceptsPageWork(client, "evaluateJavaScript"))
        emit javaScriptResult(client, evaluateJavaScript(script));
}

void PageServer::clientRequestMap(quint64 client, const QStringList &selectors)
{
    if (acceptsPageWork(client, "requestMap"))
        emit mapReady(client, collectMap(selectors));
}

void PageServer::grantNext()
{
    if (holder != 0 || waiting.isEmpty())
        return;
    holder = waiting.takeFirst();
    // The flag stored by clientConnect decides how the page is prepared; an id that is no longer
    // connected gives false.
    preparePage(clients.value(holder));
    emit locked(holder);
}

void PageServer::releaseLock(quint64 client)
{
    if (holder != client)
        return;
    holder = 0;
    releasePage();
}

// Hooks for a subclass that owns a page; without one they do nothing and the queries return empty
// values.
void PageServer::preparePage(bool)
{
}

void PageServer::releasePage()
{
}

void PageServer::setImagesEnabled(bool)
{
}

void PageServer::load(const QUrl &)
{
}

void PageServer::setHtml(const QString &, const QUrl &)
{
}

QVariant PageServer::evaluateJavaScript(const QString &)
{
    return QVariant();
}

PageMap PageServer::collectMap(const QStringList &)
{
    return PageMap();
}

bool PageServer::acceptsPageWork(quint64 client, const char *what) const
{
    // Client 0 is refused even when the page is free, because holder is 0 then and would otherwise
    // match.
    if (client != 0 && client == holder)
        return true;
    LOG_WARNING() << "!!! Page work" << what << "refused: client" << client << "does not hold the lock";
    return false;
}
