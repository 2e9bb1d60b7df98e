/*
 * Runs blocking HTTP exchanges. post and get each build a request and hand exchange a callable
 * that sends it on a manager that exchange creates. exchange clears the previous results, waits in
 * a local event loop until the reply finishes, the timer fires or the body limit is passed, and
 * then fills statusCode, responseBody and the error string. levelOf and highestLevel rank
 * certificate errors, both to decide what is accepted and to answer sslErrorLevel. Each call
 * overwrites what the previous one left, so results must be read before the next post or get.
 */
#include "synchttp.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

// The ranking has three levels: 0 for no error, 1 for a certificate that is fine but does not fit
// this host, time or use, and 2 for every other error, including any value not listed here.
int levelOf(QSslError::SslError error)
{
    switch (error) {
    case QSslError::NoError:
        return 0;
    case QSslError::HostNameMismatch:
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid:
    case QSslError::InvalidPurpose:
        return 1;
    default:
        return 2;
    }
}

// An empty list gives 0. For HostNameMismatch together with SelfSignedCertificate the result is
// max(1, 2) = 2.
int highestLevel(const QList<QSslError> &errors)
{
    int level = 0;
    for (const QSslError &error : errors)
        level = qMax(level, levelOf(error.error()));
    return level;
}

// Qt's texts name the address; this one never shows user information.
QString withoutCredentials(QString text, const QUrl &url)
{
    const QString safe = url.toString(QUrl::RemoveUserInfo);
    for (const QUrl::ComponentFormattingOptions format :
         {QUrl::ComponentFormattingOptions(QUrl::PrettyDecoded),
          QUrl::ComponentFormattingOptions(QUrl::FullyEncoded)}) {
        text.replace(url.toString(format), safe);
    }
    return text;
}

} // namespace

SyncHTTP::SyncHTTP(QObject *parent)
    : QObject(parent)
{
}

SyncHTTP::~SyncHTTP() = default;

void SyncHTTP::setTimeout(int milliseconds)
{
    m_timeout = milliseconds;
}

int SyncHTTP::timeout() const
{
    return m_timeout;
}

void SyncHTTP::setMaximumBodySize(qint64 bytes)
{
    m_maximumBodySize = bytes;
}

bool SyncHTTP::bodyTooLarge() const
{
    return m_bodyTooLarge;
}

// The lambda captures request and body by reference. This holds because exchange calls it at once,
// before post returns.
bool SyncHTTP::post(const QUrl &url, const QByteArray &body, bool acceptSslErrors)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return exchange(
        url, [&](QNetworkAccessManager &manager) { return manager.post(request, body); },
        acceptSslErrors);
}

bool SyncHTTP::get(const QUrl &url, bool acceptSslErrors)
{
    return exchange(
        url, [&](QNetworkAccessManager &manager) { return manager.get(QNetworkRequest(url)); },
        acceptSslErrors);
}

void SyncHTTP::setAcceptNonCriticalOnly(bool only)
{
    m_nonCriticalOnly = only;
}

// This covers only the errors recorded by the last exchange. Errors let through under the narrow
// acceptance are never recorded.
bool SyncHTTP::hasSslError() const
{
    return !m_sslErrors.isEmpty();
}

int SyncHTTP::sslErrorLevel() const
{
    return highestLevel(m_sslErrors);
}

QString SyncHTTP::errorString() const
{
    return m_errorString;
}

bool SyncHTTP::exchange(const QUrl &url, const Send &send, bool acceptSslErrors)
{
    // Everything is reset first, so a failed exchange leaves statusCode at 0 and the body empty
    // rather than the previous results.
    statusCode = 0;
    responseBody.clear();
    m_sslErrors.clear();
    m_errorString.clear();
    m_bodyTooLarge = false;

    // A manager of its own for every exchange: a connection whose certificate was
    // accepted once is never reused by an exchange that does not accept it.
    QNetworkAccessManager manager;
    // reply is declared after manager, so it is destroyed before the manager that created it.
    const std::unique_ptr<QNetworkReply> reply(send(manager));

    bool refused = false;
    connect(reply.get(), &QNetworkReply::sslErrors, this,
            [this, &reply, &refused, acceptSslErrors](const QList<QSslError> &errors) {
                // With acceptSslErrors and the narrow mode, [HostNameMismatch] is level 1, so it
                // is accepted and not recorded. [SelfSignedCertificate] is level 2, so it is
                // refused and recorded. Without the narrow mode, every error is accepted and
                // recorded.
                const bool accepted =
                    acceptSslErrors && (!m_nonCriticalOnly || highestLevel(errors) <= 1);
                // Errors let through under the narrow acceptance leave no trace.
                if (!accepted || !m_nonCriticalOnly)
                    m_sslErrors += errors;
                // Once the errors are ignored, Qt goes on with the handshake. Otherwise the reply
                // ends with an error, and refused only picks the message.
                if (accepted)
                    reply->ignoreSslErrors(errors);
                else
                    refused = true;
            });

    bool timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Aborting makes the reply emit finished, which quits the loop below.
    connect(&timer, &QTimer::timeout, reply.get(), [&reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    if (m_maximumBodySize >= 0) {
        // Qt keeps what arrives until it is read: a body past the limit is never held.
        connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                [this, &reply](qint64 received, qint64 announced) {
                    // The announced total is -1 when the length is unknown, and -1 never passes a
                    // non-negative limit. With a limit of 1000 and a Content-Length of 5000, the
                    // first progress report aborts the reply.
                    if (received > m_maximumBodySize || announced > m_maximumBodySize) {
                        m_bodyTooLarge = true;
                        reply->abort();
                    }
                });
    }
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished has already emitted finished, and exec would then wait for
    // a signal that never comes.
    if (!reply->isFinished()) {
        timer.start(m_timeout);
        // User input is held back while the caller blocks. Timers and network events still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // The attribute is invalid when no HTTP response arrived, for example after an abort, a
    // refused connection or a refused certificate.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A size abort is reported before a timeout, and a timeout before a refused certificate. Only
    // then is Qt's own text used.
    if (timedOut || m_bodyTooLarge || !status.isValid()) {
        if (m_bodyTooLarge)
            m_errorString = tr("Odpowiedź serwera przekracza %1 bajtów.").arg(m_maximumBodySize);
        else if (timedOut)
            m_errorString = tr("Serwer nie odpowiedział w wyznaczonym czasie.");
        else if (refused)
            m_errorString = tr("Certyfikat serwera nie został przyjęty.");
        else
            m_errorString = withoutCredentials(reply->errorString(), url);
        return false;
    }
    // Any HTTP status counts as a reply, so 404 or 500 still returns true.
    statusCode = status.toInt();
    responseBody = reply->readAll();
    return true;
}
