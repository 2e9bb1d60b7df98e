/*
 * A plain HTTP server on the local host for tests. Each socket collects its incoming bytes in a
 * dynamic property, and readFrom() parses as many complete requests as the bytes hold. Each
 * request is recorded, and the virtual answer() fills in a Response; the base version looks up the
 * scripted route for the path or answers 404. Silent responses are never written, held ones wait
 * in heldAnswers until releaseHeld(), and the rest are written at once on a connection left open
 * for further requests.
 */
#include "localwebserver.h"

#include <QTcpSocket>

namespace {

// Status codes not listed here get the reason phrase "Scripted".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Scripted";
    }
}

} // namespace

QByteArray LocalWebServer::Request::path() const
{
    const int mark = target.indexOf('?');
    // The path is the target before any '?': "/a?b=1" gives "/a", and query() gives "b=1"; without
    // a '?' the query is empty.
    return mark < 0 ? target : target.left(mark);
}

QByteArray LocalWebServer::Request::query() const
{
    const int mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

QByteArray LocalWebServer::Request::field(const QByteArray &name) const
{
    for (const auto &field : fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return QByteArray();
}

LocalWebServer::LocalWebServer(QObject *parent)
    : QTcpServer(parent)
{
}

bool LocalWebServer::start()
{
    return listen(QHostAddress::LocalHost);
}

QUrl LocalWebServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(serverPort());
    url.setPath(path);
    return url;
}

void LocalWebServer::setRoute(const QByteArray &path, const Response &response)
{
    routes.insert(path, response);
}

void LocalWebServer::setPage(const QByteArray &path, int status, const QByteArray &contentType,
                             const QByteArray &body)
{
    Response response;
    response.status = status;
    // A null content type leaves out the header, while an empty but non-null one sends an empty
    // Content-Type.
    if (!contentType.isNull())
        response.fields.append(qMakePair(QByteArrayLiteral("Content-Type"), contentType));
    response.body = body;
    setRoute(path, response);
}

void LocalWebServer::setRedirect(const QByteArray &path, const QByteArray &location, int status)
{
    Response response;
    response.status = status;
    response.fields.append(qMakePair(QByteArrayLiteral("Location"), location));
    setRoute(path, response);
}

void LocalWebServer::setSilent(const QByteArray &path)
{
    Response response;
    response.silent = true;
    setRoute(path, response);
}

QList<LocalWebServer::Request> LocalWebServer::requests() const
{
    return received;
}

int LocalWebServer::requestCount(const QByteArray &path) const
{
    int count = 0;
    // The comparison uses the path without its query, so "/a?x" and "/a" both count for "/a".
    for (const Request &request : received)
        count += request.path() == path ? 1 : 0;
    return count;
}

void LocalWebServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Deleting on disconnect is why held answers keep a QPointer to their socket.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
}

void LocalWebServer::answer(const Request &request, Response &response)
{
    // Routes match the exact path without its query.
    const auto route = routes.constFind(request.path());
    if (route != routes.constEnd()) {
        response = route.value();
        return;
    }
    response.status = 404;
    response.fields.append(qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")));
    response.body = "no such page";
}

void LocalWebServer::readFrom(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("received").toByteArray() + socket->readAll();
    // Not HTTP (a TLS handshake, say): the connection is dropped.
    if (!buffer.isEmpty() && (buffer.at(0) < 'A' || buffer.at(0) > 'Z')) {
        socket->abort();
        return;
    }
    // Loops because one read can hold several pipelined requests; it stops at the first incomplete
    // head or body.
    for (;;) {
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;
        Request request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.fields.append(qMakePair(lines.at(i).left(colon).trimmed(),
                                                lines.at(i).mid(colon + 1).trimmed()));
        }
        // A missing Content-Length counts as 0, so the request ends at the blank line.
        const int length = request.field("Content-Length").toInt();
        if (buffer.size() < headEnd + 4 + length)
            break;
        request.body = buffer.mid(headEnd + 4, length);
        // Drops the consumed request, so the next pass starts at the following one.
        buffer.remove(0, headEnd + 4 + length);
        received.append(request);

        Response response;
        answer(request, response);
        // A silent answer is still recorded in received, but nothing is written.
        if (response.silent)
            continue;
        if (response.held) {
            // The QPointer becomes null if the socket is deleted before release, and releaseHeld()
            // then skips that answer.
            heldAnswers.append(qMakePair(QPointer<QTcpSocket>(socket), response));
            continue;
        }
        write(socket, response);
    }
    // Whatever partial request remains is kept for the next readyRead.
    socket->setProperty("received", buffer);
}

int LocalWebServer::releaseHeld()
{
    // The queue is taken and emptied before writing. The return value counts every taken answer,
    // including those whose socket has gone: with 3 held and one socket closed, it returns 3 and
    // writes 2.
    const auto held = heldAnswers;
    heldAnswers.clear();
    for (const auto &answer : held) {
        if (answer.first)
            write(answer.first, answer.second);
    }
    return held.size();
}

int LocalWebServer::heldCount() const
{
    return heldAnswers.size();
}

void LocalWebServer::write(QTcpSocket *socket, const Response &response)
{
    {
        // Scripted fields are written in order before the Content-Length, which is always added
        // here.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\n";
        for (const auto &field : qAsConst(response.fields))
            head += field.first + ": " + field.second + "\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        // Content-Length still gives the full body length, so cutting at 10 of 100 bytes and
        // disconnecting leaves the client with a truncated body.
        if (response.cutAfter >= 0) {
            socket->write(head + response.body.left(response.cutAfter));
            socket->disconnectFromHost();
            return;
        }
        socket->write(head + response.body);
    }
}
