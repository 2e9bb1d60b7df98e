#ifndef UPDATER_PROGRESSUPDATERWIDGET_H
#define UPDATER_PROGRESSUPDATERWIDGET_H

// The page of a running download (of the update's files, or of the full installer): its
// size, a progress bar, the percentage and the time left, "Ukryj" and "Anuluj".

#include "progresspage.h"

class ProgressUpdaterForm;

class ProgressUpdaterWidget : public ProgressPage
{
    Q_OBJECT
public:
    explicit ProgressUpdaterWidget(QWidget *parent = nullptr);
    ~ProgressUpdaterWidget() override;

    // Switches the texts to the full installer's download.
    void setupInstaller();

protected:
    void runStarted() override;
    void reported() override;
    void refresh() override;
    void changeEvent(QEvent *event) override;

private:
    ProgressUpdaterForm *ui;
};

#endif
