/*
 * Reads the test switches from the environment and passes on each one to the part it controls.
 */
#include "testswitches.h"

#include <QDir>
#include <QFile>

#include <fileaccess.h>
#include <logline.h>
#include <updaterhelper.h>

#include "autopilot.h"

void TestSwitches::apply()
{
    const QString keyFile = qEnvironmentVariable("VELMORA_UPDATE_KEY");
    // When the variable is empty or unset, the compiled-in key stays; a key file that cannot be
    // opened is only logged.
    if (!keyFile.isEmpty()) {
        QFile key(keyFile);
        if (key.open(QIODevice::ReadOnly))
            UpdaterHelper::setManifestKey(key.readAll());
        else
            LOG_DEBUG() << "!!! Cannot read the update list's key" << keyFile;
    }
    AutoPilot::setDrive(qEnvironmentVariable("VELMORA_UPDATER_DRIVE"));
    // An unset variable gives an empty list, because empty parts are skipped.
    FileAccess::setDeniedPaths(
        qEnvironmentVariable("PLATFORMSYS_DENIED_PATHS").split(QDir::listSeparator(), Qt::SkipEmptyParts));
}
