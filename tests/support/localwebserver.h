#ifndef TESTS_LOCALWEBSERVER_H
#define TESTS_LOCALWEBSERVER_H

// A plain HTTP server on 127.0.0.1 for tests: answers each path as scripted (status, header
// fields, body), follows keep-alive, records every request, and can leave a path unanswered.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class LocalWebServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<QPair<QByteArray, QByteArray>> fields;
        QByteArray body;

        QByteArray path() const;
        QByteArray query() const;
        // The value of the first field named name, in any letter case.
        QByteArray field(const QByteArray &name) const;
    };

    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> fields;
        QByteArray body;
        bool silent = false; // the request is taken and never answered
        bool held = false; // answered only when the test releases it
        int cutAfter = -1; // when not negative: only this many bytes of the body, then the connection closes
    };

    explicit LocalWebServer(QObject *parent = nullptr);

    bool start();
    QUrl url(const QString &path = QString()) const;

    // Paths are matched without the query. An unknown path is answered 404.
    void setRoute(const QByteArray &path, const Response &response);
    void setPage(const QByteArray &path, int status, const QByteArray &contentType, const QByteArray &body);
    void setRedirect(const QByteArray &path, const QByteArray &location, int status = 302);
    void setSilent(const QByteArray &path);
    // Sends the answers held back so far; returns how many.
    int releaseHeld();
    int heldCount() const;

    QList<Request> requests() const;
    int requestCount(const QByteArray &path) const;

protected:
    void incomingConnection(qintptr descriptor) override;
    // Fills the response for one request; the default looks the path up in the routes.
    virtual void answer(const Request &request, Response &response);

private:
    void readFrom(QTcpSocket *socket);

    void write(QTcpSocket *socket, const Response &response);

    QHash<QByteArray, Response> routes;
    QList<QPair<QPointer<QTcpSocket>, Response>> heldAnswers;
    QList<Request> received;
};

#endif
