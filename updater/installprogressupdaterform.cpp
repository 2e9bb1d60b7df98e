/*
 * Builds the installation page's widgets at fixed positions through FormParts and keeps pointers
 * to them for the page widget, which owns them through Qt parenting.
 */
#include "installprogressupdaterform.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>

#include "formparts.h"

using namespace FormParts;

void InstallProgressUpdaterForm::setupUi(QWidget *page)
{
    // The page is named only if unnamed and sized to 600 by 283.
    prepare(page, "InstallProgressUpdaterWidget", QSize(600, 283));
    labelTitle = titleLabel(page, "labelTitle");
    labelLineUp = imageLabel(page, "labelLineUp", QRect(10, 30, 569, 16), LineImage);
    labelLineDown = imageLabel(page, "labelLineDown", QRect(10, 200, 571, 16), LineImage);
    // false keeps the button box's default size policy.
    buttonBox = FormParts::buttonBox(page, false);
    labelProgress = FormParts::label(page, "labelProgress", QRect(20, 150, 565, 16));
    labelProgress->setStyleSheet(QLatin1String(BodyStyleA));
    progressBar = FormParts::progressBar(page);
    progressBar->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    labelText1 = FormParts::label(page, "labelText1", QRect(10, 60, 557, 16));
    labelText1->setFont(verdana());
    labelText1->setStyleSheet(QLatin1String(BodyStyleB));
    labelText1->setWordWrap(true);
    label = imageLabel(page, "label", QRect(520, 10, 48, 48), IconImage);

    // Texts are set last because retranslateUi dereferences every widget pointer made above.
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
    // The 0% text stands until the page's refresh replaces it.
    labelProgress->setText(tr("Instalacja ukończona w 0%. Pozostało do końca "));
    labelText1->setText(tr("Proszę czekać, aż aktualizacja velmora zostanie zainstalowana."));
    label->setText(QString());
}
