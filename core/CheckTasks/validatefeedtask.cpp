/*
 * Checks a feed or blog account's address with one GET through a network manager made on the first
 * start. start sends the request and remembers it as pendingReply; onNetworkReply judges only that
 * reply, follows a redirect by sending a new request, and otherwise ends the task with finishOK or
 * finishError. abort and cancel clear pendingReply before stopping the reply, so its later
 * finished signal is ignored. The message for an address that is not a feed depends on whether the
 * task checks a blog.
 */
#include "CheckTasks/validatefeedtask.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <logline.h>

#include "Plugin/basefeedplugin.h"

namespace {

// Redirects followed per validation: the sixth one ends it with an error.
constexpr int maxRedirects = 5;

QString forLog(const QUrl &url)
{
    return url.toString(QUrl::RemovePassword);
}

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

ValidateFeedTask::ValidateFeedTask(QWeakPointer<BaseFeedPlugin> plugin)
    : PluginCheckTask(QWeakPointer<TimeoutPlugin>(plugin))
    , feedPlugin(plugin)
{
}

ValidateFeedTask::~ValidateFeedTask()
{
    LOG_DEBUG() << "destruktor validate feed task";
    // Deletion is deferred until control returns to the event loop.
    if (manager)
        manager->deleteLater();
}

QString ValidateFeedTask::toString() const
{
    // Log lines never carry the password of an address.
    return QLatin1String("ValidateFeedTask(") + forLog(getUrl()) + QLatin1Char(')');
}

QUrl ValidateFeedTask::getUrl() const
{
    // A plugin already destroyed gives an empty QUrl.
    const QSharedPointer<BaseFeedPlugin> account = feedPlugin.toStrongRef();
    if (!account)
        return QUrl();
    QString text = account->getUrl();
    if (!text.startsWith(QLatin1String("https://")) && !text.startsWith(QLatin1String("http://")))
        text.prepend(QLatin1String("http://"));
    return QUrl(text);
}

void ValidateFeedTask::setBlogCheckTask(bool blog)
{
    blogCheckTask = blog;
}

void ValidateFeedTask::start()
{
    markAsStarted();
    if (!manager) {
        // The manager is made on the first start and reused; every reply it finishes reaches
        // onNetworkReply.
        manager = new QNetworkAccessManager();
        connect(manager, SIGNAL(finished(QNetworkReply*)), this, SLOT(onNetworkReply(QNetworkReply*)));
    }
    // The earlier reply is forgotten before abort(), so its finished signal fails the reply !=
    // pendingReply test instead of ending the new validation.
    if (pendingReply) {
        QNetworkReply *earlier = pendingReply;
        pendingReply = nullptr;
        earlier->abort();
    }
    // Each start allows a fresh count of redirects.
    redirectCount = 0;
    sendRequest(getUrl());
}

void ValidateFeedTask::abort()
{
    // With no request in flight there is nothing to stop, and the task is not finished here.
    if (!pendingReply)
        return;
    // Forgotten first: the reply that abort() finishes at once is then no verdict of its own.
    QNetworkReply *reply = pendingReply;
    pendingReply = nullptr;
    reply->abort();
    finishError(connectionError());
}

void ValidateFeedTask::cancel()
{
    if (!pendingReply)
        return;
    // Forgotten first, so a pre-empted validation ends without status, not as an error.
    QNetworkReply *reply = pendingReply;
    pendingReply = nullptr;
    reply->close();
    finishWithoutStatus();
}

void ValidateFeedTask::onNetworkReply(QNetworkReply *reply)
{
    // Every finished reply is freed later, including stale ones from an aborted, cancelled or
    // restarted request.
    reply->deleteLater();
    // Only the reply this task is waiting for gives a verdict.
    if (reply != pendingReply)
        return;
    // Cleared before judging, so a later abort or cancel does nothing; a redirect sets it again in
    // sendRequest.
    pendingReply = nullptr;
    const QNetworkReply::NetworkError error = reply->error();
    LOG_DEBUG() << int(error);
    // Transport errors are judged before the HTTP status: an unknown host and missing content get
    // messages of their own, and anything else is a connection error.
    if (error != QNetworkReply::NoError) {
        LOG_DEBUG() << "reply error != noError";
        if (error == QNetworkReply::HostNotFoundError)
            finishError(QCoreApplication::translate("ValidateFeedTask", "Nieznany serwer"));
        else if (error == QNetworkReply::ContentNotFoundError)
            finishError(notFeedMessage());
        else
            finishError(connectionError());
        return;
    }
    // A reply without a status attribute reads 0 here and passes this test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        finishError(connectionError());
        return;
    }
    LOG_DEBUG() << "redirect";
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!target.isEmpty()) {
        LOG_DEBUG() << "redirect to url (before resolution): " << forLog(target);
        const QUrl resolved = reply->request().url().resolved(target);
        LOG_DEBUG() << "redirect to url (after resolution): " << forLog(resolved);
        ++redirectCount;
        // A feed address may only lead to other web addresses, never to local files.
        if (redirectCount <= maxRedirects && isWebScheme(resolved)) {
            sendRequest(resolved);
            return;
        }
        finishError(QCoreApplication::translate(
            "ValidateFeedTask", "Serwer przekierowuje żądanie w sposób uniemożliwiający jego zrealizowanie"));
        return;
    }
    LOG_DEBUG() << "normal reply";
    // Example: "application/rss+xml; charset=utf-8" gives "application/rss+xml". A missing header
    // gives an empty type, which matches none of the feed types.
    const QString mediaType =
        reply->header(QNetworkRequest::ContentTypeHeader).toString().split(QLatin1Char(';')).constFirst();
    LOG_DEBUG() << mediaType;
    static const QStringList feedTypes = {
        QStringLiteral("text/xml"), QStringLiteral("application/xml"),
        QStringLiteral("application/atom+xml"), QStringLiteral("application/rss+xml")};
    if (feedTypes.contains(mediaType))
        finishOK();
    else
        finishError(notFeedMessage());
}

void ValidateFeedTask::sendRequest(const QUrl &url)
{
    // The new reply replaces pendingReply, so only the latest request of a redirect chain is
    // answered.
    pendingReply = manager->get(QNetworkRequest(url));
}

QString ValidateFeedTask::notFeedMessage() const
{
    // setBlogCheckTask chooses which of the two messages an address that is not a feed gets.
    return blogCheckTask
        ? QCoreApplication::translate("ValidateFeedTask", "Podany adres nie jest poprawnym adresem bloga")
        : QCoreApplication::translate("ValidateFeedTask", "Podany adres nie wskazuje na kanał RSS bądź Atom");
}

QString ValidateFeedTask::connectionError() const
{
    return QCoreApplication::translate("QObject", "Błąd połączenia");
}
