/*
 * Describes a skinned button: the placement inherited from AppElementSizes plus six image paths.
 * One set holds the normal, under-the-mouse and pressed images, and an alternative set holds the
 * same three. The paths are only stored here, never loaded, and every accessor is virtual, so a
 * subclass can replace any of them.
 */
#ifndef HOLLET_SKINUTILS_APPBUTTONS_H
#define HOLLET_SKINUTILS_APPBUTTONS_H

// A skinned button: its placement and the paths of its six images (normal, under the
// mouse, pressed, and the alternative set of the three).

#include "SkinUtils/appelementsizes.h"

class AppButtons : public AppElementSizes
{
public:
    AppButtons() = default;
    // Overrides the virtual destructor of AppElementSizes, so a button deleted through a base
    // pointer is destroyed whole.
    ~AppButtons() override = default;

    virtual void setFile(const QString &path) { file = path; }
    virtual QString getFile() const { return file; }
    virtual void setOverFile(const QString &path) { overFile = path; }
    virtual QString getOverFile() const { return overFile; }
    virtual void setAlternativeFile(const QString &path) { alternativeFile = path; }
    virtual QString getAlternativeFile() const { return alternativeFile; }
    virtual void setMousePressedFile(const QString &path) { mousePressedFile = path; }
    virtual QString getMousePressedFile() const { return mousePressedFile; }
    virtual void setAlternativeOverFile(const QString &path) { alternativeOverFile = path; }
    virtual QString getAlternativeOverFile() const { return alternativeOverFile; }
    virtual void setAlternativePressedFile(const QString &path) { alternativePressedFile = path; }
    virtual QString getAlternativePressedFile() const { return alternativePressedFile; }

private:
    QString file;
    QString overFile;
    QString alternativeFile;
    QString mousePressedFile;
    QString alternativeOverFile;
    QString alternativePressedFile;
};

#endif
