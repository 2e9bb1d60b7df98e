// The icon extraction program and its reader: every icon index of a library gives its own
// icon; short, broken and mutated libraries give a reason and exit code 1, never a crash.

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "iconlibraryreader.h"
#include "iconlibrarywriter.h"
#include "testmain.h"

class TestOskern : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scratch;

    struct Run
    {
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;
        QString output;
    };

    static QString program()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Oskern.exe");
    }

    Run oskern(const QStringList &arguments)
    {
        QProcess process;
        process.start(program(), arguments, QIODevice::ReadOnly);
        Run run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.status = process.exitStatus();
        run.code = process.exitCode();
        run.output = QString::fromUtf8(process.readAllStandardOutput());
        return run;
    }

    QString file(const QString &name) const { return scratch.filePath(name); }

    static bool writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

    // The end of the last resource the writer puts into a library; everything after it is
    // padding.
    static int usedLength(const QByteArray &library)
    {
        int end = library.size();
        while (end > 0 && library.at(end - 1) == '\0')
            --end;
        return end;
    }

    // The library with the little-endian number at the offset replaced.
    static QByteArray withValue(QByteArray library, int at, quint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        return library.replace(at, 4, bytes, 4);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QVERIFY(QFileInfo(program()).isExecutable());
    }

    void eachIndexGivesItsOwnColour_data()
    {
        QTest::addColumn<int>("iconSize");
        QTest::newRow("scaled from 32") << 32;
        QTest::newRow("exact 16") << 16;
    }

    void eachIndexGivesItsOwnColour()
    {
        QFETCH(int, iconSize);
        const QList<QColor> colours = IconLibraryWriter::statusColours();
        const QString library = file(QStringLiteral("status %1.dll").arg(iconSize));
        QVERIFY(IconLibraryWriter::write(library, colours, iconSize));
        for (int index = 0; index < colours.size(); ++index) {
            const QString png = file(QStringLiteral("icon%1-%2.png").arg(iconSize).arg(index));
            const Run run = oskern({library, QString::number(index), QStringLiteral("16"),
                                    QStringLiteral("16"), png});
            QCOMPARE(run.status, QProcess::NormalExit);
            QVERIFY2(run.code == 0, qPrintable(run.output));
            const QImage image(png);
            QCOMPARE(image.size(), QSize(16, 16));
            QCOMPARE(image.pixelColor(0, 0), colours.at(index));
            QCOMPARE(image.pixelColor(15, 15), colours.at(index));
        }
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");

        const QByteArray three = IconLibraryWriter::library(
            IconLibraryWriter::statusColours().mid(0, 3));
        QTest::newRow("too few icons") << three << QStringList{QStringLiteral("5")}
                                       << QStringLiteral("holds 3 icons");
        QTest::newRow("text file") << QByteArray("not a library at all")
                                   << QStringList{QStringLiteral("0")} << QStringLiteral("MZ");
        QTest::newRow("empty file") << QByteArray() << QStringList{QStringLiteral("0")}
                                    << QStringLiteral("MZ");
        QTest::newRow("header only") << three.left(0x40) << QStringList{QStringLiteral("0")}
                                     << QStringLiteral("PE header");
        QTest::newRow("negative index") << three << QStringList{QStringLiteral("-1")}
                                        << QStringLiteral("bad index");
        QTest::newRow("index not a number") << three << QStringList{QStringLiteral("0x1")}
                                            << QStringLiteral("bad index");
        QTest::newRow("size too large") << three
                                        << QStringList{QStringLiteral("0"), QStringLiteral("4096")}
                                        << QStringLiteral("bad index or size");
        QTest::newRow("too few arguments") << three << QStringList() << QStringLiteral("usage");
    }

    void failures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const QString library = file(QStringLiteral("broken.dll"));
        const QString png = file(QStringLiteral("broken.png"));
        QFile::remove(png);
        QVERIFY(writeBytes(library, content));
        QStringList all{library};
        if (!arguments.isEmpty()) {
            all << arguments.at(0) << arguments.value(1, QStringLiteral("16"))
                << QStringLiteral("16") << png;
        }
        const Run run = oskern(all);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(reason), qPrintable(run.output));
        QVERIFY(!QFile::exists(png));
    }

    void missingLibraryAndUnwritableTarget()
    {
        Run run = oskern({file(QStringLiteral("nowhere.dll")), QStringLiteral("0"),
                          QStringLiteral("16"), QStringLiteral("16"), file(QStringLiteral("x.png"))});
        QCOMPARE(run.code, 1);
        QVERIFY(run.output.contains(QStringLiteral("cannot open")));

        const QString library = file(QStringLiteral("one.dll"));
        QVERIFY(IconLibraryWriter::write(library, {Qt::red}));
        run = oskern({library, QStringLiteral("0"), QStringLiteral("16"), QStringLiteral("16"),
                      file(QStringLiteral("no/such/folder/x.png"))});
        QCOMPARE(run.code, 1);
        QVERIFY(run.output.contains(QStringLiteral("cannot write")));
    }

    void onlyTheFirstLanguageIsRead()
    {
        const QList<QColor> colours = IconLibraryWriter::statusColours();
        IconLibraryReader reader(IconLibraryWriter::library(colours, 16, 3));
        QVERIFY2(reader.isValid(), qPrintable(reader.errorString()));
        QCOMPARE(reader.groupCount(), colours.size());
        for (int index = 0; index < colours.size(); ++index)
            QCOMPARE(reader.icon(index, QSize(16, 16)).pixelColor(8, 8), colours.at(index));
    }

    void directoriesReachedTwiceAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray library = IconLibraryWriter::library(IconLibraryWriter::statusColours());
        // The root's icon type entry, and the first icon name entry, in the resource section.
        const int iconType = 0x200 + 16 + 4;
        const int firstName = 0x200 + 16 + 2 * 8 + 16 + 4;
        const quint32 iconNames = 0x80000000u | (16 + 2 * 8);
        QTest::newRow("type entry back to the root") << withValue(library, iconType, 0x80000000u);
        QTest::newRow("name entry to its own directory") << withValue(library, firstName, iconNames);
        QTest::newRow("two types, one name directory") << withValue(library, iconType + 8, iconNames);
        QTest::newRow("every entry shared") << IconLibraryWriter::sharedDirectories(3);
    }

    void directoriesReachedTwiceAreRefused()
    {
        QFETCH(QByteArray, content);
        IconLibraryReader reader(content);
        QVERIFY(!reader.isValid());
        QVERIFY2(reader.errorString().contains(QStringLiteral("reached twice")), qPrintable(reader.errorString()));
        QVERIFY(reader.icon(0, QSize(16, 16)).isNull());
    }

    void aLargeCraftedLibraryThroughTheProgram()
    {
        // A megabyte of directory entries that all lead to the same two directories.
        const QString library = file(QStringLiteral("crafted.dll"));
        const QString png = file(QStringLiteral("crafted.png"));
        QVERIFY(writeBytes(library, IconLibraryWriter::sharedDirectories(43690)));
        const Run run = oskern({library, QStringLiteral("0"), QStringLiteral("16"), QStringLiteral("16"), png});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(QStringLiteral("reached twice")), qPrintable(run.output));
        QVERIFY(!QFile::exists(png));
    }

    void theNumberOfResourcesIsCapped_data()
    {
        QTest::addColumn<int>("colours");
        QTest::addColumn<bool>("read");
        // One image and one group a colour.
        QTest::newRow("at the cap") << 32768 << true;
        QTest::newRow("over the cap") << 32769 << false;
    }

    void theNumberOfResourcesIsCapped()
    {
        QFETCH(int, colours);
        QFETCH(bool, read);
        QList<QColor> palette;
        for (int i = 0; i < colours; ++i)
            palette << QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u);
        IconLibraryReader reader(IconLibraryWriter::library(palette, 1));
        QCOMPARE(reader.isValid(), read);
        if (read) {
            QCOMPARE(reader.groupCount(), colours);
            QCOMPARE(reader.icon(colours - 1, QSize(1, 1)).pixelColor(0, 0), palette.last());
        } else {
            QVERIFY2(reader.errorString().contains(QStringLiteral("more than 65536")),
                     qPrintable(reader.errorString()));
        }
    }

    void everyTruncationIsRefused()
    {
        const QByteArray library = IconLibraryWriter::library(IconLibraryWriter::statusColours());
        const int used = usedLength(library);
        for (int length = 0; length < used; length += 7) {
            IconLibraryReader reader(library.left(length));
            for (int index = 0; index < 7; ++index) {
                const QImage image = reader.icon(index, QSize(16, 16));
                QVERIFY2(image.isNull(), qPrintable(QStringLiteral("length %1").arg(length)));
                QVERIFY(!reader.errorString().isEmpty());
            }
        }
    }

    void seededMutationsNeverCrash()
    {
        const QByteArray library = IconLibraryWriter::library(IconLibraryWriter::statusColours());
        const int headers = 0x200 + 16 + 2 * 8 + 2 * (16 + 7 * 8) + 14 * (16 + 8 + 16);
        QRandomGenerator random(20240415);
        int refused = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray mutated = library;
            const int changes = 1 + int(random.bounded(4));
            for (int c = 0; c < changes; ++c) {
                // Mostly the headers and directories, where offsets live; now and then the data.
                const int at = random.bounded(4) == 0 ? int(random.bounded(mutated.size()))
                                                      : int(random.bounded(headers));
                mutated[at] = char(random.bounded(256));
            }
            IconLibraryReader reader(mutated);
            const int index = int(random.bounded(8));
            const QImage image = reader.icon(index, QSize(16, 16));
            if (image.isNull()) {
                QVERIFY(!reader.errorString().isEmpty());
                ++refused;
            } else {
                QCOMPARE(image.size(), QSize(16, 16));
            }
        }
        // The mutations reach the structures: a good part of them must be refused.
        QVERIFY(refused > 300);
    }

    void mutatedLibrariesThroughTheProgram()
    {
        const QByteArray library = IconLibraryWriter::library(IconLibraryWriter::statusColours());
        QRandomGenerator random(7);
        for (int round = 0; round < 6; ++round) {
            QByteArray mutated = library;
            // Offsets of the resource directory entries, pointed far away.
            const int at = 0x200 + int(random.bounded(0x100));
            qToLittleEndian<quint32>(0x7ffffff0u + random.bounded(16u), mutated.data() + at);
            const QString path = file(QStringLiteral("mutated%1.dll").arg(round));
            const QString png = file(QStringLiteral("mutated%1.png").arg(round));
            QVERIFY(writeBytes(path, mutated));
            const Run run = oskern({path, QString::number(round), QStringLiteral("16"),
                                    QStringLiteral("16"), png});
            QCOMPARE(run.status, QProcess::NormalExit);
            QVERIFY(run.code == 0 || run.code == 1);
            QCOMPARE(run.code == 0, QImage(png).size() == QSize(16, 16));
            if (run.code == 1)
                QVERIFY(!run.output.trimmed().isEmpty());
        }
    }
};

HOLLET_TEST_MAIN(TestOskern)
#include "tst_oskern.moc"
