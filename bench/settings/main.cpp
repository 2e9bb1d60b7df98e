// Prints how long a large profile takes to open and how long one dotted-key read takes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtCrypto>

#include <baseutils.h>

#include "aessettingsdriver.h"
#include "settings.h"
#include "settingshelper.h"

namespace {

// 300 accounts with five entries each; only the password entry is marked enciphered.
constexpr int accountCount = 300;
// Reads cycle through the accounts with i % 300, so each login is read about 333 times.
constexpr int readCount = 100000;
const QString password = QStringLiteral("bench-password-1");

QString accountKey(int i)
{
    // For 7 this gives "plugins.bench.account7".
    return QStringLiteral("plugins.bench.account%1").arg(i);
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    BaseUtils::setProfilesDir(dir.path());

    QString keyHex;
    // A nonzero result means the key could not be had; on success keyHex holds the key the driver
    // is built with.
    if (SettingsHelper::getLocalSettingsKey(QStringLiteral("bench"), password, keyHex) != 0) {
        out << "cannot create the profile\n";
        return 1;
    }
    {
        Settings *settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, keyHex)),
            QStringLiteral("bench"));
        for (int i = 0; i < accountCount; ++i) {
            SettingsEntry account = (*settings)[accountKey(i)];
            account[QStringLiteral("login")] = QStringLiteral("user%1").arg(i);
            account[QStringLiteral("host")] = QStringLiteral("host%1.example").arg(i);
            account[QStringLiteral("checkInterval")] = 300000;
            account[QStringLiteral("firstCheckDelay")] = 60000;
            account[QStringLiteral("password")] = QStringLiteral("secret%1").arg(i);
            account[QStringLiteral("password")].setAttribute(QStringLiteral("encrypted"),
                                                             QStringLiteral("true"));
        }
        // Saved and deleted before timing, so the timed open below starts from the saved profile.
        settings->saveXml();
        delete settings;
    }

    QElapsedTimer timer;
    // The timer spans both the key check and the open, as the printed line says.
    timer.start();
    QString reopenedKey;
    SettingsHelper::getLocalSettingsKey(QStringLiteral("bench"), password, reopenedKey);
    Settings *settings = Settings::createInstance(
        QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, reopenedKey)),
        QStringLiteral("bench"));
    const qint64 openNs = timer.nsecsElapsed();

    // Summed lengths of the logins read, printed so the reads' results are used: "user7" adds 5.
    int checksum = 0;
    timer.restart();
    for (int i = 0; i < readCount; ++i)
        checksum += (*settings)[accountKey(i % accountCount) + QStringLiteral(".login")]
                        ->toString()
                        .size();
    const qint64 readNs = timer.nsecsElapsed();

    out << "profile with " << accountCount << " accounts (" << accountCount
        << " enciphered entries): key check + open " << openNs / 1e6 << " ms (target < 300 ms)\n";
    out << readCount << " dotted-key reads under plugins.*: " << readNs / 1e6 << " ms, "
        << double(readNs) / readCount / 1000.0 << " us per read (target < 2 us)  [" << checksum
        << "]\n";
    delete settings;
    return 0;
}
