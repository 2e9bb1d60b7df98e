#ifndef TESTS_ENDLESSSERVER_H
#define TESTS_ENDLESSSERVER_H

// A web server on 127.0.0.1 whose every answer is 200 with a body that never ends: the same
// block again and again, as fast as the client takes it, until the client goes.

#include <QTcpServer>
#include <QUrl>

class EndlessServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit EndlessServer(QObject *parent = nullptr);

    bool start();
    QUrl url(const QString &path) const;
    // Bytes of body handed to the system for all clients so far.
    qint64 sent() const { return sentBytes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    qint64 sentBytes = 0;
};

#endif
