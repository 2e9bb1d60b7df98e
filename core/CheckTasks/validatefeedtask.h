#ifndef HOLLET_VALIDATEFEEDTASK_H
#define HOLLET_VALIDATEFEEDTASK_H

// Tells whether a feed or blog account's address can be fetched and serves a feed: one GET,
// at most five redirects, judged by the reply's error, status and media type.

#include <QUrl>

#include "pluginchecktask.h"

class BaseFeedPlugin;
class QNetworkAccessManager;
class QNetworkReply;

class ValidateFeedTask : public PluginCheckTask
{
    Q_OBJECT
public:
    explicit ValidateFeedTask(QWeakPointer<BaseFeedPlugin> plugin);
    ~ValidateFeedTask() override;

    QString toString() const override;
    void start() override;
    void abort() override;
    void cancel() override;

    // The account's address, "http://" put in front when it names neither http nor https.
    virtual QUrl getUrl() const;
    virtual void setBlogCheckTask(bool blog);

private slots:
    virtual void onNetworkReply(QNetworkReply *reply);

private:
    void sendRequest(const QUrl &url);
    QString notFeedMessage() const;
    QString connectionError() const;

    QWeakPointer<BaseFeedPlugin> feedPlugin;
    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *pendingReply = nullptr;
    bool blogCheckTask = false;
    int redirectCount = 0;
};

#endif
