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
    void copyNeverWritesThroughLinks();
    void removeFile();
    void liesWithin_data();
    void liesWithin();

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

// A link at the target or the source is never written or read through; the copy is
// complete at its name or absent, with no part file left.
void TestFileAccess::copyNeverWritesThroughLinks()
{
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("outside")));
    QVERIFY(write(path(QStringLiteral("outside/private")), "private"));
    QVERIFY(QFile::link(path(QStringLiteral("outside/private")), path(QStringLiteral("link"))));
    QVERIFY(!FileAccess::copyFile(path(QStringLiteral("a")), path(QStringLiteral("link")), true));
    QVERIFY(!FileAccess::copyFile(path(QStringLiteral("link")), path(QStringLiteral("c")), true));
    QCOMPARE(content(path(QStringLiteral("outside/private"))), QByteArray("private"));
    // A link planted at the part file's name is replaced, not followed.
    QVERIFY(QFile::link(path(QStringLiteral("outside/private")), path(QStringLiteral("c.part"))));
    QVERIFY(FileAccess::copyFile(path(QStringLiteral("a")), path(QStringLiteral("c"))));
    QCOMPARE(content(path(QStringLiteral("c"))), QByteArray("a"));
    QCOMPARE(content(path(QStringLiteral("outside/private"))), QByteArray("private"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("c.part"))) && !QFileInfo(path(QStringLiteral("c.part"))).isSymLink());
}

void TestFileAccess::removeFile()
{
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("outside/inner")));
    QVERIFY(write(path(QStringLiteral("outside/private")), "private"));
    QVERIFY(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("folderlink"))));
    QVERIFY(FileAccess::removeFile(path(QStringLiteral("folderlink"))));
    QVERIFY(!FileAccess::removeFile(path(QStringLiteral("outside"))));
    QVERIFY(FileAccess::removeFile(path(QStringLiteral("outside/inner"))));
    QCOMPARE(content(path(QStringLiteral("outside/private"))), QByteArray("private"));
    QVERIFY(FileAccess::removeFile(path(QStringLiteral("a"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("a"))));
    QVERIFY(!FileAccess::removeFile(path(QStringLiteral("a"))));
}

void TestFileAccess::liesWithin_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("within");
    QTest::newRow("a file") << "root/x" << true;
    QTest::newRow("a file in folders not made yet") << "root/new/er/x" << true;
    QTest::newRow("the root itself") << "root" << false;
    QTest::newRow("dot-dot out") << "root/../a" << false;
    QTest::newRow("a sibling with the root's name as prefix") << "rootless/x" << false;
    QTest::newRow("through a folder link out") << "root/out/x" << false;
    QTest::newRow("through a folder link out, folders not made yet") << "root/out/new/x" << false;
    QTest::newRow("through a folder link inside") << "root/in/x" << true;
    QTest::newRow("a link itself") << "root/filelink" << false;
    QTest::newRow("a dangling link") << "root/dangling" << false;
}

void TestFileAccess::liesWithin()
{
    QFETCH(QString, name);
    QFETCH(bool, within);
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("root/sub")));
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("rootless")));
    QVERIFY(QFile::link(dir->path(), path(QStringLiteral("root/out"))));
    QVERIFY(QFile::link(path(QStringLiteral("root/sub")), path(QStringLiteral("root/in"))));
    QVERIFY(QFile::link(path(QStringLiteral("a")), path(QStringLiteral("root/filelink"))));
    QVERIFY(QFile::link(path(QStringLiteral("missing")), path(QStringLiteral("root/dangling"))));
    QCOMPARE(FileAccess::liesWithin(path(QStringLiteral("root")), path(name)), within);
}

HOLLET_TEST_MAIN(TestFileAccess)
#include "tst_fileaccess.moc"
