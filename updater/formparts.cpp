/*
 * Holds the shared style sheets, resource image paths and widget factories that the page forms
 * build on. Each factory makes its widget a child of the given page or parent, so Qt's parent
 * ownership deletes it with the page. Positions are fixed designer rectangles, not layouts. label
 * is the base that titleLabel and imageLabel extend.
 */
#include "formparts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QRect>

namespace FormParts {

// Style sheet texts that the forms pass to setStyleSheet.
const char TitleStyle[] = "font-family: 'Verdana'; color: #666666; font-size: 16px;";
const char BodyStyleA[] = "font-family: 'Verdana'; color: #666666; font-size: 13px;";
const char BodyStyleB[] = "font-family: 'Verdana'; color:#666666; font-size: 13px;";
const char BodyStyleC[] = "font-family: 'Verdana'; color: #666666;; font-size: 13px;";
const char LinkStyle[] = "font-family: 'Verdana'; color: rgb(0, 153, 255); font-size: 11px;";
const char BadgeStyle[] = "font-family: 'Verdana'; color: white; font-size: 13px; font:bold;\n"
                          "background: #247bbd;\n"
                          "border-radius: 4px;";

// Qt resource paths (":/" prefix), loaded as pixmaps by imageLabel.
const char LineImage[] = ":/Updater/.resources/line.png";
const char ArrowImage[] = ":/Updater/.resources/arrow.png";
const char IconImage[] = ":/Updater/.resources/icon.png";
const char ErrorImage[] = ":/Updater/.resources/iconError.png";

QFont verdana()
{
    QFont font;
    font.setFamily(QStringLiteral("Verdana"));
    return font;
}

QFont boldVerdana()
{
    QFont font = verdana();
    font.setBold(true);
    font.setWeight(75);
    font.setItalic(false);
    return font;
}

void prepare(QWidget *owner, const char *name, const QSize &size)
{
    // A name the caller already set is kept.
    if (owner->objectName().isEmpty())
        owner->setObjectName(QString::fromLatin1(name));
    owner->resize(size);
}

QDialogButtonBox *buttonBox(QWidget *page, bool preferredPolicy)
{
    auto *box = new QDialogButtonBox(page);
    box->setObjectName(QStringLiteral("buttonBox"));
    // A fixed spot for a 600-wide page: x 400 plus width 170 ends at 570.
    box->setGeometry(QRect(400, 210, 170, 30));
    if (preferredPolicy)
        box->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    // Right to left reverses the order in which the buttons are laid out.
    box->setLayoutDirection(Qt::RightToLeft);
    box->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->setCenterButtons(false);
    return box;
}

QProgressBar *progressBar(QWidget *page)
{
    auto *bar = new QProgressBar(page);
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setGeometry(QRect(20, 120, 531, 21));
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// The new container is handed back through the out-parameter, which must point to writable
// storage; the caller adds widgets to the returned layout.
QHBoxLayout *row(QWidget *page, const QRect &geometry, QWidget **container)
{
    *container = new QWidget(page);
    (*container)->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    (*container)->setGeometry(geometry);
    // Created with the container as parent, the layout becomes the container's layout.
    auto *layout = new QHBoxLayout(*container);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLabel *titleLabel(QWidget *page, const char *name)
{
    // Spans x 10 to 579, the same width as the line images under the title.
    QLabel *made = label(page, name, QRect(10, 10, 569, 21));
    made->setFont(verdana());
    made->setStyleSheet(QLatin1String(TitleStyle));
    return made;
}

QLabel *label(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *made = new QLabel(parent);
    made->setObjectName(QString::fromLatin1(name));
    // A default QRect is invalid, so passing one leaves the placement to the caller.
    if (geometry.isValid())
        made->setGeometry(geometry);
    return made;
}

QLabel *imageLabel(QWidget *parent, const char *name, const QRect &geometry, const char *image)
{
    QLabel *made = label(parent, name, geometry);
    // A path missing from the resources gives a null pixmap and an empty label.
    made->setPixmap(QPixmap(QString::fromLatin1(image)));
    return made;
}

} // namespace FormParts
