// updatersign: dates and signs an update list for the update program.
//
//   updatersign --version <version> --expires <time> <private key (PEM)> <update list>
//               [<signature file>]
//
// Sets the list's version (numbers only, "1.1.2") and its expiry time (ISO 8601 with its
// offset from UTC, "2027-01-31T00:00:00Z") on the root element, rewrites the list in place,
// and writes the detached RSA signature (EMSA3 with SHA-256) over the list's exact bytes to
// the signature file, "<update list>.sig" unless named. The update service serves it beside
// the list. The key must be an RSA key of at least 2048 bits.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtCrypto>

#include <updatemanifest.h>

#include <cstdio>

namespace {

int fail(const char *text, const QString &detail = QString())
{
    std::fprintf(stderr, "updatersign: %s%s%s\n", text, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    return 1;
}

bool save(const QString &fileName, const QByteArray &content)
{
    QSaveFile output(fileName);
    return output.open(QIODevice::WriteOnly) && output.write(content) == content.size() && output.commit();
}

// The list as it is, but with version and expires on its root element; empty when the list
// is not well formed or has no root element "update".
QByteArray dated(const QByteArray &list, const QString &version, const QString &expires)
{
    QByteArray written;
    QXmlStreamReader reader(list);
    QXmlStreamWriter writer(&written);
    bool root = true;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && root) {
            root = false;
            if (reader.name() != QLatin1String("update"))
                return QByteArray();
            writer.writeStartElement(reader.name().toString());
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (attribute.name() != QLatin1String("version") && attribute.name() != QLatin1String("expires"))
                    writer.writeAttribute(attribute);
            }
            writer.writeAttribute(QStringLiteral("version"), version);
            writer.writeAttribute(QStringLiteral("expires"), expires);
        } else if (!reader.hasError()) {
            writer.writeCurrentToken(reader);
        }
    }
    return reader.hasError() || root ? QByteArray() : written;
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer crypto;
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("The version the list offers."),
                                           QStringLiteral("version"));
    const QCommandLineOption expiresOption(QStringLiteral("expires"), QStringLiteral("The list's expiry time."),
                                           QStringLiteral("time"));
    parser.addOption(versionOption);
    parser.addOption(expiresOption);
    parser.addPositionalArgument(QStringLiteral("key"), QStringLiteral("The private key (PEM)."));
    parser.addPositionalArgument(QStringLiteral("list"), QStringLiteral("The update list."));
    parser.addPositionalArgument(QStringLiteral("signature"), QStringLiteral("The signature file."), QStringLiteral("[signature]"));
    const char *const usage = "usage: updatersign --version <version> --expires <time> <private key> <update list> "
                              "[<signature file>]";
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(usage, parser.errorText());
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() < 2 || arguments.size() > 3 || !parser.isSet(versionOption) || !parser.isSet(expiresOption))
        return fail(usage);

    const QString version = parser.value(versionOption);
    if (UpdateManifest::versionOf(version).isNull())
        return fail("not a version of numbers", version);
    const QDateTime expires = UpdateManifest::timeOf(parser.value(expiresOption));
    if (!expires.isValid())
        return fail("not an ISO 8601 time with its offset from UTC", parser.value(expiresOption));

    QCA::ConvertResult converted = QCA::ErrorDecode;
    QCA::PrivateKey key = QCA::PrivateKey::fromPEMFile(arguments.at(0), QCA::SecureArray(), &converted);
    if (converted != QCA::ConvertGood || key.isNull() || !key.isRSA() || key.bitSize() < 2048 || !key.canSign())
        return fail("not an RSA private key of 2048 bits or more", arguments.at(0));

    QFile listFile(arguments.at(1));
    if (!listFile.open(QIODevice::ReadOnly))
        return fail("cannot read", arguments.at(1));
    const QByteArray list = dated(listFile.readAll(), version, expires.toString(Qt::ISODate));
    listFile.close();
    if (list.isEmpty())
        return fail("not an update list", arguments.at(1));
    const QByteArray signature = key.signMessage(QCA::MemoryRegion(list), QCA::EMSA3_SHA256);
    if (signature.isEmpty())
        return fail("signing failed");

    if (!save(arguments.at(1), list))
        return fail("cannot write", arguments.at(1));
    const QString signatureFile = arguments.value(2, arguments.at(1) + QLatin1String(".sig"));
    if (!save(signatureFile, signature))
        return fail("cannot write", signatureFile);
    return 0;
}
