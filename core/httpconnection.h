#ifndef HOLLET_HTTPCONNECTION_H
#define HOLLET_HTTPCONNECTION_H

// Queued HTTP commands run one after another against one host and told apart by id, for
// callers that follow an exchange by the id that queued it.

#include <QNetworkAccessManager>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class HttpRequestHeader;
class QNetworkReply;

class HttpConnection : public QObject
{
    Q_OBJECT
public:
    enum ConnectionMode { ConnectionModeHttp = 0, ConnectionModeHttps = 1 };
    Q_ENUM(ConnectionMode)

    explicit HttpConnection(QObject *parent = nullptr);
    ~HttpConnection() override;

    // Each call queues a command and returns its id, greater than every id given before.
    // Commands start only once control is back in the event loop. Port 0 is the mode's own.
    int setHost(const QString &host, ConnectionMode mode = ConnectionModeHttp, quint16 port = 0);
    // The header's fields are sent as they are set; the connection adds only what the
    // transport needs.
    int request(const HttpRequestHeader &header, const QByteArray &body = QByteArray());

    // Of the last request that ended: its status code (0 when no reply came), why no reply
    // came, and its body, which readAll() hands over once.
    int lastResponseStatus() const;
    QString errorString() const;
    QByteArray readAll();

Q_SIGNALS:
    void requestStarted(int id);
    // error: no reply came. The commands still queued behind it are then dropped.
    void requestFinished(int id, bool error);
    // All queued commands have ended; error as for the last of them.
    void done(bool error);

private:
    struct Command
    {
        int id;
        std::function<void()> run;
    };

    int enqueue(std::function<void()> run);
    void scheduleStart();
    void startNext();
    void send(const HttpRequestHeader &header, const QByteArray &body);
    void replyFinished();
    void finish(bool error);

    QNetworkAccessManager m_manager;
    std::unique_ptr<QNetworkReply> m_reply;
    std::deque<Command> m_pending;
    int m_lastId = 0;
    int m_currentId = 0;
    bool m_startScheduled = false;

    QString m_host;
    ConnectionMode m_mode = ConnectionModeHttp;
    quint16 m_port = 0;

    int m_status = 0;
    QString m_errorString;
    QByteArray m_body;
};

#endif
