// Updater: asks the update service whether a newer version exists. Run from the
// installation it copies itself into a fresh temporary directory and starts that copy; the
// copy shows the update window, installs the update and restarts the main program.
//
// Command line: "-q" leaves out the boxes and the error line of the update check; "-c" only
// removes old temporary copies once an update is found. Every argument is passed on to the
// temporary copy.
//
// One run at a time per installation: a run holds the installation's lock, keyed by the
// installation folder, and hands it to the copy it starts, which holds it until it ends.
// Each copy also holds a lock of its own folder; old copies are removed only when their
// lock is free. Every run first undoes an installation that an earlier run left unfinished.
//
// The environment may name the update service (VELMORA_UPDATE_SERVER, an http or https
// address). Update lists are trusted only when signed with the key compiled in; the
// programs built for the tests also take the switches of TestSwitches.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextCodec>
#include <QTranslator>
#include <QtCrypto>

#include <baseutils.h>
#include <checkprocess.h>
#include <fileaccess.h>
#include <languagehelper.h>
#include <logger.h>
#include <logline.h>
#include <pixmapstyle.h>
#include <publicqthread.h>
#include <sslerrorwidget.h>
#include <updaterhelper.h>

#include <memory>

#include "autopilot.h"
#include "copier.h"
#include "updaterwindow.h"
#ifdef VELMORA_TEST_SWITCHES
#include "testswitches.h"
#endif

namespace {

QString tempDirName = QStringLiteral("VelmoraTemp-%1");
QDir appDir;
QDir tempDir;

// The files of the installation that the temporary copy needs, in the order they are
// copied; "%1" stands for nothing.
const char *const copyTable[] = {
    "mingwm10.dll", "libgcc_s_dw2-1.dll", "QtCore4%1.dll", "QtGui4%1.dll", "QtNetwork4%1.dll",
    "QtXml4%1.dll", "qca2%1.dll", "Kastrel.dll", "libeay32.dll", "Quessel.dll", "ssleay32.dll",
    "Vexlow.dll", "Tolvane.dll", "velmoraUp.exe", "velmoraIn.exe", nullptr,
};

// Held by a copy while it runs, in its own folder.
const QLatin1String CopyLockName("copy.lock");
// The descriptors of the installation's lock and the copy's lock, handed to the copy.
const char *const LocksVariable = "VELMORA_UPDATER_LOCKS";

std::unique_ptr<CheckProcess> installationLock;
std::unique_ptr<CheckProcess> copyLock;

void loadWidgetStyle(QApplication &)
{
    QString path = QStringLiteral("data/skins/standard/widgets/widgets.xml");
    if (!QFile::exists(path))
        path = QStringLiteral("data/skins/standard2/widgets/widgets.xml");
    if (!QFile::exists(path))
        path = QStringLiteral("../../data/skins/standard/widgets/widgets.xml");
    auto *style = new Tarnis::Style::PixmapStyle;
    style->loadStyle(path);
    QApplication::setStyle(style);
}

QString findGuiExecutable()
{
    const QStringList found = QDir(QStringLiteral(".")).entryList({QStringLiteral("velmoraGui*")}, QDir::Files);
    return found.isEmpty() ? QString() : found.first();
}

// Removes the directory and all in it, hidden entries included, depth first; a link is
// removed, never followed. The object designates the parent afterwards. Failures are
// passed over.
void removeDirectory(QDir &directory)
{
    const QFileInfoList subdirectories = directory.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : subdirectories) {
        if (entry.isSymLink()) {
            QFile::remove(entry.absoluteFilePath());
            continue;
        }
        QDir subdirectory(entry.absoluteFilePath());
        removeDirectory(subdirectory);
    }
    for (const QString &name : directory.entryList(QDir::Files | QDir::System | QDir::Hidden))
        directory.remove(name);
    const QString name = directory.dirName();
    directory.cdUp();
    directory.rmdir(name);
}

// Removes every copy whose run has ended, and the installer channels of ended runs.
int removeOldTempCopies()
{
    PublicQThread::publicSleep(2);
    const QStringList copies = tempDir.entryList({QStringLiteral("VelmoraTemp-*")},
                                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : copies) {
        QDir copy(tempDir.absoluteFilePath(name));
        const std::unique_ptr<CheckProcess> owner(CheckProcess::createCheckProcess());
        if (owner->lockFile(copy.absoluteFilePath(CopyLockName)) != CheckProcess::Lock::Taken) {
            LOG_DEBUG() << "Keeping" << copy.absolutePath() << "- its run goes on";
            continue;
        }
        removeDirectory(copy);
    }
    Copier::removeDeadChannels(tempDir);
    return 0;
}

bool copyTableFile(const QString &fileName)
{
    const QString source = appDir.absoluteFilePath(fileName);
    const QString target = tempDir.absoluteFilePath(fileName);
    LOG_DEBUG() << "Copying " << source << " to " << target;
    if (QFile::copy(source, target))
        return true;
    LOG_DEBUG() << "Cannot copy " << source << " to " << target;
    LOG_DEBUG() << "Trying to move " << target;
    if (!FileAccess::moveFile(target, appDir.absoluteFilePath(fileName + QLatin1String(".old"))))
        return false;
    const bool copied = QFile::copy(source, target);
    LOG_DEBUG() << "File moved. Trying to copy with result " << (copied ? "ok" : "error");
    return copied;
}

int copySelfToTemp()
{
    // A directory of our own: made private and fresh, under a name no other user can guess.
    QString name;
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        name = tempDirName.arg(QRandomGenerator::system()->bounded(1000000000u));
        if (tempDir.exists(name))
            continue;
        made = FileAccess::makePrivateDirectory(tempDir.absoluteFilePath(name));
        if (!made && !tempDir.exists(name))
            return 1;
    }
    if (!made)
        return 1;
    tempDirName = name;
    tempDir.cd(tempDirName);
    // Locked before anything is in it, so that no clean-up takes it for an ended run's.
    copyLock.reset(CheckProcess::createCheckProcess());
    if (copyLock->lockFile(tempDir.absoluteFilePath(CopyLockName)) != CheckProcess::Lock::Taken) {
        removeDirectory(tempDir);
        return 1;
    }

    bool copied = true;
    for (int i = 0; copyTable[i]; ++i) {
        if (!copyTableFile(QString::fromLatin1(copyTable[i]).replace(QLatin1String("%1"), QString())))
            copied = false;
    }
    const QDir translations(appDir.absoluteFilePath(QStringLiteral("data/translation")));
    const QStringList translationFiles = translations.exists()
        ? translations.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)
        : QStringList();
    for (const QString &file : translationFiles) {
        tempDir.mkpath(QStringLiteral("translation"));
        if (!QFile::copy(translations.absoluteFilePath(file),
                         tempDir.absoluteFilePath(QLatin1String("translation/") + file)))
            copied = false;
    }

    if (copied) {
        QStringList arguments = QCoreApplication::arguments();
        arguments.removeFirst();
        // The copy shares both locks from its start: no other run finds the installation free.
        qputenv(LocksVariable, QByteArray::number(installationLock->shareWithChild()) + ' '
                                   + QByteArray::number(copyLock->shareWithChild()));
        QProcess::startDetached(tempDir.absoluteFilePath(QStringLiteral("velmoraUp.exe")), arguments,
                                QCoreApplication::applicationDirPath());
        qunsetenv(LocksVariable);
        return 0;
    }
    // Nothing of a failed copy stays behind, its translations included.
    removeDirectory(tempDir);
    return 1;
}

void inform(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QObject::tr("Aktualizacja"), text);
    box.setTextFormat(Qt::PlainText);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    AutoPilot::exec(box);
}

void configureUpdateService()
{
    const QString server = qEnvironmentVariable("VELMORA_UPDATE_SERVER");
    if (!server.isEmpty())
        UpdaterHelper::setUpdateServer(QUrl(server));
    QFile key(QStringLiteral(":/Updater/updatekey.pem"));
    if (key.open(QIODevice::ReadOnly))
        UpdaterHelper::setManifestKey(key.readAll());
    else
        LOG_DEBUG() << "!!! Cannot read the update list's key" << key.fileName();
#ifdef VELMORA_TEST_SWITCHES
    TestSwitches::apply();
#endif
}

int runUpdate(const QFile &guiFile, bool quiet, CheckProcess &checkProcess)
{
    int status = UpdaterHelper::checkUpdates(false);
    if (UpdaterHelper::hasSslError()) {
        if (UpdaterHelper::sslError() == 2) {
            SslErrorWidget::critical(QString());
            return 1;
        }
        if (UpdaterHelper::sslError() == 1 && SslErrorWidget::nonCritical(QString()))
            status = UpdaterHelper::checkUpdates(true);
    }
    if (status == 404 || status == 0) {
        checkProcess.rmPidFile();
        return 1;
    }
    if (status != 200) {
        if (!quiet) {
            LOG_DEBUG() << UpdaterHelper::checkError();
            inform(UpdaterHelper::checkError());
        }
        checkProcess.rmPidFile();
        return 0;
    }

    const QString longTemp = BaseUtils::convertToLongPath(QDir(QDir::tempPath()).absolutePath());
    LOG_DEBUG() << "Installed version: " << UpdaterHelper::localVersion() << ", new version: "
                << UpdaterHelper::actualVersion();
    LOG_DEBUG() << "New version: " << UpdaterHelper::actualVersion();
    LOG_DEBUG() << "Temp dir:" << longTemp;
    if (UpdaterHelper::fileList().isEmpty()) {
        if (!quiet)
            inform(QObject::tr("Program jest aktualny."));
        checkProcess.rmPidFile();
        return 1;
    }

    appDir = QDir(QCoreApplication::applicationDirPath());
    tempDir = QDir(longTemp);
    if (!tempDir.exists())
        tempDir = QDir(QDir::tempPath());
    if (QCoreApplication::arguments().contains(QStringLiteral("-c")))
        return removeOldTempCopies();
    if (!appDir.absolutePath().startsWith(tempDir.absolutePath()))
        return copySelfToTemp();

    int result = 0;
    bool setupStarted = false;
    {
        UpdaterWindow window(guiFile, quiet);
        result = QApplication::exec();
        removeOldTempCopies();
        setupStarted = window.property("setupstarted").toBool();
    }
    // This copy's own folder goes last; its lock goes with the process.
    QDir own(appDir);
    removeDirectory(own);
    if (setupStarted) {
        checkProcess.rmPidFile();
        return 0;
    }
    LOG_DEBUG() << "Restarting velmora";
    QProcess::startDetached(QDir(QStringLiteral(".")).absoluteFilePath(QStringLiteral("velmora.exe")),
                            {QStringLiteral("-c"), QStringLiteral("-u")}, QDir(QStringLiteral(".")).absolutePath());
    checkProcess.rmPidFile();
    return result;
}

// A temporary copy runs from the temporary folder and changes the folder it was started in.
bool isTemporaryCopy(const QString &programFolder)
{
    return programFolder.startsWith(QDir(QDir::tempPath()).absolutePath() + QLatin1Char('/'));
}

// Takes the locks the starting run handed over, or else the installation's lock; false
// when another run holds one.
bool lockInstallation(const QString &installation, const QString &programFolder)
{
    const QList<QByteArray> handed = qgetenv(LocksVariable).split(' ');
    qunsetenv(LocksVariable);
    installationLock.reset(CheckProcess::createCheckProcess());
    const QString installationPid = CheckProcess::pidFilePath(installation);
    if (!isTemporaryCopy(programFolder))
        return !installationLock->check({installation});
    bool number = false;
    const int handedInstallation = handed.value(0).toInt(&number);
    if (!number || !installationLock->adopt(installationPid, handedInstallation)) {
        if (installationLock->check({installation}))
            return false;
    }
    copyLock.reset(CheckProcess::createCheckProcess());
    const int handedCopy = handed.value(1).toInt(&number);
    const QString own = programFolder + QLatin1Char('/') + CopyLockName;
    return (number && copyLock->adopt(own, handedCopy)) || copyLock->lockFile(own) == CheckProcess::Lock::Taken;
}

// Undoes what an unfinished installation left, before anything else.
void repairInstallation(const QString &installation)
{
    // Nothing of an update folder is needed: the old versions wait beside the installation.
    Copier copier;
    copier.setDirectories(installation, installation);
    if (!copier.repair())
        LOG_WARNING() << "!!! The installation could not be put back in order:" << installation;
}

} // namespace

int main(int argc, char *argv[])
{
    // The product's name places the profiles directory, which holds the pid file and the log.
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    const QString programFolder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    const QString installation = QFileInfo(isTemporaryCopy(programFolder) ? QDir::currentPath() : programFolder)
                                     .canonicalFilePath();
    if (!lockInstallation(installation, programFolder))
        return 1;
    CheckProcess &checkProcess = *installationLock;

    QCA::Initializer crypto;
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(BaseUtils::getVersion()));
    loadWidgetStyle(application);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    QTranslator translator;
    if (translator.load(LanguageHelper::languageDir(), QString(), QString(), QString()) && !translator.isEmpty())
        QCoreApplication::installTranslator(&translator);

    const QFile guiFile(findGuiExecutable());
    const bool quiet = QCoreApplication::arguments().contains(QStringLiteral("-q"));

    Logger::setSaveDir(BaseUtils::getProfilesDir());
    Logger::createInstance(QStringLiteral(":/Updater/updaterlog.xml"));

    qDebug().noquote() << QStringLiteral("velmora - version: %1 (build %2 %3)\n")
                              .arg(QString::fromLatin1(BaseUtils::getVersion()),
                                   QString::fromLatin1(BaseUtils::getRevision()),
                                   QString::fromLatin1(BaseUtils::getBuildDate()));
    qDebug() << QStringLiteral("Application location: %1, arguments: %2")
                    .arg(QCoreApplication::applicationFilePath(),
                         QCoreApplication::arguments().join(QStringLiteral(", ")));
    LOG_DEBUG() << "Args" << QCoreApplication::arguments();

    try {
        repairInstallation(installation);
        configureUpdateService();
        return runUpdate(guiFile, quiet, checkProcess);
    } catch (...) {
        LOG_DEBUG() << "Error occured while parsing response";
        checkProcess.rmPidFile();
        return 1;
    }
}
