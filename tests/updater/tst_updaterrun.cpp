// Whole runs of the real update program against a local update service: the exit codes,
// the temporary copy it makes of itself, the removal of old copies, and whole updates
// driven through the window up to the restart of a fixture main program.

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <baseutils.h>
#include <checkprocess.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "installerprocesses.h"
#include "endlessserver.h"
#include "testmain.h"
#include "updateserver.h"

namespace {

// 13 library names, each written into the scratch installation. A temporary copy must carry every
// one of them, byte for byte.
const QStringList libraries{"mingwm10.dll", "libgcc_s_dw2-1.dll", "QtCore4.dll", "QtGui4.dll", "QtNetwork4.dll",
                            "QtXml4.dll", "qca2.dll", "Kastrel.dll", "libeay32.dll", "Quessel.dll",
                            "ssleay32.dll", "Vexlow.dll", "Tolvane.dll"};

// Answers the update list only so many times; later askers are told there is none.
class RationedServer : public LocalWebServer
{
public:
    // -1 means unlimited. A value of n answers n more list requests, after which every list
    // request gets 404.
    int listAnswers = -1;

protected:
    void answer(const Request &request, Response &response) override
    {
        LocalWebServer::answer(request, response);
        // With listAnswers 1, the first request sees 1, which is not 0, and leaves 0; it gets the
        // real list. The second sees 0 and gets 404. Resetting to 0 keeps the decrement from
        // reaching -1, which would mean unlimited again.
        if (request.path() == "/update.xml" && listAnswers >= 0 && listAnswers-- == 0) {
            response = Response();
            response.status = 404;
            listAnswers = 0;
        }
    }
};

QString built(const QString &name)
{
    // Programs built next to this test binary, such as fixturemain, installrun and the shipped
    // velmoraUp.exe.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// The update program and the installer program as built for the tests, with their switches.
QString testBuilt(const QString &name)
{
    return QStringLiteral(UPDATER_TEST_PROGRAMS "/") + name;
}

} // namespace

// Each test builds a fresh scratch root. Every child program gets its temporary folder, data home
// and runtime folder under that root, through scratchEnvironment().
class TestUpdaterRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void exitCodes_data();
    void exitCodes();
    void temporaryCopy();
    void missingTableFile();
    void cleanUpRun();
    void wholeUpdate();
    void fullInstallerInstead();
    void oneUpdateAtATime_data();
    void oneUpdateAtATime();
    void interruptedInstallation_data();
    void interruptedInstallation();
    void killedRunLeavesNothingBehind();
    void endlessFileInstallsNothing();
    void shippedProgramHasNoSwitches_data();
    void shippedProgramHasNoSwitches();
    void shippedProgramTrustsOnlyItsKey();

private:
    // Paths under the scratch root of the current test.
    QString path(const QString &relative) const { return root->filePath(relative); }
    void makeInstallation();
    // Runs a program with the scratch environment and gives its exit code, or -1.
    // directory: the working directory, else the program's own (the scratch root for a built
    // program).
    int run(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra = {},
            const QString &directory = QString());
    QString log() const;
    QStringList copies() const;
    bool updaterRuns() const;
    // Installs the five files of the update folder with the installer helper, killing who
    // at step; gives its exit code, or -1 when it was killed.
    int interruptedInstall(const QString &who, const QString &step, bool denied);
    QProcessEnvironment scratchEnvironment() const;
    QList<int> installerProcesses() const;

    // Owned by server; kept so tests can set routes and ration the list.
    RationedServer *web = nullptr;
    std::unique_ptr<UpdateServer> server;
    std::unique_ptr<QTemporaryDir> root;
};

void TestUpdaterRun::initTestCase()
{
    // QSignalSpy on QProcess::finished needs the ExitStatus type registered.
    qRegisterMetaType<QProcess::ExitStatus>();
    auto rationed = std::make_unique<RationedServer>();
    // The pointer is taken before ownership moves into the UpdateServer.
    web = rationed.get();
    server = std::make_unique<UpdateServer>(std::move(rationed));
    QVERIFY(server->start());
}

void TestUpdaterRun::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    QVERIFY(QDir(root->path()).mkpath(QStringLiteral("tmp")));
    QVERIFY(QDir(root->path()).mkpath(QStringLiteral("runtime")));
    // Owner-only permissions on the runtime folder, which becomes XDG_RUNTIME_DIR for every child.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("runtime")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Undoes temporaryCopy's rationing, so each test starts with list answers unlimited.
    web->listAnswers = -1;
    server->clear();
    // log() and updaterRuns() look under home/velmora/profiles, and home is the children's
    // XDG_DATA_HOME.
    BaseUtils::setProfilesDir(path(QStringLiteral("home/velmora/profiles")));
}

void TestUpdaterRun::makeInstallation()
{
    QMap<QString, QByteArray> files{{"data/translation/velmora_pl.qm", "not a translation"},
                                    {"data/translation/README", "translations"},
                                    {"data/skins/standard/widgets/widgets.xml", "<widgets/>"},
                                    {"velmoraGui.exe", "gui"},
                                    {"a.dll", "old a"},
                                    {"plugins/b.dll", "old b"},
                                    {"old.dll", "old"}};
    // Each library's content names it, so a copy's files can be matched to their sources.
    for (const QString &library : libraries)
        files.insert(library, "library " + library.toLatin1());
    QVERIFY(UpdateServer::writeTree(path(QStringLiteral("install")), files));
    // The test builds of the update and installer programs, with their switches. The fixture main
    // program is installed as velmora.exe, and after a restart the tests find velmora-run.txt in
    // the installation.
    QVERIFY(QFile::copy(testBuilt(QStringLiteral("velmoraUp.exe")), path(QStringLiteral("install/velmoraUp.exe"))));
    QVERIFY(QFile::copy(testBuilt(QStringLiteral("velmoraIn.exe")), path(QStringLiteral("install/velmoraIn.exe"))));
    QVERIFY(QFile::copy(built(QStringLiteral("fixturemain")), path(QStringLiteral("install/velmora.exe"))));
}

int TestUpdaterRun::run(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra,
                        const QString &directory)
{
    // The extra variables override the scratch ones, for example a denied path or another server.
    QProcessEnvironment environment = scratchEnvironment();
    environment.insert(extra);
    QProcess process;
    process.setProcessEnvironment(environment);
    // For example, install/velmoraUp.exe runs in the install folder, while the test build of
    // Updater.exe runs in the scratch root.
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    else if (QFileInfo(program).absolutePath().startsWith(root->path() + QLatin1Char('/')))
        process.setWorkingDirectory(QFileInfo(program).absolutePath());
    else
        process.setWorkingDirectory(root->path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start(program, arguments);
    // The local service answers from this thread: wait with its events running.
    if (!finished.wait(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QProcessEnvironment TestUpdaterRun::scratchEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every file a child makes goes under the scratch root.
    environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    // offscreen lets the programs open their windows without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VELMORA_UPDATE_SERVER"), server->url().toString());
    environment.insert(QStringLiteral("VELMORA_UPDATE_KEY"), server->publicKeyFile());
    // "update" for the regular update path; fullInstallerInstead sets "reinstall" instead.
    environment.insert(QStringLiteral("VELMORA_UPDATER_DRIVE"), QStringLiteral("update"));
    // Removed here, so the installation is denied only where a test adds the variable.
    environment.remove(QStringLiteral("PLATFORMSYS_DENIED_PATHS"));
    return environment;
}

QString TestUpdaterRun::log() const
{
    QFile file(path(QStringLiteral("home/velmora/profiles/updater.log")));
    // An empty string when no log was written. Entries are unescaped before the text is searched.
    return file.open(QIODevice::ReadOnly) ? BaseUtils::unescapeHtmlString(QString::fromUtf8(file.readAll())) : QString();
}

QStringList TestUpdaterRun::copies() const
{
    // Only folders count; VelmoraTemp-12 in cleanUpRun is a plain file.
    return QDir(path(QStringLiteral("tmp"))).entryList({QStringLiteral("VelmoraTemp-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A run holds the lock on its pid file until it ends.
bool TestUpdaterRun::updaterRuns() const
{
    const QDir profiles(path(QStringLiteral("home/velmora/profiles")));
    for (const QString &name : profiles.entryList({QStringLiteral("*.pid")}, QDir::Files)) {
        // A non-blocking exclusive flock on a fresh descriptor fails while any other open file
        // description holds the lock, including one held by this process. That is why exitCodes
        // releases its holder first. The probe's own lock ends with close().
        const int fd = ::open(QFile::encodeName(profiles.filePath(name)).constData(), O_RDWR | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        if (held)
            return true;
    }
    return false;
}

void TestUpdaterRun::exitCodes_data()
{
    // answer picks how the service or the lock is set up; logged must appear in the log and
    // notLogged must not.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("notLogged");

    const QStringList none;
    const QStringList quiet{QStringLiteral("-q")};
    // A held lock ends the run with 1 before "Application location" is written.
    QTest::newRow("another run holds the lock") << "list" << none << 1 << "" << "Application location";
    QTest::newRow("not found") << "404" << none << 1 << "Update check" << "Answering box";
    QTest::newRow("no answer") << "closed" << none << 1 << "Update check" << "Answering box";
    // A server error is shown in a box, with exit code 0 and no temporary copy ("Temp dir" is
    // never logged). The quiet row exits 0 too but shows no box.
    QTest::newRow("server error") << "500" << none << 0 << "Answering box \"Serwer aktualizacji odpowiedział kodem 500.\""
                                  << "Temp dir";
    QTest::newRow("server error, quiet") << "500" << quiet << 0 << "Update check" << "Answering box";
    QTest::newRow("list without signature") << "unsigned" << none << 0
                                            << "Answering box \"Lista plików aktualizacji nie jest podpisana.\""
                                            << "Temp dir";
    QTest::newRow("list signed by another key") << "stranger" << none << 0
                                                << "Answering box \"Podpis listy plików aktualizacji jest nieprawidłowy.\""
                                                << "Temp dir";
    QTest::newRow("expired list") << "expired" << none << 0
                                  << "Answering box \"Lista plików aktualizacji straciła ważność" << "Temp dir";
    // A list not newer than 1.0.0 ends with exit code 1, and no VelmoraTemp copy is made.
    QTest::newRow("older version") << "0.9.0" << none << 1 << "Answering box \"Program jest aktualny.\"" << "VelmoraTemp";
    QTest::newRow("installed version") << "1.0.0" << none << 1 << "Answering box \"Program jest aktualny.\""
                                       << "VelmoraTemp";
    QTest::newRow("up to date") << "empty" << none << 1 << "Answering box \"Program jest aktualny.\"" << "VelmoraTemp";
    // Quiet and up to date: the list is still read and its version logged, but no box is shown.
    QTest::newRow("up to date, quiet") << "empty" << quiet << 1 << "New version:  \"1.1.2\"" << "Answering box";
}

void TestUpdaterRun::exitCodes()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, logged);
    QFETCH(QString, notLogged);

    // The "empty" rows publish a list without files, so there is nothing to update.
    if (answer != QLatin1String("empty"))
        server->addFile(QStringLiteral("a.dll"), "new a");
    if (answer == QLatin1String("0.9.0") || answer == QLatin1String("1.0.0"))
        server->setVersion(answer);
    // Set in every row, so a true from an earlier row never carries over.
    server->setSignedByStranger(answer == QLatin1String("stranger"));
    if (answer == QLatin1String("expired"))
        server->setExpiry(QDateTime::currentDateTimeUtc().addSecs(-60));
    QVERIFY(server->publish());
    // After publish(), so the error status replaces the published list.
    if (answer == QLatin1String("404") || answer == QLatin1String("500"))
        web->setPage("/update.xml", answer.toInt(), "text/plain", "no");
    if (answer == QLatin1String("unsigned"))
        web->setPage("/update.xml.sig", 404, "text/plain", "no");
    QProcessEnvironment extra;
    if (answer == QLatin1String("closed")) {
        // Listens only to get a free port. It is destroyed at the end of the block, so the address
        // then refuses connections.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        extra.insert(QStringLiteral("VELMORA_UPDATE_SERVER"), QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    }
    std::unique_ptr<CheckProcess> holder(CheckProcess::createCheckProcess());
    const QString program = testBuilt(QStringLiteral("Updater.exe"));
    // The lock is the installation's: the folder that holds the program.
    if (answer == QLatin1String("list"))
        QVERIFY(!holder->check({QFileInfo(program).canonicalPath()}));

    QCOMPARE(run(program, arguments, extra), exitCode);
    const QString written = log();
    QVERIFY2(written.contains(logged), qPrintable(written));
    QVERIFY2(!written.contains(notLogged), qPrintable(written));
    // No row leaves a temporary copy behind.
    QVERIFY(copies().isEmpty());
    // Every run that got past the lock lets it go again.
    holder.reset();
    QVERIFY(!updaterRuns());
}

void TestUpdaterRun::temporaryCopy()
{
    makeInstallation();
    server->addFile(QStringLiteral("a.dll"), "new a");
    QVERIFY(server->publish());
    // The copy is told there is nothing to do, so it ends at once and stays to be looked at.
    web->listAnswers = 1;
    const int asked = web->requestCount("/update.xml");
    QCOMPARE(run(path(QStringLiteral("install/velmoraUp.exe")), {QStringLiteral("-q"), QStringLiteral("extra")}), 0);
    // Two list requests, one from the first run and one from the copy.
    QTRY_COMPARE_WITH_TIMEOUT(web->requestCount("/update.xml"), asked + 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!updaterRuns(), 30000);

    QCOMPARE(copies().size(), 1);
    const QString copy = path(QLatin1String("tmp/") + copies().first());
    // Read, written and entered by its user alone (mode 0700).
    QCOMPARE(QFileInfo(copy).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    const QMap<QString, QByteArray> installed = UpdateServer::readTree(path(QStringLiteral("install")));
    QMap<QString, QByteArray> expected;
    // The copy holds exactly the libraries, the two programs, the translation folder without its
    // data/ prefix, and an empty copy.lock. velmoraGui.exe, a.dll and the skins stay behind.
    for (const QString &file : libraries + QStringList{QStringLiteral("velmoraUp.exe"), QStringLiteral("velmoraIn.exe")})
        expected.insert(file, installed.value(file));
    expected.insert(QStringLiteral("translation/README"), "translations");
    expected.insert(QStringLiteral("translation/velmora_pl.qm"), "not a translation");
    expected.insert(QStringLiteral("copy.lock"), QByteArray());
    QCOMPARE(UpdateServer::readTree(copy), expected);
    // The log is its user's alone.
    QCOMPARE(QFileInfo(path(QStringLiteral("home/velmora/profiles/updater.log"))).permissions() & 0x0777,
             QFileDevice::ReadUser | QFileDevice::WriteUser);

    // The copy ran from its own directory with the arguments of the run that made it.
    const QString written = log();
    QVERIFY2(written.contains(QStringLiteral("Application location: %1/velmoraUp.exe, arguments: %1/velmoraUp.exe, -q, extra")
                                  .arg(copy)),
             qPrintable(written));
    // Exactly 15 "Copying " entries appear in the log.
    QCOMPARE(written.count(QStringLiteral("Copying ")), 15);
}

void TestUpdaterRun::missingTableFile()
{
    makeInstallation();
    // qca2.dll is one of the libraries the copy needs, so making the copy fails.
    QVERIFY(QFile::remove(path(QStringLiteral("install/qca2.dll"))));
    server->addFile(QStringLiteral("a.dll"), "new a");
    QVERIFY(server->publish());
    const int asked = web->requestCount("/update.xml");
    QCOMPARE(run(path(QStringLiteral("install/velmoraUp.exe")), {}), 1);
    QVERIFY(log().contains(QStringLiteral("Cannot copy ")));
    // No partial copy is left, hidden files included.
    QVERIFY(QDir(path(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // No copy was started to ask again.
    QCOMPARE(web->requestCount("/update.xml"), asked + 1);
}

void TestUpdaterRun::cleanUpRun()
{
    server->addFile(QStringLiteral("a.dll"), "new a");
    QVERIFY(server->publish());
    // Old copies in various shapes: deep and hidden entries, a lower-case name, a plain file, one
    // with a restore-failed marker and a .bak, and VelmoraTemp-3, whose lock this test holds.
    QVERIFY(UpdateServer::writeTree(path(QStringLiteral("tmp")), {{"VelmoraTemp-1/velmoraUp.exe", "copy"},
                                                                  {"VelmoraTemp-1/deep/er/file", "deep"},
                                                                  {"VelmoraTemp-1/.hidden", "hidden"},
                                                                  {"VelmoraTemp-1/.hid/den", "hidden"},
                                                                  {"velmoratemp-7/Kastrel.dll", "copy"},
                                                                  {"VelmoraTemp-12", "a file, not a copy"},
                                                                  {"VelmoraTemp-9/update/restore-failed", ""},
                                                                  {"VelmoraTemp-9/update/a.dll.bak", "only old a"},
                                                                  {"VelmoraTemp-3/velmoraUp.exe", "a copy that runs"},
                                                                  {"VelmoraTemp-3/copy.lock", ""}}));
    QVERIFY(UpdateServer::writeTree(path(QStringLiteral("outside")), {{"keep.txt", "keep me"}, {"dir/inner.txt", "me too"}}));
    // Links inside a copy and a copy folder that is itself a link. Removal must never reach
    // through them into outside.
    QVERIFY(QFile::link(path(QStringLiteral("outside/keep.txt")), path(QStringLiteral("tmp/VelmoraTemp-1/link.txt"))));
    QVERIFY(QFile::link(path(QStringLiteral("outside/dir")), path(QStringLiteral("tmp/VelmoraTemp-1/linkdir"))));
    QVERIFY(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("tmp/VelmoraTemp-5"))));
    // The copy whose run goes on holds its lock.
    const int running = ::open(QFile::encodeName(path(QStringLiteral("tmp/VelmoraTemp-3/copy.lock"))).constData(),
                               O_RDWR | O_CLOEXEC);
    QVERIFY(running >= 0);
    // While this test holds the lock on copy.lock, VelmoraTemp-3 counts as a copy whose run goes
    // on.
    QVERIFY(::flock(running, LOCK_EX | LOCK_NB) == 0);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(run(testBuilt(QStringLiteral("Updater.exe")), {QStringLiteral("-c")}), 0);
    ::close(running);
    // The clean-up run is expected to take at least 2000 ms here.
    QVERIFY(timer.elapsed() >= 2000);
    QCOMPARE(UpdateServer::readTree(path(QStringLiteral("outside"))),
             (QMap<QString, QByteArray>{{"keep.txt", "keep me"}, {"dir/inner.txt", "me too"}}));
    // Every copy whose run has ended goes, hidden files and all; the running one stays.
    QCOMPARE(QDir(path(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
             QStringList({QStringLiteral("VelmoraTemp-12"), QStringLiteral("VelmoraTemp-3"), QStringLiteral("VelmoraTemp-5")}));
    QCOMPARE(UpdateServer::readTree(path(QStringLiteral("tmp/VelmoraTemp-3"))).value(QStringLiteral("velmoraUp.exe")),
             QByteArray("a copy that runs"));
    QVERIFY(log().contains(QStringLiteral("Keeping")));
}

void TestUpdaterRun::wholeUpdate()
{
    makeInstallation();
    server->addFile(QStringLiteral("a.dll"), "new a");
    server->addFile(QStringLiteral("plugins/b.dll"), "new b");
    server->addFile(QStringLiteral("plugins/c.dll"), "new c");
    server->addDeletion(QStringLiteral("old.dll"));
    QVERIFY(server->publish());
    // Starts from the real installation, including the copied programs, and applies the published
    // changes.
    QMap<QString, QByteArray> expected = UpdateServer::readTree(path(QStringLiteral("install")));
    expected.insert(QStringLiteral("a.dll"), "new a");
    expected.insert(QStringLiteral("plugins/b.dll"), "new b");
    expected.insert(QStringLiteral("plugins/c.dll"), "new c");
    expected.remove(QStringLiteral("old.dll"));

    // The installation is beyond the user's rights: every change goes through the installer.
    QProcessEnvironment denied;
    denied.insert(QStringLiteral("PLATFORMSYS_DENIED_PATHS"), path(QStringLiteral("install")));
    QCOMPARE(run(path(QStringLiteral("install/velmoraUp.exe")), {}, denied), 0);
    const QString record = path(QStringLiteral("install/velmora-run.txt"));
    // The restarted main program writes this record, one argument per line.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 60000);
    QFile ran(record);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    // The main program is restarted with -c, -u and the installation folder.
    QCOMPARE(QString::fromUtf8(ran.readAll()).split(QLatin1Char('\n')),
             QStringList({QStringLiteral("-c"), QStringLiteral("-u"), path(QStringLiteral("install"))}));
    ran.close();
    QFile::remove(record);

    // Checked after the record is removed, so that the record is not part of the tree.
    QCOMPARE(UpdateServer::readTree(path(QStringLiteral("install"))), expected);
    QTRY_VERIFY_WITH_TIMEOUT(!updaterRuns(), 30000);
    QVERIFY(copies().isEmpty());
    const QString written = log();
    // "Running UAC" shows that the change went through the installer. No error box was shown.
    QVERIFY(written.contains(QStringLiteral("Running UAC")));
    QVERIFY(written.contains(QStringLiteral("Answering box")) == false);
    QVERIFY(written.contains(QStringLiteral("Restarting velmora")));
}

void TestUpdaterRun::fullInstallerInstead()
{
    makeInstallation();
    const QMap<QString, QByteArray> before = UpdateServer::readTree(path(QStringLiteral("install")));
    // a.dll is listed at an address with no route, so the regular update cannot succeed.
    server->addEntry({QStringLiteral("a.dll"), server->url(QStringLiteral("/files/gone.dll")).toString(),
                      UpdateServer::sha256("x"), 1, false});
    // The installer script leaves setup-ran.txt in its working folder, which must turn out to be
    // the installation.
    server->setInstaller("#!/bin/sh\necho ran > setup-ran.txt\n");
    QVERIFY(server->publish());
    QProcessEnvironment reinstall;
    reinstall.insert(QStringLiteral("VELMORA_UPDATER_DRIVE"), QStringLiteral("reinstall"));
    QCOMPARE(run(path(QStringLiteral("install/velmoraUp.exe")), {}, reinstall), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("install/setup-ran.txt"))), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!updaterRuns() && copies().isEmpty(), 30000);
    // The restart is logged before it is made: neither happened.
    QVERIFY(!log().contains(QStringLiteral("Restarting velmora")));
    QVERIFY(!QFile::exists(path(QStringLiteral("install/velmora-run.txt"))));
    QMap<QString, QByteArray> after = UpdateServer::readTree(path(QStringLiteral("install")));
    // Apart from the installer's marker, the installation is untouched.
    after.remove(QStringLiteral("setup-ran.txt"));
    QCOMPARE(after, before);
}

// While an update runs, a second run of the installation under any name ends at once as a
// running instance does, and a clean-up started from another installation leaves the
// running copy alone: one update, nothing lost, the main program restarted once.
void TestUpdaterRun::oneUpdateAtATime_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    // The second run exits 1 where it meets the running update, and 0 for the clean-up started
    // from the other installation.
    const QStringList none;
    const QStringList cleanUp{QStringLiteral("-c")};
    QTest::newRow("velmoraUp.exe, then Updater.exe") << "install/velmoraUp.exe" << "install/Updater.exe" << none << 1;
    QTest::newRow("Updater.exe, then velmoraUp.exe") << "install/Updater.exe" << "install/velmoraUp.exe" << none << 1;
    QTest::newRow("velmoraUp.exe twice") << "install/velmoraUp.exe" << "install/velmoraUp.exe" << none << 1;
    QTest::newRow("Updater.exe twice") << "install/Updater.exe" << "install/Updater.exe" << none << 1;
    // Runs the copy itself from the installation folder while it is working.
    QTest::newRow("the running copy again") << "install/velmoraUp.exe" << "copy" << none << 1;
    QTest::newRow("a clean-up of the installation") << "install/Updater.exe" << "install/Updater.exe" << cleanUp << 1;
    QTest::newRow("a clean-up from another installation") << "install/velmoraUp.exe" << "other/velmoraUp.exe" << cleanUp << 0;
}

void TestUpdaterRun::oneUpdateAtATime()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    makeInstallation();
    // Updater.exe is placed in the same installation, so the two names share one lock.
    QVERIFY(QFile::copy(testBuilt(QStringLiteral("Updater.exe")), path(QStringLiteral("install/Updater.exe"))));
    QVERIFY(QDir(root->path()).mkpath(QStringLiteral("other")));
    // A second installation, used only for the clean-up row.
    QVERIFY(QFile::copy(testBuilt(QStringLiteral("velmoraUp.exe")), path(QStringLiteral("other/velmoraUp.exe"))));
    server->addFile(QStringLiteral("a.dll"), "new a");
    server->addFile(QStringLiteral("plugins/b.dll"), "new b");
    QVERIFY(server->publish());
    LocalWebServer::Response held;
    held.fields.append(qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream")));
    held.body = "new a";
    held.held = true;
    // a.dll is held, so the copy stops at its first download while the second run is made.
    web->setRoute("/files/a.dll", held);
    QMap<QString, QByteArray> expected = UpdateServer::readTree(path(QStringLiteral("install")));
    expected.insert(QStringLiteral("a.dll"), "new a");
    expected.insert(QStringLiteral("plugins/b.dll"), "new b");

    // The first run hands over to its copy and exits 0.
    QCOMPARE(run(path(first), {}), 0);
    // The copy waits for its first download.
    QTRY_COMPARE_WITH_TIMEOUT(web->heldCount(), 1, 30000);
    QCOMPARE(copies().size(), 1);
    const QString copy = path(QLatin1String("tmp/") + copies().first());
    // "copy" means the copy's own velmoraUp.exe; any other value is a path under the scratch root.
    const QString program = second == QLatin1String("copy") ? copy + QLatin1String("/velmoraUp.exe") : path(second);
    QCOMPARE(run(program, arguments, {}, second == QLatin1String("copy") ? path(QStringLiteral("install")) : QString()),
             exitCode);
    // The running copy is still the only one and still complete.
    QCOMPARE(copies(), QStringList(QFileInfo(copy).fileName()));
    QVERIFY(QFileInfo::exists(copy + QLatin1String("/velmoraUp.exe")));

    // Exactly one held answer was waiting, and releasing it lets the update finish.
    QCOMPARE(web->releaseHeld(), 1);
    const QString record = path(QStringLiteral("install/velmora-run.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!updaterRuns() && copies().isEmpty(), 30000);
    QFile::remove(record);
    QCOMPARE(UpdateServer::readTree(path(QStringLiteral("install"))), expected);
    // One restart, however many runs were started.
    QCOMPARE(log().count(QStringLiteral("Restarting velmora")), 1);
}

// Installer programs serving the scratch installation.
QList<int> TestUpdaterRun::installerProcesses() const
{
    // Looked up by the installation's canonical path.
    return ::installerProcesses(QFileInfo(path(QStringLiteral("install"))).canonicalFilePath());
}

int TestUpdaterRun::interruptedInstall(const QString &who, const QString &step, bool denied)
{
    QProcessEnvironment environment = scratchEnvironment();
    if (denied)
        environment.insert(QStringLiteral("PLATFORMSYS_DENIED_PATHS"), path(QStringLiteral("install")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(root->path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // installrun gets the installation, the update folder, who to kill, the step to kill at, and
    // the five files. "-old.dll" is the removal, and newdir/c.dll needs a new folder.
    process.start(built(QStringLiteral("installrun")),
                  {path(QStringLiteral("install")), path(QStringLiteral("update")), who, step, QStringLiteral("a.dll"),
                   QStringLiteral("plugins/b.dll"), QStringLiteral("newdir/c.dll"), QStringLiteral("-old.dll"),
                   QStringLiteral("d.dll")});
    // waitForFinished is used here because no answer from this thread's local service is needed
    // while the helper runs.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// The copy or the installer program killed at each step of a five-file update (one new
// file in a new folder, three replaced, one removed), and during the roll-back of one whose
// last file is missing: the next run of the update program, whatever it is asked, finds
// the installation exactly as it was, with no old version left anywhere.
void TestUpdaterRun::interruptedInstallation_data()
{
    QTest::addColumn<QString>("killed");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("denied");
    QTest::addColumn<bool>("lastMissing");
    QTest::addColumn<bool>("installed");

    // "-" kills nothing. When the last file is missing, the installation must fail and roll back
    // with exit code 1.
    QTest::newRow("nothing killed") << "copy" << "-" << false << false << true;
    QTest::newRow("nothing killed, through the installer") << "copy" << "-" << true << false << true;
    QTest::newRow("nothing killed, last file missing") << "copy" << "-" << true << true << false;
    // Steps 0 to 4 follow the five files in order. Step 3 is the removal of old.dll and has only a
    // move.
    const QStringList steps{"journal", "move 0", "copy 0", "move 1", "copy 1", "move 2",
                            "copy 2", "move 3", "move 4", "copy 4"};
    // Only the replaced files are restored: 4, 2 and 0, in reverse order.
    const QStringList rollback{"restore 4", "restore 2", "restore 0"};
    // The copy, direct and through the installer, gives 2 × 13 rows, and the installer gives 13
    // more. With the three rows above that makes 42.
    for (const QString &killed : {QStringLiteral("copy"), QStringLiteral("installer")}) {
        for (const bool denied : {false, true}) {
            // Without the seam there is no installer to kill.
            if (killed == QLatin1String("installer") && !denied)
                continue;
            const char *const how = denied ? "through the installer" : "directly";
            // The installer lost after the last copy is started once more to close the
            // journal: the update is complete.
            for (const QString &step : steps)
                QTest::addRow("%s killed after %s, %s", qPrintable(killed), qPrintable(step), how)
                    << killed << step << denied << false
                    << (killed == QLatin1String("installer") && step == QLatin1String("copy 4"));
            for (const QString &step : rollback)
                QTest::addRow("%s killed after %s of the roll-back, %s", qPrintable(killed), qPrintable(step), how)
                    << killed << step << denied << true << false;
        }
    }
}

void TestUpdaterRun::interruptedInstallation()
{
    QFETCH(QString, killed);
    QFETCH(QString, step);
    QFETCH(bool, denied);
    QFETCH(bool, lastMissing);
    QFETCH(bool, installed);

    makeInstallation();
    // d.dll is added, so the fifth file replaces an existing one.
    QVERIFY(UpdateServer::writeTree(path(QStringLiteral("install")), {{"d.dll", "old d"}}));
    QMap<QString, QByteArray> fresh{{"a.dll", "new a"}, {"plugins/b.dll", "new b"}, {"newdir/c.dll", "new c"}};
    // lastMissing leaves d.dll out of the update folder, which forces the roll-back.
    if (!lastMissing)
        fresh.insert(QStringLiteral("d.dll"), "new d");
    QVERIFY(UpdateServer::writeTree(path(QStringLiteral("update")), fresh));
    const QMap<QString, QByteArray> old = UpdateServer::readTree(path(QStringLiteral("install")));
    QMap<QString, QByteArray> updated = old;
    // updated is the complete result: the fresh files over the old tree, with old.dll removed.
    for (auto file = fresh.constBegin(); file != fresh.constEnd(); ++file)
        updated.insert(file.key(), file.value());
    updated.remove(QStringLiteral("old.dll"));

    const int exitCode = interruptedInstall(killed, step, denied);
    // A killed copy gives -1. Otherwise the exit code is 0 when installed and 1 when not. For
    // example, when the installer is killed after copy 4, the copy finishes and gives 0.
    if (killed != QLatin1String("installer") && step != QLatin1String("-"))
        QCOMPARE(exitCode, -1);
    else
        QCOMPARE(exitCode, installed ? 0 : 1);
    // An installer whose update program is gone ends by itself.
    QTRY_VERIFY_WITH_TIMEOUT(installerProcesses().isEmpty(), 20000);

    // The next run: asked only to clean up, and told there is no update.
    web->setPage("/update.xml", 404, "text/plain", "no");
    QProcessEnvironment environment;
    if (denied)
        environment.insert(QStringLiteral("PLATFORMSYS_DENIED_PATHS"), path(QStringLiteral("install")));
    // With the list answering 404, the clean-up run ends with exit code 1.
    QCOMPARE(run(path(QStringLiteral("install/velmoraUp.exe")), {QStringLiteral("-c")}, environment), 1);
    // Either the whole update or none of it, never a mixture.
    QCOMPARE(UpdateServer::readTree(path(QStringLiteral("install"))), installed ? updated : old);
    // No velmora-update entry remains in the installation after the run.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("install/velmora-update"))));
    // The folder made for the new file goes with it; the one that was there stays.
    QCOMPARE(QFileInfo::exists(path(QStringLiteral("install/newdir"))), installed);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("install/plugins"))));
    // The update folder still holds every fresh file as written.
    QCOMPARE(UpdateServer::readTree(path(QStringLiteral("update"))), fresh);
    QTRY_VERIFY_WITH_TIMEOUT(installerProcesses().isEmpty(), 20000);
}

// A copy killed together with its installer leaves a channel file and a segment; the next
// clean-up removes both.
void TestUpdaterRun::killedRunLeavesNothingBehind()
{
    makeInstallation();
    QVERIFY(UpdateServer::writeTree(path(QStringLiteral("install")), {{"d.dll", "old d"}}));
    QVERIFY(UpdateServer::writeTree(path(QStringLiteral("update")), {{"a.dll", "new a"}, {"plugins/b.dll", "new b"},
                                                                    {"newdir/c.dll", "new c"}, {"d.dll", "new d"}}));
    const QMap<QString, QByteArray> old = UpdateServer::readTree(path(QStringLiteral("install")));
    // The installer is killed first, so that it never sees its update program gone.
    QCOMPARE(interruptedInstall(QStringLiteral("both"), QStringLiteral("copy 1"), true), -1);
    const QDir temporary(path(QStringLiteral("tmp")));
    QCOMPARE(temporary.entryList({QStringLiteral("VelmoraChannel-*")}, QDir::Files).size(), 1);
    // A file with Qt's shared-memory key prefix, left behind in the temporary folder.
    QCOMPARE(temporary.entryList({QStringLiteral("qipc_sharedmemory_*")}, QDir::Files | QDir::System).size(), 1);

    // A published list for the clean-up run, which here ends with exit code 0.
    server->addFile(QStringLiteral("a.dll"), "new a");
    QVERIFY(server->publish());
    QProcessEnvironment denied;
    denied.insert(QStringLiteral("PLATFORMSYS_DENIED_PATHS"), path(QStringLiteral("install")));
    QCOMPARE(run(path(QStringLiteral("install/velmoraUp.exe")), {QStringLiteral("-c")}, denied), 0);
    QCOMPARE(UpdateServer::readTree(path(QStringLiteral("install"))), old);
    QTRY_VERIFY_WITH_TIMEOUT(installerProcesses().isEmpty(), 20000);
    // Hidden and system entries count too: the temporary folder must be empty.
    const QStringList left = temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

// A file that never ends is given up on at its listed size; the copy reports the failure
// and restarts the main program with the installation as it was.
void TestUpdaterRun::endlessFileInstallsNothing()
{
    makeInstallation();
    EndlessServer endless;
    QVERIFY(endless.start());
    const QMap<QString, QByteArray> before = UpdateServer::readTree(path(QStringLiteral("install")));
    server->addFile(QStringLiteral("a.dll"), "new a");
    // plugins/b.dll is listed as 5 bytes but served by the endless service.
    server->addEntry({QStringLiteral("plugins/b.dll"), endless.url(QStringLiteral("/files/b.dll")).toString(),
                      UpdateServer::sha256("new b"), 5, false});
    QVERIFY(server->publish());
    // The first run hands over to its copy and exits 0.
    QCOMPARE(run(path(QStringLiteral("install/velmoraUp.exe")), {}), 0);
    const QString record = path(QStringLiteral("install/velmora-run.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 60000);
    // Removing the record both proves the restart happened and keeps it out of the tree compared
    // next.
    QVERIFY(QFile::remove(record));
    QTRY_VERIFY_WITH_TIMEOUT(!updaterRuns() && copies().isEmpty(), 30000);
    QCOMPARE(UpdateServer::readTree(path(QStringLiteral("install"))), before);
    QVERIFY(log().contains(QStringLiteral("Downloaded file is damaged: plugins/b.dll")));
}

void TestUpdaterRun::shippedProgramHasNoSwitches_data()
{
    QTest::addColumn<QString>("name");
    // The row name is the variable's own name.
    for (const char *name : {"VELMORA_UPDATE_KEY", "VELMORA_UPDATER_DRIVE", "PLATFORMSYS_DENIED_PATHS"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// No file of the shipped programs names a switch, in either of the encodings code reads
// a name from; the test build does.
void TestUpdaterRun::shippedProgramHasNoSwitches()
{
    QFETCH(QString, name);
    const auto names = [](const QString &text) {
        // UTF-16 in the host's byte order, two bytes per unit.
        const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return QList<QByteArray>{text.toLatin1(), utf16};
    };
    const auto mentions = [&names](const QString &file, const QString &text) {
        QFile program(file);
        if (!program.open(QIODevice::ReadOnly))
            return true;
        const QByteArray content = program.readAll();
        for (const QByteArray &encoded : names(text)) {
            if (content.contains(encoded))
                return true;
        }
        return false;
    };
    // The test build must contain each name, which shows that the search can find it.
    QVERIFY(mentions(testBuilt(QStringLiteral("Updater.exe")), name));
    // SHIPPED_UPDATER_FILES is a '|'-separated list; the count of 8 catches a list that changed.
    const QStringList shipped = QStringLiteral(SHIPPED_UPDATER_FILES).split(QLatin1Char('|'));
    QCOMPARE(shipped.size(), 8);
    for (const QString &file : shipped)
        QVERIFY2(!mentions(file, name), qPrintable(file));
}

// The shipped program given the switches of a test run refuses a list signed with the
// test's key, as it refuses any list signed with another key than its own.
void TestUpdaterRun::shippedProgramTrustsOnlyItsKey()
{
    makeInstallation();
    server->addFile(QStringLiteral("a.dll"), "new a");
    QVERIFY(server->publish());
    const QMap<QString, QByteArray> before = UpdateServer::readTree(path(QStringLiteral("install")));
    // velmoraUp.exe is taken from next to the test binary, not from the test build with switches.
    QVERIFY(QFile::copy(built(QStringLiteral("velmoraUp.exe")), path(QStringLiteral("install/shipped.exe"))));
    QProcessEnvironment denied;
    denied.insert(QStringLiteral("PLATFORMSYS_DENIED_PATHS"), path(QStringLiteral("install")));
    // The run gets the test's server and key variables through the scratch environment.
    QCOMPARE(run(path(QStringLiteral("install/shipped.exe")), {QStringLiteral("-q")}, denied), 0);
    const QString written = log();
    QVERIFY2(written.contains(QStringLiteral("Podpis listy plików aktualizacji jest nieprawidłowy.")), qPrintable(written));
    // Refused before any temporary copy is made.
    QVERIFY(!written.contains(QStringLiteral("Temp dir")));
    QVERIFY(copies().isEmpty());
    QMap<QString, QByteArray> after = UpdateServer::readTree(path(QStringLiteral("install")));
    // The added program is the only difference allowed.
    after.remove(QStringLiteral("shipped.exe"));
    QCOMPARE(after, before);
}

HOLLET_TEST_MAIN(TestUpdaterRun)
#include "tst_updaterrun.moc"
