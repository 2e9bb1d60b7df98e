#include "formparts.h"

#include <QLabel>
#include <QPixmap>
#include <QRect>

namespace FormParts {

const char TitleStyle[] = "font-family: 'Verdana'; color: #666666; font-size: 16px;";
const char BodyStyleA[] = "font-family: 'Verdana'; color: #666666; font-size: 13px;";
const char BodyStyleB[] = "font-family: 'Verdana'; color:#666666; font-size: 13px;";
const char BodyStyleC[] = "font-family: 'Verdana'; color: #666666;; font-size: 13px;";
const char LinkStyle[] = "font-family: 'Verdana'; color: rgb(0, 153, 255); font-size: 11px;";
const char BadgeStyle[] = "font-family: 'Verdana'; color: white; font-size: 13px; font:bold;\n"
                          "background: #247bbd;\n"
                          "border-radius: 4px;";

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

QLabel *label(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *made = new QLabel(parent);
    made->setObjectName(QString::fromLatin1(name));
    if (geometry.isValid())
        made->setGeometry(geometry);
    return made;
}

QLabel *imageLabel(QWidget *parent, const char *name, const QRect &geometry, const char *image)
{
    QLabel *made = label(parent, name, geometry);
    made->setPixmap(QPixmap(QString::fromLatin1(image)));
    return made;
}

} // namespace FormParts
