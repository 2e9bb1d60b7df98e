#ifndef HOLLET_COMMUNITYPLUGINOPENSOCIAL_H
#define HOLLET_COMMUNITYPLUGINOPENSOCIAL_H

// The base of plugins of portals reached through OAuth 1.0 and an OpenSocial REST interface:
// the account's request and access tokens, their storage and the account's OAuth interface.

#include <QByteArray>

#include "Plugin/communityplugin.h"

class CheckTaskOpenSocial;

namespace QOAuth {
class Interface;
}

namespace Community {

class CommunityPluginOpenSocial : public CommunityPlugin
{
    Q_OBJECT
    Q_INTERFACES(Plugin)
public:
    CommunityPluginOpenSocial(QPointer<IPluginHelper> helper, QObject *parent = nullptr);
    ~CommunityPluginOpenSocial() override;

    // The account's one interface, made on first use; never null.
    QOAuth::Interface *getOAuthInterface();

    virtual const QByteArray &getConsumerKey() const = 0;
    virtual const QByteArray &getConsumerSecret() const = 0;
    virtual const QString &getRequestTokenUrl() const = 0;
    virtual const QString &getAccessTokenUrl() const = 0;
    virtual const QString &getApiBaseUrl() const = 0;

public slots:
    void init() override;
    // Stores the access token enciphered, then announces the authorisation.
    void saveAccessToken();
    void loadAccessToken();
    // Forgets the access token and stores it empty; announces nothing.
    void destroyAccessToken();
    void onAuthorizationWindowClose();

protected:
    // The token state; the account's check task reads and writes it directly, and a portal's
    // plugin records a user's authorisation in requestTokenAuthorized.
    QByteArray requestToken;
    QByteArray requestTokenSecret;
    bool validRequestTokenParams = false;
    bool requestTokenAuthorized = false;
    QByteArray accessToken;
    QByteArray accessTokenSecret;
    bool validAccessTokenParams = false;
    bool checkTaskWasInitialized = false;

private:
    friend class ::CheckTaskOpenSocial;

    void storeAccessToken();

    QOAuth::Interface *oauthInterface = nullptr;
};

} // namespace Community

#endif
