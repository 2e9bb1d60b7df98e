/*
 * Shows a running download on the form, driven by ProgressPage's hooks. runStarted writes the size
 * and draws once, refresh redraws the bar and the progress text from the clock every half second,
 * and the report that completes the run stops the timer.
 */
#include "progressupdaterwidget.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>

#include "progressupdaterform.h"

ProgressUpdaterWidget::ProgressUpdaterWidget(QWidget *parent)
    : ProgressPage(parent)
    , ui(new ProgressUpdaterForm)
{
    ui->setupUi(this);
    // The bar starts at 1, as barValue does, so it never looks empty before the first refresh.
    ui->progressBar->setValue(1);
    ui->buttonBox->clear();
    ui->buttonBox->addButton(tr("Anuluj"), QDialogButtonBox::RejectRole);
    ui->buttonBox->addButton(tr("Ukryj"), QDialogButtonBox::AcceptRole);
    takeButtons(ui->buttonBox);
    show();
}

ProgressUpdaterWidget::~ProgressUpdaterWidget()
{
    delete ui;
}

void ProgressUpdaterWidget::setupInstaller()
{
    ui->labelTitle->setText(tr("Pobieranie instalatora"));
    ui->labelText1->setText(tr("Proszę czekać, aż instalator velmora zostanie pobrany."));
    ui->labelSize->setText(tr("Rozmiar instalatora:"));
}

void ProgressUpdaterWidget::runStarted()
{
    const qint64 total = clock.total();
    // Above 99,999,999 bytes the size is shown in megabytes. For example, 150000000 shows "150.00
    // MB" and 5000000 shows "5000.00 KB"; both units divide by powers of ten.
    if (total > 99999999)
        ui->labelSize->setText(tr("Rozmiar aktualizacji: %1 MB").arg(double(total) / 1000000.0, 0, 'f', 2));
    else
        ui->labelSize->setText(tr("Rozmiar aktualizacji: %1 KB").arg(double(total) / 1000.0, 0, 'f', 2));
    // Draws at once rather than waiting half a second for the first timer tick.
    refresh();
}

// The report that completes the run ends it; the page keeps what its last refresh showed.
void ProgressUpdaterWidget::reported()
{
    if (clock.isComplete())
        endRun();
}

void ProgressUpdaterWidget::refresh()
{
    ui->progressBar->setValue(clock.barValue());
    ui->labelProgress->setText(
        tr("Pobrano %1%. Pozostało do końca %2").arg(clock.percentage()).arg(clock.remainingText()));
}

void ProgressUpdaterWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
