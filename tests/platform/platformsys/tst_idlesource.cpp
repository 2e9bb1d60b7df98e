// The idle seconds from the X11 screen-saver extension: none without a display, the real
// count from a virtual X server, "not idle" from a server without the extension.

#include <QProcess>
#include <QtTest>

#include <idlesource.h>

#include "testmain.h"

namespace {

// A virtual X server on a display number it picks itself.
class VirtualDisplay
{
public:
    explicit VirtualDisplay(const QStringList &extraArguments = {})
    {
        process.setProgram(QStringLiteral("Xvfb"));
        process.setArguments(QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                         QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("64x64x24")}
                             + extraArguments);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
    }

    ~VirtualDisplay()
    {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    // ":N" once the server is ready; empty when it did not start.
    QString name()
    {
        if (!process.waitForStarted(10000))
            return QString();
        QElapsedTimer waited;
        waited.start();
        while (!process.canReadLine() && waited.elapsed() < 30000)
            process.waitForReadyRead(1000);
        const QByteArray line = process.readLine().trimmed();
        return line.isEmpty() ? QString() : QLatin1Char(':') + QString::fromLatin1(line);
    }

private:
    QProcess process;
};

// Points the source at a display (or none) and reads it.
int readOn(const QString &display)
{
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display.toLatin1());
    return IdleSource::inactiveSeconds();
}

} // namespace

class TestIdleSource : public QObject
{
    Q_OBJECT
private slots:
    void noDisplayIsNotIdle()
    {
        QCOMPARE(readOn(QString()), 0);
        QCOMPARE(readOn(QStringLiteral(":4711")), 0);
    }

    void virtualDisplay()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(),
                 "Xvfb is missing: run scripts/bootstrap");
        VirtualDisplay withExtension;
        VirtualDisplay without({QStringLiteral("-extension"), QStringLiteral("MIT-SCREEN-SAVER")});
        const QString counting = withExtension.name();
        const QString plain = without.name();
        QVERIFY(!counting.isEmpty());
        QVERIFY(!plain.isEmpty());

        // Nobody touches a fresh server: its idle time starts small and grows.
        const int first = readOn(counting);
        QVERIFY2(first >= 0 && first < 60, qPrintable(QString::number(first)));
        QTRY_VERIFY_WITH_TIMEOUT(readOn(counting) >= first + 1, 30000);
        QCOMPARE(readOn(plain), 0);

        // Leave the servers before they go: a connection to a dead server ends the process.
        QCOMPARE(readOn(QString()), 0);
    }
};

HOLLET_TEST_MAIN(TestIdleSource)
#include "tst_idlesource.moc"
