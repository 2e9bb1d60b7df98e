/*
 * Test doubles for an OpenSocial check run against a local OAuth service. The plugin hands out the
 * service's URLs and consumer credentials and writes its check and authorisation signals into a
 * SharedLog. The task has an AuthorizeProcessor approve or deny the held request token on the
 * service's form, then sends a scripted list of signed requests and keeps each parsed reply. The
 * plugin and the task share one SharedLog through a raw pointer. The log lines and the replies
 * each sit behind a mutex, so the test can read them while the check is still writing.
 */
#ifndef TESTS_OPENSOCIALFAKES_H
#define TESTS_OPENSOCIALFAKES_H

// An OpenSocial portal for tests: its plugin, a page processor that authorises the request
// token on the service's form, and a task that sends a scripted list of signed requests.

#include <QJsonDocument>
#include <QMutex>
#include <QNetworkReply>
#include <QStringList>

#include "CheckTasks/checktaskopensocial.h"
#include "Community/communitypluginopensocial.h"
#include "Community/retriever.h"
#include "Plugin/pluginerror.h"
#include "localoauthserver.h"

// Lines written by the check thread and read by the test.
class SharedLog
{
public:
    void write(const QString &line)
    {
        QMutexLocker lock(&mutex);
        lines << line;
    }
    // Returns the list by value under the lock, so the test can walk its copy without holding the
    // mutex.
    QStringList read() const
    {
        QMutexLocker lock(&mutex);
        return lines;
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        lines.clear();
    }

private:
    // Mutable so that the const read() can still lock it.
    mutable QMutex mutex;
    QStringList lines;
};

class TestOpenSocialPlugin : public Community::CommunityPluginOpenSocial
{
    Q_OBJECT
public:
    // Each connected lambda writes through log, so the SharedLog must outlive the plugin. The
    // consumer secret holds '/', '=' and '&', which OAuth percent-encoding has to escape when it
    // builds the signing key.
    TestOpenSocialPlugin(QPointer<IPluginHelper> helper, const LocalOAuthServer &service, SharedLog *log)
        : CommunityPluginOpenSocial(helper)
        , consumerKey("test-consumer")
        , consumerSecret("consumer secret/=&")
        , requestTokenUrl(service.requestTokenUrl())
        , accessTokenUrl(service.accessTokenUrl())
        , apiBaseUrl(service.apiBaseUrl())
        , log(log)
    {
        setSettingsRoot(QStringLiteral("plugins.opensocial.tester"));
        connect(this, &TimeoutPlugin::checkStarted, this, [this] { this->log->write("checkStarted"); });
        connect(this, &TimeoutPlugin::checkFinished, this, [this] { this->log->write("checkFinished"); });
        connect(this, &TimeoutPlugin::checkCancelled, this, [this] { this->log->write("checkCancelled"); });
        connect(this, &Plugin::connectionOK, this, [this] { this->log->write("connectionOK"); });
        connect(this, &Plugin::connectionError, this,
                [this](QSharedPointer<Plugin>, QSharedPointer<PluginError> error) {
                    this->log->write("connectionError:" + error->getMessage());
                });
        // Logs the access_token property as it is stored when the signal fires. A bool passed to
        // arg() prints as 1 or 0, so an approved check with no delay gives
        // "afterAuthorization:1:0:stored=<token>".
        connect(this, &CommunityPlugin::afterAuthorization, this, [this](bool authorized, int delay) {
            // What a receiver finds stored at the moment of the announcement.
            this->log->write(QStringLiteral("afterAuthorization:%1:%2:stored=%3")
                                 .arg(authorized)
                                 .arg(delay)
                                 .arg(property(QStringLiteral("access_token")).toString()));
        });
    }

    QString getLogin() const override { return QStringLiteral("tester"); }
    QString getDisplayName() const override { return QStringLiteral("Tester"); }
    QSharedPointer<CheckTask> getCheckTask() override { return task; }
    QSharedPointer<CheckTask> getValidateTask() override { return task; }
    const QByteArray &getConsumerKey() const override { return consumerKey; }
    const QByteArray &getConsumerSecret() const override { return consumerSecret; }
    const QString &getRequestTokenUrl() const override { return requestTokenUrl; }
    const QString &getAccessTokenUrl() const override { return accessTokenUrl; }
    const QString &getApiBaseUrl() const override { return apiBaseUrl; }

    // These getters read the base class's token state, so tests can check how far the OAuth
    // exchange got.
    QByteArray heldRequestToken() const { return requestToken; }
    QByteArray heldAccessToken() const { return accessToken; }
    bool hasValidRequestToken() const { return validRequestTokenParams; }
    bool isRequestTokenAuthorized() const { return requestTokenAuthorized; }
    bool hasValidAccessToken() const { return validAccessTokenParams; }
    bool wasCheckTaskInitialized() const { return checkTaskWasInitialized; }
    // What a portal's plugin does once the user has authorised the token in the window.
    void requestTokenAuthorizedForTest() { requestTokenAuthorized = true; }

    QSharedPointer<CheckTask> task;
    QByteArray consumerKey;
    QByteArray consumerSecret;
    QString requestTokenUrl;
    QString accessTokenUrl;
    QString apiBaseUrl;
    SharedLog *log;
};

// Authorises the held request token on the service's form, or denies it.
class AuthorizeProcessor : public PageProcessor
{
    Q_OBJECT
public:
    AuthorizeProcessor(QWeakPointer<TestOpenSocialPlugin> plugin, QString authorizeBase, bool approve)
        : plugin(plugin)
        , authorizeBase(authorizeBase)
        , approve(approve)
    {
    }

    // Resets step so a restarted processor goes through both pages again. The page URL carries the
    // held request token. If the plugin is already gone, the URL ends in an empty oauth_token.
    void start() override
    {
        PageProcessor::start();
        step = 0;
        const QSharedPointer<TestOpenSocialPlugin> account = plugin.toStrongRef();
        load(QUrl(authorizeBase + QLatin1String("?oauth_token=")
                  + QString::fromLatin1(account ? account->heldRequestToken() : QByteArray())));
    }

    // The first load is the form, which gets submitted. When denying, the approve field is set to
    // 'no' first. Every later load is taken as the result page, and its result element is read.
    void onPageLoaded(QUrl) override
    {
        if (!isRunning())
            return;
        if (step++ == 0) {
            // Both scripts end with the value 'sent', so onJavaScriptResult can tell the submit
            // from the result read.
            evaluateJavaScript(approve ? QStringLiteral("document.getElementById('authorize').submit(); 'sent'")
                                       : QStringLiteral("document.forms[0].approve.value = 'no';"
                                                        "document.forms[0].submit(); 'sent'"));
        } else {
            evaluateJavaScript(QStringLiteral("document.getElementById('result').textContent"));
        }
    }

    void onJavaScriptResult(QVariant value) override
    {
        // 'sent' only marks a submit, so nothing is decided yet.
        if (!isRunning() || value.toString() == QLatin1String("sent"))
            return;
        // Only the exact text "authorized" counts as success. A denial, an empty result or any
        // other text ends with StatusError.
        finish(value.toString() == QLatin1String("authorized") ? StatusOK : StatusError);
    }

private:
    QWeakPointer<TestOpenSocialPlugin> plugin;
    QString authorizeBase;
    bool approve;
    int step = 0;
};

// One signed request of the data stage.
struct ScriptedRequest
{
    QByteArray method;
    QString path;
    QMultiMap<QByteArray, QByteArray> parameters;
    QVariantMap body;
};

class TestOpenSocialTask : public CheckTaskOpenSocial
{
    Q_OBJECT
public:
    TestOpenSocialTask(QWeakPointer<TestOpenSocialPlugin> plugin, QString authorizeBase, SharedLog *log)
        : CheckTaskOpenSocial(QWeakPointer<Community::CommunityPluginOpenSocial>(plugin))
        , account(plugin)
        , authorizeBase(authorizeBase)
        , log(log)
    {
    }

    QString toString() const override { return QStringLiteral("TestOpenSocialTask"); }
    int getTokenAuthorizationMethod() override { return method; }
    void initVariables() override { log->write("initVariables"); }
    PageProcessor *createAuthenticateTokenPageProcessor() override
    {
        // Returning no processor lets a test drive the path where the task has no authorisation
        // page.
        if (!withProcessor)
            return nullptr;
        log->write("processor made");
        return new AuthorizeProcessor(account, authorizeBase, approve);
    }

    QList<ScriptedRequest> requests;
    QList<QVariant> replies;
    int method = 1;
    bool withProcessor = true;
    bool approve = true;

protected:
    // Each request goes out by its method: "GET" through requestParameterStrings, "POST" through
    // postParameterStrings, and any other method through putParameterStrings. An empty body stays
    // an empty JSON array rather than being serialised.
    void retrieveData() override
    {
        log->write("retrieveData");
        for (const ScriptedRequest &request : qAsConst(requests)) {
            QMap<QString, QVariant> body = request.body;
            QByteArray json;
            if (!body.isEmpty())
                serializeJson(&body, json);
            if (request.method == "GET")
                requestParameterStrings(request.path, request.parameters);
            else if (request.method == "POST")
                postParameterStrings(request.path, request.parameters, json);
            else
                putParameterStrings(request.path, request.parameters, json);
        }
        // With no requests no reply will ever come to end the task, so it finishes OK here.
        if (requests.isEmpty())
            finishOK();
    }

    void onReadyRead(QNetworkReply *reply) override
    {
        // The reply is recorded even when it does not parse, so the test sees one entry per reply.
        // The first unreadable reply ends the task with an error. Otherwise the task finishes OK
        // once getPendingRequests() reports none left.
        QByteArray body = reply->readAll();
        QVariant value;
        const bool parsed = parseJson(&body, value);
        {
            QMutexLocker lock(&mutex);
            replies << value;
        }
        if (!parsed)
            finishError(QStringLiteral("unreadable reply"));
        else if (getPendingRequests() == 0)
            finishOK();
    }

public:
    // Replies are appended in onReadyRead, so the test gets a copy taken under the same mutex.
    QList<QVariant> receivedReplies() const
    {
        QMutexLocker lock(&mutex);
        return replies;
    }
    void clearReplies()
    {
        QMutexLocker lock(&mutex);
        replies.clear();
    }

private:
    QWeakPointer<TestOpenSocialPlugin> account;
    QString authorizeBase;
    SharedLog *log;
    mutable QMutex mutex;
};

#endif
