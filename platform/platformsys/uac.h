#ifndef PLATFORMSYS_UAC_H
#define PLATFORMSYS_UAC_H

// Starts a program with administrator rights. There is no elevation prompt here: the
// program is started as a detached process with the caller's rights.

#include <QString>

// file: the program; parameters: its command line, split at blanks outside double quotes.
// The program runs in the directory that holds it. True when it was started.
bool runElevated(const QString &file, const QString &parameters);

#endif
