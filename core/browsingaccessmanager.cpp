/*
 * Rewrites the outgoing requests of a network access manager and reports replies that failed
 * because their host was not found. A process-wide host setting, guarded by a mutex, is read once
 * by each manager when it is built. That reading also yields the gadget address to intercept and
 * the empty page to send its requests to instead. Each request then passes through createRequest,
 * which sets the browser identity, changes it or the accepted encoding for certain hosts, and
 * redirects the gadget address. Every finished reply reaches onFinishedRequest through the
 * finished signal.
 */
#include "browsingaccessmanager.h"

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <logline.h>

namespace {

const QByteArray userAgent = QByteArrayLiteral("User-Agent");
const QByteArray browserIdentity = QByteArrayLiteral(
    "Mozilla/5.0 (Windows; U; Windows NT 6.0; pl-PL) AppleWebKit/531.21.8 (KHTML, like Gecko) "
    "Version/4.0.4 Safari/531.21.10");
const QByteArray legacyIdentity = QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 5.0)");
const QString encodingHostWord = QStringLiteral("facebook");

// Holds the hosts last given to setHosts, shared by all threads; the mutex guards each read and
// write of them.
struct HostsSetting
{
    QMutex mutex;
    BrowsingAccessManager::Hosts hosts;
};
// Built on first use, so setHosts may be called before any manager exists.
Q_GLOBAL_STATIC(HostsSetting, hostsSetting)

BrowsingAccessManager::Hosts defaultHosts()
{
    return {QStringLiteral("nk.pl"), QStringLiteral("grono.net"), QStringLiteral("gadgets.nk.pl"),
            QStringLiteral("events.nk.pl"), QStringLiteral("www.velmora.pl")};
}

// The fallback applies field by field, so a setting with only some hosts filled keeps the defaults
// for the rest.
QString orDefault(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

BrowsingAccessManager::Hosts BrowsingAccessManager::hosts()
{
    // Built before the lock is taken, so the lock covers only the copy of the shared setting.
    const Hosts fallback = defaultHosts();
    QMutexLocker lock(&hostsSetting->mutex);
    const Hosts &set = hostsSetting->hosts;
    return {orDefault(set.firstPortal, fallback.firstPortal),
            orDefault(set.secondPortal, fallback.secondPortal),
            orDefault(set.gadgetGateway, fallback.gadgetGateway),
            orDefault(set.eventsService, fallback.eventsService),
            orDefault(set.productWeb, fallback.productWeb)};
}

void BrowsingAccessManager::setHosts(const Hosts &hosts)
{
    QMutexLocker lock(&hostsSetting->mutex);
    hostsSetting->hosts = hosts;
}

BrowsingAccessManager::BrowsingAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
    , rules(hosts())
    , gadgetAddress(QStringLiteral("http://") + rules.gadgetGateway
                    + QStringLiteral("/opensocial/ifr?url=http://") + rules.eventsService
                    + QStringLiteral("/events"))
    , emptyPage(QStringLiteral("http://") + rules.productWeb + QStringLiteral("/empty.html"))
{
    connect(this, &QNetworkAccessManager::finished, this, &BrowsingAccessManager::onFinishedRequest);
}

QNetworkReply *BrowsingAccessManager::createRequest(Operation operation,
                                                    const QNetworkRequest &request,
                                                    QIODevice *outgoingData)
{
    // The caller's request is const, so the headers and the URL are changed on a copy.
    QNetworkRequest adjusted(request);
    adjusted.setRawHeader(userAgent, browserIdentity);
    const QString host = request.url().host();
    if (host.contains(encodingHostWord))
        adjusted.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    // Runs after the general identity is set, so portal hosts end up with the legacy identity
    // instead.
    if (host.contains(rules.firstPortal) || host.contains(rules.secondPortal))
        adjusted.setRawHeader(userAgent, legacyIdentity);
    // Matches anywhere in the full URL text, so a gadget request with further query items is still
    // sent to the empty page.
    if (request.url().toString().contains(gadgetAddress))
        adjusted.setUrl(emptyPage);
    return QNetworkAccessManager::createRequest(operation, adjusted, outgoingData);
}

void BrowsingAccessManager::onFinishedRequest(QNetworkReply *reply)
{
    // Only host-not-found errors are reported; successes and other failures pass without a signal.
    if (reply->error() != QNetworkReply::HostNotFoundError)
        return;
    emit notFoundHost(reply->url());
    LOG_DEBUG() << "emiting not Found Host";
}
