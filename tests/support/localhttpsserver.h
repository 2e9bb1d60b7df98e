#ifndef TESTS_LOCALHTTPSSERVER_H
#define TESTS_LOCALHTTPSSERVER_H

// An HTTP server on 127.0.0.1 for tests, over TLS when given a certificate: it records every
// request and answers each with one scripted status and body, or never answers at all.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

class LocalHttpsServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> fields; // in the order they came
        QByteArray body;

        // The value of the first field named name, in any letter case.
        QByteArray field(const QByteArray &name) const;
    };

    // Without a certificate the server speaks plain HTTP.
    explicit LocalHttpsServer(const QSslCertificate &certificate = QSslCertificate(),
                              const QSslKey &key = QSslKey(), QObject *parent = nullptr);

    // Listens on 127.0.0.1 at a free port.
    bool start();
    QUrl url() const;

    void setReply(int status, const QByteArray &body);
    // A silent server takes connections and requests and never answers.
    void setSilent(bool silent);

    QList<Request> requests() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QTcpSocket *socket);

    QSslCertificate m_certificate;
    QSslKey m_key;
    int m_status = 200;
    QByteArray m_body;
    bool m_silent = false;
    QList<Request> m_requests;
};

#endif
