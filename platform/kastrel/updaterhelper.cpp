#include "updaterhelper.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QXmlStreamReader>

#include "logline.h"

namespace {

struct UpdateServerSetting
{
    QMutex mutex;
    QUrl server;
};
Q_GLOBAL_STATIC(UpdateServerSetting, updateServerSetting)

QUrl productServer()
{
    return QUrl(QStringLiteral("http://update.velmora.pl"));
}

} // namespace

QUrl UpdaterHelper::updateServer()
{
    QMutexLocker lock(&updateServerSetting->mutex);
    return updateServerSetting->server.isEmpty() ? productServer() : updateServerSetting->server;
}

void UpdaterHelper::setUpdateServer(const QUrl &server)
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

QString UpdaterHelper::updateHost()
{
    return updateServer().authority();
}

QString UpdaterHelper::updateRequest(bool full)
{
    const QString version = QCoreApplication::applicationVersion();
    return QLatin1String("update.xml?version=")
        + QString::fromLatin1(QUrl::toPercentEncoding(version.isEmpty() ? QStringLiteral("0") : version))
        + QLatin1String(full ? "&full=1" : "&full=0");
}

int UpdaterHelper::parseResponse(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("update"))
        return -1;
    bool ok = false;
    const int code = reader.attributes().value(QLatin1String("code")).toInt(&ok);
    return ok ? code : -1;
}
