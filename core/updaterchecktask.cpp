#include "updaterchecktask.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>

#include <logline.h>

namespace {

struct UpdateServerSetting
{
    QMutex mutex;
    QUrl server;
};
Q_GLOBAL_STATIC(UpdateServerSetting, updateServerSetting)

QUrl defaultServer()
{
    return QUrl(QStringLiteral("http://update.velmora.pl"));
}

} // namespace

UpdaterCheckTask::UpdaterCheckTask()
    : server(updateServer())
{
}

UpdaterCheckTask::~UpdaterCheckTask() = default;

QString UpdaterCheckTask::toString() const
{
    return QStringLiteral("UpdaterCheckTask");
}

QUrl UpdaterCheckTask::updateServer()
{
    QMutexLocker lock(&updateServerSetting->mutex);
    return updateServerSetting->server.isEmpty() ? defaultServer() : updateServerSetting->server;
}

void UpdaterCheckTask::setUpdateServer(const QUrl &server)
{
    QUrl stored;
    if ((server.scheme() == QLatin1String("http") || server.scheme() == QLatin1String("https"))
        && !server.host().isEmpty()) {
        stored.setScheme(server.scheme());
        stored.setHost(server.host());
        stored.setPort(server.port());
    } else if (!server.isEmpty()) {
        LOG_WARNING() << "Update server must be an http or https address, the product's server is used:"
                      << server.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery);
    }
    QMutexLocker lock(&updateServerSetting->mutex);
    updateServerSetting->server = stored;
}

QString UpdaterCheckTask::updateRequest(bool full)
{
    const QString version = QCoreApplication::applicationVersion();
    return QLatin1String("/update.xml?version=")
        + QString::fromLatin1(QUrl::toPercentEncoding(version.isEmpty() ? QStringLiteral("0") : version))
        + QLatin1String(full ? "&full=1" : "&full=0");
}

int UpdaterCheckTask::parseResponse(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("update"))
        return -1;
    bool ok = false;
    const int code = reader.attributes().value(QLatin1String("code")).toInt(&ok);
    return ok ? code : -1;
}

void UpdaterCheckTask::start()
{
    const QString request = updateRequest(true);
    LOG_DEBUG() << request;
    // The request text is path and query; scheme, host and port are the configured server's.
    const QUrl target = server.resolved(QUrl(updateRequest(true)));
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
        const int result = parseResponse(lastBody);
        if (result == 200)
            emit finished(200, false);
        else
            emit finished(result, true);
    }
    requestId = 0;
}
