// Skins: a skin switch on a generated skin (3 windows x 100 controls, 4 icon lists x 100),
// status image look-ups that find no file, and the assembly of a 1 MB page.
// Goals: loading, checking and reading the icon lists and bookmarks within 3x of a bare
// QXmlStreamReader pass over the same files, and every control, size and image set read
// once in under 30 ms; 2,000 look-ups within 1.5x of 4,000 bare QFileInfo::exists calls and
// under 50 ms; the page within 8x of concatenating the same text and under 50 ms.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>
#include <QtCrypto>

#include <cstdio>


#include "SkinUtils/appbuttons.h"
#include "SkinUtils/appimages.h"
#include "SkinUtils/appsizes.h"
#include "SkinUtils/skinxmlparser.h"
#include "htmlparser.h"
#include "protocolstatusimage.h"
#include "skinscratch.h"

#include "../support/fastestrun.h"

namespace {

// 100 controls per window and 100 icons per list; each measured step is run 15 times and its
// fastest run kept.
constexpr int controls = 100;
constexpr int icons = 100;
constexpr int rounds = 15;

void write(const QString &path, const QByteArray &content)
{
    // Makes the parent directory first; any open failure or short write ends the program through
    // qFatal.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray window(const QString &name)
{
    // Builds one window element: ten size tags each set to 4, nine frame images under frame/, five
    // bookmark icons with widths, and 100 controls.
    QByteArray xml = "<" + name.toLatin1() + ">\n";
    const char *sizes[] = {"outerleft", "left", "outerright", "right", "outertop", "top",
                           "outerbottom", "bottom", "minwidth", "minheight"};
    for (const char *size : sizes)
        xml += QStringLiteral("<%1>4</%1>\n").arg(QLatin1String(size)).toLatin1();
    const char *images[] = {"mask", "leftimage", "rightimage", "topimage", "bottomimage",
                            "topleftimage", "toprightimage", "bottomleftimage", "bottomrightimage"};
    for (const char *image : images)
        xml += QStringLiteral("<%1>frame/%1.png</%1>\n").arg(QLatin1String(image)).toLatin1();
    for (const char *module : {"chat", "community", "mail", "rss", "blog"})
        xml += QStringLiteral("<%1bookmarkicon>%1.png</%1bookmarkicon><%1bookmarkiconwidth>32</%1bookmarkiconwidth>\n")
                   .arg(QLatin1String(module))
                   .toLatin1();
    xml += "<controls>\n";
    for (int i = 0; i < controls; ++i) {
        // For 3 this gives button3 at x position 3 with b3.png, b3_over.png and b3_pressed.png.
        xml += QStringLiteral("<button%1><relativeto>topleft</relativeto><xposition>%1</xposition>"
                              "<yposition>2</yposition><width>18</width><height>18</height>"
                              "<file>buttons/b%1.png</file><mouseoverfile>buttons/b%1_over.png</mouseoverfile>"
                              "<mousepressedfile>buttons/b%1_pressed.png</mousepressedfile></button%1>\n")
                   .arg(i)
                   .toLatin1();
    }
    xml += "</controls>\n</" + name.toLatin1() + ">\n";
    return xml;
}

QByteArray iconList()
{
    // A list of 100 icons named icon0 to icon99, each with an enabled and a disabled file.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<icons>\n";
    for (int i = 0; i < icons; ++i)
        xml += QStringLiteral("<icon><name>icon%1</name><enabled>i%1.png</enabled><disabled>i%1_off.png</disabled></icon>\n")
                   .arg(i)
                   .toLatin1();
    return xml + "</icons>\n";
}

// The 1 MB page: a head, 5,000 list rows, 100k spaces at tag marks, 10k divs and the
// banner placeholder last, as pieces to be joined.
QStringList pagePieces()
{
    QStringList pieces;
    pieces << QStringLiteral("<html>\n<head>\n<link rel=\"stylesheet\" href=\"css/a.css\">\n"
                             "<script src=\"js/a.js\"></script>\n</head>\n<body>\n"
                             "<div id=\"description_left_text\"><a href=\"#\">old</a></div>\n");
    for (int i = 0; i < 5000; ++i)
        pieces << QStringLiteral("<div class=\"row\" id=\"r%1\"><img src=\"status/available.png\">"
                                 "<span>Contact number %1 with a longer name and a description of the day</span></div>\n")
                      .arg(i);
    // 100,000 spaces: 20,000 tags written with five spaces each at their marks.
    for (int i = 0; i < 5000; ++i)
        pieces << QStringLiteral("< b>x< / b  ><i >y</ i>\n");
    // Ten thousand small nested divs add bulk without tag marks.
    for (int i = 0; i < 10000; ++i)
        pieces << QStringLiteral("<div><p>n</p></div>");
    // The banner placeholder goes last, so finding it takes a pass over the whole page.
    pieces << QStringLiteral("\n<div id=\"advertbanner\"></div>\n</body>\n</html>\n");
    return pieces;
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    // The skin reader's debug lines would only drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        // Debug lines are dropped; warnings and worse still reach stderr.
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // Scratch data and profile directories, with the profile open.
    const SkinScratch scratch;
    const QString data = scratch.dataDir();

    // The generated skin.
    const QString skin = data + QStringLiteral("/skins/generated/");
    const QString config = data + QStringLiteral("/config/skin/");
    // generated.xml holds two windows and configwindow.xml the third, giving the three windows
    // read later.
    write(skin + QStringLiteral("generated.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin>\n" + window(QStringLiteral("mainwindow"))
              + window(QStringLiteral("chatwindow")) + "</skin>\n");
    write(config + QStringLiteral("configwindow.xml"),
          "<?xml version=\"1.0\"?>\n<config>\n" + window(QStringLiteral("configwindow")) + "</config>\n");
    // The six files read by the bare pass: two window files and four icon lists.
    QStringList files{skin + QStringLiteral("generated.xml"), config + QStringLiteral("configwindow.xml")};
    for (const char *module : {"communityicons", "mailicons", "rssicons", "blogicons"}) {
        const QString list = skin + QLatin1String(module) + QStringLiteral("/iconslist.xml");
        write(list, iconList());
        files << list;
    }
    // One 8 by 8 image saved as all nine frame pieces in both folders, so every window's mask is
    // found.
    QImage piece(8, 8, QImage::Format_ARGB32);
    piece.fill(Qt::darkBlue);
    QDir().mkpath(skin + QStringLiteral("frame"));
    QDir().mkpath(config + QStringLiteral("frame"));
    for (const QString &folder : {skin, config})
        for (const char *image : {"mask", "leftimage", "rightimage", "topimage", "bottomimage", "topleftimage",
                                  "toprightimage", "bottomleftimage", "bottomrightimage"})
            piece.save(folder + QStringLiteral("frame/") + QLatin1String(image) + QStringLiteral(".png"));

    // 1. Skin switch.
    const double xmlFloor = fastestRun(rounds, [&files] {
        for (const QString &name : files) {
            QFile file(name);
            file.open(QIODevice::ReadOnly);
            QXmlStreamReader reader(&file);
            while (!reader.atEnd())
                reader.readNext();
        }
    });
    bool loaded = true;
    const double switching = fastestRun(rounds, [&] {
        SkinXMLParser reader;
        reader.setPath(skin);
        reader.loadFile(QStringLiteral("generated.xml"), skin);
        // loaded is ANDed across rounds, so a single failed round leaves it false and prints NOT
        // LOADED.
        loaded = reader.checkXML() && reader.loadAllIcons() && reader.loadBookmarkIcons()
            && reader.getBlogFilterIcons()->size() == icons && loaded;
    });
    // Loaded once outside timing, so the reading figure holds only the lookups.
    SkinXMLParser reader;
    reader.setPath(skin);
    reader.loadFile(QStringLiteral("generated.xml"), skin);
    int found = 0;
    // found expects 303: per window one mask and 100 buttons, for three windows.
    const double reading = fastestRun(rounds, [&] {
        found = 0;
        for (const QString &name : {QStringLiteral("mainwindow"), QStringLiteral("chatwindow"),
                                    QStringLiteral("configwindow")}) {
            // Returned objects belong to the caller and are deleted here.
            delete reader.getAllSizes(name);
            AppImages *images = reader.getAllImages(name);
            found += images->getMask() && !images->getMask()->isNull() ? 1 : 0;
            delete images;
            for (int i = 0; i < controls; ++i) {
                AppButtons *button = reader.getButtonProperties(name, QStringLiteral("button%1").arg(i));
                found += button ? 1 : 0;
                delete button;
            }
        }
    });
    std::printf("skin switch (load, check, icon lists, bookmarks): %.2f ms; bare XML pass: %.2f ms; "
                "ratio %.2f (goal 3)%s\n",
                switching, xmlFloor, switching / xmlFloor, loaded ? "" : " NOT LOADED");
    std::printf("every control, size and image set read once: %.2f ms (goal 30); %d of %d found\n",
                reading, found, 3 * (controls + 1));

    // 2. Status images that find no file.
    SkinXMLParser::getInstance()->setPath(data + QStringLiteral("/skins/empty/"));
    // Two exists calls per look-up, 4,000 for 2,000 look-ups, over protocols p0 to p6; any hit is
    // reported.
    const double existsFloor = fastestRun(rounds, [&] {
        int hits = 0;
        for (int i = 0; i < 4000; ++i)
            hits += QFileInfo::exists(data + QStringLiteral("/skins/empty//protocols/p%1/available.png").arg(i % 7))
                ? 1
                : 0;
        if (hits)
            std::printf("unexpected file\n");
    });
    qsizetype total = 0;
    const double lookups = fastestRun(rounds, [&] {
        // Covers protocols p0 to p6, states 0 to 9 and the flag set on every third call; total
        // keeps the results in use.
        for (int i = 0; i < 2000; ++i)
            total += ProtocolStatusImage::getImagePath(QStringLiteral("p%1").arg(i % 7),
                                                       Protocol::State(i % 10), i % 3 == 0)
                         .size();
    });
    std::printf("2,000 status images without files: %.2f ms (goal 50); 4,000 exists calls: %.2f ms; "
                "ratio %.2f (goal 1.5)\n",
                lookups, existsFloor, lookups / existsFloor);

    // 3. Page assembly.
    const QStringList pieces = pagePieces();
    QString page;
    const double concatenation = fastestRun(rounds, [&] {
        // Cleared each round, so every round joins the pieces from empty.
        page.clear();
        for (const QString &part : pieces)
            page += part;
    });
    // Joined once outside timing; each assembly round starts its parser from this text.
    const QString text = pieces.join(QString());
    int assembled = 0;
    const double assembly = fastestRun(rounds, [&] {
        HtmlParser parser(text);
        parser.addScriptAndCss(skin);
        parser.replace(QStringLiteral("css/"), skin);
        parser.setDescription(QStringLiteral("<b>Opis</b>"));
        parser.prepareAdvert(QStringLiteral("<a href=\"https://ads.example/\">Reklama</a>"));
        // -1 when the banner cannot be set, which prints BANNER NOT PLACED.
        assembled = parser.setProperAdvert() ? parser.getContent().size() : -1;
    });
    std::printf("assembling a %.2f MB page: %.2f ms (goal 50); concatenation: %.2f ms; ratio %.2f "
                "(goal 8)%s\n",
                text.size() / 1048576.0, assembly, concatenation, assembly / concatenation,
                assembled > 0 ? "" : " BANNER NOT PLACED");

    return 0;
}
