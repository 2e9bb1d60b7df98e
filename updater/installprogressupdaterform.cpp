#include "installprogressupdaterform.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>

#include "formparts.h"

using namespace FormParts;

void InstallProgressUpdaterForm::setupUi(QWidget *page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("InstallProgressUpdaterWidget"));
    page->resize(600, 283);
    labelTitle = FormParts::label(page, "labelTitle", QRect(10, 10, 569, 21));
    labelTitle->setFont(verdana());
    labelTitle->setStyleSheet(QLatin1String(TitleStyle));
    labelLineUp = imageLabel(page, "labelLineUp", QRect(10, 30, 569, 16), LineImage);
    labelLineDown = imageLabel(page, "labelLineDown", QRect(10, 200, 571, 16), LineImage);
    buttonBox = new QDialogButtonBox(page);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setGeometry(QRect(400, 210, 170, 30));
    buttonBox->setLayoutDirection(Qt::RightToLeft);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->setCenterButtons(false);
    labelProgress = FormParts::label(page, "labelProgress", QRect(20, 150, 565, 16));
    labelProgress->setStyleSheet(QLatin1String(BodyStyleA));
    progressBar = new QProgressBar(page);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(QRect(20, 120, 531, 21));
    progressBar->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    labelText1 = FormParts::label(page, "labelText1", QRect(10, 60, 557, 16));
    labelText1->setFont(verdana());
    labelText1->setStyleSheet(QLatin1String(BodyStyleB));
    labelText1->setWordWrap(true);
    label = imageLabel(page, "label", QRect(520, 10, 48, 48), IconImage);

    retranslateUi(page);
}

void InstallProgressUpdaterForm::retranslateUi(QWidget *page)
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("InstallProgressUpdaterWidget", text);
    };
    page->setWindowTitle(tr("Form"));
    labelTitle->setText(tr("<b>Instalowanie aktualizacji</b>"));
    labelLineUp->setText(QString());
    labelLineDown->setText(QString());
    labelProgress->setText(tr("Instalacja ukończona w 0%. Pozostało do końca "));
    labelText1->setText(tr("Proszę czekać, aż aktualizacja velmora zostanie zainstalowana."));
    label->setText(QString());
}
