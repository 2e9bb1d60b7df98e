// Installs the files of an update folder into an installation with the Copier, as the
// temporary copy does, and ends abruptly at a named step: a stand-in for the copy or the
// installer program being killed there.
//
// Command line: <installation> <update folder> <who> <step> <name>...; who is "copy" (this
// process is killed), "installer" (the installer program is killed and the run goes on) or
// "both",
// step as InstallJournal names it ("-" for none); a name starting with "-" is removed.
// Exits 0 when the installation was made, 1 when it failed.

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/types.h>

#include "copier.h"
#include "installerprocesses.h"
#include "installjournal.h"
#include "testswitches.h"

namespace {

bool request(Copier &copier, const std::function<void()> &handOver)
{
    bool failed = true;
    QEventLoop loop;
    QObject::connect(&copier, &Copier::finished, &loop, [&](bool error) {
        failed = error;
        loop.quit();
    });
    handOver();
    loop.exec();
    QObject::disconnect(&copier, &Copier::finished, &loop, nullptr);
    return !failed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    TestSwitches::apply();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5)
        return 2;
    const QString installation = QFileInfo(arguments.at(1)).canonicalFilePath();
    const QString update = QFileInfo(arguments.at(2)).canonicalFilePath();
    const QString who = arguments.at(3);
    const QString killAt = arguments.at(4);

    InstallJournal::setStepObserver([&](const QString &step) {
        if (step != killAt)
            return;
        if (who != QLatin1String("copy")) {
            for (int pid : installerProcesses(installation))
                ::kill(pid, SIGKILL);
        }
        if (who != QLatin1String("installer"))
            ::raise(SIGKILL);
    });

    Copier copier;
    copier.setDirectories(installation, update);
    QList<QPair<QString, bool>> names;
    for (const QString &name : arguments.mid(5))
        names.append(qMakePair(name.startsWith(QLatin1Char('-')) ? name.mid(1) : name, name.startsWith(QLatin1Char('-'))));
    for (const auto &name : qAsConst(names)) {
        if (!request(copier, [&] { copier.check(update + QLatin1Char('/') + name.first, installation + QLatin1Char('/') + name.first); }))
            return 1;
    }
    for (const auto &name : qAsConst(names)) {
        const QString target = installation + QLatin1Char('/') + name.first;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!request(copier, [&] { copier.copy(update + QLatin1Char('/') + name.first, target, name.second); }))
            return 1;
    }
    return 0;
}
