// The update program's download, verification and installation of 200 files (50 MB in all)
// from a local update service into a scratch installation, against two floors made in the
// same run: a plain QFile::copy of the same 200 files, and the same copy with each file
// flushed to disk. Goal: the whole update (download, verify, install with its journal)
// within 3 times the flushed copy. Also the time per file when every change goes through
// the installer program.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCrypto>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <fileaccess.h>
#include <updaterhelper.h>

#include "copier.h"
#include "downloader.h"
#include "updateserver.h"

namespace {

constexpr int Files = 200;
constexpr int FileSize = 250000;
constexpr int InstallerFiles = 20;

QString fileName(int i)
{
    return QStringLiteral("lib/f%1.dll").arg(i, 3, 10, QLatin1Char('0'));
}

// Runs the event loop until signal comes from sender.
template<typename Signal>
void waitFor(const typename QtPrivate::FunctionPointer<Signal>::Object *sender, Signal signal)
{
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer crypto;
    QCoreApplication application(argc, argv);
    QTemporaryDir root;
    UpdateServer server;
    if (!root.isValid() || !server.start()) {
        std::fprintf(stderr, "cannot set up the local update service\n");
        return 1;
    }

    QRandomGenerator random(21);
    QMap<QString, QByteArray> fresh;
    QMap<QString, QByteArray> old;
    for (int i = 0; i < Files; ++i) {
        QByteArray content(FileSize, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(content.data()), FileSize / 4);
        server.addFile(fileName(i), content);
        fresh.insert(fileName(i), content);
        old.insert(fileName(i), "old version");
    }
    if (!server.publish() || !UpdateServer::writeTree(root.filePath(QStringLiteral("source")), fresh)
        || !UpdateServer::writeTree(root.filePath(QStringLiteral("install")), old)
        || !UpdateServer::writeTree(root.filePath(QStringLiteral("elevated")), old)) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }

    // Floor: the plain copy of the same files.
    QDir(root.path()).mkpath(QStringLiteral("floor/lib"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Files; ++i)
        QFile::copy(root.filePath(QLatin1String("source/") + fileName(i)), root.filePath(QLatin1String("floor/") + fileName(i)));
    const qint64 floor = timer.elapsed();

    // Second floor: the same copy, each file flushed to disk before the next.
    QDir(root.path()).mkpath(QStringLiteral("flushed/lib"));
    timer.restart();
    for (int i = 0; i < Files; ++i) {
        const QString target = root.filePath(QLatin1String("flushed/") + fileName(i));
        QFile::copy(root.filePath(QLatin1String("source/") + fileName(i)), target);
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    const qint64 flushedFloor = timer.elapsed();

    UpdaterHelper::setUpdateServer(server.url());
    UpdaterHelper::setManifestKey(server.publicKey());
    QDir::setCurrent(root.filePath(QStringLiteral("install")));
    timer.restart();
    if (UpdaterHelper::checkUpdates(false) != 200) {
        std::fprintf(stderr, "update check failed: %s\n", qPrintable(UpdaterHelper::checkError()));
        return 1;
    }
    Downloader downloader(UpdaterHelper::fileList(), UpdaterHelper::deletedList(), UpdaterHelper::fileDigests(),
                          UpdaterHelper::fileSizes(), UpdaterHelper::totalSize());
    downloader.setSaveDirectory(QDir(root.filePath(QStringLiteral("copy/update"))));
    bool failed = false;
    QObject::connect(&downloader, &Downloader::downloadError, [&] { failed = true; });
    QObject::connect(&downloader, &Downloader::installError, [&] { failed = true; });
    QTimer::singleShot(0, &downloader, &Downloader::startUpdate);
    waitFor(&downloader, &Downloader::downloadFinished);
    const qint64 downloaded = timer.elapsed();
    QTimer::singleShot(0, &downloader, &Downloader::startInstall);
    waitFor(&downloader, &Downloader::installFinished);
    const qint64 updated = timer.elapsed();
    if (failed || UpdateServer::readTree(QDir::currentPath()) != fresh) {
        std::fprintf(stderr, "the update did not install\n");
        return 1;
    }

    std::printf("plain copy of %d files (%d bytes): %lld ms\n", Files, Files * FileSize, floor);
    std::printf("flushed copy of the same files: %lld ms\n", flushedFloor);
    std::printf("download and verify: %lld ms, then check and install: %lld ms, in all %lld ms\n", downloaded,
                updated - downloaded, updated);
    std::printf("ratio to the plain copy %.2f\n", double(updated) / double(qMax<qint64>(floor, 1)));
    std::printf("ratio to the flushed copy %.2f (goal: at most 3.00)\n",
                double(updated) / double(qMax<qint64>(flushedFloor, 1)));

    // Every change through the installer program.
    FileAccess::setDeniedPaths({root.filePath(QStringLiteral("elevated"))});
    Copier copier;
    copier.setDirectories(root.filePath(QStringLiteral("elevated")), root.filePath(QStringLiteral("source")));
    timer.restart();
    for (const bool check : {true, false}) {
        for (int i = 0; i < InstallerFiles; ++i) {
            const QString source = root.filePath(QLatin1String("source/") + fileName(i));
            const QString target = root.filePath(QLatin1String("elevated/") + fileName(i));
            if (check)
                copier.check(source, target);
            else
                copier.copy(source, target, false);
            waitFor(&copier, &Copier::finished);
        }
    }
    const qint64 elevated = timer.elapsed();
    std::printf("through the installer program: %.1f ms per file (%d files)\n", double(elevated) / InstallerFiles,
                InstallerFiles);
    return 0;
}
