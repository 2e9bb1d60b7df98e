/*
 * A test update service. start() makes a trusted and a stranger RSA key pair in a temporary
 * directory, and the add and set calls build up entries and an installer. publish() turns them
 * into an XML list, has the external updatersign program sign it, and serves the list and its
 * signature on the wrapped LocalWebServer. start() must run before publish(), because publish
 * signs with the key files start writes. readTree and writeTree are static helpers that compare or
 * seed folders on disk.
 */
#include "updateserver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamWriter>
#include <QtCrypto>

#include "testcertificate.h"

UpdateServer::UpdateServer(std::unique_ptr<LocalWebServer> server)
    : server(std::move(server))
{
    // clear() sets the list defaults (version "1.1.2", no expiry, trusted key); the keys come only
    // from start().
    clear();
}

bool UpdateServer::start()
{
    if (!dir.isValid() || !server->start())
        return false;
    const QCA::PrivateKey key = QCA::KeyGenerator().createRSA(2048);
    // Only the trusted key's public half is exported, so a list signed with the stranger key
    // cannot be checked against publicKeyFile().
    const QCA::PrivateKey stranger = QCA::KeyGenerator().createRSA(2048);
    if (key.isNull() || stranger.isNull())
        return false;
    QFile publicFile(publicKeyFile());
    // The && chain stops at the first failing step, so some key files may already be on disk when
    // start returns false.
    return key.toPEMFile(dir.filePath(QStringLiteral("private.pem")))
        && stranger.toPEMFile(dir.filePath(QStringLiteral("stranger.pem")))
        && publicFile.open(QIODevice::WriteOnly)
        && publicFile.write(key.toPublicKey().toPEM().toLatin1()) > 0;
}

QString UpdateServer::publicKeyFile() const
{
    return dir.filePath(QStringLiteral("public.pem"));
}

QByteArray UpdateServer::publicKey() const
{
    QFile file(publicKeyFile());
    // An unopenable file, for example before start() has written it, gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray UpdateServer::sha256(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

std::unique_ptr<LocalHttpsServer> UpdateServer::trustedHttpsServer()
{
    const auto certificates = TestCertificate::createSet({{QStringLiteral("server"), QStringLiteral("127.0.0.1")}},
                                                         {QStringLiteral("server")});
    if (certificates.isEmpty())
        return nullptr;
    auto made = std::make_unique<LocalHttpsServer>(certificates.first().certificate, certificates.first().key);
    return made->start() ? std::move(made) : nullptr;
}

void UpdateServer::addFile(const QString &name, const QByteArray &content)
{
    const QByteArray path = "/files/" + name.toUtf8();
    server->setPage(path, 200, "application/octet-stream", content);
    // The listed URL comes from url() for the same path the page was set at, so the list and the
    // served page agree.
    entries.append({name, url(QString::fromUtf8(path)).toString(), sha256(content), content.size(), false});
}

void UpdateServer::addDeletion(const QString &name)
{
    // A deletion carries only its name; publish writes it with delete="true", gives it no url,
    // size or digest, and leaves it out of the total size.
    Entry entry;
    entry.name = name;
    entry.deleted = true;
    entries.append(entry);
}

void UpdateServer::setInstaller(const QByteArray &content)
{
    installer = content;
    server->setPage("/setup/VMsetup.exe", 200, "application/octet-stream", content);
}

void UpdateServer::clear()
{
    entries.clear();
    installer.clear();
    offered = QStringLiteral("1.1.2");
    expiry = QDateTime();
    signedByStranger = false;
}

bool UpdateServer::publish()
{
    qint64 total = 0;
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("update"));
    writer.writeAttribute(QStringLiteral("code"), QStringLiteral("200"));
    writer.writeAttribute(QStringLiteral("platform"), QStringLiteral("linux"));
    // For example, files of 10 and 5 bytes plus one deletion give size="15"; the installer's bytes
    // are not counted.
    for (const Entry &entry : qAsConst(entries))
        total += entry.deleted ? 0 : entry.size;
    writer.writeAttribute(QStringLiteral("size"), QString::number(total));
    // The test is isNull, not isEmpty: after clear() the installer is null and omitted, while
    // non-null empty content would be listed with size 0.
    if (!installer.isNull()) {
        writer.writeEmptyElement(QStringLiteral("installer"));
        writer.writeAttribute(QStringLiteral("url"), url(QStringLiteral("/setup/VMsetup.exe")).toString());
        writer.writeAttribute(QStringLiteral("size"), QString::number(installer.size()));
        writer.writeAttribute(QStringLiteral("sha256"), QString::fromLatin1(sha256(installer)));
    }
    for (const Entry &entry : qAsConst(entries)) {
        writer.writeEmptyElement(QStringLiteral("file"));
        writer.writeAttribute(QStringLiteral("name"), entry.name);
        if (entry.deleted) {
            writer.writeAttribute(QStringLiteral("delete"), QStringLiteral("true"));
            continue;
        }
        writer.writeAttribute(QStringLiteral("url"), entry.url);
        writer.writeAttribute(QStringLiteral("size"), QString::number(entry.size));
        // Only entries added through addEntry can lack a digest; for them the attribute is left
        // out.
        if (!entry.sha256.isEmpty())
            writer.writeAttribute(QStringLiteral("sha256"), QString::fromLatin1(entry.sha256));
    }
    writer.writeEndElement();

    QFile listFile(dir.filePath(QStringLiteral("update.xml")));
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(body) != body.size())
        return false;
    listFile.close();
    // The signing program dates the list as it signs it.
    const QString signer = QCoreApplication::applicationDirPath() + QLatin1String("/updatersign");
    const QDateTime expires = expiry.isValid() ? expiry : QDateTime::currentDateTimeUtc().addDays(1);
    const QString key = dir.filePath(signedByStranger ? QStringLiteral("stranger.pem") : QStringLiteral("private.pem"));
    // Any nonzero status, including QProcess::execute's negative codes for a program that crashed
    // or could not start, fails publish before any page is replaced.
    if (QProcess::execute(signer, {QStringLiteral("--version"), offered, QStringLiteral("--expires"),
                                   expires.toString(Qt::ISODate), key, listFile.fileName()})
        != 0)
        return false;
    QFile signature(listFile.fileName() + QLatin1String(".sig"));
    if (!signature.open(QIODevice::ReadOnly) || !listFile.open(QIODevice::ReadOnly))
        return false;
    // The list is read back from disk rather than taken from body, so the served bytes and list()
    // are what the signer left after dating the file.
    published = listFile.readAll();
    server->setPage("/update.xml", 200, "text/xml", published);
    server->setPage("/update.xml.sig", 200, "application/octet-stream", signature.readAll());
    return true;
}

QMap<QString, QByteArray> UpdateServer::readTree(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // An unreadable file is kept under "<unreadable>" rather than dropped, so comparing two
        // trees still sees it.
        files.insert(QDir(root).relativeFilePath(file.fileName()), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

bool UpdateServer::writeTree(const QString &root, const QMap<QString, QByteArray> &files)
{
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        // The mkpath result is unchecked; a folder that cannot be made surfaces as the open
        // failure below, and files written before it stay on disk.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}
