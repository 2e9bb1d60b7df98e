/*
 * Stores a skinned window's measures as plain ints, all 0 until set: outer and inner margins on
 * each side, a minimum size, dock edges, and a full width and height. No setter exists for the
 * full size and the margin setters do not update it. Only computeFull derives it from the eight
 * margins, so it must run after they are set.
 */
#ifndef HOLLET_SKINUTILS_APPSIZES_H
#define HOLLET_SKINUTILS_APPSIZES_H

// The margins, minimum sizes and dock edges of a skinned window, with its full frame size.

class AppSizes
{
public:
    int getOuterTop() const { return outerTop; }
    int getOuterBottom() const { return outerBottom; }
    int getOuterLeft() const { return outerLeft; }
    int getOuterRight() const { return outerRight; }
    int getLeft() const { return left; }
    int getRight() const { return right; }
    int getTop() const { return top; }
    int getBottom() const { return bottom; }
    int getMinWidth() const { return minWidth; }
    int getMinHeight() const { return minHeight; }
    // Stays 0 until computeFull runs, even when every margin is set. With outer 5 and inner 10 on
    // both sides it becomes 5 + 10 + 10 + 5 = 30.
    int getFullWidth() const { return fullWidth; }
    int getFullHeight() const { return fullHeight; }
    int getDockEdgeLeft() const { return dockEdgeLeft; }
    int getDockEdgeRight() const { return dockEdgeRight; }
    int getDockEdgeTop() const { return dockEdgeTop; }
    int getDockEdgeBottom() const { return dockEdgeBottom; }

    void setOuterTop(int value) { outerTop = value; }
    void setOuterBottom(int value) { outerBottom = value; }
    void setOuterLeft(int value) { outerLeft = value; }
    void setOuterRight(int value) { outerRight = value; }
    void setTop(int value) { top = value; }
    void setBottom(int value) { bottom = value; }
    void setLeft(int value) { left = value; }
    void setRight(int value) { right = value; }
    void setMinWidth(int value) { minWidth = value; }
    void setMinHeight(int value) { minHeight = value; }
    void setDockEdgeLeft(int value) { dockEdgeLeft = value; }
    void setDockEdgeRight(int value) { dockEdgeRight = value; }
    void setDockEdgeTop(int value) { dockEdgeTop = value; }
    void setDockEdgeBottom(int value) { dockEdgeBottom = value; }

    // Full width and height from the margins held now; later setters leave them alone.
    void computeFull();

private:
    int outerTop = 0;
    int outerBottom = 0;
    int outerLeft = 0;
    int outerRight = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    // minWidth and minHeight take no part in computeFull, so the full size can come out below
    // them.
    int minWidth = 0;
    int minHeight = 0;
    int fullWidth = 0;
    int fullHeight = 0;
    int dockEdgeLeft = 0;
    int dockEdgeRight = 0;
    int dockEdgeTop = 0;
    int dockEdgeBottom = 0;
};

#endif
