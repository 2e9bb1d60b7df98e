/*
 * Adds an OAuth 1.0 service on top of LocalWebServer by overriding answer(), which dispatches on
 * the request path. The flow runs in order: a request token signed with an empty token secret,
 * approval of that token through the authorize form, an access token signed with the request
 * token's secret, then REST calls signed with the access token's secret. Tokens, nonces and
 * counters are shared across all requests for the server's life. REST answers are scripted
 * Responses, so held and silent replies reach LocalWebServer's delivery logic unchanged.
 */
#include "localoauthserver.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <algorithm>

namespace {

// QUrl::toPercentEncoding leaves only unreserved characters bare, which is the encoding OAuth
// signatures need; the text goes through QString and back as UTF-8.
QByteArray encode(const QByteArray &text)
{
    return QUrl::toPercentEncoding(QString::fromUtf8(text));
}

QByteArray decode(const QByteArray &text)
{
    // Form decoding: '+' becomes a space before percent decoding, so "a+b%2B" decodes to "a b+".
    QByteArray plus = text;
    plus.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus);
}

void addPairs(QMultiMap<QByteArray, QByteArray> &parameters, const QByteArray &text, char separator)
{
    // Blank pieces, such as the one after a trailing separator, are skipped.
    for (const QByteArray &pair : text.split(separator)) {
        if (pair.trimmed().isEmpty())
            continue;
        const int equals = pair.indexOf('=');
        // A piece without '=' keeps its whole text as the key (left(-1) returns everything) and
        // gets an empty value, so "flag" yields flag = "".
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1).trimmed();
        // Strips the quotes used in Authorization header values, as in oauth_nonce="abc".
        if (value.startsWith('"') && value.endsWith('"') && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        parameters.insert(decode(pair.left(equals).trimmed()), decode(value));
    }
}

QByteArray html(const QByteArray &body)
{
    return "<html><head><title>Service</title></head><body>" + body + "</body></html>";
}

} // namespace

// The consumer key and secret are fixed here; verify() checks every signature against them.
LocalOAuthServer::LocalOAuthServer(const QByteArray &consumerKey, const QByteArray &consumerSecret,
                                   QObject *parent)
    : LocalWebServer(parent)
    , consumerKey(consumerKey)
    , consumerSecret(consumerSecret)
{
}

QString LocalOAuthServer::requestTokenUrl() const
{
    return url(QStringLiteral("/oauth/request_token")).toString();
}

QString LocalOAuthServer::accessTokenUrl() const
{
    return url(QStringLiteral("/oauth/access_token")).toString();
}

QString LocalOAuthServer::authorizeUrl(const QByteArray &requestToken) const
{
    // The token is percent-encoded into the query; answerAuthorize() decodes it again through
    // addPairs().
    return url(QStringLiteral("/oauth/authorize")).toString() + QLatin1String("?oauth_token=")
        + QString::fromLatin1(encode(requestToken));
}

QString LocalOAuthServer::apiBaseUrl() const
{
    return url(QStringLiteral("/rest")).toString();
}

void LocalOAuthServer::setRestReply(const QByteArray &path, int status, const QByteArray &json)
{
    Response response;
    response.status = status;
    response.fields.append(qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")));
    response.body = json;
    restReplies.insert(path, response);
}

void LocalOAuthServer::setTokenFailure(int status)
{
    tokenFailure = status;
}

void LocalOAuthServer::setHeldRest(const QByteArray &path, int status, const QByteArray &json)
{
    setRestReply(path, status, json);
    // The stored copy is marked held, so LocalWebServer queues the answer until releaseHeld().
    restReplies[path].held = true;
}

void LocalOAuthServer::setSilentRest(const QByteArray &path)
{
    Response response;
    response.silent = true;
    restReplies.insert(path, response);
}

QList<LocalOAuthServer::RestCall> LocalOAuthServer::restCalls() const
{
    return calls;
}

int LocalOAuthServer::requestTokensIssued() const
{
    return issuedRequestTokens;
}

int LocalOAuthServer::accessTokensIssued() const
{
    return issuedAccessTokens;
}

int LocalOAuthServer::signatureFailures() const
{
    return badSignatures;
}

QByteArray LocalOAuthServer::lastAccessToken() const
{
    return newestAccessToken;
}

QByteArray LocalOAuthServer::lastAccessTokenSecret() const
{
    return newestAccessTokenSecret;
}

void LocalOAuthServer::answer(const Request &request, Response &response)
{
    const QByteArray path = request.path();
    // Only exact token paths and paths under "/rest/" are handled here; anything else falls back
    // to LocalWebServer's routes or its 404.
    if (path == "/oauth/request_token")
        answerRequestToken(request, response);
    else if (path == "/oauth/authorize")
        answerAuthorize(request, response);
    else if (path == "/oauth/access_token")
        answerAccessToken(request, response);
    else if (path.startsWith("/rest/"))
        answerRest(request, response);
    else
        LocalWebServer::answer(request, response);
}

LocalOAuthServer::Parameters LocalOAuthServer::collectParameters(const Request &request) const
{
    Parameters parameters;
    // Parameters come from the query, from the body only when it is form-encoded, and from an
    // "OAuth " Authorization header without its realm. Repeated keys are kept because the map is a
    // multimap.
    addPairs(parameters, request.query(), '&');
    if (request.field("Content-Type").startsWith("application/x-www-form-urlencoded"))
        addPairs(parameters, request.body, '&');
    const QByteArray authorization = request.field("Authorization");
    if (authorization.startsWith("OAuth ")) {
        Parameters header;
        addPairs(header, authorization.mid(6), ',');
        header.remove("realm");
        parameters.unite(header);
    }
    return parameters;
}

// Rebuilds the signature base string from the request and compares its HMAC-SHA1. On return,
// parameters holds everything except oauth_signature, which answerRest() relies on.
bool LocalOAuthServer::verify(const Request &request, const QByteArray &tokenSecret, Parameters &parameters)
{
    parameters = collectParameters(request);
    const QByteArray signature = parameters.value("oauth_signature");
    parameters.remove("oauth_signature");
    QList<QPair<QByteArray, QByteArray>> pairs;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        pairs.append(qMakePair(encode(it.key()), encode(it.value())));
    // Pairs are sorted after encoding, by key and then by value, as the normalised parameter
    // string requires.
    std::sort(pairs.begin(), pairs.end());
    QByteArrayList joined;
    for (const auto &pair : qAsConst(pairs))
        joined.append(pair.first + '=' + pair.second);
    const QByteArray baseUrl = "http://127.0.0.1:" + QByteArray::number(serverPort()) + request.path();
    const QByteArray base = request.method + '&' + encode(baseUrl) + '&' + encode(joined.join('&'));
    // With an empty token secret the key ends in a bare '&', as the request token step needs.
    const QByteArray key = encode(consumerSecret) + '&' + encode(tokenSecret);
    const QByteArray expected =
        QMessageAuthenticationCode::hash(base, key, QCryptographicHash::Sha1).toBase64();
    // Nonce and timestamp are joined into one key. It is recorded even when the signature fails,
    // so replaying any earlier pair fails, and a request with neither always fails.
    const QByteArray nonce = parameters.value("oauth_nonce") + parameters.value("oauth_timestamp");
    const bool fresh = !nonce.isEmpty() && !usedNonces.contains(nonce);
    usedNonces.insert(nonce);
    const bool valid = fresh && !signature.isEmpty() && signature == expected
        && parameters.value("oauth_consumer_key") == consumerKey
        && parameters.value("oauth_signature_method") == "HMAC-SHA1";
    // Counts every failed check, but callers skip verify() entirely when a token failure or an
    // unknown token already decides the answer.
    if (!valid)
        ++badSignatures;
    return valid;
}

void LocalOAuthServer::answerRequestToken(const Request &request, Response &response)
{
    Parameters parameters;
    // A scripted token failure short-circuits before verify(), so it uses up no nonce and counts
    // no signature failure.
    if (tokenFailure != 0 || !verify(request, QByteArray(), parameters)) {
        response.status = tokenFailure != 0 ? tokenFailure : 401;
        response.body = "oauth_problem=signature_invalid";
        return;
    }
    ++issuedRequestTokens;
    const QByteArray token = "request-" + QByteArray::number(issuedRequestTokens);
    // The secret holds '+', '/', '=' and a space, so a client only signs correctly if it
    // percent-decodes the response body.
    const QByteArray secret = "request secret+/=" + QByteArray::number(issuedRequestTokens);
    requestTokens.insert(token, secret);
    response.fields.append(qMakePair(QByteArrayLiteral("Content-Type"),
                                     QByteArrayLiteral("application/x-www-form-urlencoded")));
    response.body = "oauth_token=" + encode(token) + "&oauth_token_secret=" + encode(secret)
        + "&oauth_callback_confirmed=true";
}

void LocalOAuthServer::answerAuthorize(const Request &request, Response &response)
{
    Parameters parameters;
    addPairs(parameters, request.query(), '&');
    addPairs(parameters, request.body, '&');
    const QByteArray token = parameters.value("oauth_token");
    response.fields.append(qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html")));
    // Parameters come from both query and body whatever the content type; a token that was never
    // issued, or was already exchanged, gets 400.
    if (!requestTokens.contains(token)) {
        response.status = 400;
        response.body = html("<p id=\"result\">unknown token</p>");
        return;
    }
    if (request.method == "POST") {
        // Anything but approve=yes answers "denied"; the token stays issued but unauthorised.
        if (parameters.value("approve") == "yes") {
            authorizedTokens.insert(token);
            response.body = html("<p id=\"result\">authorized</p>");
        } else {
            response.body = html("<p id=\"result\">denied</p>");
        }
        return;
    }
    // A GET returns a form that posts the token back with approve=yes, so submitting it unchanged
    // authorises the token.
    response.body = html("<form id=\"authorize\" method=\"post\" action=\"/oauth/authorize\">"
                         "<input type=\"hidden\" name=\"oauth_token\" value=\"" + token + "\"/>"
                         "<input type=\"hidden\" name=\"approve\" value=\"yes\"/>"
                         "<input type=\"submit\" value=\"Allow\"/></form>");
}

void LocalOAuthServer::answerAccessToken(const Request &request, Response &response)
{
    Parameters parameters = collectParameters(request);
    const QByteArray token = parameters.value("oauth_token");
    // The token must be issued and approved, and the signature is checked with that request
    // token's own secret.
    if (tokenFailure != 0 || !authorizedTokens.contains(token)
        || !verify(request, requestTokens.value(token), parameters)) {
        response.status = tokenFailure != 0 ? tokenFailure : 401;
        response.body = "oauth_problem=token_rejected";
        return;
    }
    // Both removals make a request token good for only one exchange.
    authorizedTokens.remove(token);
    requestTokens.remove(token);
    ++issuedAccessTokens;
    newestAccessToken = "access-" + QByteArray::number(issuedAccessTokens);
    // The '&' in the secret checks that the client percent-encodes the token secret when building
    // its signing key.
    newestAccessTokenSecret = "access secret&" + QByteArray::number(issuedAccessTokens);
    accessTokens.insert(newestAccessToken, newestAccessTokenSecret);
    response.fields.append(qMakePair(QByteArrayLiteral("Content-Type"),
                                     QByteArrayLiteral("application/x-www-form-urlencoded")));
    response.body = "oauth_token=" + encode(newestAccessToken) + "&oauth_token_secret="
        + encode(newestAccessTokenSecret);
}

void LocalOAuthServer::answerRest(const Request &request, Response &response)
{
    RestCall call;
    call.method = request.method;
    call.path = request.path();
    call.body = request.body;
    call.contentType = request.field("Content-Type");
    // The call is recorded with its findings before any decision, so tests see rejected calls too.
    Parameters parameters = collectParameters(request);
    call.token = parameters.value("oauth_token");
    // Only issued access tokens count, and each one is verified with its own secret.
    call.signatureValid = accessTokens.contains(call.token)
        && verify(request, accessTokens.value(call.token), parameters);
    call.hasBodyHash = parameters.contains("oauth_body_hash");
    call.bodyHashValid = call.hasBodyHash
        && parameters.value("oauth_body_hash")
            == QCryptographicHash::hash(request.body, QCryptographicHash::Sha1).toBase64();
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        // Only the caller's own parameters are kept; oauth_signature is already gone after
        // verify(), and every oauth_ key is left out.
        if (!it.key().startsWith("oauth_"))
            call.parameters.insert(it.key(), it.value());
    }
    calls.append(call);
    // A PUT also needs a valid body hash; other methods are never rejected for one.
    if (!call.signatureValid || (request.method == "PUT" && !call.bodyHashValid)) {
        response.status = 401;
        response.body = "{\"error\":\"signature\"}";
        return;
    }
    // The lookup uses the path without its query.
    const auto reply = restReplies.constFind(call.path);
    if (reply == restReplies.constEnd()) {
        response.status = 404;
        response.body = "{\"error\":\"not found\"}";
        return;
    }
    // The scripted Response is copied whole, including its held and silent flags.
    response = reply.value();
}
