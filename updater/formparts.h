#ifndef UPDATER_FORMPARTS_H
#define UPDATER_FORMPARTS_H

// What the window's forms share: their style sheets, fonts, images and a way to make a label.

#include <QFont>
#include <QString>

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QRect;
class QSize;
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

// Names an unnamed owner and gives it the form's designer size.
void prepare(QWidget *owner, const char *name, const QSize &size);
// The forms' button box: OK and Cancel, right to left, at the page's lower right; the size
// policy Preferred in both directions when asked for.
QDialogButtonBox *buttonBox(QWidget *page, bool preferredPolicy);
// A progress bar at 0 that shows no text.
QProgressBar *progressBar(QWidget *page);
// A row of widgets: a container at geometry holding a horizontal layout without margins.
QHBoxLayout *row(QWidget *page, const QRect &geometry, QWidget **container);
// A title label: Verdana and the title style.
QLabel *titleLabel(QWidget *page, const char *name);
// A label of parent with its object name, and its geometry when one is given.
QLabel *label(QWidget *parent, const char *name, const QRect &geometry);
// A label that shows one of the images above.
QLabel *imageLabel(QWidget *parent, const char *name, const QRect &geometry, const char *image);

} // namespace FormParts

#endif
