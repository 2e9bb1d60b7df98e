#ifndef HOLLET_SKINUTILS_APPELEMENTSIZES_H
#define HOLLET_SKINUTILS_APPELEMENTSIZES_H

// The placement of a skinned element on its window: what it is placed relative to, its
// position and its size. The base of the button, status button and title descriptions.

#include <QString>

class AppElementSizes
{
public:
    AppElementSizes() = default;
    // Virtual so that a description is always deleted whole, whatever pointer holds it.
    virtual ~AppElementSizes() = default;

    virtual void setRelativeTo(const QString &name) { relativeTo = name; }
    virtual QString getRelativeTo() const { return relativeTo; }
    virtual void setXPosition(int value) { xPosition = value; }
    virtual int getXPosition() const { return xPosition; }
    virtual void setYPosition(int value) { yPosition = value; }
    virtual int getYPosition() const { return yPosition; }
    virtual void setWidth(int value) { width = value; }
    virtual int getWidth() const { return width; }
    virtual void setHeight(int value) { height = value; }
    virtual int getHeight() const { return height; }

protected:
    AppElementSizes(const AppElementSizes &) = default;
    AppElementSizes &operator=(const AppElementSizes &) = default;

private:
    QString relativeTo;
    int xPosition = 0;
    int yPosition = 0;
    int width = 0;
    int height = 0;
};

#endif
