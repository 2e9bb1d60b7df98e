#ifndef TESTS_INSTALLERPROCESSES_H
#define TESTS_INSTALLERPROCESSES_H

// The running installer programs that serve an installation, found by their command lines.

#include <QDir>
#include <QFile>
#include <QList>

// Pids of the installer programs whose command line names installation (canonical), zombies
// left out.
inline QList<int> installerProcesses(const QString &installation)
{
    QList<int> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!number || !commandLine.open(QIODevice::ReadOnly))
            continue;
        QFile status(QStringLiteral("/proc/%1/stat").arg(entry));
        const QByteArray state = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
        const QList<QByteArray> arguments = commandLine.readAll().split('\0');
        if (arguments.value(0).endsWith("velmoraIn.exe") && arguments.contains(QFile::encodeName(installation))
            && !state.contains(") Z"))
            found.append(pid);
    }
    return found;
}

#endif
