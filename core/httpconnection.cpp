/*
 * Runs queued commands one at a time, each closure tagged with an id that rises from 1. enqueue()
 * stores the closure and scheduleStart() posts a single queued call to startNext(). startNext()
 * runs the front command only while m_currentId is 0, meaning nothing is in flight. setHost() ends
 * its own command at once; request() ends in replyFinished(). Both paths reach finish(), which
 * frees the slot, emits the signals and either schedules the next command or reports done().
 */
#include "httpconnection.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <utility>

#include "httprequestheader.h"

HttpConnection::HttpConnection(QObject *parent)
    : QObject(parent)
{
}

HttpConnection::~HttpConnection()
{
    // The reply is still owned by m_reply and is deleted after this body runs, so cutting its
    // signals first keeps replyFinished() from running on a connection that is being destroyed.
    if (m_reply)
        m_reply->disconnect(this);
}

int HttpConnection::setHost(const QString &host, ConnectionMode mode, quint16 port)
{
    return enqueue([this, host, mode, port] {
        m_host = host;
        m_mode = mode;
        m_port = port;
        // A new host means a new connection, as it always did.
        m_manager.clearConnectionCache();
        // Changing host involves no network exchange, so the command ends here at once and frees
        // the slot for the next command.
        finish(false);
    });
}

int HttpConnection::request(const HttpRequestHeader &header, const QByteArray &body)
{
    return enqueue([this, header, body] { send(header, body); });
}

int HttpConnection::lastResponseStatus() const
{
    return m_status;
}

QString HttpConnection::errorString() const
{
    return m_errorString;
}

QByteArray HttpConnection::readAll()
{
    return std::exchange(m_body, QByteArray());
}

int HttpConnection::enqueue(std::function<void()> run)
{
    // m_lastId starts at 0 and is incremented first, so the first id is 1 and 0 can mean idle in
    // m_currentId.
    m_pending.push_back({++m_lastId, std::move(run)});
    scheduleStart();
    return m_lastId;
}

void HttpConnection::scheduleStart()
{
    // Several enqueues in one event-loop pass post only one startNext() call.
    if (m_startScheduled)
        return;
    m_startScheduled = true;
    QMetaObject::invokeMethod(this, &HttpConnection::startNext, Qt::QueuedConnection);
}

void HttpConnection::startNext()
{
    m_startScheduled = false;
    // When a command is in flight this does nothing; its finish() schedules the next start.
    if (m_currentId != 0 || m_pending.empty())
        return;
    // The command is taken off the queue before it runs, so a command that finishes at once, as
    // setHost does, finds the queue without itself.
    const Command command = std::move(m_pending.front());
    m_pending.pop_front();
    m_currentId = command.id;
    emit requestStarted(command.id);
    command.run();
}

void HttpConnection::send(const HttpRequestHeader &header, const QByteArray &body)
{
    const QString target = header.path();
    // For "/a/b?x=1" queryAt is 4, giving path "/a/b" and query "x=1"; without '?' queryAt is -1
    // and left(-1) keeps the whole target as the path.
    const int queryAt = target.indexOf(QLatin1Char('?'));
    QUrl url;
    url.setScheme(m_mode == ConnectionModeHttps ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_host);
    // With port 0 the URL carries no port, so the scheme's default applies.
    if (m_port != 0)
        url.setPort(m_port);
    url.setPath(target.left(queryAt), QUrl::TolerantMode);
    if (queryAt >= 0)
        url.setQuery(target.mid(queryAt + 1), QUrl::TolerantMode);

    QNetworkRequest request(url);
    for (const auto &field : header.values())
        request.setRawHeader(field.first.toLatin1(), field.second.toLatin1());
    const QByteArray verb = header.method().toLatin1();
    m_reply.reset(body.isEmpty() ? m_manager.sendCustomRequest(request, verb)
                                 : m_manager.sendCustomRequest(request, verb, body));
    connect(m_reply.get(), &QNetworkReply::finished, this, &HttpConnection::replyFinished);
}

void HttpConnection::replyFinished()
{
    // Ownership is released so m_reply is empty again, while deleteLater() keeps the object alive
    // for the reads below.
    QNetworkReply *const reply = m_reply.release();
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A missing status, as when no reply came, becomes 0 and counts as an error, while any HTTP
    // status such as 404 counts as a reply and keeps its body.
    m_status = status.isValid() ? status.toInt() : 0;
    m_body = m_status != 0 ? reply->readAll() : QByteArray();
    m_errorString = m_status != 0 ? QString() : reply->errorString();
    finish(m_status == 0);
}

void HttpConnection::finish(bool error)
{
    const int id = std::exchange(m_currentId, 0);
    // After an error every queued command is dropped, so done(true) follows directly.
    if (error)
        m_pending.clear();
    emit requestFinished(id, error);
    if (m_pending.empty())
        emit done(error);
    else
        scheduleStart();
}
