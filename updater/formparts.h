#ifndef UPDATER_FORMPARTS_H
#define UPDATER_FORMPARTS_H

// What the window's forms share: their style sheets, fonts, images and a way to make a label.

#include <QFont>
#include <QString>

class QLabel;
class QRect;
class QWidget;

namespace FormParts {

extern const char TitleStyle[];
extern const char BodyStyleA[];
extern const char BodyStyleB[];
extern const char BodyStyleC[];
extern const char LinkStyle[];
extern const char BadgeStyle[];

extern const char LineImage[];
extern const char ArrowImage[];
extern const char IconImage[];
extern const char ErrorImage[];

QFont verdana();
QFont boldVerdana();

// A label of parent with its object name, and its geometry when one is given.
QLabel *label(QWidget *parent, const char *name, const QRect &geometry);
// A label that shows one of the images above.
QLabel *imageLabel(QWidget *parent, const char *name, const QRect &geometry, const char *image);

} // namespace FormParts

#endif
