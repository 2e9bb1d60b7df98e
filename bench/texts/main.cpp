// Outside texts and files at sizes from 100 KB to 1 MB: escaping, unescaping and sanitising
// runs of "&", the banner placement behind "<div" openings that never end, a community
// link encoded level upon level, and icon libraries whose directories share their entries.
// Each line gives the size, the figure, the cost per byte, the floor (one plain pass of the
// same kind over the same input) and the ratio; a linear case keeps its cost per byte.
// Goals: escaping 1 MB of "&" under 50 ms; a crafted 1 MB icon library read in under 1 s;
// every case linear.
// Usage: bench-texts [case name part] [sizes in KB ...]

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <baseutils.h>
#include <htmlsanitizer.h>

#include "TreeView/communityitem.h"
#include "htmlparser.h"
#include "iconlibraryreader.h"
#include "iconlibrarywriter.h"
#include "recordingactionhelper.h"

namespace {

constexpr int rounds = 3;

using Step = std::function<void()>;
// Makes the input of about the given number of bytes and returns the step that uses it.
using Maker = std::function<Step(int bytes)>;

struct Case
{
    const char *name;
    Maker figure;
    Maker floor;
};

// The fastest of several runs, in milliseconds.
double best(const Step &step)
{
    double fastest = 1e12;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

// A text of about the given size, one byte a character as in UTF-8, made of the piece
// repeated.
QString repeated(const QString &piece, int bytes)
{
    return piece.repeated(std::max(1, bytes / piece.size()));
}

// Escaping's floor: every "&" replaced in one pass.
Step replaceAmpersands(const QString &text)
{
    return [text] { QString(text).replace(QLatin1Char('&'), QLatin1String("&amp;")); };
}

Step escaping(const QString &text)
{
    return [text] { BaseUtils::escapeHtmlString(text); };
}

// A page whose "<div" openings all come before the first ">", then as many closings, and
// the placeholder last.
QString unendedDivs(int bytes)
{
    const int divs = std::max(1, bytes / 10);
    return QStringLiteral("<html><head></head><body>") + QStringLiteral("<div").repeated(divs)
        + QLatin1Char('>') + QStringLiteral("</div>").repeated(divs)
        + QStringLiteral("<div id=\"advertbanner\"></div></body></html>");
}

// A link whose percent sign is encoded once more with every "25".
QString deepLink(int bytes)
{
    return QStringLiteral("http://a.example.org/%") + repeated(QStringLiteral("25"), bytes)
        + QStringLiteral("41");
}

QByteArray craftedLibrary(int bytes)
{
    // Three directories of eight bytes an entry.
    return IconLibraryWriter::sharedDirectories(std::min(65535, bytes / 24));
}

QByteArray wideLibrary(int bytes)
{
    // About 140 bytes a resource pair at one pixel.
    return IconLibraryWriter::library(QVector<QColor>(bytes / 140, Qt::blue).toList(), 1);
}

Step readLibrary(const QByteArray &library)
{
    return [library] {
        IconLibraryReader reader(library);
        reader.icon(0, QSize(16, 16));
    };
}

// Reading the library's bytes once: its zero bytes counted.
Step countZeros(const QByteArray &library)
{
    return [library] { library.count('\0'); };
}

const QList<Case> &cases()
{
    static const QList<Case> all = {
        {"escape &", [](int bytes) { return escaping(repeated(QStringLiteral("&"), bytes)); },
         [](int bytes) { return replaceAmpersands(repeated(QStringLiteral("&"), bytes)); }},
        {"escape &amp;", [](int bytes) { return escaping(repeated(QStringLiteral("&amp;"), bytes)); },
         [](int bytes) { return replaceAmpersands(repeated(QStringLiteral("&amp;"), bytes)); }},
        {"escape & and a lone surrogate",
         [](int bytes) { return escaping(repeated(QStringLiteral("&"), bytes) + QChar(0xd800)); },
         [](int bytes) { return replaceAmpersands(repeated(QStringLiteral("&"), bytes)); }},
        {"description &",
         [](int bytes) {
             const QString text = repeated(QStringLiteral("&"), bytes);
             return Step([text] { BaseUtils::escapeHtmlDescription(text); });
         },
         [](int bytes) { return replaceAmpersands(repeated(QStringLiteral("&"), bytes)); }},
        {"unescape &amp;",
         [](int bytes) {
             const QString text = repeated(QStringLiteral("&amp;"), bytes);
             return Step([text] { BaseUtils::unescapeHtmlString(text); });
         },
         [](int bytes) {
             const QString text = repeated(QStringLiteral("&amp;"), bytes);
             return Step([text] { QString(text).replace(QLatin1String("&amp;"), QLatin1String("&")); });
         }},
        {"sanitize &",
         [](int bytes) {
             const QString text = repeated(QStringLiteral("&"), bytes);
             return Step([text] { HtmlSanitizer::sanitize(text); });
         },
         [](int bytes) { return replaceAmpersands(repeated(QStringLiteral("&"), bytes)); }},
        {"sanitize <b> then </i>",
         [](int bytes) {
             const QString text = repeated(QStringLiteral("<b>"), bytes / 2)
                 + repeated(QStringLiteral("</i>"), bytes / 2);
             return Step([text] { HtmlSanitizer::sanitize(text); });
         },
         [](int bytes) {
             const QString text = repeated(QStringLiteral("<b>"), bytes / 2)
                 + repeated(QStringLiteral("</i>"), bytes / 2);
             return Step([text] { QString(text).replace(QLatin1Char('<'), QLatin1String("&lt;")); });
         }},
        {"sanitize unterminated <a href='",
         [](int bytes) {
             const QString text = repeated(QStringLiteral("<a href='"), bytes);
             return Step([text] { HtmlSanitizer::sanitize(text); });
         },
         [](int bytes) {
             const QString text = repeated(QStringLiteral("<a href='"), bytes);
             return Step([text] { QString(text).replace(QLatin1Char('<'), QLatin1String("&lt;")); });
         }},
        {"banner behind unended <div",
         [](int bytes) {
             const QString page = unendedDivs(bytes);
             return Step([page] {
                 HtmlParser parser(page);
                 parser.prepareAdvert(QStringLiteral("<b>ad</b>"));
                 if (!parser.setProperAdvert())
                     qFatal("the banner was not placed");
             });
         },
         [](int bytes) {
             const QString page = unendedDivs(bytes);
             return Step([page] { page.count(QLatin1Char('<')); });
         }},
        {"community link %2525...",
         [](int bytes) {
             const QUrl link(deepLink(bytes));
             return Step([link] {
                 CommunityItem row;
                 row.setLinkForBrowser(link);
                 RecordingActionHelper helper;
                 row.doubleClick(&helper);
             });
         },
         [](int bytes) {
             const QByteArray link = deepLink(bytes).toUtf8();
             return Step([link] { QUrl::fromPercentEncoding(link); });
         }},
        {"icon library, shared directories",
         [](int bytes) { return readLibrary(craftedLibrary(bytes)); },
         [](int bytes) { return countZeros(craftedLibrary(bytes)); }},
        {"icon library, distinct directories",
         [](int bytes) { return readLibrary(wideLibrary(bytes)); },
         [](int bytes) { return countZeros(wideLibrary(bytes)); }},
    };
    return all;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Refused links and libraries log a line each round: only the figures are of interest.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QStringList arguments = app.arguments().mid(1);
    const QString only = arguments.isEmpty() || arguments.first().toInt() > 0 ? QString()
                                                                                : arguments.takeFirst();
    QList<int> sizes;
    for (const QString &size : qAsConst(arguments))
        sizes << size.toInt() * 1024;
    const bool goals = sizes.isEmpty() && only.isEmpty();
    if (sizes.isEmpty())
        sizes = {100 * 1024, 250 * 1024, 500 * 1024, 1024 * 1024};

    for (const Case &one : cases()) {
        if (!QString::fromLatin1(one.name).contains(only))
            continue;
        std::printf("%s\n", one.name);
        for (const int bytes : qAsConst(sizes)) {
            const double figure = best(one.figure(bytes));
            const double floor = best(one.floor(bytes));
            std::printf("  %5d KB: %9.2f ms, %7.2f ns/byte; floor %7.2f ms, ratio %7.1f\n", bytes / 1024,
                        figure, figure * 1e6 / bytes, floor, figure / std::max(floor, 0.001));
            std::fflush(stdout);
        }
    }
    if (!goals)
        return 0;
    const double escape = best(escaping(repeated(QStringLiteral("&"), 1024 * 1024)));
    std::printf("goal: 1 MB of \"&\" escaped in %.2f ms (goal < 50 ms)\n", escape);
    const double library = best(readLibrary(craftedLibrary(1024 * 1024)));
    std::printf("goal: a crafted 1 MB icon library read in %.2f ms (goal < 1000 ms)\n", library);
    return 0;
}
