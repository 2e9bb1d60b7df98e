/*
 * Builds the update-offer page by hand from FormParts helpers and fills in its texts. setupUi has
 * to run first: it creates every widget into the form's pointers, places most of them at fixed
 * coordinates on a 600 by 283 page, and ends by calling retranslateUi, which only writes texts and
 * style sheets into those widgets. retranslateUi may run again on a language change. It never
 * touches the two version labels, so the texts the page writes there after setup survive it.
 */
#include "notifyupdaterform.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

#include "formparts.h"

using namespace FormParts;

void NotifyUpdaterForm::setupUi(QWidget *page)
{
    prepare(page, "NotifyUpdaterWidget", QSize(600, 283));
    labelTitle_2 = titleLabel(page, "labelTitle_2");
    lineUp = imageLabel(page, "lineUp", QRect(10, 30, 569, 16), LineImage);
    arrowDown = imageLabel(page, "arrowDown", QRect(10, 200, 569, 16), LineImage);
    labelLink = FormParts::label(page, "labelLink", QRect(10, 185, 429, 14));
    // With external links opened, the label itself hands the notes address to the system's
    // browser.
    labelLink->setOpenExternalLinks(true);
    labelText2 = FormParts::label(page, "labelText2", QRect(10, 90, 471, 41));
    labelText2->setStyleSheet(QLatin1String(BodyStyleA));
    labelText2->setWordWrap(true);
    labelText1 = FormParts::label(page, "labelText1", QRect(10, 50, 481, 31));
    labelText1->setStyleSheet(QLatin1String(BodyStyleB));
    labelText1->setWordWrap(true);
    label = imageLabel(page, "label", QRect(520, 10, 48, 48), IconImage);

    // row returns the layout and stores the widget that carries it in horizontalLayoutWidget; the
    // labels below are made in that widget with an empty rectangle because the layout places them,
    // left to right in the order they are added.
    horizontalLayout = row(page, QRect(10, 150, 561, 31), &horizontalLayoutWidget);
    labelActualVersion = FormParts::label(horizontalLayoutWidget, "labelActualVersion", QRect());
    labelActualVersion->setStyleSheet(QLatin1String(BodyStyleA));
    labelActualVersion->setText(QStringLiteral("labelActual"));
    horizontalLayout->addWidget(labelActualVersion);
    // Fixed 10-pixel gaps keep the arrow between the two versions, and the expanding spacer at the
    // end pushes the whole row to the left.
    horizontalSpacer = new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    labelIconArrow = imageLabel(horizontalLayoutWidget, "labelIconArrow", QRect(), ArrowImage);
    horizontalLayout->addWidget(labelIconArrow);
    horizontalSpacer_2 = new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer_2);
    labelNewVersion = FormParts::label(horizontalLayoutWidget, "labelNewVersion", QRect());
    labelNewVersion->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    labelNewVersion->setFont(boldVerdana());
    labelNewVersion->setStyleSheet(QLatin1String(BadgeStyle));
    labelNewVersion->setText(QStringLiteral("labelNew"));
    horizontalLayout->addWidget(labelNewVersion);
    horizontalSpacer_3 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer_3);

    buttonBox = FormParts::buttonBox(page, true);

    retranslateUi(page);
}

void NotifyUpdaterForm::retranslateUi(QWidget *page)
{
    // A local lambda rather than a class member, so every text is looked up under the
    // NotifyUpdaterWidget context.
    const auto tr = [](const char *text) { return QCoreApplication::translate("NotifyUpdaterWidget", text); };
    page->setWindowTitle(tr("Aktualizacja programu"));
    labelTitle_2->setText(tr("<b>Dostępna jest aktualizacja programu</b>"));
    lineUp->setText(QString());
    arrowDown->setText(QString());
    // The link's style sheet is passed through translation as well, under the same context as the
    // texts.
    labelLink->setStyleSheet(tr(LinkStyle));
    labelLink->setText(tr("<a href=\"https://www.velmora.pl/pl/linker/direct/destination/update\">"
                          "Zobacz informacje o zmianach w poprawce</a>"));
    labelText2->setText(tr("To jest <b>poprawka</b>, co oznacza, że zawiera niewielkie zmiany, "
                           "poprawia błędy tworząc produkt wysokiej jakości."));
    labelText1->setText(tr("Pojawiła się nowsza wersja programu velmora. Zaktualizowana wersja "
                           "zostanie pobrana. Pobranie nie będzie przeszkadzać w pracy z velmora."));
    label->setText(QString());
    labelIconArrow->setText(QString());
}
