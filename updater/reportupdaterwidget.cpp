/*
 * Shows the last page of an update, which setup() fills with a success or a failure report. The
 * constructor builds the form and sets the fonts. It hands the button box to UpdaterPage so that
 * accept and reject become the page's own signals, and it sends link clicks to openLink. setup()
 * can run again on the same page: each time it clears the buttons and sets the title, text,
 * version and link anew.
 */
#include "reportupdaterwidget.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>

#include <baseutils.h>
#include <updaterhelper.h>

#include "reportupdaterform.h"

// The two addresses go through tr(), so a translation can give each language its own address.
ReportUpdaterWidget::ReportUpdaterWidget(QWidget *parent)
    : UpdaterPage(parent)
    , ui(new ReportUpdaterForm)
    , newsAddress(tr("https://www.velmora.pl/pl/linker/direct/destination/about"))
    , contactAddress(tr("https://www.velmora.pl/pl/linker/direct/destination/contact"))
{
    // The form must exist before any of the font and connection steps below, since they all use
    // its pointers.
    ui->setupUi(this);
    titleFont.setFamily(QStringLiteral("Verdana"));
    titleFont.setPixelSize(16);
    titleFont.setWeight(75);
    textFont.setFamily(QStringLiteral("Verdana"));
    textFont.setPixelSize(13);
    linkFont.setFamily(QStringLiteral("Verdana"));
    linkFont.setPixelSize(11);
    ui->labelTitle->setFont(titleFont);
    ui->labelText1->setFont(textFont);
    ui->labelNewVersion->setFont(textFont);
    ui->labelLink->setFont(linkFont);
    // From here the box's accept and reject come out as the page's accepted() and rejected(), and
    // the page is fixed at 590 by 275.
    takeButtons(ui->buttonBox);
    // A click on the link in labelLink reaches openLink with the href, which is newsAddress or
    // contactAddress depending on the report.
    connect(ui->labelLink, &QLabel::linkActivated, this, &ReportUpdaterWidget::openLink);
    show();
}

ReportUpdaterWidget::~ReportUpdaterWidget()
{
    delete ui;
}

void ReportUpdaterWidget::setup(const QString &error)
{
    const bool failed = !error.isEmpty();
    ui->iconError->setVisible(failed);
    // Clearing first keeps buttons from an earlier report from piling up; "Zamknij" with
    // RejectRole makes the page emit rejected().
    ui->buttonBox->clear();
    ui->buttonBox->addButton(tr("Zamknij"), QDialogButtonBox::RejectRole);
    // For example, with actualVersion() giving "2.4.0" the label reads "Nowa wersja: 2.4.0" in the
    // untranslated form.
    ui->labelNewVersion->setText(QStringLiteral("%1: %2").arg(tr("Nowa wersja"), UpdaterHelper::actualVersion()));
    if (!failed) {
        ui->labelTitle->setText(tr("Program zainstalowany"));
        ui->labelText1->setText(tr("Twój program został pomyślnie zaktualizowany."));
        ui->labelLink->setText(tr("<a href=\"%1\">Poznaj nowe funkcje w programie velmora</a>").arg(newsAddress));
        ui->buttonBox->setLayoutDirection(Qt::LeftToRight);
        return;
    }
    ui->labelTitle->setText(tr("Program nie został zainstalowany"));
    // The error may carry outside text: it is shown as text, never as markup.
    ui->labelText1->setText(tr("Niestety instalacja się nie powiodła. Spróbuj jeszcze raz.") + QLatin1String("<br>")
                            + BaseUtils::escapeHtmlString(error));
    ui->labelLink->setText(tr("<a href=\"%1\">Problem się powtarza? Skontaktuj się z nami</a>").arg(contactAddress));
    // AcceptRole makes this button emit accepted(), which only the failure report offers.
    ui->buttonBox->addButton(tr("Zainstaluj ponownie"), QDialogButtonBox::AcceptRole);
    ui->buttonBox->setGeometry(380, 210, 190, 30);
}

// On LanguageChange the form's own texts are renewed through retranslateUi.
void ReportUpdaterWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
