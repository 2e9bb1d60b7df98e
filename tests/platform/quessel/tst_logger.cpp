// The update program's log: its configuration as compiled in, and where lines go.

#include <QFile>
#include <QResource>
#include <QTemporaryDir>

#include <baseutils.h>
#include <logger.h>

#include <cstdio>
#include <unistd.h>

#include "testmain.h"

namespace {

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString configuration = QStringLiteral(":/Updater/updaterlog.xml");

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void configurationAsCompiledIn();
    void linesReachConsoleAndFile();
    void fullFilesArePutAside();
};

void TestLogger::cleanup()
{
    Logger::deleteInstance();
}

void TestLogger::configurationAsCompiledIn()
{
    const QResource resource(configuration);
    QVERIFY(resource.isValid());
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
    const QByteArray content = read(configuration);
    QCOMPARE(content.size(), 439);
    QVERIFY(content.startsWith("<logger>\r\n\t<appender"));
    QVERIFY(content.endsWith("</appender>\r\n</logger>"));
    QCOMPARE(content.count("\r\n"), content.count('\n'));
}

void TestLogger::linesReachConsoleAndFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The console is standard error: catch it in a file for the length of the test.
    const QString console = dir.filePath(QStringLiteral("console"));
    std::fflush(stderr);
    const int saved = ::dup(fileno(stderr));
    QVERIFY(std::freopen(QFile::encodeName(console).constData(), "w", stderr));
    QVERIFY(Logger::setSaveDir(dir.filePath(QStringLiteral("profiles"))));
    QVERIFY(Logger::createInstance(configuration));
    qDebug().noquote() << "plain <line> & \"quoted\"";
    Logger::deleteInstance();
    std::fflush(stderr);
    ::dup2(saved, fileno(stderr));
    ::close(saved);

    QCOMPARE(read(console), QByteArray("plain <line> & \"quoted\"\n"));
    const QByteArray file = read(dir.filePath(QStringLiteral("profiles/updater.log")));
    QCOMPARE(file, QByteArray("<div>plain &lt;line&gt; &amp; &quot;quoted&quot;</div>\n"));
    QCOMPARE(BaseUtils::unescapeHtmlString(QString::fromUtf8(file)),
             QStringLiteral("<div>plain <line> & \"quoted\"</div>\n"));
}

void TestLogger::fullFilesArePutAside()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("updater.log"));
    QFile full(log);
    QVERIFY(full.open(QIODevice::WriteOnly));
    QVERIFY(full.write(QByteArray(1024 * 1024, 'x')) > 0);
    full.close();
    QFile older(log + QLatin1String(".1"));
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    QFile oldest(log + QLatin1String(".2"));
    QVERIFY(oldest.open(QIODevice::WriteOnly));
    oldest.write("oldest");
    oldest.close();

    Logger::setSaveDir(dir.path());
    QVERIFY(Logger::createInstance(configuration));
    Logger::deleteInstance();
    // At most three files: the full one is put aside and the oldest goes.
    QCOMPARE(read(log + QLatin1String(".1")).size(), 1024 * 1024);
    QCOMPARE(read(log + QLatin1String(".2")), QByteArray("older"));
    QVERIFY(!QFile::exists(log + QLatin1String(".3")));
    QVERIFY(QFile::exists(log));
}

HOLLET_TEST_MAIN(TestLogger)
#include "tst_logger.moc"
