/*
 * Runs the update check and keeps its outcome for the static getters of UpdaterHelper.
 * checkUpdates fetches the update list from updateServer(), then its signature from the same
 * address with ".sig" appended to the path, each capped in size, and hands both with the stored
 * key to UpdateManifest::read. The outcome lives in one process-wide CheckResult that each check
 * resets except for the key, so setManifestKey has to be called before checkUpdates. The getters
 * then read that result until the next check. The server override sits in its own mutex-guarded
 * global, while the check result is taken without a lock.
 */
#include "updaterhelper.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QXmlStreamReader>

#include <synchttp.h>

#include "logline.h"
#include "updatemanifest.h"

namespace {

// Holds the server override under its own mutex; an empty server means productServer() is used.
struct UpdateServerSetting
{
    QMutex mutex;
    QUrl server;
};
Q_GLOBAL_STATIC(UpdateServerSetting, updateServerSetting)

QUrl productServer()
{
    return QUrl(QStringLiteral("http://update.velmora.pl"));
}

// The outcome of the last update check.
struct CheckResult
{
    bool sslError = false;
    // The level SyncHTTP reports through sslErrorLevel(), read back by sslError().
    int sslLevel = 0;
    QString error;
    UpdateManifest manifest;
    // Whether the offered version is newer than localVersion(); while false, byName and totalSize
    // report nothing.
    bool newer = false;
    // The PEM key from setManifestKey; it is the one field carried over the reset at the start of
    // each check.
    QByteArray key;
};
Q_GLOBAL_STATIC(CheckResult, lastCheck)

QString translated(const char *text)
{
    return QCoreApplication::translate("UpdaterHelper", text);
}

// The list and its signature are a few kilobytes; nothing larger is taken in.
const qint64 ListCap = 512 * 1024;
// Used for the signature request; ListCap applies to the list, and each cap is set just before its
// get.
const qint64 SignatureCap = 4 * 1024;

QString codeError(int code)
{
    return translated("Serwer aktualizacji odpowiedział kodem %1.").arg(code);
}

// One value of every file of the last list, by file name; none when the list offers
// nothing newer than the version running here.
template<typename T, typename Value>
QHash<QString, T> byName(Value value)
{
    // Example: a list offering 1.1.2 with two file entries, checked from 1.1.1, gives two keys;
    // the same list checked from 1.1.2 gives an empty hash. Entries with the same name keep the
    // last one's value, as QHash::insert replaces.
    QHash<QString, T> values;
    if (!lastCheck->newer)
        return values;
    for (const UpdateManifest::File &file : lastCheck->manifest.files())
        values.insert(file.name, value(file));
    return values;
}

// The last check ends with a list that is not taken: why, in the log and in checkError().
int refuse(const QString &error)
{
    LOG_WARNING() << "!!! Update list refused:" << error;
    lastCheck->error = error;
    // An empty UpdateManifest makes every getter return defaults, so nothing of a refused list is
    // used afterwards.
    lastCheck->manifest = UpdateManifest();
    return -1;
}

} // namespace

QUrl UpdaterHelper::updateServer()
{
    QMutexLocker lock(&updateServerSetting->mutex);
    return updateServerSetting->server.isEmpty() ? productServer() : updateServerSetting->server;
}

void UpdaterHelper::setUpdateServer(const QUrl &server)
{
    // Only scheme, host and port are copied into a fresh QUrl, so path, query, fragment and user
    // info are dropped; port() gives -1 when none was given, which setPort takes as no port.
    QUrl stored;
    if ((server.scheme() == QLatin1String("http") || server.scheme() == QLatin1String("https"))
        && !server.host().isEmpty()) {
        stored.setScheme(server.scheme());
        stored.setHost(server.host());
        stored.setPort(server.port());
    } else if (!server.isEmpty()) {
        LOG_WARNING() << "Update server must be an http or https address, the product's server is used:"
                      << server.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery);
    }
    QMutexLocker lock(&updateServerSetting->mutex);
    updateServerSetting->server = stored;
}

QString UpdaterHelper::updateHost()
{
    // No user info is ever stored, so authority() is the host, with ":port" when a port is set.
    return updateServer().authority();
}

QString UpdaterHelper::updateRequest(bool full)
{
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version is sent as "0"; e.g. version "1.1.2" with full set gives
    // "update.xml?version=1.1.2&full=1".
    return QLatin1String("update.xml?version=")
        + QString::fromLatin1(QUrl::toPercentEncoding(version.isEmpty() ? QStringLiteral("0") : version))
        + QLatin1String(full ? "&full=1" : "&full=0");
}

int UpdaterHelper::parseResponse(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    // Only the first start element is looked at; another root name, or a code that is missing or
    // not a number, gives -1.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("update"))
        return -1;
    bool ok = false;
    const int code = reader.attributes().value(QLatin1String("code")).toInt(&ok);
    return ok ? code : -1;
}

int UpdaterHelper::checkUpdates(bool acceptSslErrors)
{
    // The reset keeps only the key, so a failed check leaves no values of an earlier one behind.
    CheckResult &result = *lastCheck;
    const QByteArray key = result.key;
    result = CheckResult();
    result.key = key;

    // The leading "/" makes resolved() put /update.xml?... in place of any path the server address
    // may have.
    const QUrl list = updateServer().resolved(QUrl(QLatin1Char('/') + updateRequest(true)));
    LOG_DEBUG() << "Update check:" << list.toDisplayString(QUrl::RemoveUserInfo);
    SyncHTTP http;
    http.setAcceptNonCriticalOnly(true);
    http.setMaximumBodySize(ListCap);
    // When there is no answer, the SSL state is recorded; an overlong body is a refusal (-1), any
    // other failure returns 0.
    if (!http.get(list, acceptSslErrors)) {
        result.sslError = http.hasSslError();
        result.sslLevel = http.sslErrorLevel();
        if (http.bodyTooLarge())
            return refuse(translated("Lista plików aktualizacji przekracza %1 bajtów.").arg(ListCap));
        result.error = translated("Brak połączenia z serwerem aktualizacji.");
        return 0;
    }
    // A status other than 200 is returned as it is, e.g. 404.
    if (http.statusCode != 200) {
        result.error = codeError(http.statusCode);
        return http.statusCode;
    }
    const QByteArray body = http.responseBody;
    // The signature lies beside the list; without it the list is not read at all.
    QUrl signatureUrl = list;
    // E.g. /update.xml becomes /update.xml.sig; the copy keeps the query.
    signatureUrl.setPath(list.path() + QLatin1String(".sig"));
    QByteArray signature;
    http.setMaximumBodySize(SignatureCap);
    // A failed signature request leaves signature empty for read() to judge; only an oversized one
    // is refused here with its own message.
    if (http.get(signatureUrl, acceptSslErrors) && http.statusCode == 200)
        signature = http.responseBody;
    else if (http.bodyTooLarge())
        return refuse(translated("Podpis listy plików aktualizacji przekracza %1 bajtów.").arg(SignatureCap));
    // The current UTC time is the now against which expiry is checked.
    if (!result.manifest.read(body, signature, result.key, QDateTime::currentDateTimeUtc()))
        return refuse(result.manifest.errorString());
    // A signed answer with a code other than 200 is returned as that code, with checkError() set
    // and no file values offered.
    if (result.manifest.code() != 200) {
        result.error = codeError(result.manifest.code());
        return result.manifest.code();
    }
    // Compared with the running application's version, not with anything the list itself names as
    // installed.
    result.newer = result.manifest.isNewerThan(localVersion());
    if (!result.newer) {
        LOG_DEBUG() << "Offered version" << result.manifest.offeredVersion() << "is not newer than"
                    << localVersion() << "- nothing to update";
    }
    return 200;
}

bool UpdaterHelper::hasSslError()
{
    return lastCheck->sslError;
}

int UpdaterHelper::sslError()
{
    return lastCheck->sslLevel;
}

QString UpdaterHelper::checkError()
{
    return lastCheck->error;
}

QString UpdaterHelper::localVersion()
{
    return QCoreApplication::applicationVersion();
}

QString UpdaterHelper::actualVersion()
{
    return lastCheck->manifest.offeredVersion();
}

QString UpdaterHelper::platform()
{
    return lastCheck->manifest.platform();
}

QHash<QString, QString> UpdaterHelper::fileList()
{
    return byName<QString>([](const UpdateManifest::File &file) { return file.url; });
}

QHash<QString, bool> UpdaterHelper::deletedList()
{
    return byName<bool>([](const UpdateManifest::File &file) { return file.deleted; });
}

QHash<QString, QByteArray> UpdaterHelper::fileDigests()
{
    return byName<QByteArray>([](const UpdateManifest::File &file) { return file.sha256; });
}

QHash<QString, qint64> UpdaterHelper::fileSizes()
{
    return byName<qint64>([](const UpdateManifest::File &file) { return file.size; });
}

qint64 UpdaterHelper::totalSize()
{
    // Zero when nothing newer is offered, in step with byName.
    return lastCheck->newer ? lastCheck->manifest.totalSize() : 0;
}

QString UpdaterHelper::installUrl()
{
    // Unlike the file values, the installer values are given whether or not the offered version is
    // newer.
    return lastCheck->manifest.installerUrl();
}

QByteArray UpdaterHelper::installDigest()
{
    return lastCheck->manifest.installerSha256();
}

qint64 UpdaterHelper::installSize()
{
    return lastCheck->manifest.installerSize();
}

void UpdaterHelper::setManifestKey(const QByteArray &pem)
{
    // Only stored here; it takes effect at the next checkUpdates, which keeps it across its reset.
    lastCheck->key = pem;
}
