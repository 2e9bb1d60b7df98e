#ifndef HOST_SKINSEQUENCE_H
#define HOST_SKINSEQUENCE_H

// Loads a skin the way the application does, falling back to the standard skin when the
// chosen one is missing or fails the skin check, and assembles its window page.

#include <QString>

class SkinSequence
{
public:
    SkinSequence() = delete;

    // The name of the skin in use afterwards; empty when not even the standard skin loads.
    // page receives the assembled window page.
    static QString load(const QString &name, const QString &language, QString *page);

private:
    static bool loadSkin(const QString &name, const QString &language);
};

#endif
