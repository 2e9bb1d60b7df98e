// The update window and its pages: the texts the pages compute, the two report forms, and
// the page flow of whole updates driven through the buttons.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>

#include <fileaccess.h>
#include <updaterhelper.h>

#include "downloader.h"
#include "installprogressupdaterwidget.h"
#include "notifyupdaterwidget.h"
#include "progressclock.h"
#include "progressupdaterwidget.h"
#include "reportupdaterwidget.h"
#include "testmain.h"
#include "updaterwindow.h"
#include "updateserver.h"

namespace {

// Fake clock in milliseconds that every progress page reads through the time source set in
// initTestCase; init resets it to 0 and progressTexts moves it forward, so elapsed times are exact
// instead of measured.
qint64 now = 0;

// Finds the label by object name among all descendants of the page, not only its direct children,
// and returns its current text.
QString text(const QWidget *page, const char *label)
{
    return page->findChild<QLabel *>(QString::fromLatin1(label))->text();
}

// Sorted, so a comparison does not depend on the order in which the button box lays its buttons
// out on a platform.
QStringList buttonTexts(const QWidget *page)
{
    QStringList texts;
    const auto *box = page->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    for (const QAbstractButton *button : box->buttons())
        texts.append(button->text());
    texts.sort();
    return texts;
}

// The page of the window that is on show; null when none or more than one is.
QWidget *shownPage(const QWidget *window)
{
    QWidget *shown = nullptr;
    // Only direct children of the window count as pages, and only those whose object name ends in
    // "UpdaterWidget"; other visible children are ignored.
    for (QWidget *page : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (page->objectName().endsWith(QLatin1String("UpdaterWidget")) && page->isVisible()) {
            // A second visible page makes the result null, so callers that check the page fail
            // instead of silently picking one.
            if (shown)
                return nullptr;
            shown = page;
        }
    }
    return shown;
}

// Clicks the first button on the shown page whose text equals the caption exactly. QVERIFY and
// QFAIL here return only from this helper, so the calling test goes on unless it checks
// QTest::currentTestFailed itself.
void press(const QWidget *window, const QString &caption)
{
    QWidget *page = shownPage(window);
    QVERIFY(page);
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button %1").arg(caption)));
}

} // namespace

// QtTest runs the private slots in declared order, calling init before and cleanup after each test
// slot; initTestCase runs once before all of them.
class TestUpdaterWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void progressTexts_data();
    void progressTexts();
    void installerWording();
    void reportForms_data();
    void reportForms();
    void offerOnOpening();
    void wholeUpdate();
    void closeWaitsForTheInstallation();
    void fullInstallerStarts();
    void fullInstallerThatCannotStart();

private:
    // Publishes the list as it stands, checks it, and changes into a fresh installation.
    void prepare();
    std::unique_ptr<UpdaterWindow> openWindow();
    // An update whose download fails, opened up to its failure report; installer: the full
    // installer that the service offers.
    void openFailedUpdate(const QByteArray &installer, std::unique_ptr<UpdaterWindow> &window);

    // TMPDIR points here for the whole run, so temporary files made by the code under test land
    // inside it and go when the test ends.
    QTemporaryDir temporary;
    // Local update service: tests add files or entries to it, and prepare publishes them as the
    // list the helper checks.
    UpdateServer server;
    // Recreated for each test. It holds the "install" tree, which prepare makes the current
    // directory, and the "copy/update" download directory, so nothing outlives the test.
    std::unique_ptr<QTemporaryDir> root;
    // Restored in cleanup, because prepare changes the current directory into the per-test
    // installation.
    QString previousDirectory;
};

void TestUpdaterWindow::initTestCase()
{
    QVERIFY(temporary.isValid());
    // Set before anything under test creates a temporary file, so those files also fall under the
    // temporary directory.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    QVERIFY(server.start());
    // Gives the helper the local server's address and public key for every later check and
    // download.
    UpdaterHelper::setUpdateServer(server.url());
    UpdaterHelper::setManifestKey(server.publicKey());
    // From here on, progress timing reads the global now, so a test can fix how much time has
    // passed.
    ProgressClock::setTimeSource([] { return now; });
    previousDirectory = QDir::currentPath();
}

void TestUpdaterWindow::init()
{
    now = 0;
    // Drops the files and entries that an earlier test added, so each test publishes only its own.
    server.clear();
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
}

void TestUpdaterWindow::cleanup()
{
    // Undoes prepare's change of directory and the denied paths that closeWaitsForTheInstallation
    // sets, so neither leaks into the next test.
    QDir::setCurrent(previousDirectory);
    FileAccess::setDeniedPaths({});
}

void TestUpdaterWindow::prepare()
{
    QVERIFY(server.publish());
    // checkUpdates must report HTTP status 200 for the published list before any window opens.
    QCOMPARE(UpdaterHelper::checkUpdates(false), 200);
    // Every installation starts with one file, a.dll holding "old a", which later checks compare
    // against.
    QVERIFY(UpdateServer::writeTree(root->filePath(QStringLiteral("install")), {{"a.dll", "old a"}}));
    QVERIFY(QDir::setCurrent(root->filePath(QStringLiteral("install"))));
}

std::unique_ptr<UpdaterWindow> TestUpdaterWindow::openWindow()
{
    // The window shows itself on construction, as offerOnOpening checks, so each test starts with
    // its first page already up.
    auto window = std::make_unique<UpdaterWindow>(QFile(QStringLiteral("velmoraGui.exe")), false);
    // Downloads go under root, so they are removed along with it.
    window->updateDownloader()->setSaveDirectory(QDir(root->filePath(QStringLiteral("copy/update"))));
    return window;
}

void TestUpdaterWindow::progressTexts_data()
{
    QTest::addColumn<bool>("installation");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("size");

    // Worked case: 30,000,000 of 60,000,000 bytes after 10,000 ms gives 50%, and the remaining
    // 30,000,000 bytes at the same rate take another 10 s. The size is shown in units of 1000
    // bytes.
    QTest::newRow("half") << false << qint64(30000000) << qint64(60000000) << qint64(10000)
                          << "Pobrano 50%. Pozostało do końca 00:00:10" << 50 << "Rozmiar aktualizacji: 60000.00 KB";
    // Worked case: 1 of 1000 bytes after 1000 ms reads 0%, yet the bar shows 1. The other 999
    // bytes at that rate take 999,000 ms, which is 00:16:39.
    QTest::newRow("a sliver shows a bar") << false << qint64(1) << qint64(1000) << qint64(1000)
                                          << "Pobrano 0%. Pozostało do końca 00:16:39" << 1 << "Rozmiar aktualizacji: 1.00 KB";
    QTest::newRow("a quarter") << false << qint64(1000000) << qint64(4000000) << qint64(10000)
                               << "Pobrano 25%. Pozostało do końca 00:00:30" << 25 << "Rozmiar aktualizacji: 4000.00 KB";
    // Worked case: 99,999,999 bytes rounds to 100000.00 KB, while the next row's 100,000,000 bytes
    // is the first size shown as 100.00 MB, so the switch to megabytes happens at that size. With
    // nothing done, the remaining time reads zero.
    QTest::newRow("largest in kilobytes") << false << qint64(0) << qint64(99999999) << qint64(10000)
                                          << "Pobrano 0%. Pozostało do końca 00:00:00" << 1
                                          << "Rozmiar aktualizacji: 100000.00 KB";
    QTest::newRow("smallest in megabytes") << false << qint64(50000000) << qint64(100000000) << qint64(0)
                                           << "Pobrano 50%. Pozostało do końca 00:00:00" << 50
                                           << "Rozmiar aktualizacji: 100.00 MB";
    // Worked case: 1536 bytes divided by 1000 rounds to 1.54 KB, which shows a kilobyte here is
    // 1000 bytes, not 1024.
    QTest::newRow("one and a half kilobytes") << false << qint64(768) << qint64(1536) << qint64(1000)
                                              << "Pobrano 50%. Pozostało do końca 00:00:01" << 50
                                              << "Rozmiar aktualizacji: 1.54 KB";
    QTest::newRow("beyond two gigabytes") << false << qint64(3000000000LL) << qint64(6000000000LL) << qint64(60000)
                                          << "Pobrano 50%. Pozostało do końca 00:01:00" << 50
                                          << "Rozmiar aktualizacji: 6000.00 MB";
    // Worked case: 1 byte after 1 ms leaves 90,000,000 ms, which is 25 hours, yet the text shows
    // 01:00:00. Whole days fall out of the remaining time.
    QTest::newRow("a day and an hour") << false << qint64(1) << qint64(90000001) << qint64(1)
                                       << "Pobrano 0%. Pozostało do końca 01:00:00" << 1 << "Rozmiar aktualizacji: 90000.00 KB";
    // The installation page shows no size, so its size column stays empty and is not compared.
    QTest::newRow("installation, beyond two gigabytes")
        << true << qint64(4500000000LL) << qint64(6000000000LL) << qint64(30000)
        << "Instalacja ukończona w 75%. Pozostało do końca 00:00:10" << 75 << "";
    QTest::newRow("installation, nothing done yet") << true << qint64(0) << qint64(2000) << qint64(5000)
                                                    << "Instalacja ukończona w 0%. Pozostało do końca 00:00:00" << 1 << "";
}

void TestUpdaterWindow::progressTexts()
{
    QFETCH(bool, installation);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(qint64, elapsed);
    QFETCH(QString, progress);
    QFETCH(int, bar);
    QFETCH(QString, size);

    std::unique_ptr<QWidget> page;
    if (installation)
        page = std::make_unique<InstallProgressUpdaterWidget>();
    else
        page = std::make_unique<ProgressUpdaterWidget>();
    // Both progress pages are laid out at 590 by 275.
    QCOMPARE(page->size(), QSize(590, 275));
    // The text the page has before any report, used to check that an installation page does not
    // refresh it at once.
    const QString designed = text(page.get(), "labelProgress");
    // The first report opens the run; the page refreshes every half second from then on.
    QMetaObject::invokeMethod(page.get(), "onProgress", Q_ARG(qint64, 0), Q_ARG(qint64, total));
    // Moves the fake clock so that the second report arrives the given number of milliseconds
    // after the first.
    now = elapsed;
    QMetaObject::invokeMethod(page.get(), "onProgress", Q_ARG(qint64, done), Q_ARG(qint64, total));
    // The installation page leaves its progress text as designed right after a report. The
    // download page, by contrast, sets its size text at once from the total.
    if (installation)
        QCOMPARE(text(page.get(), "labelProgress"), designed);
    else
        QCOMPARE(text(page.get(), "labelSize"), size);
    // QTRY polls until the periodic refresh writes the progress text.
    QTRY_COMPARE(text(page.get(), "labelProgress"), progress);
    QCOMPARE(page->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), bar);
}

void TestUpdaterWindow::installerWording()
{
    ProgressUpdaterWidget page;
    // Switches the download page to installer wording before any report arrives.
    page.setupInstaller();
    QCOMPARE(text(&page, "labelTitle"), QStringLiteral("Pobieranie instalatora"));
    QCOMPARE(text(&page, "labelText1"), QStringLiteral("Proszę czekać, aż instalator velmora zostanie pobrany."));
    QCOMPARE(text(&page, "labelSize"), QStringLiteral("Rozmiar instalatora:"));
    QMetaObject::invokeMethod(&page, "onProgress", Q_ARG(qint64, 0), Q_ARG(qint64, 2000));
    // Once a report comes in, the size caption is replaced by a line with the total: 2000 bytes
    // read as 2.00 KB.
    QCOMPARE(text(&page, "labelSize"), QStringLiteral("Rozmiar aktualizacji: 2.00 KB"));
    QCOMPARE(buttonTexts(&page), QStringList({QStringLiteral("Anuluj"), QStringLiteral("Ukryj")}));
}

void TestUpdaterWindow::reportForms_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("link");

    const QStringList close{QStringLiteral("Zamknij")};
    const QStringList again{QStringLiteral("Zainstaluj ponownie"), QStringLiteral("Zamknij")};
    // Both an empty and a null error count as success, so the form is chosen by isEmpty, not
    // isNull.
    QTest::newRow("success") << QString("") << "Program zainstalowany" << close << "/destination/about";
    QTest::newRow("success, null text") << QString() << "Program zainstalowany" << close << "/destination/about";
    QTest::newRow("failure") << "Błąd" << "Program nie został zainstalowany" << again << "/destination/contact";
    // The error holds markup characters and tags, to show they are kept as text.
    QTest::newRow("failure naming a file") << "Downloaded file is damaged: <b>x</b> & <img src=y>.dll"
                                           << "Program nie został zainstalowany" << again << "/destination/contact";
}

void TestUpdaterWindow::reportForms()
{
    QFETCH(QString, error);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    QFETCH(QString, link);

    ReportUpdaterWidget page;
    // A report replaces whatever the one before it showed.
    page.setup(error.isEmpty() ? QStringLiteral("earlier failure") : QString());
    page.setup(error);
    QCOMPARE(text(&page, "labelTitle"), title);
    QCOMPARE(buttonTexts(&page), buttons);
    // isVisibleTo is used because the page itself is never shown; only the failure form reveals
    // the error icon.
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("iconError"))->isVisibleTo(&page), !error.isEmpty());
    // Success links to the about page and failure to the contact page.
    QVERIFY(text(&page, "labelLink").contains(link));
    QVERIFY(text(&page, "labelNewVersion").startsWith(QLatin1String("Nowa wersja: ")));
    if (error.isEmpty()) {
        QCOMPARE(text(&page, "labelText1"), QStringLiteral("Twój program został pomyślnie zaktualizowany."));
        return;
    }
    // The error reads back as it came: shown as text, never as markup.
    QTextDocument document;
    // Parsing the label as HTML and reading its plain text gives back the error unchanged only if
    // the page escaped it.
    document.setHtml(text(&page, "labelText1"));
    QCOMPARE(document.toPlainText(),
             QStringLiteral("Niestety instalacja się nie powiodła. Spróbuj jeszcze raz.\n") + error);
}

void TestUpdaterWindow::offerOnOpening()
{
    // The server offers a.dll with new contents, so the opened window has an update to offer.
    server.addFile(QStringLiteral("a.dll"), "new a");
    prepare();
    const auto window = openWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(580, 245));
    // Equal minimum and maximum size means the window cannot be resized.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QWidget *page = shownPage(window.get());
    QVERIFY(qobject_cast<NotifyUpdaterWidget *>(page));
    QCOMPARE(text(page, "labelActualVersion"), QStringLiteral("Obecna wersja: ") + QCoreApplication::applicationVersion());
    // The new version number comes from the list the server published in prepare.
    QCOMPARE(text(page, "labelNewVersion"), QStringLiteral("Nowa wersja: 1.1.2"));
    QCOMPARE(buttonTexts(page), QStringList({QStringLiteral("Pobierz"), QStringLiteral("Pobierz później")}));
    press(window.get(), QStringLiteral("Pobierz później"));
    QVERIFY(!window->isVisible());
    // Putting the download off starts no installer, so the property stays false.
    QVERIFY(!window->property("setupstarted").toBool());
}

void TestUpdaterWindow::wholeUpdate()
{
    server.addFile(QStringLiteral("a.dll"), "new a");
    server.addFile(QStringLiteral("b.dll"), "new b");
    prepare();
    const auto window = openWindow();
    press(window.get(), QStringLiteral("Pobierz"));
    QVERIFY(qobject_cast<ProgressUpdaterWidget *>(shownPage(window.get())));
    // Hidden while it downloads, the window comes back for the installation and the report.
    press(window.get(), QStringLiteral("Ukryj"));
    QVERIFY(!window->isVisible());
    // The download and the installation really run against the local server, which is why the
    // timeout is long.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ReportUpdaterWidget *>(shownPage(window.get())), 20000);
    QVERIFY(window->isVisible());
    QCOMPARE(text(shownPage(window.get()), "labelTitle"), QStringLiteral("Program zainstalowany"));
    // Both files in the installation directory now hold the server's contents.
    QCOMPARE(UpdateServer::readTree(QDir::currentPath()),
             (QMap<QString, QByteArray>{{"a.dll", "new a"}, {"b.dll", "new b"}}));
    press(window.get(), QStringLiteral("Zamknij"));
    QVERIFY(!window->isVisible());
}

void TestUpdaterWindow::closeWaitsForTheInstallation()
{
    server.addFile(QStringLiteral("a.dll"), "new a");
    prepare();
    // The installation needs the installer, which runs and never answers: it stays busy a while.
    const QString silent = root->filePath(QStringLiteral("silent.sh"));
    // A script that only sleeps for 5 seconds stands in for the installer, so the installation
    // stays in progress long enough to try closing.
    QVERIFY(UpdateServer::writeTree(root->path(), {{"silent.sh", "#!/bin/sh\nexec sleep 5\n"}}));
    QVERIFY(QFile::setPermissions(silent, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Denying the installation directory stops files from being copied there, so the update
    // depends on the installer and finally fails with "Could not copy file".
    FileAccess::setDeniedPaths({QDir::currentPath()});
    const auto window = openWindow();
    window->updateDownloader()->fileCopier().setInstallerProgram(silent);
    // A 1500 ms exchange timeout ends the wait for the silent installer well inside the 20 s
    // limit.
    window->updateDownloader()->fileCopier().setExchangeTimeout(1500);
    press(window.get(), QStringLiteral("Pobierz"));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<InstallProgressUpdaterWidget *>(shownPage(window.get())), 20000);
    // close returns false while the installation runs, and the window stays up.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    press(window.get(), QStringLiteral("Ukryj"));
    QVERIFY(!window->isVisible());
    // The failure report brings the hidden window back.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ReportUpdaterWidget *>(shownPage(window.get())), 20000);
    QVERIFY(window->isVisible());
    QVERIFY(text(shownPage(window.get()), "labelText1").contains(QLatin1String("Could not copy file")));
    // The failed installation leaves the old file untouched.
    QCOMPARE(UpdateServer::readTree(QDir::currentPath()), (QMap<QString, QByteArray>{{"a.dll", "old a"}}));
    // Once the report is shown, closing is allowed.
    QVERIFY(window->close());
}

void TestUpdaterWindow::openFailedUpdate(const QByteArray &installer, std::unique_ptr<UpdaterWindow> &window)
{
    // The list entry for a.dll points to a path the server does not serve, so the download fails
    // with 404. The window is passed out by reference because the QVERIFY calls here can only
    // return void.
    server.addEntry({QStringLiteral("a.dll"), server.url(QStringLiteral("/files/gone.dll")).toString(),
                     UpdateServer::sha256("x"), 1, false});
    // This becomes the full installer that the failure report's reinstall button downloads and
    // runs.
    server.setInstaller(installer);
    prepare();
    window = openWindow();
    press(window.get(), QStringLiteral("Pobierz"));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ReportUpdaterWidget *>(shownPage(window.get())), 20000);
    QVERIFY(text(shownPage(window.get()), "labelText1").contains(QLatin1String("404")));
}

void TestUpdaterWindow::fullInstallerStarts()
{
    std::unique_ptr<UpdaterWindow> window;
    openFailedUpdate("#!/bin/sh\necho ran > setup-ran.txt\n", window);
    // A failure inside openFailedUpdate only returns from that helper, so the test has to stop
    // here itself.
    if (QTest::currentTestFailed())
        return;
    press(window.get(), QStringLiteral("Zainstaluj ponownie"));
    // The window hides once the full installer has started.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 20000);
    QVERIFY(window->property("setupstarted").toBool());
    // The script writes its mark relative to its working directory; the file is looked for in the
    // current directory, the installation tree.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("setup-ran.txt")), 20000);
}

void TestUpdaterWindow::fullInstallerThatCannotStart()
{
    std::unique_ptr<UpdaterWindow> window;
    // Content that cannot run as a program, so starting the full installer fails.
    openFailedUpdate("not a program at all", window);
    if (QTest::currentTestFailed())
        return;
    press(window.get(), QStringLiteral("Zainstaluj ponownie"));
    // The test waits for a new failure report whose text ends with the generic error, not for the
    // earlier 404 report.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ReportUpdaterWidget *>(shownPage(window.get()))
                                 && text(shownPage(window.get()), "labelText1").endsWith(QStringLiteral("Błąd")),
                             20000);
    QVERIFY(window->isVisible());
    // Nothing started: the main program is to be restarted after all.
    QVERIFY(window->close());
    // The property stays false because no installer ever started.
    QVERIFY(!window->property("setupstarted").toBool());
}

HOLLET_TEST_MAIN(TestUpdaterWindow)
#include "tst_updaterwindow.moc"
