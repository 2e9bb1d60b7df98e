// File operations with the program's own rights, and the seam that denies them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fileaccess.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "testmain.h"

namespace {

QByteArray content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestFileAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lockExclusive();
    void moveNeverReplaces();
    void replaceReplaces();
    void copy();
    void deniedPaths();
    void privateDirectory();

private:
    QString path(const QString &name) const { return dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir;
};

void TestFileAccess::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(write(path(QStringLiteral("a")), "a"));
    QVERIFY(write(path(QStringLiteral("b")), "b"));
}

void TestFileAccess::cleanup()
{
    FileAccess::setDeniedPaths({});
}

void TestFileAccess::lockExclusive()
{
    QVERIFY(FileAccess::lockExclusive(path(QStringLiteral("a"))));
    QVERIFY(!FileAccess::lockExclusive(path(QStringLiteral("missing"))));
    // Another user of the file holds it.
    const int holder = ::open(QFile::encodeName(path(QStringLiteral("a"))).constData(), O_RDONLY);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, LOCK_SH), 0);
    QVERIFY(!FileAccess::lockExclusive(path(QStringLiteral("a"))));
    ::close(holder);
    QVERIFY(FileAccess::lockExclusive(path(QStringLiteral("a"))));
}

void TestFileAccess::moveNeverReplaces()
{
    QVERIFY(!FileAccess::moveFile(path(QStringLiteral("a")), path(QStringLiteral("b"))));
    QCOMPARE(content(path(QStringLiteral("a"))), QByteArray("a"));
    QCOMPARE(content(path(QStringLiteral("b"))), QByteArray("b"));
    QVERIFY(!FileAccess::renameFile(path(QStringLiteral("a")), path(QStringLiteral("b"))));
    QVERIFY(FileAccess::moveFile(path(QStringLiteral("a")), path(QStringLiteral("c"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("a"))));
    QCOMPARE(content(path(QStringLiteral("c"))), QByteArray("a"));
}

void TestFileAccess::replaceReplaces()
{
    QVERIFY(FileAccess::replaceFile(path(QStringLiteral("a")), path(QStringLiteral("b"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("a"))));
    QCOMPARE(content(path(QStringLiteral("b"))), QByteArray("a"));
}

void TestFileAccess::copy()
{
    QVERIFY(!FileAccess::copyFile(path(QStringLiteral("a")), path(QStringLiteral("b"))));
    QCOMPARE(content(path(QStringLiteral("b"))), QByteArray("b"));
    QVERIFY(FileAccess::copyFile(path(QStringLiteral("a")), path(QStringLiteral("b")), true));
    QCOMPARE(content(path(QStringLiteral("b"))), QByteArray("a"));
    // A missing source leaves the target as it was.
    QVERIFY(!FileAccess::copyFile(path(QStringLiteral("missing")), path(QStringLiteral("b")), true));
    QCOMPARE(content(path(QStringLiteral("b"))), QByteArray("a"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

void TestFileAccess::deniedPaths()
{
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("locked/inner")));
    QVERIFY(write(path(QStringLiteral("locked/inner/x")), "x"));
    FileAccess::setDeniedPaths({path(QStringLiteral("locked"))});
    QVERIFY(FileAccess::isDenied(path(QStringLiteral("locked/inner/x"))));
    QVERIFY(!FileAccess::isDenied(path(QStringLiteral("lockedness"))));
    QVERIFY(!FileAccess::lockExclusive(path(QStringLiteral("locked/inner/x"))));
    QVERIFY(!FileAccess::copyFile(path(QStringLiteral("a")), path(QStringLiteral("locked/y"))));
    QVERIFY(!FileAccess::moveFile(path(QStringLiteral("locked/inner/x")), path(QStringLiteral("c"))));
    QVERIFY(!FileAccess::renameFile(path(QStringLiteral("a")), path(QStringLiteral("locked/inner/z"))));
    QVERIFY(!FileAccess::replaceFile(path(QStringLiteral("a")), path(QStringLiteral("locked/inner/x"))));
    QCOMPARE(content(path(QStringLiteral("locked/inner/x"))), QByteArray("x"));
    QVERIFY(QFile::exists(path(QStringLiteral("a"))));
    QVERIFY(FileAccess::moveFile(path(QStringLiteral("a")), path(QStringLiteral("c"))));
}

void TestFileAccess::privateDirectory()
{
    QVERIFY(FileAccess::makePrivateDirectory(path(QStringLiteral("own"))));
    QCOMPARE(QFileInfo(path(QStringLiteral("own"))).permissions() & 0x0777,
             QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QVERIFY(!FileAccess::makePrivateDirectory(path(QStringLiteral("own"))));
    QVERIFY(!FileAccess::makePrivateDirectory(path(QStringLiteral("a"))));
}

HOLLET_TEST_MAIN(TestFileAccess)
#include "tst_fileaccess.moc"
