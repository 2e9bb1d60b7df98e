/*
 * Keeps an OAuth account's token state. It builds the account's OAuth interface lazily from the
 * portal's consumer key and secret, and loads and stores the access token pair through the
 * plugin's properties. It also resets the flags on init, when the token is destroyed and when the
 * authorisation window closes. The check task reads and writes the same flags, so init and
 * destroyAccessToken return them to a known state.
 */
#include "Community/communitypluginopensocial.h"

#include <QCoreApplication>
#include <QtOAuth/QtOAuth>

#include <logline.h>

#include "Plugin/pluginerror.h"

namespace Community {

namespace {

constexpr uint oauthRequestTimeout = 30000;
constexpr int authorizationDelay = 5000;

} // namespace

CommunityPluginOpenSocial::CommunityPluginOpenSocial(QPointer<IPluginHelper> helper, QObject *parent)
    : CommunityPlugin(helper, parent)
{
    LOG_DEBUG() << "checkTaskWasInitialized=false";
}

CommunityPluginOpenSocial::~CommunityPluginOpenSocial()
{
    delete oauthInterface;
}

// The consumer key and secret are read only once, at creation, so later values never reach the
// interface; the destructor deletes it.
QOAuth::Interface *CommunityPluginOpenSocial::getOAuthInterface()
{
    if (oauthInterface)
        return oauthInterface;
    oauthInterface = new QOAuth::Interface();
    oauthInterface->setConsumerKey(getConsumerKey());
    oauthInterface->setConsumerSecret(getConsumerSecret());
    oauthInterface->setRequestTimeout(oauthRequestTimeout);
    return oauthInterface;
}

void CommunityPluginOpenSocial::init()
{
    CommunityPlugin::init();
    validAccessTokenParams = false;
    requestTokenAuthorized = false;
    validRequestTokenParams = false;
    checkTaskWasInitialized = false;
}

void CommunityPluginOpenSocial::saveAccessToken()
{
    LOG_DEBUG() << "Saving access token";
    storeAccessToken();
    // Announced only once the token is stored, so a receiver finds it there.
    emit afterAuthorization(true, authorizationDelay);
}

void CommunityPluginOpenSocial::loadAccessToken()
{
    // Both halves must be non-empty for the token to count as valid; if one is missing the flag
    // stays false, even though the other is kept in memory.
    accessToken = property(QStringLiteral("access_token")).toString().toUtf8();
    accessTokenSecret = property(QStringLiteral("access_token_secret")).toString().toUtf8();
    if (!accessToken.isEmpty() && !accessTokenSecret.isEmpty()) {
        validAccessTokenParams = true;
        LOG_DEBUG() << "Udalo sie zaladowac klucze";
    } else {
        validAccessTokenParams = false;
        LOG_DEBUG() << "Nie udalo sie zaladowac kluczy";
    }
}

void CommunityPluginOpenSocial::destroyAccessToken()
{
    validAccessTokenParams = false;
    validRequestTokenParams = false;
    requestTokenAuthorized = false;
    accessToken.clear();
    accessTokenSecret.clear();
    // Forgetting the token is no authorisation: nothing is announced.
    storeAccessToken();
}

void CommunityPluginOpenSocial::onAuthorizationWindowClose()
{
    // Closing the window after an access token was obtained is not a failure; otherwise the
    // request token is marked invalid and an authorisation error is set.
    if (validAccessTokenParams)
        return;
    validRequestTokenParams = false;
    setError(new PluginError(
        QCoreApplication::translate("Community::CommunityPluginOpenSocial", "Błąd autoryzacji użytkownika"),
        toWeakPointer()));
}

void CommunityPluginOpenSocial::storeAccessToken()
{
    setProperty(QStringLiteral("access_token"), QString::fromUtf8(accessToken), true);
    setProperty(QStringLiteral("access_token_secret"), QString::fromUtf8(accessTokenSecret), true);
}

} // namespace Community
