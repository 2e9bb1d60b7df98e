#ifndef HOLLET_ICONEXTRACTOR_H
#define HOLLET_ICONEXTRACTOR_H

// Turns the icons of a protocol's icon library into its status images: the icon extraction
// program writes one 16x16 PNG per status, each copied to its "_description" variant.

#include <QDir>
#include <QHash>
#include <QIcon>
#include <QObject>

class IconExtractor : public QObject
{
    Q_OBJECT
public:
    // Extracts every status image of the library into the directory before returning.
    IconExtractor(const QDir &output, const QString &library);

    // Runs the program once per status name, in the order of indexToName, and stops at the
    // first run that fails (cannot start, overruns the wait, or exits other than 0).
    void extract(const QDir &output, const QString &library);
    // Always empty: extraction writes files only.
    const QHash<int, QIcon> &getIcons() const { return icons; }

    // The status names by icon index, ending with a null entry.
    static const char *const indexToName[];

    // The program run for each icon ("Oskern.exe" beside the application unless set) and
    // how long one run may take (30000 ms unless set).
    static QString getProgram();
    static void setProgram(const QString &program);
    static int getWaitTime();
    static void setWaitTime(int milliseconds);

private:
    QHash<int, QIcon> icons;
};

#endif
