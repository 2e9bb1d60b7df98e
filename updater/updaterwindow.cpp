/*
 * Moves the update window through its pages: offer, download progress, installation progress and
 * report. reveal() makes each page on its first visit and tells the caller to wire it; later
 * visits only show it, so no connection is made twice. The Downloader and FetchSetup, built from
 * UpdaterHelper's data in the constructor, do the work, and their signals move the window on.
 * After a failure, the report's accept fetches the full installer, and once that installer starts
 * the window closes.
 */
#include "updaterwindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QProcess>

#include <logline.h>
#include <updaterhelper.h>

#include "autopilot.h"
#include "downloader.h"
#include "fetchsetup.h"
#include "installprogressupdaterwidget.h"
#include "notifyupdaterwidget.h"
#include "progressupdaterwidget.h"
#include "reportupdaterwidget.h"
#include "updaterwindowform.h"

UpdaterWindow::UpdaterWindow(const QFile &guiFile, bool, QWidget *parent)
    : QMainWindow(parent)
    , downloader(new Downloader(UpdaterHelper::fileList(), UpdaterHelper::deletedList(),
                                UpdaterHelper::fileDigests(), UpdaterHelper::fileSizes(),
                                UpdaterHelper::totalSize(), this))
    , fetchSetup(new FetchSetup(QUrl(UpdaterHelper::installUrl()), UpdaterHelper::installDigest(),
                                UpdaterHelper::installSize(), this))
    , ui(new UpdaterWindowForm)
{
    LOG_DEBUG() << "Creating window";
    LOG_DEBUG() << "Current platform:" << UpdaterHelper::platform() << ", version:" << UpdaterHelper::localVersion();
    LOG_DEBUG() << "Tarnis dir:" << guiFile.fileName();
    ui->setupUi(this);
    setFixedSize(580, 245);
    // The offer page is made before show(), so the window first appears with it.
    showNotify();
    show();
}

UpdaterWindow::~UpdaterWindow()
{
    LOG_DEBUG() << "Destroying window";
    delete ui;
}

void UpdaterWindow::hideWidgets()
{
    for (QWidget *page : {static_cast<QWidget *>(notifyPage), static_cast<QWidget *>(progressPage),
                          static_cast<QWidget *>(installPage), static_cast<QWidget *>(reportPage)}) {
        // Pages not yet visited are still null and are skipped.
        if (page)
            page->hide();
    }
}

// Hides the other pages and shows this one, made with its connections on its first visit:
// true when it was made now.
template<typename Page>
bool UpdaterWindow::reveal(Page *&page)
{
    // All pages are hidden first, so only the revealed one is ever visible.
    hideWidgets();
    if (page) {
        page->show();
        return false;
    }
    // Parented to the window, the page is deleted with it.
    page = new Page(this);
    return true;
}

void UpdaterWindow::showNotify()
{
    // On later visits the page is only shown; wiring it again would make each signal call its slot
    // twice.
    if (!reveal(notifyPage))
        return;
    connect(notifyPage, &NotifyUpdaterWidget::accepted, this, &UpdaterWindow::showUpdating);
    connect(notifyPage, &NotifyUpdaterWidget::rejected, this, &UpdaterWindow::close);
    AutoPilot::pageShown(notifyPage);
}

void UpdaterWindow::showProgressPage()
{
    if (!reveal(progressPage))
        return;
    // Accept hides the window while the download goes on; the report brings it back.
    connect(progressPage, &ProgressUpdaterWidget::accepted, this, &UpdaterWindow::hide);
    connect(progressPage, &ProgressUpdaterWidget::rejected, this, &UpdaterWindow::close);
    connect(downloader, &Downloader::downloadProgress, progressPage, &ProgressUpdaterWidget::onProgress);
    connect(downloader, &Downloader::downloadError, this, &UpdaterWindow::showError);
    connect(downloader, &Downloader::downloadFinished, this, &UpdaterWindow::showInstallation);
    // The download and the installer fetch share this page, and both report their progress to it.
    connect(fetchSetup, &FetchSetup::downloadProgress, progressPage, &ProgressUpdaterWidget::onProgress);
    connect(fetchSetup, &FetchSetup::setupFetched, this, &UpdaterWindow::reinstallFinish);
}

void UpdaterWindow::showUpdating()
{
    showProgressPage();
    // The progress page is wired before the download starts, so no early signal is lost.
    downloader->startUpdate();
}

void UpdaterWindow::showReinstall()
{
    showProgressPage();
    // The same progress page is reused, now set for the installer.
    progressPage->setupInstaller();
    fetchSetup->fetch();
}

void UpdaterWindow::showInstallation()
{
    // The window may have been hidden during the download, so it is shown again first.
    show();
    if (!reveal(installPage))
        return;
    connect(downloader, &Downloader::installProgress, installPage, &InstallProgressUpdaterWidget::onProgress);
    connect(installPage, &InstallProgressUpdaterWidget::accepted, this, &UpdaterWindow::hide);
    connect(installPage, &InstallProgressUpdaterWidget::rejected, this, &UpdaterWindow::close);
    connect(downloader, &Downloader::installError, this, &UpdaterWindow::showError);
    connect(downloader, &Downloader::installFinished, this, &UpdaterWindow::showReport);
    LOG_DEBUG() << "Starting copier";
    // Only the first visit starts the installation, after every installation signal is connected.
    downloader->startInstall();
}

void UpdaterWindow::showError(const QString &error)
{
    hideWidgets();
    LOG_DEBUG() << "showError" << error;
    showReportPage(error);
}

void UpdaterWindow::showReport()
{
    hideWidgets();
    LOG_DEBUG() << "showReport";
    // An empty error gives the success report.
    showReportPage(QString());
}

// A report is always seen: a window hidden with "Ukryj" comes back for it.
void UpdaterWindow::showReportPage(const QString &error)
{
    if (reveal(reportPage)) {
        connect(reportPage, &ReportUpdaterWidget::accepted, this, &UpdaterWindow::showReinstall);
        connect(reportPage, &ReportUpdaterWidget::rejected, this, &UpdaterWindow::close);
    }
    // setup runs on every visit, so a report made earlier is rewritten with the new outcome.
    reportPage->setup(error);
    show();
    AutoPilot::pageShown(reportPage);
}

void UpdaterWindow::reinstallFinish(const QString &path)
{
    hideWidgets();
    // The path is the program itself, so that one holding blanks starts as well.
    if (!path.isEmpty() && QProcess::startDetached(path, QStringList())) {
        // closeEvent turns this into the window's "setupstarted" property.
        setupStarted = true;
        close();
        return;
    }
    LOG_DEBUG() << "reinstallFinish" << path;
    // An empty path or a failed start gives the failure report, whose accept can fetch the
    // installer again.
    showReportPage(QStringLiteral("Błąd"));
}

void UpdaterWindow::closeEvent(QCloseEvent *event)
{
    // This also holds for close() called from a page's rejected() signal.
    if (downloader->isInstalling()) {
        LOG_DEBUG() << "The installation runs; the window stays";
        event->ignore();
        return;
    }
    if (setupStarted)
        setProperty("setupstarted", true);
    event->accept();
}
