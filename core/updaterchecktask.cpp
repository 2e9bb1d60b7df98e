#include "updaterchecktask.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <logline.h>
#include <updaterhelper.h>

UpdaterCheckTask::UpdaterCheckTask()
    : server(UpdaterHelper::updateServer())
{
}

UpdaterCheckTask::~UpdaterCheckTask() = default;

QString UpdaterCheckTask::toString() const
{
    return QStringLiteral("UpdaterCheckTask");
}

void UpdaterCheckTask::start()
{
    const QString request = UpdaterHelper::updateRequest(true);
    LOG_DEBUG() << request;
    // The request text is path and query; scheme, host and port are the configured server's.
    const QUrl target = server.resolved(QUrl(QLatin1Char('/') + request));
    const int id = ++lastId;
    QNetworkReply *reply = client.get(QNetworkRequest(target));
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { onReplyFinished(id, reply); });
    currentReply = reply;
    // An earlier request still out is left alone; its answer no longer matches.
    requestId = id;
}

void UpdaterCheckTask::abort()
{
    requestId = 0;
    if (currentReply)
        currentReply->abort();
}

void UpdaterCheckTask::cancel()
{
    abort();
}

bool UpdaterCheckTask::isRunning() const
{
    return requestId != 0;
}

void UpdaterCheckTask::onReplyFinished(int id, QNetworkReply *reply)
{
    reply->deleteLater();
    if (id != requestId)
        return;
    lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    lastBody = reply->readAll();
    // A transfer that failed below HTTP; an HTTP status is the parser's to judge.
    const bool transferFailed = reply->error() != QNetworkReply::NoError && lastStatus == 0;
    onFinished(id, transferFailed);
}

void UpdaterCheckTask::onFinished(int id, bool error)
{
    if (id != requestId)
        return;
    if (error) {
        emit finished(lastStatus, true);
    } else {
        const int result = UpdaterHelper::parseResponse(lastBody);
        if (result == 200)
            emit finished(200, false);
        else
            emit finished(result, true);
    }
    requestId = 0;
}
