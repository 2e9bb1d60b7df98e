/*
 * Makes certificates by running the openssl program in a temporary directory. create asks it for a
 * self-signed RSA key and certificate with the given common name. It then loads both PEM files
 * before the directory goes away with the local QTemporaryDir. createSet calls create once per
 * entry. It then appends the certificates named in trusted to the default SSL configuration's
 * authorities, which changes that configuration for the rest of the process.
 */
#include "testcertificate.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestCertificate TestCertificate::create(const QString &commonName)
{
    TestCertificate made;
    QTemporaryDir dir;
    // Without a directory openssl has nowhere to write, so a null certificate is returned.
    if (!dir.isValid())
        return made;
    const QString keyFile = dir.filePath(QStringLiteral("key.pem"));
    const QString certificateFile = dir.filePath(QStringLiteral("certificate.pem"));

    QProcess openssl;
    // Merged channels let the warning below show everything openssl printed in a single read.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                   QLatin1String("/CN=") + commonName, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-keyout"), keyFile,
                   QStringLiteral("-out"), certificateFile});
    // Waits up to a minute. A timeout, a crash or a non-zero exit all give a null certificate, and
    // kill ends a process still running before the warning.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        openssl.kill();
        openssl.waitForFinished(5000);
        qWarning("openssl failed: %s", openssl.readAll().constData());
        return made;
    }
    made.certificate = QSslCertificate(readFile(certificateFile), QSsl::Pem);
    // A missing or unreadable file leaves that object null, which isNull then reports.
    made.key = QSslKey(readFile(keyFile), QSsl::Rsa, QSsl::Pem);
    return made;
}

QMap<QString, TestCertificate> TestCertificate::createSet(const QList<QPair<QString, QString>> &made,
                                                          const QStringList &trusted)
{
    QMap<QString, TestCertificate> certificates;
    for (const auto &certificate : made) {
        const TestCertificate created = create(certificate.second);
        // One failure discards the whole set, and this return comes before the default
        // configuration is touched.
        if (created.isNull())
            return {};
        certificates.insert(certificate.first, created);
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = configuration.caCertificates();
    for (const QString &name : trusted)
        authorities << certificates.value(name).certificate;
    // Appended to the authorities already present, so the existing ones stay trusted alongside the
    // new ones.
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return certificates;
}
