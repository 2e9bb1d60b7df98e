#ifndef UPDATER_UPDATERWINDOW_H
#define UPDATER_UPDATERWINDOW_H

// The update program's window: leads the user from the offer through the download and the
// installation to the report, and after a failure to the full installer.

#include <QMainWindow>

class Downloader;
class FetchSetup;
class InstallProgressUpdaterWidget;
class NotifyUpdaterWidget;
class ProgressUpdaterWidget;
class QFile;
class ReportUpdaterWidget;
class UpdaterWindowForm;

class UpdaterWindow : public QMainWindow
{
    Q_OBJECT
public:
    // guiFile: the main program's GUI executable, logged only; quiet: the "-q" option.
    UpdaterWindow(const QFile &guiFile, bool quiet, QWidget *parent = nullptr);
    ~UpdaterWindow() override;

    Downloader *updateDownloader() const { return downloader; }

protected:
    // The window stays while the installation changes files. Once the full installer has
    // started, the dynamic property "setupstarted" says so to whoever reads it afterwards.
    void closeEvent(QCloseEvent *event) override;

protected slots:
    void hideWidgets();
    void showNotify();
    void showUpdating();
    void showInstallation();
    void showReinstall();
    void showReport();
    void showError(const QString &error);
    void reinstallFinish(const QString &path);

private:
    template<typename Page>
    bool reveal(Page *&page);
    void showProgressPage();
    void showReportPage(const QString &error);

    Downloader *downloader;
    FetchSetup *fetchSetup;
    NotifyUpdaterWidget *notifyPage = nullptr;
    ProgressUpdaterWidget *progressPage = nullptr;
    InstallProgressUpdaterWidget *installPage = nullptr;
    ReportUpdaterWidget *reportPage = nullptr;
    bool setupStarted = false;
    UpdaterWindowForm *ui;
};

#endif
