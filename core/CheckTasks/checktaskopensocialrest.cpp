// The signed REST requests of CheckTaskOpenSocial, their replies and the JSON bodies.

#include "CheckTasks/checktaskopensocial.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QtOAuth/QtOAuth>

#include <logline.h>

#include "Community/communitypluginopensocial.h"

namespace {

// Name of the dynamic property that stamps each reply with the run that sent it.
const char runProperty[] = "hollet.openSocialRun";

// Characters a path keeps as they are; everything else is percent-encoded once.
const QByteArray pathSafeCharacters = QByteArrayLiteral("/!$&'()*+,;=:@%");

// Error texts of the network layer quote the whole address, signature and token included.
QString withoutQueries(QString text)
{
    // Removes everything from a question mark up to the next whitespace, so the query, with its
    // signature and token, stays out of the log.
    static const QRegularExpression query(QStringLiteral("\\?\\S*"));
    return text.replace(query, QString());
}

// Example: "people/@me/@self" passes unchanged, because / and @ are kept, while a space becomes
// %20.
QString encodedPath(const QString &path)
{
    // Existing escapes are kept, so a path the caller encoded already is not encoded twice.
    return QString::fromLatin1(QUrl::toPercentEncoding(path, pathSafeCharacters));
}

} // namespace

void CheckTaskOpenSocial::requestParameterStrings(QString path, ParamMap parameters)
{
    sendSigned(Method::Get, path, parameters, QByteArray());
}

void CheckTaskOpenSocial::postParameterStrings(QString path, ParamMap parameters, QByteArray body)
{
    sendSigned(Method::Post, path, parameters, body);
}

void CheckTaskOpenSocial::putParameterStrings(QString path, ParamMap parameters, QByteArray body)
{
    sendSigned(Method::Put, path, parameters, body);
}

void CheckTaskOpenSocial::sendSigned(Method method, const QString &path, ParamMap parameters,
                                     const QByteArray &body)
{
    // Without a plugin the run ends without a status and nothing is counted.
    const QSharedPointer<Community::CommunityPluginOpenSocial> account = getOpenSocialPlugin();
    if (!account) {
        finishWithoutStatus();
        return;
    }
    // Counted before sending and counted down in onNetworkReplyFinished, but only for replies of
    // the same run.
    ++pendingRequests;
    QNetworkAccessManager *manager = getNetworkAccessManager();
    QOAuth::Interface *oauth = account->getOAuthInterface();
    const QString address = account->getApiBaseUrl() + encodedPath(path);

    QOAuth::HttpMethod httpMethod = QOAuth::GET;
    if (method == Method::Post)
        httpMethod = QOAuth::POST;
    else if (method == Method::Put)
        httpMethod = QOAuth::PUT;
    // The library signs and sends names and values as it is given them: they go in encoded.
    ParamMap encoded;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        encoded.insert(QUrl::toPercentEncoding(QString::fromUtf8(it.key())),
                       QUrl::toPercentEncoding(QString::fromUtf8(it.value())));
    // A PUT body is covered by oauth_body_hash: the Base64 SHA-1 of the body, percent-encoded like
    // the other values, so that it enters the signature.
    if (method == Method::Put) {
        encoded.insert(QByteArrayLiteral("oauth_body_hash"),
                       QUrl::toPercentEncoding(QString::fromLatin1(
                           QCryptographicHash::hash(body, QCryptographicHash::Sha1).toBase64())));
    }
    // With ParseForInlineQuery the signed parameters come back as a query string that is appended
    // directly to the address.
    const QByteArray query = oauth->createParametersString(address, httpMethod, account->accessToken,
                                                           account->accessTokenSecret, QOAuth::HMAC_SHA1,
                                                           encoded, QOAuth::ParseForInlineQuery);
    // fromEncoded keeps the escapes already made and does not encode them again.
    QNetworkRequest request(QUrl::fromEncoded(address.toUtf8() + query));
    QNetworkReply *reply = nullptr;
    switch (method) {
    case Method::Get:
        request.setRawHeader("Connection", "Close");
        reply = manager->get(request);
        break;
    case Method::Post:
        request.setRawHeader("Content-Type", "application/json");
        reply = manager->post(request, body);
        break;
    case Method::Put:
        request.setRawHeader("Accept-Type", "application/json");
        request.setRawHeader("Content-Type", "application/json");
        reply = manager->put(request, body);
        break;
    }
    // The stamp is the value of run at sending time; a later start() makes this reply stale.
    reply->setProperty(runProperty, run);
    LOG_DEBUG() << QThread::currentThread() << "start: " << reply << " request: " << address;
}

void CheckTaskOpenSocial::onNetworkReplyFinished(QNetworkReply *reply)
{
    // A stale reply is deleted without touching pendingRequests, which start() has already reset.
    if (reply->property(runProperty).toULongLong() != run) {
        // An earlier run has ended: its replies neither count nor reach the handlers.
        LOG_DEBUG() << "finish of an earlier run ignored: " << reply;
        reply->deleteLater();
        return;
    }
    // A current reply is counted down before its handler runs, so the handler sees only the
    // requests still outstanding.
    --pendingRequests;
    LOG_DEBUG() << "finish: " << reply;
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) {
        onNetworkReplySuccess(reply);
    } else {
        LOG_DEBUG() << "ERROR: " << int(error) << " : " << withoutQueries(reply->errorString()) << " : "
                    << reply;
        onNetworkReplyError(reply);
    }
    reply->deleteLater();
}

void CheckTaskOpenSocial::onNetworkReplySuccess(QNetworkReply *reply)
{
    LOG_DEBUG() << "success: " << reply;
    onReadyRead(reply);
}

void CheckTaskOpenSocial::onNetworkReplyError(QNetworkReply *)
{
    // The run cannot come to a good end without this answer.
    if (isRunning())
        finishError(connectionError());
}

bool CheckTaskOpenSocial::parseJson(QByteArray *json, QVariant &value)
{
    // On a parse error the value is made invalid and the error goes both to the debug log and to a
    // warning. Otherwise an object becomes a QVariantMap and an array a QVariantList.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*json, &error);
    if (error.error != QJsonParseError::NoError) {
        value = QVariant();
        LOG_DEBUG() << "An error occurred during parsing";
        qWarning().noquote() << Log::prefix(Log::sourceName(__FILE__), __LINE__)
                             << "An error occurred during parsing";
        return false;
    }
    value = document.toVariant();
    return true;
}

void CheckTaskOpenSocial::serializeJson(QMap<QString, QVariant> *map, QByteArray &json)
{
    // Replaces json with the map written as a compact JSON object.
    json = QJsonDocument(QJsonObject::fromVariantMap(*map)).toJson(QJsonDocument::Compact);
}
