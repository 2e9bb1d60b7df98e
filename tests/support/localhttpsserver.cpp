/*
 * An HTTP server on the local host for tests. When a certificate is given it wraps each accepted
 * connection in server-side TLS. Each socket collects its incoming bytes in a dynamic property
 * until the headers and the Content-Length body have arrived. Each complete request is recorded in
 * m_requests, and unless the server is silent it is answered once with the scripted status and
 * body, after which the connection is closed.
 */
#include "localhttpsserver.h"

#include <QSslSocket>
#include <QUrl>

// A linear scan returns the first case-insensitive match; an absent field gives an empty array,
// which toInt() turns into 0.
QByteArray LocalHttpsServer::Request::field(const QByteArray &name) const
{
    for (const auto &field : fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return QByteArray();
}

LocalHttpsServer::LocalHttpsServer(const QSslCertificate &certificate, const QSslKey &key,
                                   QObject *parent)
    : QTcpServer(parent)
    , m_certificate(certificate)
    , m_key(key)
{
}

bool LocalHttpsServer::start()
{
    return listen(QHostAddress::LocalHost);
}

QUrl LocalHttpsServer::url() const
{
    QUrl url;
    // The scheme follows whether a certificate was given; the literal host matches the address
    // start() listens on.
    url.setScheme(m_certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(serverPort());
    return url;
}

void LocalHttpsServer::setReply(int status, const QByteArray &body)
{
    m_status = status;
    m_body = body;
}

void LocalHttpsServer::setSilent(bool silent)
{
    m_silent = silent;
}

QList<LocalHttpsServer::Request> LocalHttpsServer::requests() const
{
    return m_requests;
}

void LocalHttpsServer::incomingConnection(qintptr descriptor)
{
    // The socket is a child of the server and is deleted later on disconnect; if it can't take the
    // descriptor, it is deleted at once.
    QSslSocket *const socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // With TLS, readyRead reports the decrypted data, so readFrom() parses plain HTTP either way.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    if (!m_certificate.isNull()) {
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // VerifyNone means no client certificate is asked for.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
    }
}

void LocalHttpsServer::readFrom(QTcpSocket *socket)
{
    // The buffer lives on the socket itself, so each connection assembles its own request.
    QByteArray buffer = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", buffer);
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.fields.append(
                qMakePair(lines.at(i).left(colon), lines.at(i).mid(colon + 1).trimmed()));
    }
    const int length = request.field("Content-Length").toInt();
    // Waits for the whole body: with the blank line ending at offset 100 and a length of 10, at
    // least 114 bytes are needed.
    if (buffer.size() < headEnd + 4 + length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    // Clears the buffer; any bytes after this body are dropped.
    socket->setProperty("received", QVariant());
    m_requests.append(request);

    // A silent server has still recorded the request, and the connection stays open.
    if (m_silent)
        return;
    // The reason phrase is always "Scripted", and Connection: close together with the disconnect
    // means each connection answers one request.
    socket->write("HTTP/1.1 " + QByteArray::number(m_status)
                  + " Scripted\r\nContent-Type: text/plain\r\nContent-Length: "
                  + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
    socket->disconnectFromHost();
}
