// The Copier's requests over real files, directly and through the real installer program
// over its keyed shared segment.

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fileaccess.h>
#include <sharedmemoryutils.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "copier.h"
#include "logcapture.h"
#include "testmain.h"
#include "updateserver.h"

namespace {

// Pids of running programs whose command line holds text.
QList<int> processesWith(const QString &text)
{
    QList<int> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        // Entries that are not numbers, such as self, fail toInt and are skipped. A process that
        // ends before its cmdline is opened is skipped too.
        const int pid = entry.toInt(&number);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // The raw cmdline keeps its arguments separated by NUL bytes, and the UTF-8 text is
        // searched for among them.
        if (number && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(text.toUtf8()))
            found.append(pid);
    }
    return found;
}

} // namespace

// Each test function and data row gets fresh install and update folders under a temporary root. A
// test either lets the Copier work directly, or denies the install folder through FileAccess so
// every change there has to go through the installer program.
class TestCopier : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyOperation_data();
    void everyOperation();
    void failedReplaceRestoresEarlierItems_data();
    void failedReplaceRestoresEarlierItems();
    void copyOutsideThePlanIsRefused();
    void failedCheckEndsTheWorker();
    void endingCopierEndsInstaller();
    void deadChannelsAreRemoved();
    void pathWithSeparatorIsRefused();
    void squattedSegmentIsNeverUsed();
    void silentInstallerTimesOut();
    void endedInstallerFailsAtOnce();
    void unrestorableBackupIsReported();
    void linksAreRefused_data();
    void linksAreRefused();
    void foreignCommandsAreRefused_data();
    void foreignCommandsAreRefused();

private:
    // Hands one request over and waits for its outcome: true when it succeeded.
    bool request(Copier &copier, const std::function<void()> &handOver, qint64 *size = nullptr);
    // Paths under the install and update folders of the current root; a name may hold subfolders,
    // as in plugins/c.dll.
    QString installed(const QString &name) const { return root->filePath(QLatin1String("install/") + name); }
    QString downloaded(const QString &name) const { return root->filePath(QLatin1String("update/") + name); }

    // Replaced by init for every test function and data row; destroying it removes the whole tree.
    std::unique_ptr<QTemporaryDir> root;
    // Counts log lines such as the installer's start and each command it receives; it is reset in
    // cleanup.
    std::unique_ptr<LogCapture> log;
};

// Runs before each test function and each data row, so each starts with empty install and update
// folders and a new log capture.
void TestCopier::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    QVERIFY(QDir(root->path()).mkpath(QStringLiteral("install")));
    QVERIFY(QDir(root->path()).mkpath(QStringLiteral("update")));
    log = std::make_unique<LogCapture>();
}

void TestCopier::cleanup()
{
    log.reset();
    // The denied paths are process-wide, so clearing them keeps one test's forced installer route
    // out of the next test.
    FileAccess::setDeniedPaths({});
}

bool TestCopier::request(Copier &copier, const std::function<void()> &handOver, qint64 *size)
{
    // Both spies exist before handOver runs, so a signal emitted inside the call is still
    // recorded.
    QSignalSpy finished(&copier, &Copier::finished);
    QSignalSpy progress(&copier, &Copier::progress);
    handOver();
    // wait would miss a signal already caught, so it is used only when nothing has arrived; it
    // then blocks for up to 30 seconds.
    if (finished.isEmpty() && !finished.wait(30000))
        return false;
    // One notice per request, progress first when it succeeded.
    if (finished.count() != 1)
        return false;
    // finished carries an error flag, so the request succeeded when its first argument is false.
    const bool ok = !finished.first().first().toBool();
    // A success must bring exactly one progress notice and a failure none; either mismatch counts
    // as a failed request.
    if (ok != (progress.count() == 1))
        return false;
    if (ok && size)
        *size = progress.first().at(1).toLongLong();
    return ok;
}

void TestCopier::everyOperation_data()
{
    // false runs requests in this process; true denies the install folder so that every change
    // there needs the installer program.
    QTest::addColumn<bool>("seam");
    QTest::newRow("directly") << false;
    QTest::newRow("through the installer") << true;
}

void TestCopier::everyOperation()
{
    QFETCH(bool, seam);
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old a"},
                                                   {"install/b.dll", "old b"},
                                                   {"update/a.dll", "new content of a"},
                                                   {"update/plugins/c.dll", "new c"}}));
    // The install phase makes a new file's folder before it hands the copy over.
    QVERIFY(QDir(root->path()).mkpath(QStringLiteral("install/plugins")));
    if (seam)
        FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    // -1 means that a request which never set size would fail the comparisons below.
    qint64 size = -1;
    QVERIFY(request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }, &size));
    // The check reports the size of the installed file it will replace: "old a" is 5 bytes, and
    // c.dll has none yet, so 0.
    QCOMPARE(size, qint64(5));
    QVERIFY(request(copier, [&] { copier.check(downloaded("plugins/c.dll"), installed("plugins/c.dll")); }, &size));
    QCOMPARE(size, qint64(0));
    QVERIFY(request(copier, [&] { copier.check(downloaded("b.dll"), installed("b.dll")); }));
    QVERIFY(request(copier, [&] { copier.copy(downloaded("a.dll"), installed("a.dll"), false); }, &size));
    // The copy reports the size of the new content: "new content of a" is 16 bytes.
    QCOMPARE(size, qint64(16));
    // While the installation runs, the old versions wait beside it under the journal.
    QCOMPARE(UpdateServer::readTree(root->filePath(QStringLiteral("install/velmora-update"))).keys(),
             QStringList({QStringLiteral("0.bak"), QStringLiteral("journal")}));
    QVERIFY(request(copier, [&] { copier.copy(downloaded("plugins/c.dll"), installed("plugins/c.dll"), false); }));
    // With true the target is removed rather than replaced: b.dll has no download, the size
    // reported is 0, and b.dll is absent from the expected tree.
    QVERIFY(request(copier, [&] { copier.copy(downloaded("b.dll"), installed("b.dll"), true); }, &size));
    QCOMPARE(size, qint64(0));

    // Once the last file is in place the journal and the old versions go.
    const QMap<QString, QByteArray> expected{{"install/a.dll", "new content of a"},
                                             {"install/plugins/c.dll", "new c"},
                                             {"update/a.dll", "new content of a"},
                                             {"update/plugins/c.dll", "new c"}};
    QCOMPARE(UpdateServer::readTree(root->path()), expected);
    QVERIFY(!QFileInfo::exists(installed("velmora-update")));
    // The installer is started once and then serves every operation the seam denies: the
    // journal's copy and removal among them.
    QCOMPARE(log->matching(QStringLiteral("Running UAC")).size(), seam ? 1 : 0);
    QCOMPARE(log->matching(QStringLiteral("Copier \"CHECK;")).size(), seam ? 2 : 0);
    QCOMPARE(log->matching(QStringLiteral("Copier \"COPY;")).size(), seam ? 3 : 0);
    QCOMPARE(log->matching(QStringLiteral("Copier \"MOVE;")).size(), seam ? 2 : 0);
    // The key is "VelmoraInstaller", which is 16 characters, followed by 32 lowercase hex digits;
    // endingCopierEndsInstaller takes the part after those 16 characters.
    QVERIFY(copier.installerKey().contains(QRegularExpression(QStringLiteral("^VelmoraInstaller[0-9a-f]{32}$"))));
}

void TestCopier::failedReplaceRestoresEarlierItems_data()
{
    // The same two rows: directly and through the installer.
    everyOperation_data();
}

void TestCopier::failedReplaceRestoresEarlierItems()
{
    QFETCH(bool, seam);
    QMap<QString, QByteArray> before;
    for (int i = 1; i <= 5; ++i) {
        // f1 to f5 each have an old installed version, and before stays the tree expected after
        // the restore.
        before.insert(QStringLiteral("install/f%1.dll").arg(i), QByteArray("old ") + QByteArray::number(i));
        // The fourth download is missing, so its copy fails wherever it is tried.
        if (i != 4)
            before.insert(QStringLiteral("update/f%1.dll").arg(i), QByteArray("new ") + QByteArray::number(i));
    }
    QVERIFY(UpdateServer::writeTree(root->path(), before));
    if (seam)
        FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    QSignalSpy restoreFailed(&copier, &Copier::restoreFailed);
    for (int i = 1; i <= 5; ++i) {
        const QString name = QStringLiteral("f%1.dll").arg(i);
        // All five checks pass, f4's included, though its download is missing.
        QVERIFY(request(copier, [&] { copier.check(downloaded(name), installed(name)); }));
    }
    // Only the first three copies are made, each confirmed at once, so the restore later has three
    // replaced files to put back.
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("f%1.dll").arg(i);
        QVERIFY(request(copier, [&] { copier.copy(downloaded(name), installed(name), false); }));
        QCOMPARE(UpdateServer::readTree(root->path()).value(QLatin1String("install/") + name),
                 QByteArray("new ") + QByteArray::number(i));
    }
    // f4's download is missing, so this copy fails and f1 to f3 must be undone.
    QVERIFY(!request(copier, [&] { copier.copy(downloaded("f4.dll"), installed("f4.dll"), false); }));

    // The whole tree, downloads included, must equal before: f1 to f3 hold their old content again
    // and no journal folder is left.
    QCOMPARE(UpdateServer::readTree(root->path()), before);
    // Every replaced file was put back, so there is no restoreFailed notice.
    QCOMPARE(restoreFailed.count(), 0);
    // The failed installation is over: nothing more of it is carried out.
    QVERIFY(!request(copier, [&] { copier.copy(downloaded("f5.dll"), installed("f5.dll"), false); }));
    QCOMPARE(UpdateServer::readTree(root->path()), before);
}

void TestCopier::copyOutsideThePlanIsRefused()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old a"},
                                                   {"install/b.dll", "old b"},
                                                   {"update/a.dll", "new a"},
                                                   {"update/b.dll", "new b"}}));
    // Snapshot compared after each refused copy below.
    const QMap<QString, QByteArray> before = UpdateServer::readTree(root->path());
    // Nothing checked: no plan, no journal, no change.
    Copier unplanned;
    unplanned.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    QVERIFY(!request(unplanned, [&] { unplanned.copy(downloaded("a.dll"), installed("a.dll"), false); }));
    QCOMPARE(UpdateServer::readTree(root->path()), before);
    // A copy other than the next planned one.
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    QVERIFY(request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));
    // This Copier checked only a.dll, so b.dll is refused although both of its files exist.
    QVERIFY(!request(copier, [&] { copier.copy(downloaded("b.dll"), installed("b.dll"), false); }));
    QCOMPARE(UpdateServer::readTree(root->path()), before);
}

void TestCopier::failedCheckEndsTheWorker()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/a.dll", "new"}}));
    // Only the installed a.dll is denied, so the check has to go to the installer, and the program
    // set next does not exist.
    FileAccess::setDeniedPaths({installed("a.dll")});
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    copier.setInstallerProgram(root->filePath(QStringLiteral("missing/velmoraIn.exe")));
    QVERIFY(!request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));
    // The failure comes from the installer program that could not start, logged exactly once.
    QCOMPARE(log->matching(QStringLiteral("Cannot start process")).size(), 1);

    // The worker is gone: a later request fails at once, in the caller's own thread.
    QSignalSpy finished(&copier, &Copier::finished);
    copier.copy(downloaded("a.dll"), installed("a.dll"), false);
    // The count is read without waiting, so the signal must already have been emitted inside
    // copy().
    QCOMPARE(finished.count(), 1);
    // The first argument is the error flag.
    QCOMPARE(finished.first().first().toBool(), true);
    // The refused copy left the old content in place.
    QCOMPARE(UpdateServer::readTree(root->path()).value(QStringLiteral("install/a.dll")), QByteArray("old"));
}

void TestCopier::endingCopierEndsInstaller()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/a.dll", "new"}}));
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    auto copier = std::make_unique<Copier>();
    copier->setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    const QString key = copier->installerKey();
    QVERIFY(request(*copier, [&] { copier->check(downloaded("a.dll"), installed("a.dll")); }));
    // The installer's command line names its channel file, never the key.
    const QString channel = QStringLiteral("VelmoraChannel-") + key.mid(16);
    QCOMPARE(processesWith(channel).size(), 1);
    QVERIFY(processesWith(key).isEmpty());
    const QString channelFile = QDir::temp().absoluteFilePath(channel);
    // The mask keeps QFileDevice's User, Group and Other bits and drops the Owner ones, so the
    // channel file must be readable and writable by the user and closed to group and others.
    QCOMPARE(QFileInfo(channelFile).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Destroying the Copier must end the installer and remove its channel file; the process may
    // take a while to go, so the check polls for up to 20 seconds.
    copier.reset();
    QTRY_VERIFY_WITH_TIMEOUT(processesWith(channel).isEmpty(), 20000);
    QVERIFY(!QFileInfo::exists(channelFile));
}

// The channel file of a run that has ended goes with the next clean-up; that of a run that
// lives, which holds its lock, stays.
void TestCopier::deadChannelsAreRemoved()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Both names follow the channel pattern of the prefix and 32 characters.
    const QString dead = QStringLiteral("VelmoraChannel-") + QString(32, QLatin1Char('d'));
    const QString live = QStringLiteral("VelmoraChannel-") + QString(32, QLatin1Char('e'));
    QVERIFY(UpdateServer::writeTree(temp.path(), {{dead, "VelmoraInstallerdead"}, {live, "VelmoraInstallerlive"}}));
    const int fd = ::open(QFile::encodeName(temp.filePath(live)).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // An exclusive flock held here stands for a live run, while the dead file has no lock.
    QVERIFY(::flock(fd, LOCK_EX) == 0);
    Copier::removeDeadChannels(QDir(temp.path()));
    ::close(fd);
    // Hidden files are listed too, so nothing but the locked channel may remain.
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({live}));
}

void TestCopier::pathWithSeparatorIsRefused()
{
    // The download sits in a folder named x;y, and ';' separates the fields of the installer's
    // commands, as the rows of foreignCommandsAreRefused show.
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/x;y/a.dll", "new"}}));
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    QVERIFY(!request(copier, [&] { copier.check(downloaded("x;y/a.dll"), installed("a.dll")); }));
    QCOMPARE(UpdateServer::readTree(root->path()).value(QStringLiteral("install/a.dll")), QByteArray("old"));
    // Nothing reached the channel: the installer's segment holds no command.
    QSharedMemory segment(copier.installerKey());
    // The segment exists under the Copier's key, so the test can read it without writing.
    QVERIFY(segment.attach(QSharedMemory::ReadOnly));
    // Every byte is zero: no command was ever written to the segment.
    QVERIFY(SharedMemoryUtils::memget(segment).count('\0') == segment.size());
}

void TestCopier::squattedSegmentIsNeverUsed()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/a.dll", "new"}}));
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    // The test creates the segment under the Copier's key before the Copier does.
    QSharedMemory squatter(copier.installerKey());
    QVERIFY(squatter.create(2048));
    // The check must fail and no installer may be started on a segment the Copier did not create.
    QVERIFY(!request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));
    QCOMPARE(log->matching(QStringLiteral("Running UAC")).size(), 0);
    QCOMPARE(UpdateServer::readTree(root->path()).value(QStringLiteral("install/a.dll")), QByteArray("old"));
}

void TestCopier::silentInstallerTimesOut()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/a.dll", "new"},
                                                   {"silent.sh", "#!/bin/sh\nexec sleep 5\n"}}));
    // The owner may read and run the script, which is all that starting it needs.
    QVERIFY(QFile::setPermissions(root->filePath(QStringLiteral("silent.sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    // A program that runs and never answers.
    copier.setInstallerProgram(root->filePath(QStringLiteral("silent.sh")));
    // A 300 ms time-out, far below the script's 5 second sleep, so the exchange can only end by
    // timing out.
    copier.setExchangeTimeout(300);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));
    // The failure came no sooner than the full time-out.
    QVERIFY(timer.elapsed() >= 300);
    QCOMPARE(log->matching(QStringLiteral("No answer from the installer")).size(), 1);
}

// An installer that ends fails its exchange at once, not after the time-out.
void TestCopier::endedInstallerFailsAtOnce()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/a.dll", "new"}}));
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    // /bin/true exits at once and never answers.
    copier.setInstallerProgram(QStringLiteral("/bin/true"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));
    // On failure the elapsed milliseconds are printed with the message.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(log->matching(QStringLiteral("The installer program has ended")).size(), 1);
    // The ended program is reported, not a time-out.
    QCOMPARE(log->matching(QStringLiteral("No answer from the installer")).size(), 0);
}

// An old version that cannot be put back stays beside the installation under the open
// journal, and a later repair puts it back.
void TestCopier::unrestorableBackupIsReported()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old a"},
                                                   {"install/b.dll", "old b"},
                                                   {"update/a.dll", "new a"}}));
    const QMap<QString, QByteArray> before = UpdateServer::readTree(root->path());
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    // No installer can be started, so nothing will be able to write a.dll once the direct route to
    // it is denied.
    copier.setInstallerProgram(root->filePath(QStringLiteral("missing/velmoraIn.exe")));
    QSignalSpy restoreFailed(&copier, &Copier::restoreFailed);
    QVERIFY(request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));
    QVERIFY(request(copier, [&] { copier.check(downloaded("b.dll"), installed("b.dll")); }));
    QVERIFY(request(copier, [&] { copier.copy(downloaded("a.dll"), installed("a.dll"), false); }));
    // From here on a.dll may not be written and no installer can take over.
    FileAccess::setDeniedPaths({installed("a.dll")});
    // b.dll has no download, so this copy fails and the Copier has to put a.dll's old version
    // back, which is now denied.
    QVERIFY(!request(copier, [&] { copier.copy(downloaded("b.dll"), installed("b.dll"), false); }));
    QCOMPARE(restoreFailed.count(), 1);
    const QMap<QString, QByteArray> tree = UpdateServer::readTree(root->path());
    // a.dll's old content waits as 0.bak, beside the journal.
    QCOMPARE(tree.value(QStringLiteral("install/velmora-update/0.bak")), QByteArray("old a"));
    QVERIFY(tree.contains(QStringLiteral("install/velmora-update/journal")));
    // b.dll was never replaced, so it keeps its old content.
    QCOMPARE(tree.value(QStringLiteral("install/b.dll")), QByteArray("old b"));

    FileAccess::setDeniedPaths({});
    Copier later;
    later.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    // A new Copier over the same folders must find the open journal and bring the tree back to
    // before.
    QVERIFY(later.repair());
    QCOMPARE(UpdateServer::readTree(root->path()), before);
    QVERIFY(!QFileInfo::exists(installed("velmora-update")));
}

// Paths are confined by their real folders: a folder link inside the installation, a link
// in the target's place and a link planted among the downloads are each refused, with
// nothing installed and nothing outside touched.
void TestCopier::linksAreRefused_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("pointsTo");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("seam");
    // Each kind of link is tried once directly and once through the installer.
    for (const bool seam : {false, true}) {
        const char *const how = seam ? ", through the installer" : ", directly";
        QTest::addRow("folder link in the installation%s", how) << "install/plugins" << "outside" << "plugins/c.dll" << seam;
        QTest::addRow("link at the target%s", how) << "install/c.dll" << "outside/c.dll" << "c.dll" << seam;
        QTest::addRow("link among the downloads%s", how) << "update/c.dll" << "outside/c.dll" << "c.dll" << seam;
        QTest::addRow("folder link among the downloads%s", how) << "update/plugins" << "outside" << "plugins/c.dll" << seam;
    }
}

void TestCopier::linksAreRefused()
{
    QFETCH(QString, link);
    QFETCH(QString, pointsTo);
    QFETCH(QString, name);
    QFETCH(bool, seam);
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old a"},
                                                   {"update/a.dll", "new a"},
                                                   {"update/c.dll", "new c"},
                                                   {"update/plugins/c.dll", "new c"},
                                                   {"outside/c.dll", "private c"}}));
    // Whatever the tree put at link, a file or a folder, is removed so that a symbolic link can
    // take its place; pointsTo is relative to the root.
    QFile::remove(root->filePath(link));
    QDir(root->filePath(link)).removeRecursively();
    QVERIFY(QFile::link(root->filePath(pointsTo), root->filePath(link)));
    const QMap<QString, QByteArray> before = UpdateServer::readTree(root->path());
    if (seam)
        FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    // a.dll is checked first, so the plan holds a copy that could otherwise go ahead.
    QVERIFY(request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));
    QVERIFY(!request(copier, [&] { copier.check(downloaded(name), installed(name)); }));
    // After the refused check, even the planned copy of a.dll fails.
    QVERIFY(!request(copier, [&] { copier.copy(downloaded("a.dll"), installed("a.dll"), false); }));
    QCOMPARE(UpdateServer::readTree(root->path()), before);
    // Seen through its own path, outside still holds only its private file.
    QCOMPARE(UpdateServer::readTree(root->filePath(QStringLiteral("outside"))),
             (QMap<QString, QByteArray>{{"c.dll", "private c"}}));
}

// Commands someone else writes on the channel are carried out only inside the two folders
// the installer was given, and never through a link.
void TestCopier::foreignCommandsAreRefused_data()
{
    QTest::addColumn<QString>("command");
    // %1 becomes the canonical root; REMOVE leaves its source field empty.
    QTest::newRow("copy a private file in") << "COPY;%1/outside/secret.txt;%1/install/stolen.txt";
    QTest::newRow("copy a file out") << "COPY;%1/install/a.dll;%1/outside/a.dll";
    QTest::newRow("move a file out") << "MOVE;%1/install/a.dll;%1/outside/a.dll";
    QTest::newRow("move a private file in") << "MOVE;%1/outside/secret.txt;%1/update/secret.txt";
    QTest::newRow("remove a file outside") << "REMOVE;;%1/outside/secret.txt";
    QTest::newRow("through a folder link") << "COPY;%1/update/a.dll;%1/install/linked/a.dll";
    QTest::newRow("relative path") << "COPY;update/a.dll;install/x.dll";
    QTest::newRow("dot-dot out") << "REMOVE;;%1/install/../outside/secret.txt";
}

void TestCopier::foreignCommandsAreRefused()
{
    QFETCH(QString, command);
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old a"},
                                                   {"update/a.dll", "new a"},
                                                   {"outside/secret.txt", "secret"}}));
    // install/linked is a folder link to outside, used by the "through a folder link" row.
    QVERIFY(QFile::link(root->filePath(QStringLiteral("outside")), root->filePath(QStringLiteral("install/linked"))));
    const QMap<QString, QByteArray> before = UpdateServer::readTree(root->path());
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    copier.setDirectories(root->filePath(QStringLiteral("install")), root->filePath(QStringLiteral("update")));
    // This check starts the installer, so its segment exists to be written.
    QVERIFY(request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));

    QSharedMemory channel(copier.installerKey());
    QVERIFY(channel.attach());
    // Paths are built on the canonical root, so each row's own trap is the only thing that differs
    // from a path inside the two folders.
    const QByteArray sent = command.arg(QFileInfo(root->path()).canonicalFilePath()).toUtf8();
    QVERIFY(SharedMemoryUtils::memset(channel, sent));
    QByteArray answer;
    // The test polls until the segment's leading bytes stop matching the command, which shows the
    // installer has written an answer in its place.
    QTRY_VERIFY_WITH_TIMEOUT((answer = SharedMemoryUtils::memget(channel)).left(sent.size()) != sent, 20000);
    // The answer is read up to its first NUL and must be FAIL.
    QCOMPARE(answer.left(answer.indexOf('\0')), QByteArray("FAIL"));
    // No file changed anywhere, the secret included.
    QCOMPARE(UpdateServer::readTree(root->path()), before);
}

HOLLET_TEST_MAIN(TestCopier)
#include "tst_copier.moc"
