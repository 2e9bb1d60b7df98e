#ifndef HOLLET_UPDATERCHECKTASK_H
#define HOLLET_UPDATERCHECKTASK_H

// Asks the product's update service whether a newer version exists and reports the outcome
// through finished(statusCode, error). The main program decides when it runs; a task keeps
// the service address it was made with.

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
