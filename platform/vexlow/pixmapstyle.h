#ifndef VEXLOW_PIXMAPSTYLE_H
#define VEXLOW_PIXMAPSTYLE_H

// The product's widget style, described by a skin's widgets file. Here it draws as the
// platform's own style does; the description is read and kept, not applied.

#include <QByteArray>
#include <QProxyStyle>
#include <QString>

namespace Tarnis {
namespace Style {

class PixmapStyle : public QProxyStyle
{
    Q_OBJECT
public:
    PixmapStyle();

    // Reads the description file; false when it cannot be read.
    bool loadStyle(const QString &path);
    QString stylePath() const;
    QByteArray description() const;

private:
    QString path;
    QByteArray content;
};

} // namespace Style
} // namespace Tarnis

#endif
