// Protocol icon preparation with the real icon extraction program: status images and chat
// icons in the profile's copy of the skin, written once; a library with too few icons; a
// program that is missing or never ends.

#include <QtTest>

#include <baseutils.h>

#include "SkinUtils/skinxmlparser.h"
#include "iconextractor.h"
#include "iconlibrarywriter.h"
#include "logcapture.h"
#include "skinscratch.h"
#include "testmain.h"

namespace {

// The status names in the order of the library's icons: the image for name i must carry colour i.
const QStringList statusNames{"available", "offline", "away", "extended_away",
                              "invisible", "unavailable", "dnd"};

// Only files, sorted by name, so they can be compared with sorted lists.
QStringList files(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files, QDir::Name);
}

QColor colourOf(const QString &png)
{
    const QImage image(png);
    // A picture that cannot be loaded gives an invalid colour, which matches none of the library's
    // colours.
    return image.isNull() ? QColor() : image.pixelColor(8, 8);
}

} // namespace

class TestIconExtraction : public QObject
{
    Q_OBJECT

private:
    // The skin in the data directory, holding the library.
    QString skin;
    // Where the profile's copy of the skin is expected to receive the extracted images.
    QString copy;

    // A skin "blue" in the scratch data directory with a protocol folder holding an icon
    // library of the given colours; sets the reader's path to it.
    void prepare(const SkinScratch &scratch, SkinXMLParser &reader, const QList<QColor> &colours,
                 const QString &protocol = QStringLiteral("xmpp"))
    {
        skin = scratch.dataDir() + QStringLiteral("/skins/blue/");
        copy = scratch.profileDir() + QStringLiteral("/data/skins/blue/");
        // The protocol folder is always made. With no colours no library is written, for cases
        // whose images are put in place by hand.
        QVERIFY(QDir().mkpath(skin + QStringLiteral("protocols/") + protocol));
        if (!colours.isEmpty())
            QVERIFY(IconLibraryWriter::write(skin + QStringLiteral("protocols/") + protocol + QStringLiteral("/icons.dll"),
                                             colours));
        reader.setPath(skin);
    }

    QString status(const QString &protocol = QStringLiteral("xmpp")) const
    {
        return copy + QStringLiteral("protocols/") + protocol + QLatin1Char('/');
    }

    QString chat(const QString &protocol = QStringLiteral("xmpp")) const
    {
        // Chat icons live apart from the status images, under css/img/protocols/<protocol>/.
        return copy + QStringLiteral("css/img/protocols/") + protocol + QLatin1Char('/');
    }

private slots:
    // QtTest runs this before every test. It restores the default program and a 30 s wait so that
    // a test's settings do not leak into the next.
    void init()
    {
        IconExtractor::setProgram(QString());
        IconExtractor::setWaitTime(30000);
    }

    void statusImagesAndChatIcons()
    {
        SkinScratch scratch;
        SkinXMLParser reader;
        const QList<QColor> colours = IconLibraryWriter::statusColours();
        prepare(scratch, reader, colours);
        reader.extractAllIcons();

        // Two files per status, 14 in all: the plain image and a "_description" copy, both in the
        // status's colour.
        QStringList expected;
        for (const QString &name : statusNames)
            expected << name + QStringLiteral(".png") << name + QStringLiteral("_description.png");
        expected.sort();
        QCOMPARE(files(status()), expected);
        for (int index = 0; index < statusNames.size(); ++index) {
            QCOMPARE(colourOf(status() + statusNames.at(index) + QStringLiteral(".png")), colours.at(index));
            QCOMPARE(colourOf(status() + statusNames.at(index) + QStringLiteral("_description.png")),
                     colours.at(index));
        }
        // Five chat icons are made from the status colours. Plain and offline use index 1
        // (offline), busy uses 2 (away), online uses 0 (available) and invisible uses 4
        // (invisible).
        const QMap<QString, QColor> chatIcons{
            {QStringLiteral("chat_xmpp.png"), colours.at(1)},
            {QStringLiteral("chat_xmpp_offline.png"), colours.at(1)},
            {QStringLiteral("chat_xmpp_busy.png"), colours.at(2)},
            {QStringLiteral("chat_xmpp_online.png"), colours.at(0)},
            {QStringLiteral("chat_xmpp_invisible.png"), colours.at(4)}};
        // QMap keys come out sorted, matching the name order of files().
        QCOMPARE(files(chat()), chatIcons.keys());
        for (auto it = chatIcons.cbegin(); it != chatIcons.cend(); ++it)
            QCOMPARE(colourOf(chat() + it.key()), it.value());

        // A second call finds everything in place: a library of other colours changes nothing.
        QVERIFY(IconLibraryWriter::write(skin + QStringLiteral("protocols/xmpp/icons.dll"),
                                         QVector<QColor>(7, Qt::black).toList()));
        reader.extractAllIcons();
        QCOMPARE(colourOf(status() + QStringLiteral("available.png")), colours.at(0));
        QCOMPARE(colourOf(chat() + QStringLiteral("chat_xmpp_online.png")), colours.at(0));
    }

    void firstLibraryInNameOrder()
    {
        SkinScratch scratch;
        SkinXMLParser reader;
        // Two libraries of different colours: "A.DLL" sorts before "b.dll" and wins, and its
        // upper-case extension is still recognised.
        prepare(scratch, reader, QVector<QColor>(7, Qt::red).toList());
        QVERIFY(QFile::rename(skin + QStringLiteral("protocols/xmpp/icons.dll"),
                              skin + QStringLiteral("protocols/xmpp/b.dll")));
        QVERIFY(IconLibraryWriter::write(skin + QStringLiteral("protocols/xmpp/A.DLL"), QVector<QColor>(7, Qt::cyan).toList()));
        reader.extractAllIcons();
        QCOMPARE(colourOf(status() + QStringLiteral("dnd.png")), QColor(Qt::cyan));
    }

    void tooFewIconsStopsAtTheFirstFailure()
    {
        SkinScratch scratch;
        SkinXMLParser reader;
        // The library has only three icons, for available, offline and away.
        const QList<QColor> colours = IconLibraryWriter::statusColours().mid(0, 3);
        prepare(scratch, reader, colours);
        QVERIFY(SkinScratch::writeImage(status() + QStringLiteral("offline_description.png"), QSize(3, 3)));

        LogCapture log;
        // The extractor is run directly here. On failure it returns no icons but leaves the images
        // made before the failing index.
        const IconExtractor extractor(QDir(status()), skin + QStringLiteral("protocols/xmpp/icons.dll"));
        QVERIFY(extractor.getIcons().isEmpty());
        QCOMPARE(files(status()),
                 (QStringList{"available.png", "available_description.png", "away.png",
                              "away_description.png", "offline.png", "offline_description.png"}));
        // An existing description copy is never replaced.
        QCOMPARE(QImage(status() + QStringLiteral("offline_description.png")).size(), QSize(3, 3));
        QCOMPARE(log.matching(QStringLiteral("holds 3 icons")).size(), 1);

        // The partial set counts as extracted; the chat icons come from what is there.
        reader.extractAllIcons();
        QCOMPARE(log.matching(QStringLiteral("Extracting icons")).size(), 1);
        QCOMPARE(files(chat()),
                 (QStringList{"chat_xmpp.png", "chat_xmpp_busy.png", "chat_xmpp_invisible.png",
                              "chat_xmpp_offline.png", "chat_xmpp_online.png"}));
        // Invisible falls back to the offline image, since neither unavailable nor dnd exists;
        // busy comes from away.
        QCOMPARE(colourOf(chat() + QStringLiteral("chat_xmpp_invisible.png")), colours.at(1));
        QCOMPARE(colourOf(chat() + QStringLiteral("chat_xmpp_busy.png")), colours.at(2));
    }

    void missingProgram()
    {
        SkinScratch scratch;
        SkinXMLParser reader;
        prepare(scratch, reader, IconLibraryWriter::statusColours());
        IconExtractor::setProgram(scratch.dataDir() + QStringLiteral("/nowhere/Oskern.exe"));
        LogCapture log;
        reader.extractAllIcons();
        // The failed start is logged once, not per icon. Both folders are still created, empty.
        QCOMPARE(log.matching(QStringLiteral("did not start")).size(), 1);
        QVERIFY(QFileInfo(status()).isDir());
        QCOMPARE(files(status()), QStringList());
        QVERIFY(QFileInfo(chat()).isDir());
        QCOMPARE(files(chat()), QStringList());

        // Both are tried again once the program is there.
        IconExtractor::setProgram(QString());
        reader.extractAllIcons();
        // The retry yields all 14 status images and 5 chat icons.
        QCOMPARE(files(status()).size(), 14);
        QCOMPARE(files(chat()).size(), 5);
    }

    void hangingProgramIsStopped()
    {
        SkinScratch scratch;
        SkinXMLParser reader;
        prepare(scratch, reader, IconLibraryWriter::statusColours());
        const QString starts = scratch.dataDir() + QStringLiteral("/starts.txt");
        const QString program = scratch.dataDir() + QStringLiteral("/hang.sh");
        // The script appends one line per start to a record file, then sleeps for a minute.
        QVERIFY(SkinScratch::write(program, QStringLiteral("#!/bin/sh\necho started >> '%1'\nexec sleep 60\n")
                                                .arg(starts)
                                                .toUtf8()));
        // The script needs the execute permission to be started at all.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
        IconExtractor::setProgram(program);
        // A 300 ms wait makes the stop come quickly.
        IconExtractor::setWaitTime(300);
        LogCapture log;
        QElapsedTimer elapsed;
        elapsed.start();
        reader.extractAllIcons();
        QCOMPARE(log.matching(QStringLiteral("overran")).size(), 1);
        QFile record(starts);
        QVERIFY(record.open(QIODevice::ReadOnly));
        // A single line shows the program was started once.
        QCOMPARE(record.readAll(), QByteArray("started\n"));
        QCOMPARE(files(status()), QStringList());
        // One run was waited for, not seven (nor the program's own minute).
        QVERIFY(elapsed.elapsed() < 20000);
    }

    void preparationCases()
    {
        SkinScratch scratch;
        SkinXMLParser reader;
        // This protocol folder has no library; with only a text file in it, no folder is made in
        // the copy.
        prepare(scratch, reader, {}, QStringLiteral("nolibrary"));
        QVERIFY(SkinScratch::write(skin + QStringLiteral("protocols/nolibrary/readme.txt"), "x"));
        // Made some other way: the chat icon pass still uses it.
        QVERIFY(SkinScratch::writeImage(status(QStringLiteral("made")) + QStringLiteral("offline.png")));
        QVERIFY(QDir().mkpath(skin + QStringLiteral("protocols/made")));
        // Counts as extracted through any image; no named image to copy.
        QVERIFY(QDir().mkpath(skin + QStringLiteral("protocols/gif")));
        QVERIFY(IconLibraryWriter::write(skin + QStringLiteral("protocols/gif/x.dll"), {Qt::red}));
        QVERIFY(SkinScratch::write(status(QStringLiteral("gif")) + QStringLiteral("other.gif"), "GIF89a"));
        // A chat icon folder that holds anything is left alone.
        QVERIFY(QDir().mkpath(skin + QStringLiteral("protocols/busy")));
        QVERIFY(SkinScratch::writeImage(status(QStringLiteral("busy")) + QStringLiteral("away.png")));
        QVERIFY(SkinScratch::write(chat(QStringLiteral("busy")) + QStringLiteral("notes.txt"), "x"));

        reader.extractAllIcons();
        QVERIFY(!QFileInfo::exists(status(QStringLiteral("nolibrary"))));
        QVERIFY(!QFileInfo::exists(chat(QStringLiteral("nolibrary"))));
        // Chat icons come from the offline image written by hand: the plain one, offline, and
        // invisible through the offline fallback.
        QCOMPARE(files(chat(QStringLiteral("made"))),
                 (QStringList{"chat_made.png", "chat_made_invisible.png", "chat_made_offline.png"}));
        // The GIF already in the copy counts as extraction, so the one-colour library is not used
        // and the chat folder stays empty.
        QCOMPARE(files(status(QStringLiteral("gif"))), QStringList{QStringLiteral("other.gif")});
        QVERIFY(QFileInfo(chat(QStringLiteral("gif"))).isDir());
        QCOMPARE(files(chat(QStringLiteral("gif"))), QStringList());
        QCOMPARE(files(chat(QStringLiteral("busy"))), QStringList{QStringLiteral("notes.txt")});
    }

    void invisibleIconFallsBack_data()
    {
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QString>("source");
        // The invisible icon is taken from unavailable, then dnd, then offline.
        QTest::newRow("unavailable before dnd") << QStringList{"unavailable", "dnd", "offline"} << "unavailable";
        QTest::newRow("dnd before offline") << QStringList{"dnd", "offline"} << "dnd";
        QTest::newRow("offline last") << QStringList{"offline"} << "offline";
        QTest::newRow("none") << QStringList{"available"} << QString();
    }

    void invisibleIconFallsBack()
    {
        QFETCH(QStringList, images);
        QFETCH(QString, source);
        SkinScratch scratch;
        SkinXMLParser reader;
        prepare(scratch, reader, {}, QStringLiteral("p"));
        // Image i is written i + 1 pixels wide, so the invisible icon's width shows which image it
        // was copied from.
        for (int i = 0; i < images.size(); ++i)
            QVERIFY(SkinScratch::writeImage(status(QStringLiteral("p")) + images.at(i) + QStringLiteral(".png"),
                                            QSize(i + 1, 1)));
        reader.extractAllIcons();
        const QString invisible = chat(QStringLiteral("p")) + QStringLiteral("chat_p_invisible.png");
        QCOMPARE(QFileInfo::exists(invisible), !source.isEmpty());
        if (!source.isEmpty())
            QCOMPARE(QImage(invisible).width(), images.indexOf(source) + 1);
    }

    void skinOutsideTheDataDirectory()
    {
        SkinScratch scratch;
        QTemporaryDir elsewhere;
        SkinXMLParser reader;
        const QString outside = elsewhere.path() + QStringLiteral("/blue/");
        QVERIFY(QDir().mkpath(outside + QStringLiteral("protocols/xmpp")));
        QVERIFY(IconLibraryWriter::write(outside + QStringLiteral("protocols/xmpp/icons.dll"),
                                         IconLibraryWriter::statusColours()));
        reader.setPath(outside);
        reader.extractAllIcons();
        // The copy of a skin outside the data directory goes under the profile's data folder
        // followed by the skin's full path.
        QCOMPARE(files(scratch.profileDir() + QStringLiteral("/data/") + outside
                       + QStringLiteral("/protocols/xmpp")).size(),
                 14);
    }

    void withoutProfileNothingIsWritten()
    {
        // The scratch is made without an open profile. Extraction only logs that and writes
        // nothing, not even the data folder.
        SkinScratch scratch(false);
        SkinXMLParser reader;
        prepare(scratch, reader, IconLibraryWriter::statusColours());
        LogCapture log;
        reader.extractAllIcons();
        QCOMPARE(log.matching(QStringLiteral("No profile is open")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("Extracting icons")).size(), 0);
        QVERIFY(!QFileInfo::exists(scratch.profileDir() + QStringLiteral("/data")));
    }

    void noProtocolsNothingIsCreated()
    {
        SkinScratch scratch;
        SkinXMLParser reader;
        // A skin with no protocols folder leaves the profile without a data folder.
        reader.setPath(scratch.dataDir() + QStringLiteral("/skins/bare/"));
        QVERIFY(QDir().mkpath(scratch.dataDir() + QStringLiteral("/skins/bare")));
        reader.extractAllIcons();
        QVERIFY(!QFileInfo::exists(scratch.profileDir() + QStringLiteral("/data")));
    }
};

HOLLET_TEST_MAIN(TestIconExtraction)
#include "tst_iconextraction.moc"
