// Outside texts and files at sizes from 100 KB to 1 MB: escaping, unescaping and sanitising
// runs of "&", titles made of named references (unknown, known, "&amp;"), the banner
// placement behind "<div" openings that never end, a community link encoded level upon
// level, icon libraries whose directories share their entries, a blog row's excerpt of a line
// break's start followed by a run of blanks or slashes, and a tooltip of status line breaks.
// Each line gives the size, the figure, the cost per byte, the floor (one plain pass of the
// same kind over the same input; for the blog excerpt a plain copy) and the ratio; a linear
// case keeps its cost per byte.
// Goals: escaping 1 MB of "&" under 50 ms; a crafted 1 MB icon library read in under 1 s;
// the blog excerpt of "&lt;br" and 1 Mi blanks, or slashes, under 30 ms, its cost per
// character at 1 Mi within 2x that at 64 Ki; the tooltip of 8 Mi "<br/>" under 300 ms, its
// cost per character at 8 Mi within 2x that at 1 Mi; 1 MB of titles of "&zz;", and of
// "&eacute;", each sanitised within 3x 1 MB of titles of "&amp;"; every case linear.
// Usage: bench-texts [case name part] [sizes in KB ...]

#include <QApplication>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <baseutils.h>
#include <htmlsanitizer.h>

#include "TreeView/communityitem.h"
#include "TreeView/entrytext.h"
#include "htmlparser.h"
#include "iconlibraryreader.h"
#include "iconlibrarywriter.h"
#include "recordingactionhelper.h"

#include "../support/fastestrun.h"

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

// A case whose figure and floor each work on the input made anew for the size.
template <typename Input>
Case inputCase(const char *name, std::function<Input(int bytes)> input,
               std::function<void(const Input &)> figure, std::function<void(const Input &)> floor)
{
    const auto maker = [input](std::function<void(const Input &)> work) {
        return [input, work](int bytes) {
            const Input made = input(bytes);
            return Step([made, work] { work(made); });
        };
    };
    return {name, maker(figure), maker(floor)};
}

// A text of about the given size, one byte a character as in UTF-8, made of the piece
// repeated.
QString repeated(const QString &piece, int bytes)
{
    return piece.repeated(std::max(1, bytes / piece.size()));
}

QString ampersands(int bytes)
{
    return repeated(QStringLiteral("&"), bytes);
}

QString references(int bytes)
{
    return repeated(QStringLiteral("&amp;"), bytes);
}

QString ampersandsThenALoneSurrogate(int bytes)
{
    return ampersands(bytes) + QChar(0xd800);
}

// Openings of one tag, then closings of another that was never opened.
QString openingsThenStrayClosings(int bytes)
{
    return repeated(QStringLiteral("<b>"), bytes / 2) + repeated(QStringLiteral("</i>"), bytes / 2);
}

QString unterminatedLinks(int bytes)
{
    return repeated(QStringLiteral("<a href='"), bytes);
}

// Images whose titles are all the one reference, each title about as long as a tag may be:
// every reference is decoded, or looked up in HTML's table and found or not.
QString titlesOf(const QString &reference, int bytes)
{
    const QString image = QStringLiteral("<img src=http://a.example.org/a.png title=\"")
        + reference.repeated(1680 / reference.size()) + QStringLiteral("\">");
    return repeated(image, bytes);
}

QString titlesOfUnknownNames(int bytes)
{
    return titlesOf(QStringLiteral("&zzzzz;"), bytes);
}

QString titlesOfShortUnknownNames(int bytes)
{
    return titlesOf(QStringLiteral("&zz;"), bytes);
}

QString titlesOfAKnownName(int bytes)
{
    return titlesOf(QStringLiteral("&eacute;"), bytes);
}

QString titlesOfEscapedAmpersands(int bytes)
{
    return titlesOf(QStringLiteral("&amp;"), bytes);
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
QUrl deepLink(int bytes)
{
    return QUrl(QStringLiteral("http://a.example.org/%") + repeated(QStringLiteral("25"), bytes)
                + QStringLiteral("41"));
}

// The start of an escaped line break, then the run that may still lead to its end.
QString breakThenBlanks(int bytes)
{
    return QStringLiteral("&lt;br") + QString(bytes, QLatin1Char(' '));
}

QString breakThenSlashes(int bytes)
{
    return QStringLiteral("&lt;br") + QString(bytes, QLatin1Char('/'));
}

QString lineBreaks(int bytes)
{
    return repeated(QStringLiteral("<br/>"), bytes);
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

void escape(const QString &text)
{
    BaseUtils::escapeHtmlString(text);
}

void describe(const QString &text)
{
    BaseUtils::escapeHtmlDescription(text);
}

void unescape(const QString &text)
{
    BaseUtils::unescapeHtmlString(text);
}

void sanitize(const QString &text)
{
    HtmlSanitizer::sanitize(text);
}

// A blog row's excerpt.
void blogExcerpt(const QString &body)
{
    EntryText::excerptOfRawBody(body, 390, true);
}

void tooltip(const QString &description)
{
    BaseUtils::unescapeHtmlDescription(description);
}

void placeBanner(const QString &page)
{
    HtmlParser parser(page);
    parser.prepareAdvert(QStringLiteral("<b>ad</b>"));
    if (!parser.setProperAdvert())
        qFatal("the banner was not placed");
}

// The link as an event brings it, then a double click on its row.
void openLink(const QUrl &link)
{
    CommunityItem row;
    row.setLinkForBrowser(link);
    RecordingActionHelper helper;
    row.doubleClick(&helper);
}

void readLibrary(const QByteArray &library)
{
    IconLibraryReader reader(library);
    reader.icon(0, QSize(16, 16));
}

// The floors: one plain pass over the input.
void replaceAmpersands(const QString &text)
{
    QString(text).replace(QLatin1Char('&'), QLatin1String("&amp;"));
}

void replaceReferences(const QString &text)
{
    QString(text).replace(QLatin1String("&amp;"), QLatin1String("&"));
}

void replaceLessThan(const QString &text)
{
    QString(text).replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

void copy(const QString &text)
{
    QString(text.constData(), text.size());
}

void replaceSlashes(const QString &text)
{
    QString(text).replace(QLatin1Char('/'), QLatin1Char(' '));
}

void countLessThan(const QString &text)
{
    text.count(QLatin1Char('<'));
}

void decodeOnce(const QUrl &link)
{
    QUrl::fromPercentEncoding(link.toString().toUtf8());
}

void countZeros(const QByteArray &library)
{
    library.count('\0');
}

const QList<Case> &cases()
{
    static const QList<Case> all = {
        inputCase<QString>("escape &", ampersands, escape, replaceAmpersands),
        inputCase<QString>("escape &amp;", references, escape, replaceAmpersands),
        inputCase<QString>("escape & and a lone surrogate", ampersandsThenALoneSurrogate, escape,
                           replaceAmpersands),
        inputCase<QString>("description &", ampersands, describe, replaceAmpersands),
        inputCase<QString>("unescape &amp;", references, unescape, replaceReferences),
        inputCase<QString>("sanitize &", ampersands, sanitize, replaceAmpersands),
        inputCase<QString>("sanitize <b> then </i>", openingsThenStrayClosings, sanitize, replaceLessThan),
        inputCase<QString>("sanitize unterminated <a href='", unterminatedLinks, sanitize, replaceLessThan),
        inputCase<QString>("sanitize titles of unknown &names;", titlesOfUnknownNames, sanitize,
                           replaceAmpersands),
        inputCase<QString>("sanitize titles of &zz;", titlesOfShortUnknownNames, sanitize,
                           replaceAmpersands),
        inputCase<QString>("sanitize titles of &eacute;", titlesOfAKnownName, sanitize,
                           replaceAmpersands),
        inputCase<QString>("sanitize titles of &amp;", titlesOfEscapedAmpersands, sanitize,
                           replaceAmpersands),
        inputCase<QString>("banner behind unended <div", unendedDivs, placeBanner, countLessThan),
        inputCase<QUrl>("community link %2525...", deepLink, openLink, decodeOnce),
        inputCase<QByteArray>("icon library, shared directories", craftedLibrary, readLibrary, countZeros),
        inputCase<QByteArray>("icon library, distinct directories", wideLibrary, readLibrary, countZeros),
        inputCase<QString>("blog excerpt, &lt;br then blanks", breakThenBlanks, blogExcerpt, copy),
        inputCase<QString>("blog excerpt, &lt;br then slashes", breakThenSlashes, blogExcerpt, copy),
        inputCase<QString>("tooltip of <br/>", lineBreaks, tooltip, replaceSlashes),
    };
    return all;
}

const Case &caseNamed(const char *name)
{
    return *std::find_if(cases().cbegin(), cases().cend(),
                         [name](const Case &known) { return qstrcmp(known.name, name) == 0; });
}

// Two cases at the same size: the figure of each, and the ratio of the first to the second.
void ratioGoal(const char *what, const char *caseName, const char *floorName, int bytes,
               double goal)
{
    const double figure = fastestRun(rounds, caseNamed(caseName).figure(bytes));
    const double floor = fastestRun(rounds, caseNamed(floorName).figure(bytes));
    std::printf("goal: %s in %.2f ms, %s in %.2f ms: ratio %.2f (goal <= %.0f)\n", what, figure,
                floorName, floor, figure / std::max(floor, 0.001), goal);
}

struct Size
{
    int bytes;
    const char *name;
};

// A case at a small and a large size: the time at the large one, and the cost per character
// (one byte each) of the figure and of the floor at both. Linear: the figure's cost at the
// large size within 2x that at the small one.
void linearGoal(const char *what, const char *caseName, Size small, Size large, double goalMs)
{
    const Case *const one = &caseNamed(caseName);
    const auto perByte = [](double ms, Size size) { return ms * 1e6 / size.bytes; };
    const double largeTime = fastestRun(rounds, one->figure(large.bytes));
    const double smallCost = perByte(fastestRun(rounds, one->figure(small.bytes)), small);
    const double largeCost = perByte(largeTime, large);
    const double smallFloor = perByte(fastestRun(rounds, one->floor(small.bytes)), small);
    const double largeFloor = perByte(fastestRun(rounds, one->floor(large.bytes)), large);
    std::printf("goal: %s in %.2f ms (goal < %.0f ms); %.2f ns/character at %s, %.2f at %s, ratio %.2f "
                "(goal <= 2); floor %.2f and %.2f ns/character\n",
                what, largeTime, goalMs, smallCost, small.name, largeCost, large.name, largeCost / smallCost,
                smallFloor, largeFloor);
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
            const double figure = fastestRun(rounds, one.figure(bytes));
            const double floor = fastestRun(rounds, one.floor(bytes));
            std::printf("  %5d KB: %9.2f ms, %7.2f ns/byte; floor %7.2f ms, ratio %7.1f\n", bytes / 1024,
                        figure, figure * 1e6 / bytes, floor, figure / std::max(floor, 0.001));
            std::fflush(stdout);
        }
    }
    if (!goals)
        return 0;
    const QString megabyte = ampersands(1024 * 1024);
    const double escaped = fastestRun(rounds, [&megabyte] { escape(megabyte); });
    std::printf("goal: 1 MB of \"&\" escaped in %.2f ms (goal < 50 ms)\n", escaped);
    const QByteArray crafted = craftedLibrary(1024 * 1024);
    const double library = fastestRun(rounds, [&crafted] { readLibrary(crafted); });
    std::printf("goal: a crafted 1 MB icon library read in %.2f ms (goal < 1000 ms)\n", library);
    constexpr int mebi = 1024 * 1024;
    linearGoal("blog excerpt of \"&lt;br\" and 1 Mi blanks", "blog excerpt, &lt;br then blanks",
               {64 * 1024, "64 Ki"}, {mebi, "1 Mi"}, 30);
    linearGoal("blog excerpt of \"&lt;br\" and 1 Mi slashes", "blog excerpt, &lt;br then slashes",
               {64 * 1024, "64 Ki"}, {mebi, "1 Mi"}, 30);
    linearGoal("tooltip of 8 Mi \"<br/>\"", "tooltip of <br/>", {5 * mebi, "1 Mi breaks"},
               {40 * mebi, "8 Mi breaks"}, 300);
    ratioGoal("1 MB of titles of &zz;", "sanitize titles of &zz;", "sanitize titles of &amp;", mebi, 3);
    ratioGoal("1 MB of titles of &eacute;", "sanitize titles of &eacute;", "sanitize titles of &amp;",
              mebi, 3);
    return 0;
}
