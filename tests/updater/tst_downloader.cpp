// A whole download over a local update service: the signed list, every file fetched and
// verified, then checked and installed into a scratch installation; and every way the list
// or a download can be refused (a list not newer than the installed version, expired, too
// large; a file endless or silent), after which the installation is as it was.

#include <QSignalSpy>
#include <QTemporaryDir>

#include <updaterhelper.h>

#include "downloader.h"
#include "endlessserver.h"
#include "logcapture.h"
#include "testmain.h"
#include "updateserver.h"

namespace {

const QMap<QString, QByteArray> installation{{"plugins/b.dll", "old b"}, {"old.dll", "old"}, {"keep.dll", "keep"}};

} // namespace

// Each test function gets a fresh temporary installation, made the current directory by init().
// The update service, the endless service and the TLS service stay up for the whole run, and
// UpdaterHelper is pointed at them once.
class TestDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void update_data();
    void update();
    void notNewer_data();
    void notNewer();
    void totalsBeyondTwoGigabytes();

private:
    // The signed update list, its signature and the listed files; cleared before each test.
    UpdateServer server;
    // Answers with a body that never ends; sent() counts every byte it has written so far, across
    // all rows.
    EndlessServer endless;
    // Answers every request with status 200 and the 14 bytes "secure content", under a certificate
    // authority that the test trusts.
    std::unique_ptr<LocalHttpsServer> httpsServer;
    // Recreated for each test so no download, link or install carries over.
    std::unique_ptr<QTemporaryDir> root;
    // Created in init() and dropped in cleanup(), so matching() sees only this test's lines.
    std::unique_ptr<LogCapture> log;
    // Restored in cleanup(), because init() moves the current directory into the scratch
    // installation.
    QString previousDirectory;
};

void TestDownloader::initTestCase()
{
    QVERIFY(server.start());
    QVERIFY(endless.start());
    // 1.0.0 is the installed version that every offered list is compared against; the default list
    // offers 1.1.2.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    httpsServer = UpdateServer::trustedHttpsServer();
    QVERIFY2(httpsServer, "no TLS server");
    httpsServer->setReply(200, "secure content");
    // Set once here. The "endless list" row redirects it, and cleanup() restores it.
    UpdaterHelper::setUpdateServer(server.url());
    UpdaterHelper::setManifestKey(server.publicKey());
    // Saved before init() changes it for the first time.
    previousDirectory = QDir::currentPath();
}

void TestDownloader::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    // Writing into a fresh root each time means a test that installed or deleted files leaves
    // nothing for the next one.
    QVERIFY(UpdateServer::writeTree(root->filePath(QStringLiteral("install")), installation));
    // The checks read the installation through QDir::currentPath(), so the current directory must
    // be the scratch installation.
    QVERIFY(QDir::setCurrent(root->filePath(QStringLiteral("install"))));
    // Clears files, deletions, entries and settings from the previous row before this one adds its
    // own.
    server.clear();
    // The signature page answers 404 until something replaces it, so no earlier signature can be
    // served.
    server.web().setPage("/update.xml.sig", 404, "text/plain", "none");
    log = std::make_unique<LogCapture>();
}

void TestDownloader::cleanup()
{
    // Undoes the "endless list" row, which points UpdaterHelper at the endless service.
    UpdaterHelper::setUpdateServer(server.url());
    log.reset();
    // Leaves the temporary directory before it is replaced by the next init().
    QDir::setCurrent(previousDirectory);
}

void TestDownloader::update_data()
{
    // scenario picks the single change update() makes to the service or the c.dll entry.
    QTest::addColumn<QString>("scenario");
    // The status expected from checkUpdates(): -1 when the list itself is refused, 200 when the
    // list is accepted and any failure comes later, during the download.
    QTest::addColumn<int>("status");
    // A substring expected in checkError() or in the downloadError text. An empty error with
    // status 200 means the whole update must succeed.
    QTest::addColumn<QString>("error");

    QTest::newRow("good update") << "good" << 200 << "";
    // The version text is edited after signing, so the signed bytes and the served bytes differ.
    QTest::newRow("list changed after signing") << "changed" << -1 << "Podpis listy plików aktualizacji jest nieprawidłowy.";
    QTest::newRow("unsigned list") << "unsigned" << -1 << "Lista plików aktualizacji nie jest podpisana.";
    QTest::newRow("list signed by another key") << "stranger" << -1 << "Podpis listy plików aktualizacji jest nieprawidłowy.";
    // The date in the text matches the expiry that update() sets for this row.
    QTest::newRow("expired list") << "expired" << -1 << "Lista plików aktualizacji straciła ważność 2026-01-01T00:00:00Z.";
    // 524288 bytes is the cap on the list, and the endless service exceeds it.
    QTest::newRow("endless list") << "endless list" << -1 << "Lista plików aktualizacji przekracza 524288 bajtów.";
    // The signature served for this row is 4097 bytes, one more than the 4096 cap.
    QTest::newRow("oversized signature") << "long signature" << -1
                                         << "Podpis listy plików aktualizacji przekracza 4096 bajtów.";
    // The "name:" rows replace only the entry's name. Each must be refused while the list is read,
    // before any file is requested.
    QTest::newRow("parent folder in a name") << "name:../evil.dll" << -1 << "niedozwoloną nazwę pliku: ../evil.dll";
    QTest::newRow("absolute name") << "name:/tmp/evil.dll" << -1 << "niedozwoloną nazwę pliku: /tmp/evil.dll";
    QTest::newRow("back-slash in a name") << "name:plugins\\evil.dll" << -1 << "niedozwoloną nazwę pliku";
    QTest::newRow("drive in a name") << "name:C:evil.dll" << -1 << "niedozwoloną nazwę pliku";
    QTest::newRow("empty name") << "name:" << -1 << "niedozwoloną nazwę pliku";
    QTest::newRow("file without a digest") << "nodigest" << -1 << "nie podaje sumy kontrolnej pliku c.dll";
    QTest::newRow("local file address") << "fileurl" << -1 << "nieprawidłowe źródło pliku c.dll";
    // The rows from here to "not found" pass the list check with status 200 and fail in the
    // Downloader.
    QTest::newRow("tampered file") << "tampered" << 200 << "Downloaded file is damaged: c.dll";
    QTest::newRow("longer than listed") << "longer" << 200 << "Downloaded file is damaged: c.dll";
    QTest::newRow("endless file") << "endless file" << 200 << "Downloaded file is damaged: c.dll";
    // 0.3 s is the stall time of 300 ms that update() sets for this row.
    QTest::newRow("silent file server") << "silent" << 200 << "No data received for 0.3 s: c.dll";
    QTest::newRow("link planted at the download") << "planted link" << 200 << "Couldn't save file";
    QTest::newRow("folder link in the update folder") << "folder link" << 200 << "Couldn't save file";
    QTest::newRow("redirect to another scheme") << "redirect" << 200 << "Server replied: 302";
    QTest::newRow("server stops mid-body") << "cut" << 200 << "Connection closed";
    QTest::newRow("not found") << "missing" << 200 << "Server replied: 404";
    // The last three rows must complete the whole update.
    QTest::newRow("https with the test authority") << "https" << 200 << "";
    QTest::newRow("port and query reach the server") << "query" << 200 << "";
    QTest::newRow("credentials stay out of the log") << "credentials" << 200 << "";
}

void TestDownloader::update()
{
    QFETCH(QString, scenario);
    QFETCH(int, status);
    QFETCH(QString, error);

    // These three changes are shared by every row. Only c.dll, the third file, is varied by the
    // scenario.
    server.addFile(QStringLiteral("a.dll"), "new a");
    server.addFile(QStringLiteral("plugins/b.dll"), "new b, longer");
    server.addDeletion(QStringLiteral("old.dll"));
    // expected is the installation after a complete update. c.dll is added to it only for rows
    // that must succeed.
    QMap<QString, QByteArray> expected = installation;
    expected.insert(QStringLiteral("a.dll"), "new a");
    expected.insert(QStringLiteral("plugins/b.dll"), "new b, longer");
    expected.remove(QStringLiteral("old.dll"));

    // The 10 bytes "third file". The entry lists their digest and size, and the final false field
    // is left as it stands.
    const QByteArray third = "third file";
    UpdateServer::Entry entry{QStringLiteral("c.dll"), server.url(QStringLiteral("/files/c.dll")).toString(),
                              UpdateServer::sha256(third), third.size(), false};
    // For example, "tampered" (200 with an error) fails and "good" (200, empty) does not. A row
    // with status -1 always fails.
    const bool fails = status != 200 || !error.isEmpty();
    // By default c.dll is served with exactly the listed bytes. Some scenarios below override this
    // page.
    server.web().setPage("/files/c.dll", 200, "application/octet-stream", third);
    // Each branch changes one thing. "tampered" keeps the length and changes one byte, so only the
    // digest can catch it. "longer" appends 1 MiB after the 10 listed bytes. The "https" entry
    // lists 14 bytes, the length of "secure content". "credentials" puts a user and password into
    // the address.
    if (scenario.startsWith(QLatin1String("name:")))
        entry.name = scenario.mid(5);
    else if (scenario == QLatin1String("nodigest"))
        entry.sha256.clear();
    else if (scenario == QLatin1String("fileurl"))
        entry.url = QStringLiteral("file:///etc/passwd");
    else if (scenario == QLatin1String("tampered"))
        server.web().setPage("/files/c.dll", 200, "application/octet-stream", "third filE");
    else if (scenario == QLatin1String("longer"))
        server.web().setPage("/files/c.dll", 200, "application/octet-stream", third + QByteArray(1024 * 1024, 'x'));
    else if (scenario == QLatin1String("endless file"))
        entry.url = endless.url(QStringLiteral("/files/c.dll")).toString();
    else if (scenario == QLatin1String("silent"))
        server.web().setSilent("/files/c.dll");
    else if (scenario == QLatin1String("stranger"))
        server.setSignedByStranger(true);
    else if (scenario == QLatin1String("expired"))
        server.setExpiry(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    else if (scenario == QLatin1String("redirect"))
        server.web().setRedirect("/files/c.dll", "ftp://127.0.0.1/c.dll");
    else if (scenario == QLatin1String("missing"))
        entry.url = server.url(QStringLiteral("/files/none.dll")).toString();
    else if (scenario == QLatin1String("https"))
        entry = {QStringLiteral("c.dll"), httpsServer->url().toString() + QLatin1String("/c.dll"),
                 UpdateServer::sha256("secure content"), 14, false};
    else if (scenario == QLatin1String("query"))
        entry.url += QLatin1String("?token=abc&part=2");
    else if (scenario == QLatin1String("credentials"))
        entry.url.replace(QLatin1String("http://"), QLatin1String("http://someone:secretword@"));
    // The body is the right content, with cutAfter set to 4, for the "server stops mid-body" row.
    if (scenario == QLatin1String("cut")) {
        LocalWebServer::Response cut;
        cut.body = third;
        cut.cutAfter = 4;
        server.web().setRoute("/files/c.dll", cut);
    }
    // Added after the scenario has edited it, so the published list carries the change.
    server.addEntry(entry);
    // The https row expects the TLS service's content instead of the third file.
    if (!fails)
        expected.insert(QStringLiteral("c.dll"), scenario == QLatin1String("https") ? "secure content" : third);
    // Pages edited below must be changed after publish(), which writes the list and its signature.
    QVERIFY(server.publish());
    // Changing 1.1.2 to 1.1.3 alters only the served list, so the signature made for the original
    // no longer verifies.
    if (scenario == QLatin1String("changed"))
        server.web().setPage("/update.xml", 200, "text/xml", server.list().replace("1.1.2", "1.1.3"));
    if (scenario == QLatin1String("unsigned"))
        server.web().setPage("/update.xml.sig", 404, "text/plain", "none");
    if (scenario == QLatin1String("long signature"))
        server.web().setPage("/update.xml.sig", 200, "application/octet-stream", QByteArray(4097, 's'));
    // The list is then read from the endless service, which never ends its answer. cleanup()
    // points the helper back.
    if (scenario == QLatin1String("endless list"))
        UpdaterHelper::setUpdateServer(endless.url(QString()));
    // The endless service counts across rows, so only the growth during this row is checked.
    const qint64 sentEarlier = endless.sent();

    // Requests made before this row are skipped by index. fileRequests() then keeps only paths
    // under /files/.
    const int earlierRequests = server.web().requests().size();
    const auto fileRequests = [&] {
        QList<LocalWebServer::Request> made = server.web().requests().mid(earlierRequests);
        made.erase(std::remove_if(made.begin(), made.end(),
                                  [](const LocalWebServer::Request &request) {
                                      return !request.path().startsWith("/files/");
                                  }),
                   made.end());
        return made;
    };
    // checkUpdates(false) gives the HTTP status of the list, or -1 when the list was refused.
    QCOMPARE(UpdaterHelper::checkUpdates(false), status);
    // An endless answer is given up on at its cap: what was sent beyond stayed in the
    // system's buffers.
    QVERIFY(endless.sent() - sentEarlier < 32 * 1024 * 1024);
    // A refused list leaves no file list, requests no file and changes nothing in the
    // installation.
    if (status != 200) {
        QVERIFY2(UpdaterHelper::checkError().contains(error), qPrintable(UpdaterHelper::checkError()));
        QVERIFY(UpdaterHelper::fileList().isEmpty());
        QCOMPARE(fileRequests().size(), 0);
        QCOMPARE(UpdateServer::readTree(QDir::currentPath()), installation);
        return;
    }
    // 1.1.2 is the version the published list offers by default.
    QCOMPARE(UpdaterHelper::actualVersion(), QStringLiteral("1.1.2"));
    // 5 bytes for "new a" plus 13 for "new b, longer" plus the third file. That is 5 + 13 + 10 =
    // 28, or 32 in the https row. The deletion adds nothing to the total.
    QCOMPARE(UpdaterHelper::totalSize(), qint64(5 + 13 + entry.size));

    Downloader downloader(UpdaterHelper::fileList(), UpdaterHelper::deletedList(), UpdaterHelper::fileDigests(),
                          UpdaterHelper::fileSizes(), UpdaterHelper::totalSize());
    // Downloads go under root/copy/update, outside the installation, which stays the current
    // directory.
    const QString saveDir = root->filePath(QStringLiteral("copy/update"));
    downloader.setSaveDirectory(QDir(saveDir));
    // Without this, a silent server would be given up only after the default stall time.
    if (scenario == QLatin1String("silent"))
        downloader.setStallTime(300);
    // Files with the names of the downloads, placed outside the save folder. The link rows point
    // into this folder, and a failed row must leave it byte for byte as written.
    const QString outside = root->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/plugins")));
    QVERIFY(UpdateServer::writeTree(outside, {{"c.dll", "not for downloads"}, {"plugins/b.dll", "not either"}}));
    QVERIFY(QDir().mkpath(saveDir));
    // A link placed at c.dll's download path, pointing outside.
    if (scenario == QLatin1String("planted link"))
        QVERIFY(QFile::link(outside + QStringLiteral("/c.dll"), QDir(saveDir).filePath(QStringLiteral("c.dll"))));
    // The plugins folder is a link, so plugins/b.dll would land in outside/plugins.
    if (scenario == QLatin1String("folder link"))
        QVERIFY(QFile::link(outside + QStringLiteral("/plugins"), QDir(saveDir).filePath(QStringLiteral("plugins"))));
    // The spies are made before startUpdate() so that no emission is missed.
    QSignalSpy finished(&downloader, &Downloader::downloadFinished);
    QSignalSpy failed(&downloader, &Downloader::downloadError);
    downloader.startUpdate();
    // Each row ends in one of the two signals; 30 s bounds a row that would hang.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !failed.isEmpty(), 30000);
    QVERIFY(endless.sent() - sentEarlier < 32 * 1024 * 1024);

    if (fails) {
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.first().first().toString().contains(error), qPrintable(failed.first().first().toString()));
        // Nothing written through a link, nothing unverified kept, nothing installed.
        QCOMPARE(UpdateServer::readTree(outside),
                 (QMap<QString, QByteArray>{{"c.dll", "not for downloads"}, {"plugins/b.dll", "not either"}}));
        // The link rows are skipped because the link placed by the test still exists and resolves
        // to its target.
        if (!scenario.endsWith(QLatin1String("link")))
            QVERIFY(!QFile::exists(QDir(saveDir).filePath(entry.name)));
        QCOMPARE(UpdateServer::readTree(QDir::currentPath()), installation);
        return;
    }
    QCOMPARE(failed.count(), 0);
    // The query must reach the service unchanged, and so must the port, which is part of
    // server.url().
    if (scenario == QLatin1String("query")) {
        const QList<LocalWebServer::Request> made = fileRequests();
        const auto third = std::find_if(made.begin(), made.end(), [](const LocalWebServer::Request &request) {
            return request.path() == "/files/c.dll";
        });
        QVERIFY(third != made.end());
        QCOMPARE(third->query(), QByteArray("token=abc&part=2"));
    }

    // Reached only by rows whose download succeeded.
    QSignalSpy installed(&downloader, &Downloader::installFinished);
    QSignalSpy installFailed(&downloader, &Downloader::installError);
    downloader.startInstall();
    QTRY_VERIFY_WITH_TIMEOUT(!installed.isEmpty() || !installFailed.isEmpty(), 30000);
    QCOMPARE(installFailed.count(), 0);
    // Installed, the update leaves no old version behind.
    QCOMPARE(UpdateServer::readTree(QDir::currentPath()), expected);

    // Checked for every successful row. Only the "credentials" row carries the password, and it
    // must not appear in any captured log line.
    QCOMPARE(log->matching(QStringLiteral("secretword")).size(), 0);
}

void TestDownloader::notNewer_data()
{
    // offered is the version of the signed list; newer says whether it beats the installed 1.0.0.
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("newer");

    QTest::newRow("older") << "0.9.0" << false;
    QTest::newRow("equal") << "1.0.0" << false;
    // 1.0 compares equal to 1.0.0, so the missing third number counts as zero.
    QTest::newRow("equal, fewer numbers") << "1.0" << false;
    QTest::newRow("newer") << "1.0.1" << true;
}

// A list signed for a version not newer than the installed one offers nothing: the
// program is up to date, and no file is fetched.
void TestDownloader::notNewer()
{
    QFETCH(QString, offered);
    QFETCH(bool, newer);

    // The list otherwise offers the same change in every row: a replaced b and a deleted keep.dll.
    server.setVersion(offered);
    // "older b" is 7 bytes, which is the total expected when the version is newer.
    server.addFile(QStringLiteral("plugins/b.dll"), "older b");
    server.addDeletion(QStringLiteral("keep.dll"));
    QVERIFY(server.publish());
    // A list that offers nothing is still a successful check, so the status is 200.
    QCOMPARE(UpdaterHelper::checkUpdates(false), 200);
    // The offered version is reported even when it is not taken.
    QCOMPARE(UpdaterHelper::actualVersion(), offered);
    QCOMPARE(UpdaterHelper::fileList().isEmpty(), !newer);
    QCOMPARE(UpdaterHelper::deletedList().isEmpty(), !newer);
    QCOMPARE(UpdaterHelper::totalSize(), newer ? qint64(7) : qint64(0));
    if (!newer)
        QCOMPARE(log->matching(QStringLiteral("is not newer than")).size(), 1);
    // No file was fetched or removed, so keep.dll and the rest are as written.
    QCOMPARE(UpdateServer::readTree(QDir::currentPath()), installation);
}

// Progress counts are 64-bit: an update over 2 GiB reports its true total and halves.
void TestDownloader::totalsBeyondTwoGigabytes()
{
    // 5368709120 bytes, more than a 32-bit int can hold.
    const qint64 total = 5LL * 1024 * 1024 * 1024;
    // No files and no deletions, so nothing is fetched and only the totals are exercised.
    Downloader downloader({}, {}, {}, {}, total);
    downloader.setSaveDirectory(QDir(root->filePath(QStringLiteral("copy/update"))));
    QSignalSpy progress(&downloader, &Downloader::downloadProgress);
    QSignalSpy installProgress(&downloader, &Downloader::installProgress);
    QSignalSpy installed(&downloader, &Downloader::installFinished);
    downloader.startUpdate();
    // Read straight after startUpdate(), so the first progress signal must be emitted during that
    // call, with the 5 GiB total.
    QCOMPARE(progress.first().at(1).toLongLong(), total);
    downloader.startInstall();
    // With nothing to install, installFinished comes during startInstall() itself.
    QCOMPARE(installed.count(), 1);
    // The install reports against 10737418240, twice the download total.
    QCOMPARE(installProgress.last().at(1).toLongLong(), 2 * total);
}

HOLLET_TEST_MAIN(TestDownloader)
#include "tst_downloader.moc"
