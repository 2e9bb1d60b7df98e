#ifndef HOLLET_CHECKTASKOPENSOCIAL_H
#define HOLLET_CHECKTASKOPENSOCIAL_H

// The check of community accounts on OpenSocial portals: obtains and authorises an OAuth 1.0
// request token, exchanges it for an access token, then lets the portal's task retrieve its
// data with signed REST requests. The portal's plugin library derives its task from it.

#include <QMap>
#include <QMultiMap>
#include <QVariant>

#include <pageprocessor.h>

#include "CheckTasks/checktaskwebpage.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace Community {
class CommunityPluginOpenSocial;
}

class CheckTaskOpenSocial : public CheckTaskWebPage
{
    Q_OBJECT
public:
    using ParamMap = QMultiMap<QByteArray, QByteArray>;

    explicit CheckTaskOpenSocial(QWeakPointer<Community::CommunityPluginOpenSocial> plugin);
    ~CheckTaskOpenSocial() override;

    void init() override;
    // Moves the plugin, the task and an already made network access manager.
    void migrateToThread(QThread *thread) override;
    void start() override;
    void abort() override;
    void cancel() override;

    // Method 1 only: the processor that authorises the request token on the page.
    virtual PageProcessor *createAuthenticateTokenPageProcessor();
    // Once per initialisation of the plugin.
    virtual void initVariables();
    // 0: the authorisation window; 1: a page processor on the off-screen page.
    virtual int getTokenAuthorizationMethod();

    QNetworkAccessManager *getNetworkAccessManager();
    PageProcessor *getAuthenticateTokenPageProcessor();

    // Signed REST requests to the portal's base address followed by the path; the answer
    // arrives at onReadyRead() or onNetworkReplyError(). Path, names and values are given
    // plain and are percent-encoded here.
    void requestParameterStrings(QString path, ParamMap parameters);
    void postParameterStrings(QString path, ParamMap parameters, QByteArray body);
    void putParameterStrings(QString path, ParamMap parameters, QByteArray body);

    // False, with an invalid value, for a text that is no JSON.
    bool parseJson(QByteArray *json, QVariant &value);
    void serializeJson(QMap<QString, QVariant> *map, QByteArray &json);

    // Requests of the current run still waiting for their reply.
    int getPendingRequests() const;

signals:
    void showAuthorizationWindow();

protected slots:
    virtual void obtainRequestToken();
    virtual void authenticateRequestToken();
    virtual void onStatusChanged(PageStatus status);
    virtual void onRequestTokenAuthenticated(PageProcessor::Status status);
    virtual void obtainAccessToken();
    virtual void retrieveData() = 0;
    void onNetworkReplyFinished(QNetworkReply *reply);
    virtual void onNetworkReplySuccess(QNetworkReply *reply);
    // Ends the run with a connection error.
    virtual void onNetworkReplyError(QNetworkReply *reply);
    virtual void onReadyRead(QNetworkReply *reply) = 0;

protected:
    QSharedPointer<Community::CommunityPluginOpenSocial> getOpenSocialPlugin() const;

private:
    enum class Method { Get, Post, Put };

    void sendSigned(Method method, const QString &path, ParamMap parameters, const QByteArray &body);
    void abortAuthorization();
    QString connectionError() const;

    QWeakPointer<Community::CommunityPluginOpenSocial> openSocialPlugin;
    PageProcessor *authenticateTokenProcessor = nullptr;
    QNetworkAccessManager *networkAccessManager = nullptr;
    int pendingRequests = 0;
    // Tells the replies of the current run from those of earlier ones.
    quint64 run = 0;
};

#endif
