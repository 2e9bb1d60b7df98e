#ifndef UPDATER_INSTALLPROGRESSUPDATERFORM_H
#define UPDATER_INSTALLPROGRESSUPDATERFORM_H

// The form of the installation page: title, progress bar, progress text, buttons.

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QWidget;

class InstallProgressUpdaterForm
{
public:
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

    QLabel *labelTitle = nullptr;
    QLabel *labelLineUp = nullptr;
    QLabel *labelLineDown = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *labelProgress = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *labelText1 = nullptr;
    QLabel *label = nullptr;
};

#endif
