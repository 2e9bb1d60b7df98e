/*
 * Reads a signed update manifest into UpdateManifest's fields. read() clears the object and checks
 * an RSA SHA-256 signature over the exact body bytes. It then parses the root update element: its
 * code, and an expiry that must lie after now. Only for code 200 does it go on to the offered
 * version, platform and total size, and then the file and installer children, which readFile and
 * readInstaller handle. Every failure goes through fail(), which leaves a translated message in
 * error and returns false, so reading stops at the first problem.
 */
#include "updatemanifest.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtCrypto>

namespace {

QString translated(const char *text)
{
    // Looks the text up in the UpdaterHelper context. When there is no translation, the Polish
    // source text itself comes back.
    return QCoreApplication::translate("UpdaterHelper", text);
}

bool isDigest(const QString &text)
{
    // Requires exactly 64 hex digits, the text form of a SHA-256 digest. Either letter case passes
    // and is lowered by the callers.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(text).hasMatch();
}

// Only web addresses are fetched: no local files, no other schemes.
bool isWebAddress(const QString &text)
{
    // StrictMode makes an address with invalid characters fail validation instead of being
    // repaired during parsing.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool signatureHolds(const QByteArray &body, const QByteArray &signature, const QByteArray &publicKeyPem)
{
    QCA::ConvertResult converted = QCA::ErrorDecode;
    QCA::PublicKey key = QCA::PublicKey::fromPEM(QString::fromLatin1(publicKeyPem), &converted);
    // Only an RSA key of at least 2048 bits that can verify is used; any other key counts as a
    // failed signature.
    if (converted != QCA::ConvertGood || key.isNull() || !key.isRSA() || key.bitSize() < 2048
        || !key.canVerify())
        return false;
    // EMSA3_SHA256 is PKCS#1 v1.5 with SHA-256. It is applied to the body exactly as received,
    // before any of it is parsed.
    return key.verifyMessage(QCA::MemoryRegion(body), signature, QCA::EMSA3_SHA256);
}

} // namespace

bool UpdateManifest::isSafeName(const QString &name)
{
    // A name must be a relative path with forward slashes only; a leading slash, a backslash, a
    // colon or a NUL is refused outright.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // Every part between slashes must be a real name, so "a//b", "a/./b", "a/../b" and a trailing
    // "a/" are all refused.
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool UpdateManifest::fail(const QString &text)
{
    // Keeps only the latest message, and returns false so callers can write return fail(...).
    error = text;
    return false;
}

QVersionNumber UpdateManifest::versionOf(const QString &text)
{
    // QVersionNumber::fromString reads a prefix and is declared pure, so the end it writes
    // cannot be relied on: the whole text is checked here.
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char('.'));
    // Every part must be 1 to 9 digits, so each fits an int. "1.2.10" passes, while "1.2a",
    // "1..2", "v1" and an empty text give a null version.
    for (const QStringRef &part : parts) {
        if (part.isEmpty() || part.size() > 9)
            return QVersionNumber();
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QVersionNumber();
        }
    }
    return QVersionNumber::fromString(text);
}

QDateTime UpdateManifest::timeOf(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    // A time with no Z and no offset parses as local time and is refused, so the expiry cannot
    // shift with the machine's zone. Accepted times are turned into UTC.
    return time.isValid() && time.timeSpec() != Qt::LocalTime ? time.toUTC() : QDateTime();
}

bool UpdateManifest::isNewerThan(const QString &installedVersion) const
{
    // The installed text is read leniently, unlike offered. Versions compare part by part, so 1.10
    // is newer than 1.9.
    return offeredNumber > QVersionNumber::fromString(installedVersion);
}

bool UpdateManifest::read(const QByteArray &body, const QByteArray &signature, const QByteArray &publicKeyPem,
                          const QDateTime &now)
{
    *this = UpdateManifest();
    // The object was just reset, so no field survives from an earlier call. The signature is
    // checked before any of the XML is read.
    if (signature.isEmpty())
        return fail(translated("Lista plików aktualizacji nie jest podpisana."));
    if (!signatureHolds(body, signature, publicKeyPem))
        return fail(translated("Podpis listy plików aktualizacji jest nieprawidłowy."));

    QXmlStreamReader reader(body);
    // The first element must be update; any other element, or none at all, counts as unreadable.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("update"))
        return fail(translated("Odpowiedź serwera aktualizacji jest nieczytelna."));
    const QXmlStreamAttributes root = reader.attributes();
    bool ok = false;
    answerCode = root.value(QLatin1String("code")).toInt(&ok);
    if (!ok) {
        // A code that is not an integer leaves answerCode at -1 for the caller.
        answerCode = -1;
        return fail(translated("Odpowiedź serwera aktualizacji jest nieczytelna."));
    }
    // A signed answer holds for a while only: an old one, replayed, says nothing.
    expires = timeOf(root.value(QLatin1String("expires")).toString());
    if (!expires.isValid())
        return fail(translated("Lista plików aktualizacji nie podaje terminu ważności."));
    // A time equal to expires already counts as expired.
    if (now >= expires)
        return fail(translated("Lista plików aktualizacji straciła ważność %1.")
                        .arg(expires.toString(Qt::ISODate)));
    // Only a 200 answer carries an update. Any other code is accepted once the manifest is signed
    // and unexpired, with the update fields left at their reset values.
    if (answerCode != 200)
        return true;
    installed = root.value(QLatin1String("installed")).toString();
    offered = root.value(QLatin1String("version")).toString();
    offeredNumber = versionOf(offered);
    if (offeredNumber.isNull())
        return fail(translated("Lista plików aktualizacji nie podaje wersji."));
    platformName = root.value(QLatin1String("platform")).toString();
    total = root.value(QLatin1String("size")).toLongLong(&ok);
    // The total size must be a non-negative integer.
    if (!ok || total < 0)
        return fail(translated("Odpowiedź serwera aktualizacji nie podaje rozmiaru aktualizacji."));

    // Walks the root's direct children. A file or installer element is read and any other element
    // is passed over. skipCurrentElement() moves past each child's content, so nested elements are
    // never taken for children. The loop ends at the root's end tag or at a parse error.
    while (reader.readNextStartElement()) {
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == QLatin1String("file")) {
            if (!readFile(attributes))
                return false;
        } else if (reader.name() == QLatin1String("installer")) {
            if (!readInstaller(attributes))
                return false;
        }
        reader.skipCurrentElement();
    }
    // Malformed XML is caught here even when every child read so far passed its checks.
    if (reader.hasError())
        return fail(translated("Odpowiedź serwera aktualizacji jest nieczytelna."));
    return true;
}

bool UpdateManifest::readFile(const QXmlStreamAttributes &attributes)
{
    File file;
    file.name = attributes.value(QLatin1String("name")).toString();
    if (!isSafeName(file.name))
        return fail(translated("Lista plików aktualizacji zawiera niedozwoloną nazwę pliku: %1").arg(file.name));
    // Duplicates are found by a linear search over the earlier entries, with an exact,
    // case-sensitive comparison of names.
    for (const File &known : qAsConst(entries)) {
        if (known.name == file.name)
            return fail(translated("Lista plików aktualizacji podaje plik %1 dwa razy.").arg(file.name));
    }
    // Only the exact text "true" marks a deletion. A deleted entry keeps no address, digest or
    // size.
    file.deleted = attributes.value(QLatin1String("delete")) == QLatin1String("true");
    if (!file.deleted) {
        file.url = attributes.value(QLatin1String("url")).toString();
        const QString digest = attributes.value(QLatin1String("sha256")).toString();
        bool ok = false;
        file.size = attributes.value(QLatin1String("size")).toLongLong(&ok);
        // The digest is checked before the address and size, so a file with both wrong reports the
        // missing checksum.
        if (!isDigest(digest))
            return fail(translated("Lista plików aktualizacji nie podaje sumy kontrolnej pliku %1.").arg(file.name));
        // A file size of 0 is allowed here, unlike the installer's.
        if (!isWebAddress(file.url) || !ok || file.size < 0)
            return fail(translated("Lista plików aktualizacji podaje nieprawidłowe źródło pliku %1.").arg(file.name));
        // Stored as lower-case Latin-1 bytes, so digests given in either case end up in one form.
        file.sha256 = digest.toLatin1().toLower();
    }
    entries.append(file);
    return true;
}

bool UpdateManifest::readInstaller(const QXmlStreamAttributes &attributes)
{
    // Each installer element overwrites the one before, so the last one in the manifest counts.
    installer = attributes.value(QLatin1String("url")).toString();
    const QString digest = attributes.value(QLatin1String("sha256")).toString();
    bool ok = false;
    installerLength = attributes.value(QLatin1String("size")).toLongLong(&ok);
    // The installer needs a web address, a 64-digit hex digest and a size above zero.
    if (!isWebAddress(installer) || !isDigest(digest) || !ok || installerLength <= 0)
        return fail(translated("Odpowiedź serwera aktualizacji podaje nieprawidłowy instalator."));
    installerDigest = digest.toLatin1().toLower();
    return true;
}
