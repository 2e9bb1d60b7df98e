// One running instance per program: the pid file under its lock in the profiles directory.

#include <QFile>

#include <baseutils.h>
#include <checkprocess.h>

#include <memory>

#include "scratchprofile.h"
#include "testmain.h"

// Each test opens a ScratchProfile before creating any CheckProcess, so its pid files land in that
// profile's profiles directory.
class TestCheckProcess : public QObject
{
    Q_OBJECT

private slots:
    void secondRunIsRefused();
    void otherProgramsRunBeside();
    void leftOverFileIsTakenOver();

private:
    using Check = std::unique_ptr<CheckProcess>;
};

void TestCheckProcess::secondRunIsRefused()
{
    ScratchProfile profile;
    const QString program = QStringLiteral("/opt/velmora/velmoraUp.exe");
    Check first(CheckProcess::createCheckProcess());
    Check second(CheckProcess::createCheckProcess());
    // A false result from check means the program is free for this object; the pid file then holds
    // this process's id.
    QVERIFY(!first->check({program, BaseUtils::getMonitorBinary()}));
    const QString pidFile = CheckProcess::pidFilePath(program);
    QVERIFY(pidFile.startsWith(BaseUtils::getProfilesDir() + QLatin1Char('/')));
    QFile written(pidFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file holds the pid as text, and trimmed drops any trailing newline before the number is
    // compared.
    QCOMPARE(written.readAll().trimmed().toLongLong(), QCoreApplication::applicationPid());

    // The first object still holds the program, so a second object in the same process is refused.
    QVERIFY(second->check({program}));
    first->rmPidFile();
    QVERIFY(!QFile::exists(pidFile));
    // Once rmPidFile has deleted the file, the refused object can take the program and writes the
    // file again.
    QVERIFY(!second->check({program}));
    QVERIFY(QFile::exists(pidFile));
}

void TestCheckProcess::otherProgramsRunBeside()
{
    ScratchProfile profile;
    Check installed(CheckProcess::createCheckProcess());
    Check copy(CheckProcess::createCheckProcess());
    // Two paths sharing a file name get separate pid files, so neither check refuses the other.
    QVERIFY(!installed->check({QStringLiteral("/opt/velmora/velmoraUp.exe")}));
    QVERIFY(!copy->check({QStringLiteral("/tmp/VelmoraTemp-1/velmoraUp.exe")}));
}

void TestCheckProcess::leftOverFileIsTakenOver()
{
    ScratchProfile profile;
    const QString program = QStringLiteral("/opt/velmora/Updater.exe");
    {
        Check ended(CheckProcess::createCheckProcess());
        QVERIFY(!ended->check({program}));
        // Going without rmPidFile leaves the file, but not the lock.
    }
    // The file outlives its destroyed owner, and a new object still takes the program over.
    QVERIFY(QFile::exists(CheckProcess::pidFilePath(program)));
    Check next(CheckProcess::createCheckProcess());
    QVERIFY(!next->check({program}));
}

HOLLET_TEST_MAIN(TestCheckProcess)
#include "tst_checkprocess.moc"
