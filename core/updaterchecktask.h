#ifndef HOLLET_UPDATERCHECKTASK_H
#define HOLLET_UPDATERCHECKTASK_H

// Asks the product's update service whether a newer version exists and reports the outcome
// through finished(statusCode, error). The main program decides when it runs.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include "checktask.h"

class QNetworkReply;

class UpdaterCheckTask : public CheckTask
{
    Q_OBJECT
public:
    UpdaterCheckTask();
    ~UpdaterCheckTask() override;

    QString toString() const override;
    void start() override;
    void abort() override;
    void cancel() override;
    bool isRunning() const override;

    // The update service: scheme, host and port, "http://update.velmora.pl" unless set.
    // A task keeps the address it was made with.
    static QUrl updateServer();
    static void setUpdateServer(const QUrl &server);
    // The path and query of the update question; full asks about the whole product.
    static QString updateRequest(bool full);
    // 200 when the answer is a good one, otherwise the code the answer carries, -1 when it
    // cannot be read.
    static int parseResponse(const QByteArray &body);

signals:
    void finished(int statusCode, bool error);

private slots:
    void onFinished(int id, bool error);

private:
    void onReplyFinished(int id, QNetworkReply *reply);

    QNetworkAccessManager client;
    const QUrl server;
    QPointer<QNetworkReply> currentReply;
    int requestId = 0;
    int lastId = 0;
    int lastStatus = 0;
    QByteArray lastBody;
};

#endif
