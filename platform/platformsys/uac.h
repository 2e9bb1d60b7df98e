#ifndef PLATFORMSYS_UAC_H
#define PLATFORMSYS_UAC_H

// Starts a program with administrator rights and watches it. There is no elevation prompt
// here: the program is started as a detached process with the caller's rights.

#include <QString>
#include <QStringList>

// file: the program; arguments: its command line. The program runs in the directory that
// holds it. True when it was started; pid then names the process.
bool runElevated(const QString &file, const QStringList &arguments, qint64 *pid);
// True while the process started by runElevated runs (the handle is not signalled).
bool isElevatedRunning(qint64 pid);

#endif
