// The smallest main program: opens the "demo" profile the way the application does, then
// shuts down in the reverse order. Each step logs one line.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSharedPointer>
#include <QtCrypto>

#include <baseutils.h>
#include <exception.h>
#include <logline.h>

#include "aessettingsdriver.h"
#include "oldaessettingsdriver.h"
#include "settings.h"
#include "settingshelper.h"

namespace {

const QString profile = QStringLiteral("demo");

QSharedPointer<SettingsDriver> openDriver(const QString &password)
{
    QString keyHex;
    const int result = SettingsHelper::getLocalSettingsKey(profile, password, keyHex);
    if (result == 0)
        return QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, keyHex));
    if (result == 6)
        return QSharedPointer<SettingsDriver>(new OldAesSettingsDriver(password));
    LOG_WARNING() << "!!! The profile's password check failed with code" << result;
    return QSharedPointer<SettingsDriver>();
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("hollet-host"));
    LOG_DEBUG() << "Application and QCA initialised";

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption profilesOption(
        QStringLiteral("profiles"), QStringLiteral("Directory that holds the profiles."),
        QStringLiteral("dir"), QDir::tempPath() + QStringLiteral("/hollet-host/profiles"));
    const QCommandLineOption passwordOption(QStringLiteral("password"),
                                            QStringLiteral("The demo profile's password."),
                                            QStringLiteral("password"), QStringLiteral("demo123"));
    parser.addOption(profilesOption);
    parser.addOption(passwordOption);
    parser.process(app);

    BaseUtils::setProfilesDir(parser.value(profilesOption));
    LOG_DEBUG() << "Profiles directory:" << BaseUtils::getProfilesDir();

    const QSharedPointer<SettingsDriver> driver = openDriver(parser.value(passwordOption));
    if (!driver)
        return 1;
    try {
        Settings::createInstance(driver, profile);
    } catch (Exception *e) {
        LOG_WARNING() << "!!! Cannot open the profile:" << e->getMessage();
        delete e;
        return 1;
    }
    Settings *settings = Settings::getInstance();
    LOG_DEBUG() << "Settings opened: profile" << settings->getProfile() << "format"
                << settings->attribute(QStringLiteral("version")) << "offline"
                << settings->isOffline();

    LOG_DEBUG() << "Shutting down: settings";
    delete settings;
    LOG_DEBUG() << "Done";
    return 0;
}
