#ifndef HOLLET_SKINUTILS_APPIMAGES_H
#define HOLLET_SKINUTILS_APPIMAGES_H

// The mask and the eight frame pieces of a skinned window, each loaded from its file and
// owned here.

#include <QString>

class QImage;

class AppImages
{
public:
    AppImages() = default;
    ~AppImages();
    AppImages(const AppImages &) = delete;
    AppImages &operator=(const AppImages &) = delete;

    // Null until set; a file that cannot be read gives an empty image, never null.
    QImage *getMask() const { return mask; }
    QImage *getTopLeft() const { return topLeft; }
    QImage *getTopRight() const { return topRight; }
    QImage *getBottomLeft() const { return bottomLeft; }
    QImage *getBottomRight() const { return bottomRight; }
    QImage *getLeft() const { return left; }
    QImage *getRight() const { return right; }
    QImage *getTop() const { return top; }
    QImage *getBottom() const { return bottom; }

    // Each loads the image file at once, replacing (and deleting) the piece held before.
    void setMask(const QString &path);
    void setTopLeft(const QString &path);
    void setTopRight(const QString &path);
    void setBottomLeft(const QString &path);
    void setBottomRight(const QString &path);
    void setLeft(const QString &path);
    void setRight(const QString &path);
    void setTop(const QString &path);
    void setBottom(const QString &path);

private:
    static void load(QImage *&piece, const QString &path);

    QImage *mask = nullptr;
    QImage *topLeft = nullptr;
    QImage *topRight = nullptr;
    QImage *bottomLeft = nullptr;
    QImage *bottomRight = nullptr;
    QImage *left = nullptr;
    QImage *right = nullptr;
    QImage *top = nullptr;
    QImage *bottom = nullptr;
};

#endif
