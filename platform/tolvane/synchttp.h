#ifndef TOLVANE_SYNCHTTP_H
#define TOLVANE_SYNCHTTP_H

// A web client whose requests block the caller, in a local event loop, until the exchange
// has ended or its time has run out.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class SyncHTTP : public QObject
{
    Q_OBJECT
public:
    explicit SyncHTTP(QObject *parent = nullptr);
    ~SyncHTTP() override;

    // Milliseconds an exchange may take, from its start to the end of the reply.
    void setTimeout(int milliseconds);
    int timeout() const;
    // Bytes a reply's body may have; a longer one, or one announced longer, ends the
    // exchange at once without a reply, and bodyTooLarge() tells so. No limit when negative,
    // as unless set.
    void setMaximumBodySize(qint64 bytes);
    bool bodyTooLarge() const;

    // Posts body to url as a form and returns once the exchange has ended: true when a
    // reply came. With acceptSslErrors set, certificate errors are recorded and the
    // exchange goes on; otherwise they end it.
    bool post(const QUrl &url, const QByteArray &body, bool acceptSslErrors);
    bool get(const QUrl &url, bool acceptSslErrors);

    // Narrows what an exchange with acceptSslErrors set lets through to certificate errors
    // of level 1, which then count as none: the exchange goes on and hasSslError() stays
    // false. A level-2 error ends it as if nothing were accepted. Off unless set.
    void setAcceptNonCriticalOnly(bool only);

    // Of the last exchange: status code (0 without a reply) and body.
    int statusCode = 0;
    QByteArray responseBody;

    bool hasSslError() const;
    // 2: the certificate is not trusted (unknown issuer, self-signed, revoked, invalid);
    // 1: a trusted certificate that does not fit this use (host name, validity period,
    // purpose); 0: no SSL error. Of several errors the highest level counts.
    int sslErrorLevel() const;
    // Why the last exchange brought no reply; empty when it did.
    QString errorString() const;

private:
    using Send = std::function<QNetworkReply *(QNetworkAccessManager &)>;
    bool exchange(const QUrl &url, const Send &send, bool acceptSslErrors);

    int m_timeout = 30000;
    qint64 m_maximumBodySize = -1;
    bool m_bodyTooLarge = false;
    bool m_nonCriticalOnly = false;
    QList<QSslError> m_sslErrors;
    QString m_errorString;
};

#endif
