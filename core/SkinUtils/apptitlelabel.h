#ifndef HOLLET_SKINUTILS_APPTITLELABEL_H
#define HOLLET_SKINUTILS_APPTITLELABEL_H

// A skinned window title: its placement, colour, font and font size as the skin writes them.

#include "SkinUtils/appelementsizes.h"

class AppTitleLabel : public AppElementSizes
{
public:
    void setColor(const QString &value) { color = value; }
    QString getColor() const { return color; }
    void setFont(const QString &value) { font = value; }
    QString getFont() const { return font; }
    void setFontSize(int value) { fontSize = value; }
    int getFontSize() const { return fontSize; }

private:
    QString color;
    QString font;
    int fontSize = 0;
};

#endif
