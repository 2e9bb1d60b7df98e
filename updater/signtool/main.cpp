// updatersign: signs an update list for the update program.
//
//   updatersign <private key (PEM)> <update list> [<signature file>]
//
// Writes the detached RSA signature (EMSA3 with SHA-256) over the list's exact bytes to the
// signature file, "<update list>.sig" unless named. The update service serves it beside the
// list. The key must be an RSA key of at least 2048 bits.

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QtCrypto>

#include <cstdio>

namespace {

int fail(const char *text, const QString &detail = QString())
{
    std::fprintf(stderr, "updatersign: %s%s%s\n", text, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer crypto;
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3 || arguments.size() > 4)
        return fail("usage: updatersign <private key> <update list> [<signature file>]");

    QCA::ConvertResult converted = QCA::ErrorDecode;
    QCA::PrivateKey key = QCA::PrivateKey::fromPEMFile(arguments.at(1), QCA::SecureArray(), &converted);
    if (converted != QCA::ConvertGood || key.isNull() || !key.isRSA() || key.bitSize() < 2048 || !key.canSign())
        return fail("not an RSA private key of 2048 bits or more", arguments.at(1));

    QFile list(arguments.at(2));
    if (!list.open(QIODevice::ReadOnly))
        return fail("cannot read", arguments.at(2));
    const QByteArray signature = key.signMessage(QCA::MemoryRegion(list.readAll()), QCA::EMSA3_SHA256);
    if (signature.isEmpty())
        return fail("signing failed");

    QSaveFile output(arguments.value(3, arguments.at(2) + QLatin1String(".sig")));
    if (!output.open(QIODevice::WriteOnly) || output.write(signature) != signature.size() || !output.commit())
        return fail("cannot write", output.fileName());
    return 0;
}
