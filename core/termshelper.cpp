/*
 * Fetches the update server's answer synchronously, reads the version attribute of its first terms
 * element and compares it with the version kept in the global settings. A certificate error is
 * remembered on the object for hasSslError and sslError, and it ends the check before any status
 * or body is looked at. Versions are compared as dot-separated integers.
 */
#include "termshelper.h"

#include <QDomDocument>
#include <QStringList>
#include <QUrl>

#include <basesettings.h>
#include <logline.h>
#include <synchttp.h>
#include <updaterhelper.h>

namespace {
const QString versionKey = QStringLiteral("TermsOfUse.version");
constexpr int requestTimeout = 5000;
} // namespace

TermsHelper::TermsHelper()
    : version(QStringLiteral("0.0"))
{
}

bool TermsHelper::checkTerms(bool acceptNonCritical)
{
    const QString host = UpdaterHelper::updateHost();
    const QString request = UpdaterHelper::updateRequest(false);
    SyncHTTP http;
    http.setTimeout(requestTimeout);
    http.setAcceptNonCriticalOnly(true);
    const bool replied =
        http.get(QUrl(QStringLiteral("https://") + host + QLatin1Char('/') + request), acceptNonCritical);
    if (http.hasSslError()) {
        sslErrorFound = true;
        const int level = http.sslErrorLevel();
        // Other levels still mark the error, but keep the level of an earlier failure, or 0 if
        // there was none.
        if (level == 1 || level == 2)
            sslErrorLevel = level;
        return false;
    }
    if (!replied || http.statusCode != 200)
        return false;

    QDomDocument answer;
    answer.setContent(http.responseBody);
    // With no terms element or no version attribute, the version becomes empty, and that empty
    // value is what saveTermsVersion would store.
    version = answer.elementsByTagName(QStringLiteral("terms"))
                  .item(0)
                  .toElement()
                  .attribute(QStringLiteral("version"));

    const QString stored = getTermsVersion();
    if (stored.isEmpty()) {
        saveTermsVersion();
        return false;
    }
    // "2.1" against "2.0": the first parts are equal, then 0 < 1 gives true. "2" against "2.0"
    // reads the missing server part as 0 and gives false.
    return isNewer(version, stored);
}

bool TermsHelper::isNewer(const QString &server, const QString &stored)
{
    const QStringList serverParts = server.split(QLatin1Char('.'));
    const QStringList storedParts = stored.split(QLatin1Char('.'));
    for (int i = 0; i < storedParts.size(); ++i) {
        bool storedOk = false;
        const int storedNumber = storedParts.at(i).toInt(&storedOk);
        // A server version that ends early counts its missing parts as 0.
        bool serverOk = true;
        const int serverNumber = i < serverParts.size() ? serverParts.at(i).toInt(&serverOk) : 0;
        // This test runs before the parse check, so a stored part that does not read as a number
        // counts as 0 and a larger server part still wins.
        if (storedNumber < serverNumber)
            return true;
        if (!storedOk || !serverOk) {
            LOG_DEBUG() << "Wystąpił błąd podczas porównywania wersji";
            return false;
        }
        if (storedNumber > serverNumber)
            return false;
    }
    return false;
}

QString TermsHelper::getTermsVersion() const
{
    return (*BaseSettings::getGlobalInstance())[versionKey]->toString();
}

void TermsHelper::saveTermsVersion()
{
    BaseSettings *global = BaseSettings::getGlobalInstance();
    (*global)[versionKey] = QVariant(version);
    global->saveXml();
}

bool TermsHelper::hasSslError() const
{
    return sslErrorFound;
}

int TermsHelper::sslError() const
{
    return sslErrorLevel;
}
