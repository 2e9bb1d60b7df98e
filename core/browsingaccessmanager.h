#ifndef HOLLET_BROWSINGACCESSMANAGER_H
#define HOLLET_BROWSINGACCESSMANAGER_H

// The network access of the main program's web views: every request leaves with the
// product's browser identity and the few portal rules, and replies whose host was not found
// are reported.

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

class BrowsingAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    // The hosts the rules name. A manager keeps the hosts set when it was made.
    struct Hosts
    {
        QString firstPortal;
        QString secondPortal;
        QString gadgetGateway; // with ":port" when one is needed
        QString eventsService;
        QString productWeb; // with ":port" when one is needed
    };
    static Hosts hosts();
    // Empty fields take the product's defaults.
    static void setHosts(const Hosts &hosts);

    explicit BrowsingAccessManager(QObject *parent = nullptr);

signals:
    void notFoundHost(QUrl url);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private slots:
    void onFinishedRequest(QNetworkReply *reply);

private:
    const Hosts rules;
    const QString gadgetAddress;
    const QUrl emptyPage;
};

#endif
