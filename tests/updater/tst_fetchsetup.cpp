// The full installer's download: only a file whose size and digest match is handed over,
// into a directory of the user's own, over the address exactly as listed; an endless or a
// silent answer is given up.

#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "endlessserver.h"
#include "fetchsetup.h"
#include "localwebserver.h"
#include "testmain.h"
#include "updateserver.h"

// Each row builds and destroys its own FetchSetup. The routes of the local service are set once,
// in initTestCase().
class TestFetchSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fetch_data();
    void fetch();
    void againAfterFailure();
    void destroyedDuringTransfer();

private:
    // Runs one attempt and gives the path it delivered.
    QString fetched(FetchSetup &setup);

    // Becomes TMPDIR, so QDir::tempPath() points inside it and the leftover checks search only
    // this test's files.
    QTemporaryDir temporary;
    LocalWebServer server;
    EndlessServer endless;
    std::unique_ptr<LocalHttpsServer> httpsServer;
    // 17 bytes. Its digest and size are what every FetchSetup here is told to expect.
    const QByteArray installer = "#!/bin/sh\nexit 0\n";
};

void TestFetchSetup::initTestCase()
{
    // A temporary directory of this test's own.
    QVERIFY(temporary.isValid());
    // QDir::tempPath() reads TMPDIR on Unix, so this must run before anything asks for the
    // temporary path.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    QVERIFY(server.start());
    QVERIFY(endless.start());
    httpsServer = UpdateServer::trustedHttpsServer();
    QVERIFY2(httpsServer, "no TLS server");
    httpsServer->setReply(200, installer);
    // VMsetup.exe serves the expected bytes and other.exe serves different ones. moved.exe
    // redirects to VMsetup.exe, and silent.exe never answers.
    server.setPage("/setup/VMsetup.exe", 200, "application/octet-stream", installer);
    server.setPage("/setup/other.exe", 200, "application/octet-stream", "something else");
    server.setPage("/setup/missing.exe", 404, "text/plain", "no");
    server.setRedirect("/setup/moved.exe", server.url(QStringLiteral("/setup/VMsetup.exe")).toEncoded());
    server.setSilent("/setup/silent.exe");
}

QString TestFetchSetup::fetched(FetchSetup &setup)
{
    // The spy exists before fetch(). It is checked for emptiness before waiting, because wait()
    // only sees emissions that come after it starts.
    QSignalSpy delivered(&setup, &FetchSetup::setupFetched);
    setup.fetch();
    if (delivered.isEmpty() && !delivered.wait(20000))
        return QStringLiteral("<nothing delivered>");
    return delivered.first().first().toString();
}

void TestFetchSetup::fetch_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<qint64>("size");
    // 300 ms only for the silent row, so it ends quickly. The others allow 30 s.
    QTest::addColumn<int>("stallTime");
    QTest::addColumn<bool>("delivered");

    const QString local = server.url().toString();
    const qint64 size = installer.size();
    QTest::newRow("http") << local + "/setup/VMsetup.exe" << size << 30000 << true;
    QTest::newRow("port and query") << local + "/setup/VMsetup.exe?channel=stable" << size << 30000 << true;
    QTest::newRow("https with the test authority") << httpsServer->url().toString() + "/VMsetup.exe" << size << 30000
                                                   << true;
    QTest::newRow("digest differs") << local + "/setup/other.exe" << size << 30000 << false;
    QTest::newRow("not found") << local + "/setup/missing.exe" << size << 30000 << false;
    QTest::newRow("redirect is not followed") << local + "/setup/moved.exe" << size << 30000 << false;
    // Listing one byte less makes the served body one byte longer than listed. The next row lists
    // one byte more.
    QTest::newRow("longer than listed") << local + "/setup/VMsetup.exe" << size - 1 << 30000 << false;
    QTest::newRow("shorter than listed") << local + "/setup/VMsetup.exe" << size + 1 << 30000 << false;
    QTest::newRow("endless") << endless.url(QStringLiteral("/setup/VMsetup.exe")).toString() << size << 30000 << false;
    QTest::newRow("silent server") << local + "/setup/silent.exe" << size << 300 << false;
}

void TestFetchSetup::fetch()
{
    QFETCH(QString, address);
    QFETCH(qint64, size);
    QFETCH(int, stallTime);
    QFETCH(bool, delivered);
    // Requests made before this row are skipped when the rows check what was sent.
    const int earlier = server.requests().size();
    const qint64 sentEarlier = endless.sent();
    QString path;
    {
        FetchSetup setup(QUrl(address), UpdateServer::sha256(installer), size);
        setup.setStallTime(stallTime);
        path = fetched(setup);
        QCOMPARE(!path.isEmpty(), delivered);
        // Given up on at its listed size: what was sent beyond stayed in the system's buffers.
        QVERIFY(endless.sent() - sentEarlier < 32 * 1024 * 1024);
        if (delivered) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), installer);
            QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("VMsetup.exe"));
            // A directory of the user's own, and a file only the user may run.
            QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).permissions() & 0x0077, QFileDevice::Permissions());
            QVERIFY(QFileInfo(path).isExecutable());
            QVERIFY(QFileInfo(path).absolutePath().startsWith(QDir::tempPath()));
        } else {
            // Nothing refused stays on disk.
            QDirIterator files(QDir::tempPath(), {QStringLiteral("VMsetup.exe")}, QDir::Files,
                               QDirIterator::Subdirectories);
            QVERIFY(!files.hasNext());
        }
        const QList<LocalWebServer::Request> made = server.requests().mid(earlier);
        // The query reaches the service unchanged, in the first request of this row.
        if (address.contains(QLatin1String("?")))
            QCOMPARE(made.value(0).target, QByteArray("/setup/VMsetup.exe?channel=stable"));
        // Exactly one request: the redirect answer is not followed to VMsetup.exe.
        if (address.endsWith(QLatin1String("moved.exe")))
            QCOMPARE(made.size(), 1);
    }
    // The window goes at the end of the run, and the installer with it.
    if (delivered)
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo::exists(QFileInfo(path).absolutePath()));
}

void TestFetchSetup::againAfterFailure()
{
    // later.exe has no route at first, so the first attempt is refused.
    const QUrl address = server.url(QStringLiteral("/setup/later.exe"));
    FetchSetup setup(address, UpdateServer::sha256(installer), installer.size());
    QCOMPARE(fetched(setup), QString());
    // The same object, asked again, must now deliver. A failed attempt does not stop a later one.
    server.setPage("/setup/later.exe", 200, "application/octet-stream", installer);
    const QString path = fetched(setup);
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), installer);
}

void TestFetchSetup::destroyedDuringTransfer()
{
    LocalWebServer::Response held;
    held.body = installer;
    // held keeps the answer back until releaseHeld(), so the transfer stays open.
    held.held = true;
    server.setRoute("/setup/slow.exe", held);
    auto setup = std::make_unique<FetchSetup>(server.url(QStringLiteral("/setup/slow.exe")),
                                              UpdateServer::sha256(installer), installer.size());
    setup->fetch();
    // Waiting until the request is actually held ensures that the transfer has begun.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 1, 20000);
    const QString directory = QDir::tempPath();
    // One VelmoraSetup-* folder exists while the transfer runs.
    QCOMPARE(QDir(directory).entryList({QStringLiteral("VelmoraSetup-*")}, QDir::Dirs).size(), 1);
    // Destroying the object mid-transfer must remove that folder at once.
    setup.reset();
    QVERIFY(QDir(directory).entryList({QStringLiteral("VelmoraSetup-*")}, QDir::Dirs).isEmpty());
    // The answer that comes after the end finds nobody to tell.
    QCOMPARE(server.releaseHeld(), 1);
    // Runs the event loop so that the released answer arrives after the end; the test passes if
    // nothing reacts to it.
    QTest::qWait(100);
}

HOLLET_TEST_MAIN(TestFetchSetup)
#include "tst_fetchsetup.moc"
