#ifndef TESTS_LOCALOAUTHSERVER_H
#define TESTS_LOCALOAUTHSERVER_H

// An OAuth 1.0 service with an OpenSocial-like REST interface on 127.0.0.1 for tests. Every
// token request and REST call must carry a valid HMAC-SHA1 signature (PUT also a body hash);
// the request token is authorised through an HTML form on "/oauth/authorize".

#include <QMultiMap>
#include <QSet>

#include "localwebserver.h"

class LocalOAuthServer : public LocalWebServer
{
    Q_OBJECT
public:
    struct RestCall
    {
        QByteArray method;
        QByteArray path;
        QMultiMap<QByteArray, QByteArray> parameters; // the caller's own, without oauth_*
        QByteArray body;
        QByteArray contentType;
        bool signatureValid = false;
        bool bodyHashValid = false; // PUT only
        bool hasBodyHash = false;
        QByteArray token;
    };

    LocalOAuthServer(const QByteArray &consumerKey, const QByteArray &consumerSecret,
                     QObject *parent = nullptr);

    QString requestTokenUrl() const;
    QString accessTokenUrl() const;
    QString authorizeUrl(const QByteArray &requestToken) const;
    QString apiBaseUrl() const;

    // Scripted REST answers below "/rest"; an unscripted path answers 404.
    void setRestReply(const QByteArray &path, int status, const QByteArray &json);
    // Token requests answered with this status instead (0: normal service).
    void setTokenFailure(int status);
    void setSilentRest(const QByteArray &path);
    // The answer to this path waits until releaseHeld().
    void setHeldRest(const QByteArray &path, int status, const QByteArray &json);

    QList<RestCall> restCalls() const;
    int requestTokensIssued() const;
    int accessTokensIssued() const;
    int signatureFailures() const;
    QByteArray lastAccessToken() const;
    QByteArray lastAccessTokenSecret() const;

protected:
    void answer(const Request &request, Response &response) override;

private:
    using Parameters = QMultiMap<QByteArray, QByteArray>;

    bool verify(const Request &request, const QByteArray &tokenSecret, Parameters &parameters);
    Parameters collectParameters(const Request &request) const;
    void answerRequestToken(const Request &request, Response &response);
    void answerAuthorize(const Request &request, Response &response);
    void answerAccessToken(const Request &request, Response &response);
    void answerRest(const Request &request, Response &response);

    QByteArray consumerKey;
    QByteArray consumerSecret;
    QHash<QByteArray, QByteArray> requestTokens; // token -> secret
    QSet<QByteArray> authorizedTokens;
    QHash<QByteArray, QByteArray> accessTokens;
    QSet<QByteArray> usedNonces;
    QHash<QByteArray, Response> restReplies;
    QList<RestCall> calls;
    int tokenFailure = 0;
    int issuedRequestTokens = 0;
    int issuedAccessTokens = 0;
    int badSignatures = 0;
    QByteArray newestAccessToken;
    QByteArray newestAccessTokenSecret;
};

#endif
