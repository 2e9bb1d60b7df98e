/*
 * Sets up the form, swaps its buttons for the page's own pair and redraws the bar and text from
 * the inherited clock on each refresh.
 */
#include "installprogressupdaterwidget.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "installprogressupdaterform.h"

InstallProgressUpdaterWidget::InstallProgressUpdaterWidget(QWidget *parent)
    : ProgressPage(parent)
    , ui(new InstallProgressUpdaterForm)
{
    ui->setupUi(this);
    // The bar starts at 1, not 0.
    ui->progressBar->setValue(1);
    ui->buttonBox->clear();
    // The reject-role button stays disabled, so the running installation offers no cancel.
    ui->buttonBox->addButton(tr("Anuluj"), QDialogButtonBox::RejectRole)->setEnabled(false);
    ui->buttonBox->addButton(tr("Ukryj"), QDialogButtonBox::AcceptRole);
    takeButtons(ui->buttonBox);
    show();
}

InstallProgressUpdaterWidget::~InstallProgressUpdaterWidget()
{
    // Only the form's struct is deleted here; the widgets it points to are children of the page.
    delete ui;
}

void InstallProgressUpdaterWidget::refresh()
{
    ui->progressBar->setValue(clock.barValue());
    ui->labelProgress->setText(tr("Instalacja ukończona w %1%. Pozostało do końca %2")
                                   .arg(clock.percentage())
                                   .arg(clock.remainingText()));
}

void InstallProgressUpdaterWidget::changeEvent(QEvent *event)
{
    // After retranslation the progress label shows the 0% text again until the next refresh.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
