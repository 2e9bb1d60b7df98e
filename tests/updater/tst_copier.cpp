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
        const int pid = entry.toInt(&number);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (number && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(text.toUtf8()))
            found.append(pid);
    }
    return found;
}

} // namespace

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
    void failedCheckEndsTheWorker();
    void endingCopierEndsInstaller();
    void pathWithSeparatorIsRefused();
    void squattedSegmentIsNeverUsed();
    void silentInstallerTimesOut();
    void unrestorableBackupIsReported();

private:
    // Hands one request over and waits for its outcome: true when it succeeded.
    bool request(Copier &copier, const std::function<void()> &handOver, qint64 *size = nullptr);
    QString installed(const QString &name) const { return root->filePath(QLatin1String("install/") + name); }
    QString downloaded(const QString &name) const { return root->filePath(QLatin1String("update/") + name); }

    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<LogCapture> log;
};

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
    FileAccess::setDeniedPaths({});
}

bool TestCopier::request(Copier &copier, const std::function<void()> &handOver, qint64 *size)
{
    QSignalSpy finished(&copier, &Copier::finished);
    QSignalSpy progress(&copier, &Copier::progress);
    handOver();
    if (finished.isEmpty() && !finished.wait(30000))
        return false;
    // One notice per request, progress first when it succeeded.
    if (finished.count() != 1)
        return false;
    const bool ok = !finished.first().first().toBool();
    if (ok != (progress.count() == 1))
        return false;
    if (ok && size)
        *size = progress.first().at(1).toLongLong();
    return ok;
}

void TestCopier::everyOperation_data()
{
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
    qint64 size = -1;
    QVERIFY(request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }, &size));
    QCOMPARE(size, qint64(5));
    QVERIFY(request(copier, [&] { copier.check(downloaded("plugins/c.dll"), installed("plugins/c.dll")); }, &size));
    QCOMPARE(size, qint64(0));
    QVERIFY(request(copier, [&] { copier.copy(downloaded("a.dll"), installed("a.dll"), false); }, &size));
    QCOMPARE(size, qint64(16));
    QVERIFY(request(copier, [&] { copier.copy(downloaded("plugins/c.dll"), installed("plugins/c.dll"), false); }));
    QVERIFY(request(copier, [&] { copier.copy(downloaded("b.dll"), installed("b.dll"), true); }, &size));
    QCOMPARE(size, qint64(0));

    const QMap<QString, QByteArray> expected{{"install/a.dll", "new content of a"},
                                             {"install/plugins/c.dll", "new c"},
                                             {"update/a.dll", "new content of a"},
                                             {"update/a.dll.bak", "old a"},
                                             {"update/b.dll.bak", "old b"},
                                             {"update/plugins/c.dll", "new c"}};
    QCOMPARE(UpdateServer::readTree(root->path()), expected);
    // The installer is started once and then serves every operation the seam denies.
    QCOMPARE(log->matching(QStringLiteral("Running UAC")).size(), seam ? 1 : 0);
    QCOMPARE(log->matching(QStringLiteral("Copier \"CHECK;")).size(), seam ? 1 : 0);
    QCOMPARE(log->matching(QStringLiteral("Copier \"COPY;")).size(), seam ? 2 : 0);
    QCOMPARE(log->matching(QStringLiteral("Copier \"MOVE;")).size(), seam ? 2 : 0);
    QVERIFY(copier.installerKey().contains(QRegularExpression(QStringLiteral("^VelmoraInstaller[0-9a-f]{32}$"))));
}

void TestCopier::failedReplaceRestoresEarlierItems_data()
{
    everyOperation_data();
}

void TestCopier::failedReplaceRestoresEarlierItems()
{
    QFETCH(bool, seam);
    QMap<QString, QByteArray> before;
    for (int i = 1; i <= 5; ++i) {
        before.insert(QStringLiteral("install/f%1.dll").arg(i), QByteArray("old ") + QByteArray::number(i));
        // The fourth download is missing, so its copy fails wherever it is tried.
        if (i != 4)
            before.insert(QStringLiteral("update/f%1.dll").arg(i), QByteArray("new ") + QByteArray::number(i));
    }
    QVERIFY(UpdateServer::writeTree(root->path(), before));
    if (seam)
        FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    QSignalSpy restoreFailed(&copier, &Copier::restoreFailed);
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("f%1.dll").arg(i);
        QVERIFY(request(copier, [&] { copier.copy(downloaded(name), installed(name), false); }));
        QCOMPARE(UpdateServer::readTree(root->path()).value(QLatin1String("install/") + name),
                 QByteArray("new ") + QByteArray::number(i));
    }
    QVERIFY(!request(copier, [&] { copier.copy(downloaded("f4.dll"), installed("f4.dll"), false); }));

    QCOMPARE(UpdateServer::readTree(root->path()), before);
    QCOMPARE(restoreFailed.count(), 0);
}

void TestCopier::failedCheckEndsTheWorker()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/a.dll", "new"}}));
    FileAccess::setDeniedPaths({installed("a.dll")});
    Copier copier;
    copier.setInstallerProgram(root->filePath(QStringLiteral("missing/velmoraIn.exe")));
    QVERIFY(!request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));
    QCOMPARE(log->matching(QStringLiteral("Cannot start process")).size(), 1);

    // The worker is gone: a later request fails at once, in the caller's own thread.
    QSignalSpy finished(&copier, &Copier::finished);
    copier.copy(downloaded("a.dll"), installed("a.dll"), false);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(UpdateServer::readTree(root->path()).value(QStringLiteral("install/a.dll")), QByteArray("old"));
}

void TestCopier::endingCopierEndsInstaller()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/a.dll", "new"}}));
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    auto copier = std::make_unique<Copier>();
    const QString key = copier->installerKey();
    QVERIFY(request(*copier, [&] { copier->copy(downloaded("a.dll"), installed("a.dll"), false); }));
    QCOMPARE(processesWith(key).size(), 1);
    copier.reset();
    QTRY_VERIFY_WITH_TIMEOUT(processesWith(key).isEmpty(), 20000);
}

void TestCopier::pathWithSeparatorIsRefused()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/x;y/a.dll", "new"}}));
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    QVERIFY(!request(copier, [&] { copier.copy(downloaded("x;y/a.dll"), installed("a.dll"), false); }));
    QCOMPARE(UpdateServer::readTree(root->path()).value(QStringLiteral("install/a.dll")), QByteArray("old"));
    // Nothing reached the channel: the installer's segment holds no command.
    QSharedMemory segment(copier.installerKey());
    QVERIFY(segment.attach(QSharedMemory::ReadOnly));
    QVERIFY(SharedMemoryUtils::memget(segment).count('\0') == segment.size());
}

void TestCopier::squattedSegmentIsNeverUsed()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/a.dll", "new"}}));
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    QSharedMemory squatter(copier.installerKey());
    QVERIFY(squatter.create(2048));
    QVERIFY(!request(copier, [&] { copier.copy(downloaded("a.dll"), installed("a.dll"), false); }));
    QCOMPARE(log->matching(QStringLiteral("Running UAC")).size(), 0);
    QCOMPARE(UpdateServer::readTree(root->path()).value(QStringLiteral("install/a.dll")), QByteArray("old"));
}

void TestCopier::silentInstallerTimesOut()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old"}, {"update/a.dll", "new"}}));
    FileAccess::setDeniedPaths({root->filePath(QStringLiteral("install"))});
    Copier copier;
    // A program that starts and never answers.
    copier.setInstallerProgram(QStringLiteral("/bin/true"));
    copier.setExchangeTimeout(300);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!request(copier, [&] { copier.check(downloaded("a.dll"), installed("a.dll")); }));
    QVERIFY(timer.elapsed() >= 300);
    QCOMPARE(log->matching(QStringLiteral("No answer from the installer")).size(), 1);
}

void TestCopier::unrestorableBackupIsReported()
{
    QVERIFY(UpdateServer::writeTree(root->path(), {{"install/a.dll", "old a"},
                                                   {"install/b.dll", "old b"},
                                                   {"update/a.dll", "new a"}}));
    Copier copier;
    copier.setInstallerProgram(root->filePath(QStringLiteral("missing/velmoraIn.exe")));
    QSignalSpy restoreFailed(&copier, &Copier::restoreFailed);
    QVERIFY(request(copier, [&] { copier.copy(downloaded("a.dll"), installed("a.dll"), false); }));
    // From here on a.dll may not be written and no installer can take over.
    FileAccess::setDeniedPaths({installed("a.dll")});
    QVERIFY(!request(copier, [&] { copier.copy(downloaded("b.dll"), installed("b.dll"), false); }));
    QCOMPARE(restoreFailed.count(), 1);
    const QMap<QString, QByteArray> tree = UpdateServer::readTree(root->path());
    QCOMPARE(tree.value(QStringLiteral("update/a.dll.bak")), QByteArray("old a"));
    QCOMPARE(tree.value(QStringLiteral("install/b.dll")), QByteArray("old b"));
}

HOLLET_TEST_MAIN(TestCopier)
#include "tst_copier.moc"
