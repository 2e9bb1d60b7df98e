/*
 * Runs the OAuth 1.0 sign-in of an OpenSocial account and then hands over to the derived task's
 * retrieveData(). start() picks the first step from flags kept on the plugin across runs
 * (validAccessTokenParams, requestTokenAuthorized, validRequestTokenParams). Each step clears or
 * sets these flags, so the next run resumes at the right point. The token calls block on the OAuth
 * interface. Authorising the request token either hands off to the plugin's window, which cancels
 * the run, or locks the off-screen page and runs a page processor, whose finished signal leads on
 * to the access-token exchange.
 */
#include "CheckTasks/checktaskopensocial.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QtOAuth/QtOAuth>

#include <logline.h>

#include "Community/communitypluginopensocial.h"

namespace {

// Passed with afterAuthorization(false, ...) when the access-token exchange fails; what it means
// is up to the plugin's receivers.
constexpr int authorizationDelay = 5000;

// The OAuth library hands the reply's values over still percent-encoded.
QByteArray replyValue(const QOAuth::ParamMap &reply, const QByteArray &name)
{
    // A name that is not in the reply gives an empty array.
    return QByteArray::fromPercentEncoding(reply.value(name));
}

const char *flagText(bool flag)
{
    return flag ? "true" : "false";
}

} // namespace

// The base task gets the same plugin as a TimeoutPlugin pointer. The window signal is connected
// only if the plugin still exists at construction time.
CheckTaskOpenSocial::CheckTaskOpenSocial(QWeakPointer<Community::CommunityPluginOpenSocial> plugin)
    : CheckTaskWebPage(QWeakPointer<TimeoutPlugin>(plugin))
    , openSocialPlugin(plugin)
{
    connect(this, SIGNAL(statusChanged(PageStatus)), this, SLOT(onStatusChanged(PageStatus)));
    if (const QSharedPointer<Community::CommunityPluginOpenSocial> account = plugin.toStrongRef())
        connect(this, SIGNAL(showAuthorizationWindow()), account.data(), SLOT(showAuthorizationWindow()));
}

// The manager may have been moved to another thread by migrateToThread, so it is deleted later in
// its own thread rather than at once.
CheckTaskOpenSocial::~CheckTaskOpenSocial()
{
    delete authenticateTokenProcessor;
    if (networkAccessManager) {
        networkAccessManager->deleteLater();
        networkAccessManager = nullptr;
    }
}

// Calls initVariables() once per plugin, not once per task, because the flag lives on the plugin:
// a task made again for the same account skips it. Nothing happens if the plugin is gone.
void CheckTaskOpenSocial::init()
{
    LOG_DEBUG() << "CheckTaskOpenSocial::init()";
    const QSharedPointer<Community::CommunityPluginOpenSocial> account = getOpenSocialPlugin();
    if (!account || account->checkTaskWasInitialized)
        return;
    initVariables();
    LOG_DEBUG() << "checkTaskWasInitialized=true";
    account->checkTaskWasInitialized = true;
}

void CheckTaskOpenSocial::migrateToThread(QThread *thread)
{
    PluginCheckTask::migrateToThread(thread);
    if (networkAccessManager)
        networkAccessManager->moveToThread(thread);
}

void CheckTaskOpenSocial::start()
{
    // The counter is cleared and run is advanced even when the plugin is gone, so replies still in
    // flight from the previous run are dropped by onNetworkReplyFinished and not counted.
    pendingRequests = 0;
    ++run;
    const QSharedPointer<Community::CommunityPluginOpenSocial> account = getOpenSocialPlugin();
    if (!account)
        return;
    markAsStarted();
    LOG_DEBUG() << "CheckTaskOpenSocial::start()";
    // The saved token is loaded again on every run. A valid access token goes straight to
    // retrieveData(). A request token already marked authorised goes to the exchange, but only
    // with the window method. Anything else starts over with a new request token.
    account->loadAccessToken();
    if (account->validAccessTokenParams)
        retrieveData();
    else if (account->requestTokenAuthorized && getTokenAuthorizationMethod() == 0)
        obtainAccessToken();
    else
        obtainRequestToken();
}

// abort ends the run with a connection error and cancel ends it without a status; both then stop
// any page authorisation that is still under way.
void CheckTaskOpenSocial::abort()
{
    if (!isRunning())
        return;
    finishError(connectionError());
    abortAuthorization();
}

void CheckTaskOpenSocial::cancel()
{
    if (!isRunning())
        return;
    finishWithoutStatus();
    abortAuthorization();
}

// With this default, method 1 ends the run with an error unless a derived task supplies a
// processor.
PageProcessor *CheckTaskOpenSocial::createAuthenticateTokenPageProcessor()
{
    return nullptr;
}

void CheckTaskOpenSocial::initVariables()
{
}

int CheckTaskOpenSocial::getTokenAuthorizationMethod()
{
    return 0;
}

QNetworkAccessManager *CheckTaskOpenSocial::getNetworkAccessManager()
{
    // Made on first use, with no parent, in the calling thread, and connected once; every reply of
    // this manager then goes to onNetworkReplyFinished.
    if (!networkAccessManager) {
        networkAccessManager = new QNetworkAccessManager();
        connect(networkAccessManager, SIGNAL(finished(QNetworkReply*)), this,
                SLOT(onNetworkReplyFinished(QNetworkReply*)));
    }
    return networkAccessManager;
}

PageProcessor *CheckTaskOpenSocial::getAuthenticateTokenPageProcessor()
{
    // Created once and cached. A null result is not cached, so the factory is asked again on the
    // next call.
    if (authenticateTokenProcessor)
        return authenticateTokenProcessor;
    authenticateTokenProcessor = createAuthenticateTokenPageProcessor();
    if (!authenticateTokenProcessor)
        return nullptr;
    LOG_DEBUG() << "Created authenticateTokenProcessor";
    connectPageProcessor(authenticateTokenProcessor);
    connect(authenticateTokenProcessor, SIGNAL(finished(PageProcessor::Status,PageProcessor*)), this,
            SLOT(onRequestTokenAuthenticated(PageProcessor::Status)));
    return authenticateTokenProcessor;
}

int CheckTaskOpenSocial::getPendingRequests() const
{
    return pendingRequests;
}

void CheckTaskOpenSocial::obtainRequestToken()
{
    const QSharedPointer<Community::CommunityPluginOpenSocial> account = getOpenSocialPlugin();
    if (!account) {
        finishWithoutStatus();
        return;
    }
    LOG_DEBUG() << "obtainRequestToken, validRequestTokenParams: " << flagText(account->validRequestTokenParams);
    // A request token the plugin already holds is reused; otherwise a new one is requested with a
    // blocking POST.
    if (account->validRequestTokenParams) {
        authenticateRequestToken();
        return;
    }
    QOAuth::Interface *oauth = account->getOAuthInterface();
    const QOAuth::ParamMap reply = oauth->requestToken(account->getRequestTokenUrl(), QOAuth::POST,
                                                       QOAuth::HMAC_SHA1, QOAuth::ParamMap());
    // Success is decided by the interface's error code, not by what the reply map contains. Only a
    // call without an error marks the token valid.
    const int error = oauth->error();
    if (error != QOAuth::NoError) {
        LOG_DEBUG() << "Obtaining request token failed: oauth error ID: " << error;
        finishError(connectionError());
        return;
    }
    account->requestToken = replyValue(reply, QOAuth::tokenParameterName());
    account->requestTokenSecret = replyValue(reply, QOAuth::tokenSecretParameterName());
    account->validRequestTokenParams = true;
    authenticateRequestToken();
}

void CheckTaskOpenSocial::authenticateRequestToken()
{
    LOG_DEBUG() << "authenticateRequestToken";
    const QSharedPointer<Community::CommunityPluginOpenSocial> account = getOpenSocialPlugin();
    if (!account) {
        finishWithoutStatus();
        return;
    }
    // Method 0 shows the plugin's window and cancels the run without a status. A later start()
    // takes the exchange path only once requestTokenAuthorized has been set on the plugin.
    switch (getTokenAuthorizationMethod()) {
    case 0:
        LOG_DEBUG() << "emit showAuthorizationWindow";
        emit showAuthorizationWindow();
        cancel();
        break;
    case 1:
        if (!getAuthenticateTokenPageProcessor()) {
            finishError(QCoreApplication::translate("CheckTaskOpenSocial",
                                                    "Procedura logowania niezdefiniowana"));
            return;
        }
        // Method 1 asks for the off-screen page; the work goes on in onStatusChanged when the page
        // is locked.
        requirePageLock();
        break;
    default:
        break;
    }
}

void CheckTaskOpenSocial::onStatusChanged(PageStatus status)
{
    const QSharedPointer<Community::CommunityPluginOpenSocial> account = getOpenSocialPlugin();
    if (!account) {
        finishWithoutStatus();
        return;
    }
    // Only a locked page matters here; the cached processor is started on every lock.
    if (status != PageLocked)
        return;
    if (PageProcessor *processor = getAuthenticateTokenPageProcessor())
        processor->start();
}

void CheckTaskOpenSocial::onRequestTokenAuthenticated(PageProcessor::Status status)
{
    const QSharedPointer<Community::CommunityPluginOpenSocial> account = getOpenSocialPlugin();
    if (!account) {
        finishWithoutStatus();
        return;
    }
    // A finish that arrives after the run has ended changes no flags.
    if (!isRunning())
        return;
    LOG_DEBUG() << "onRequestTokenAuthenticated";
    // The page is given back whatever the status.
    requirePageUnlock();
    switch (status) {
    // Success marks the request token as authorised but no longer valid, so obtainAccessToken()
    // performs the exchange. Failure clears all three flags, so the next start() begins with a new
    // request token.
    case PageProcessor::StatusOK:
        account->validRequestTokenParams = false;
        account->requestTokenAuthorized = true;
        account->validAccessTokenParams = false;
        obtainAccessToken();
        break;
    case PageProcessor::StatusError:
    case PageProcessor::StatusLoginError:
        account->validRequestTokenParams = false;
        account->requestTokenAuthorized = false;
        account->validAccessTokenParams = false;
        LOG_DEBUG() << "Request token authentication failed";
        finishError(connectionError());
        break;
    default:
        break;
    }
}

void CheckTaskOpenSocial::obtainAccessToken()
{
    const QSharedPointer<Community::CommunityPluginOpenSocial> account = getOpenSocialPlugin();
    if (!account) {
        finishWithoutStatus();
        return;
    }
    LOG_DEBUG() << "obtainAccessToken, validAccessTokenParams: " << flagText(account->validAccessTokenParams);
    // A token that is already held is used as it is; no second exchange is made.
    if (account->validAccessTokenParams) {
        // A token is already held: go on with it rather than leave the run open.
        retrieveData();
        return;
    }
    QOAuth::Interface *oauth = account->getOAuthInterface();
    // A blocking GET that exchanges the authorised request token and its secret.
    const QOAuth::ParamMap reply = oauth->accessToken(account->getAccessTokenUrl(), QOAuth::GET,
                                                      account->requestToken, account->requestTokenSecret,
                                                      QOAuth::HMAC_SHA1, QOAuth::ParamMap());
    const int error = oauth->error();
    // On failure every flag is cleared and the plugin is told through afterAuthorization before
    // the run ends with an error.
    if (error != QOAuth::NoError) {
        account->validRequestTokenParams = false;
        account->requestTokenAuthorized = false;
        account->validAccessTokenParams = false;
        emit account->afterAuthorization(false, authorizationDelay);
        LOG_DEBUG() << "Obtaining access token failed oauth error ID: " << error;
        finishError(connectionError());
        return;
    }
    account->accessToken = replyValue(reply, QOAuth::tokenParameterName());
    account->accessTokenSecret = replyValue(reply, QOAuth::tokenSecretParameterName());
    // After success only the access token counts as valid. It is saved before the data is fetched,
    // so a later run can start straight from retrieveData().
    account->validRequestTokenParams = false;
    account->requestTokenAuthorized = false;
    account->validAccessTokenParams = true;
    account->saveAccessToken();
    retrieveData();
}

QSharedPointer<Community::CommunityPluginOpenSocial> CheckTaskOpenSocial::getOpenSocialPlugin() const
{
    return openSocialPlugin.toStrongRef();
}

void CheckTaskOpenSocial::abortAuthorization()
{
    // A running processor is aborted; only when none is running is the page unlocked here.
    if (authenticateTokenProcessor && authenticateTokenProcessor->isRunning())
        authenticateTokenProcessor->abort();
    else
        requirePageUnlock();
}

QString CheckTaskOpenSocial::connectionError() const
{
    return QCoreApplication::translate("QObject", "Błąd połączenia");
}
