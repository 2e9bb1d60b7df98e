#ifndef UPDATER_INSTALLPROGRESSUPDATERWIDGET_H
#define UPDATER_INSTALLPROGRESSUPDATERWIDGET_H

// The page of the running installation: a progress bar, the percentage and the time left,
// "Ukryj" and a disabled "Anuluj".

#include "progresspage.h"

class InstallProgressUpdaterForm;

class InstallProgressUpdaterWidget : public ProgressPage
{
    Q_OBJECT
public:
    explicit InstallProgressUpdaterWidget(QWidget *parent = nullptr);
    ~InstallProgressUpdaterWidget() override;

protected:
    void refresh() override;
    void changeEvent(QEvent *event) override;

private:
    InstallProgressUpdaterForm *ui;
};

#endif
