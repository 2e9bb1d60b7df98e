/*
 * Implements the client side of a named page server. Each request is a lambda carrying this
 * handle's client id, passed to the server through PageServer::dispatch. Each answer arrives at a
 * slot that ignores other ids before re-emitting it as this handle's own signal. attached is set
 * only by connectToServer and decides whether the destructor tells the server the client is gone.
 * serverConnected and lockHeld mirror the server's answers and are cleared whenever the server is
 * lost or a disconnect is asked for.
 */
#include "fakewebpage.h"

#include <atomic>

#include <logline.h>

namespace {

// The atomic counter gives each handle in the process its own id, starting at 1, from any thread.
quint64 nextClientId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

FakeWebPage::FakeWebPage(const QString &serverName, QObject *parent)
    : QObject(parent)
    , serverName(serverName)
    , clientId(nextClientId())
{
    // Registers PageMap by name so mapReady can carry it over queued, cross-thread connections.
    qRegisterMetaType<PageMap>("PageMap");
}

FakeWebPage::~FakeWebPage()
{
    // Only a handle that attached tells the server; the id is copied into the lambda because this
    // object is being destroyed.
    if (attached) {
        const quint64 client = clientId;
        PageServer::dispatch(serverName, [client](PageServer *server) { server->clientGone(client); });
    }
}

QString FakeWebPage::getServerName() const
{
    return serverName;
}

quint64 FakeWebPage::getClientId() const
{
    return clientId;
}

bool FakeWebPage::isServerConnected() const
{
    return serverConnected;
}

bool FakeWebPage::hasLock() const
{
    return lockHeld;
}

void FakeWebPage::connectToServer(bool resetPage)
{
    // Attaching is done once; a later call only sends the connect message again.
    if (!attached)
        attached = PageServer::attach(serverName, this);
    const quint64 client = clientId;
    // With no server of that name, the caller hears disconnected() at once instead of waiting for
    // an answer that will not come.
    if (!attached) {
        LOG_WARNING() << "!!! No page server named" << serverName;
        emit disconnected();
        return;
    }
    send([client, resetPage](PageServer *server) { server->clientConnect(client, resetPage); });
}

void FakeWebPage::requestLock()
{
    const quint64 client = clientId;
    send([client](PageServer *server) { server->clientRequestLock(client); });
}

void FakeWebPage::requestUnlock()
{
    const quint64 client = clientId;
    send([client](PageServer *server) { server->clientRequestUnlock(client); });
}

void FakeWebPage::disconnectFromServer()
{
    const quint64 client = clientId;
    // Both flags are cleared at once, without waiting for the server.
    serverConnected = false;
    lockHeld = false;
    // No answer is awaited, so a server that is gone needs no report.
    PageServer::dispatch(serverName, [client](PageServer *server) { server->clientDisconnect(client); });
}

void FakeWebPage::enableImages(bool enable)
{
    const quint64 client = clientId;
    send([client, enable](PageServer *server) { server->clientEnableImages(client, enable); });
}

void FakeWebPage::load(const QUrl &url)
{
    const quint64 client = clientId;
    send([client, url](PageServer *server) { server->clientLoad(client, url); });
}

void FakeWebPage::setHtml(const QString &html, const QUrl &baseUrl)
{
    const quint64 client = clientId;
    send([client, html, baseUrl](PageServer *server) { server->clientSetHtml(client, html, baseUrl); });
}

void FakeWebPage::evaluateJavaScript(const QString &script)
{
    const quint64 client = clientId;
    send([client, script](PageServer *server) { server->clientEvaluateJavaScript(client, script); });
}

void FakeWebPage::requestMap(const QStringList &selectors)
{
    const quint64 client = clientId;
    send([client, selectors](PageServer *server) { server->clientRequestMap(client, selectors); });
}

void FakeWebPage::openUri(const QString &browser, const QString &accountKey,
                          const QString &address, bool flag)
{
    emit uriOpenRequested(browser, accountKey, address, flag);
}

void FakeWebPage::openBrowser(const QString &browser)
{
    emit browserOpenRequested(browser);
}

void FakeWebPage::onServerConnected(quint64 client)
{
    // Answers carry the client id; those meant for another handle are dropped here and in each
    // slot below.
    if (client != clientId)
        return;
    serverConnected = true;
    emit connected();
}

void FakeWebPage::onServerDisconnected(quint64 client)
{
    if (client != clientId)
        return;
    // Losing the server also loses the lock.
    serverConnected = false;
    lockHeld = false;
    emit disconnected();
}

void FakeWebPage::onServerLocked(quint64 client)
{
    if (client != clientId)
        return;
    lockHeld = true;
    emit locked();
}

void FakeWebPage::onServerUnlocked(quint64 client)
{
    if (client != clientId)
        return;
    lockHeld = false;
    emit unlocked();
}

void FakeWebPage::onServerPageLoaded(quint64 client, QUrl url)
{
    if (client == clientId)
        emit pageLoaded(url);
}

void FakeWebPage::onServerLoadProgress(quint64 client, int percent)
{
    if (client == clientId)
        emit loadProgress(percent);
}

void FakeWebPage::onServerJavaScriptResult(quint64 client, QVariant value)
{
    if (client == clientId)
        emit javaScriptResult(value);
}

void FakeWebPage::onServerMapReady(quint64 client, PageMap map)
{
    if (client == clientId)
        emit mapReady(map);
}

bool FakeWebPage::send(std::function<void(PageServer *)> message)
{
    // dispatch returns false when no server of the name is running, and the message is not
    // delivered.
    if (PageServer::dispatch(serverName, std::move(message)))
        return true;
    LOG_WARNING() << "!!! Page server" << serverName << "is gone; message dropped";
    // No answer will come: the client learns at once that it has no server.
    serverConnected = false;
    lockHeld = false;
    emit disconnected();
    return false;
}
