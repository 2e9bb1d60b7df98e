/*
 * Serves each local connection in three steps: it waits for the end of the request headers, writes
 * a 200 header, then writes 64 KiB blocks. Each bytesWritten tops the queue up again, so sending
 * goes on as long as the client reads. sentBytes totals the body bytes handed to every socket.
 * Each socket deletes itself once it disconnects.
 */
#include "endlessserver.h"

#include <QTcpSocket>

namespace {

const QByteArray Block(64 * 1024, 'x');

} // namespace

EndlessServer::EndlessServer(QObject *parent)
    : QTcpServer(parent)
{
}

bool EndlessServer::start()
{
    return listen(QHostAddress::LocalHost);
}

QUrl EndlessServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void EndlessServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // One more block whenever the last has left, so no more than two wait in memory.
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
        if (socket->bytesToWrite() < Block.size())
            sentBytes += socket->write(Block);
    });
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request = QByteArray()]() mutable {
        // Once the headers have been answered, later data is ignored, so the response header and
        // the first block are never sent twice.
        if (request.contains("\r\n\r\n"))
            return;
        request.append(socket->readAll());
        if (!request.contains("\r\n\r\n"))
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
        sentBytes += socket->write(Block);
    });
}
