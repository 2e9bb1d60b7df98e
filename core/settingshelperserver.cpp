// The account server's settings requests of SettingsHelper.

#include "settingshelper.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtCrypto>

#include <logline.h>
#include <synchttp.h>

#include "httpconnection.h"
#include "httprequestheader.h"
#include "productinfo.h"
#include "settings.h"

namespace {

constexpr int requestTimeout = 5000;
constexpr int securePort = 443;
const char boundaryDelimiter[] = "--AaB03x";

struct AccountServerSetting
{
    QMutex mutex;
    QUrl server;
};
Q_GLOBAL_STATIC(AccountServerSetting, accountServerSetting)

QUrl productServer()
{
    QUrl server;
    server.setScheme(QStringLiteral("https"));
    server.setHost(ProductInfo::imDomain());
    return server;
}

QUrl pageAddress(const QString &page)
{
    QUrl address = SettingsHelper::accountServer();
    address.setPath(QLatin1String("/account_management/") + page);
    return address;
}

// Both values percent-encoded as UTF-8, so that no character of theirs breaks the form.
QByteArray credentialsForm(const QString &user, const QString &password)
{
    return "username=" + QUrl::toPercentEncoding(user) + "&password="
        + QUrl::toPercentEncoding(password);
}

int sslResult(const SyncHTTP &http)
{
    if (http.hasSslError()) {
        switch (http.sslErrorLevel()) {
        case 2:
            return ServerResultSslLevel2;
        case 1:
            return ServerResultSslLevel1;
        }
    }
    return ServerResultOtherError;
}

QByteArray formPart(const QByteArray &disposition, const QByteArray &value)
{
    return boundaryDelimiter + QByteArrayLiteral("\r\ncontent-disposition: form-data; ")
        + disposition + "\r\n\r\n" + value + "\r\n";
}

} // namespace

QUrl SettingsHelper::accountServer()
{
    QMutexLocker lock(&accountServerSetting->mutex);
    return accountServerSetting->server.isEmpty() ? productServer() : accountServerSetting->server;
}

void SettingsHelper::setAccountServer(const QUrl &server)
{
    QUrl stored;
    if (server.scheme() == QLatin1String("https") && !server.host().isEmpty()) {
        stored.setScheme(server.scheme());
        stored.setHost(server.host());
        stored.setPort(server.port());
    } else if (!server.isEmpty()) {
        LOG_WARNING() << "Account server must be an https address, the product's server is used:"
                      << server.toString(QUrl::RemoveUserInfo | QUrl::RemovePath
                                         | QUrl::RemoveQuery);
    }
    QMutexLocker lock(&accountServerSetting->mutex);
    accountServerSetting->server = stored;
}

int SettingsHelper::checkSettingsOnServer(const QString &user, const QString &password, bool flag)
{
    SyncHTTP http;
    http.setTimeout(requestTimeout);
    // The form carries the password: a certificate error always ends the exchange before it
    // leaves. The SSL state is recorded all the same for the caller who asks for it.
    http.post(pageAddress(QStringLiteral("settings.php")),
              credentialsForm(user, password) + "&action=get", false);
    if (flag)
        return sslResult(http);
    if (http.statusCode != 200)
        return ServerResultBadStatus;
    return http.responseBody.isEmpty() ? ServerResultNoSettings : ServerResultOk;
}

int SettingsHelper::getRemoteSettingsKey(const QString &user, const QString &password,
                                         QString &keyHex, bool flag)
{
    SyncHTTP http;
    http.setTimeout(requestTimeout);
    const bool replied =
        http.post(pageAddress(QStringLiteral("key.php")), credentialsForm(user, password), flag);
    if (!replied || http.statusCode == 0)
        return sslResult(http);

    const QByteArray &reply = http.responseBody;
    // The server's refusal is read as C text: up to the first zero byte.
    if (reply.isEmpty() || qstrcmp(reply.constData(), "BAD_AUTH") == 0)
        return ServerResultBadAuthorization;
    if (http.statusCode != 200)
        return ServerResultBadStatus;
    const QByteArray key = QByteArray::fromBase64(reply);
    if (key.size() != 16)
        return ServerResultBadKey;
    keyHex = QCA::arrayToHex(key);
    return ServerResultOk;
}

int SettingsHelper::exportSettingsToServerAsync(HttpConnection &connection, const QString &user,
                                                const QString &password, bool flag)
{
    const QByteArray userName = user.toUtf8();
    const QByteArray secret = password.toUtf8();
    const QByteArray document = Settings::getInstance()->exportXml(flag);

    // A value holding the delimiter would end its part early and forge the parts after it.
    const struct
    {
        const char *name;
        const QByteArray &value;
    } parts[] = {{"username", userName}, {"password", secret}, {"settings", document}};
    for (const auto &part : parts) {
        if (part.value.contains(boundaryDelimiter)) {
            LOG_WARNING() << "Settings export refused: the value of" << part.name
                          << "contains the form's part delimiter";
            return -1;
        }
    }

    const QByteArray body = formPart(QByteArrayLiteral("name=\"username\""), userName)
        + formPart(QByteArrayLiteral("name=\"password\""), secret)
        + formPart(QByteArrayLiteral("name=\"action\""), QByteArrayLiteral("set"))
        + formPart(QByteArrayLiteral("name=\"settings\"; filename=\"settings.xml\"\r\n"
                                     "Content-Transfer-Encoding: binary"),
                   document)
        + boundaryDelimiter + "--";

    const QUrl server = accountServer();
    HttpRequestHeader header(QStringLiteral("POST"),
                             QStringLiteral("/account_management/settings.php"));
    header.setValue(QStringLiteral("Host"), server.host());
    header.setValue(QStringLiteral("Content-type"),
                    QStringLiteral("multipart/form-data, boundary=AaB03x"));
    header.setValue(QStringLiteral("Cache-Control"), QStringLiteral("no-cache"));
    header.setValue(QStringLiteral("Accept"), QStringLiteral("*/*"));
    header.setContentLength(body.size());

    connection.setHost(server.host(), HttpConnection::ConnectionModeHttps,
                       quint16(server.port(securePort)));
    LOG_DEBUG_AT("settingshelper", 206) << "Settings export - sended header: " << header.toString();
    return connection.request(header, body);
}
