/*
 * Owns the mask and frame images of a skinned window: each setter loads its file into a fresh
 * QImage through load, and the destructor deletes all nine.
 */
#include "appimages.h"

#include <QImage>

AppImages::~AppImages()
{
    delete mask;
    delete topLeft;
    delete topRight;
    delete bottomLeft;
    delete bottomRight;
    delete left;
    delete right;
    delete top;
    delete bottom;
}

void AppImages::load(QImage *&piece, const QString &path)
{
    // The old piece is deleted before the new one is made, so a second call to a setter leaks
    // nothing; deleting a null piece does nothing.
    delete piece;
    piece = new QImage(path);
}

void AppImages::setMask(const QString &path)
{
    load(mask, path);
}

void AppImages::setTopLeft(const QString &path)
{
    load(topLeft, path);
}

void AppImages::setTopRight(const QString &path)
{
    load(topRight, path);
}

void AppImages::setBottomLeft(const QString &path)
{
    load(bottomLeft, path);
}

void AppImages::setBottomRight(const QString &path)
{
    load(bottomRight, path);
}

void AppImages::setLeft(const QString &path)
{
    load(left, path);
}

void AppImages::setRight(const QString &path)
{
    load(right, path);
}

void AppImages::setTop(const QString &path)
{
    load(top, path);
}

void AppImages::setBottom(const QString &path)
{
    load(bottom, path);
}
