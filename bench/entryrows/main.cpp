// Entry rows and the community view in the project's list page, off screen.
// (1) Feed list: 100 feeds of 50 entries (5,000 rows, bodies of 5 to 50 KB, 20 KB on average,
//     with tags, entities and line breaks) under 100 feed headers. First build: every row
//     placed by date, then the whole list built, until the page holds every row; floor: the
//     same final list markup set with one loadXML call on a fresh view. Goal: within 3x the
//     floor. Rebuild (every row drawn once already): goal within 1.5x the floor. Beside it, what
//     the page alone spends taking down the list it has shown, which the rebuild pays and the
//     floor does not.
// (2) A row's first toXML against its body size: goal at most linear (the time per KB does
//     not grow).
// (3) Community list: 1,000 rows of 2 KB escaped text built through the community view,
//     against the same rows through a plain list view. Goal: within 1.5x.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWebView>

#include <algorithm>
#include <cstdio>
#include <random>

#include <baseutils.h>

#include "TreeView/communityembeddedtreeview.h"
#include "TreeView/communityitem.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/feedmessagegroup.h"
#include "TreeView/rssitem.h"

namespace {

constexpr int feeds = 100;
constexpr int entriesPerFeed = 50;
constexpr int communityRows = 1000;

double ms(qint64 nanoseconds)
{
    return nanoseconds / 1e6;
}

QVariant run(QWebView &web, const QString &script)
{
    return web.page()->mainFrame()->evaluateJavaScript(script);
}

bool loadListPage(QWebView &web)
{
    QSignalSpy finished(&web, &QWebView::loadFinished);
    web.load(QUrl::fromLocalFile(QDir(BaseUtils::getDataDir()).absoluteFilePath(QStringLiteral("treeview.html"))));
    return finished.wait(30000);
}

int nodesOnPage(QWebView &web, const QString &list)
{
    return run(web, QStringLiteral("document.getElementById('%1').getElementsByTagName('li').length").arg(list))
        .toInt();
}

// A feed body of about the size: paragraphs with formatting, links, entities, line breaks
// and a stray ">".
QString feedBody(std::mt19937 &random, int size)
{
    static const QString pieces[] = {
        QStringLiteral("<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit. "),
        QStringLiteral("<b>Zażółć gęślą jaźń</b> &amp; więcej&nbsp;tekstu, "),
        QStringLiteral("<a href=\"http://example.org/entry?id=1&amp;x=2\" title=\"a > b\">link</a> "),
        QStringLiteral("line one<br>line two<br />line three<BR>"),
        QStringLiteral("if a > b then &lt;tag&gt; stays text; "),
        QStringLiteral("<img src=\"http://example.org/i.png\" alt=\"\"/> caption</p>\n"),
        QStringLiteral("<ul><li>first</li><li>second &#8211; third</li></ul>"),
    };
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    QString body;
    body.reserve(size + 128);
    while (body.size() < size)
        body += pieces[pick(random)];
    return body;
}

struct Timing
{
    qint64 build = 0;
    qint64 floor = 0;
    qint64 rebuild = 0;
    qint64 clearShown = 0;
};

Timing feedList()
{
    std::mt19937 random(20130304);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QVector<QVector<QString>> bodies(feeds);
    for (QVector<QString> &feed : bodies) {
        for (int e = 0; e < entriesPerFeed; ++e) {
            // 5 KB + 45 KB x u^2: 5 to 50 KB, 20 KB on average.
            const double u = unit(random);
            feed << feedBody(random, int((5 + 45 * u * u) * 1024));
        }
    }

    Timing timing;
    QWebView web;
    const QString list = QStringLiteral("rsslist");
    EmbeddedTreeView view(&web, list);
    if (!loadListPage(web) || !view.isEmbedded())
        return timing;
    const QDateTime start(QDate(2013, 1, 1), QTime(0, 0), Qt::UTC);
    EmbeddedTreeView::getOrderGroups().clear();
    QList<FeedMessageGroup *> headers;
    QList<RssItem *> rows;
    for (int f = 0; f < feeds; ++f) {
        headers << new FeedMessageGroup(QStringLiteral("Kanał %1").arg(f), QStringLiteral("http://feed%1.example.org/").arg(f),
                                        list);
        for (int e = 0; e < entriesPerFeed; ++e) {
            const QDateTime date = start.addSecs(qint64((e * 7919 + f * 104729) % 100000) * 60);
            auto *row = new RssItem(headers.last()->getLogin(), QStringLiteral("Wpis %1 <br> kanału %2").arg(e).arg(f), date,
                                    date.toString(Qt::RFC2822Date));
            row->setBody(bodies[f][e]);
            rows << row;
        }
    }

    QElapsedTimer clock;
    clock.start();
    for (int f = 0; f < feeds; ++f) {
        view.appendItem(headers[f], static_cast<WebTreeItem *>(nullptr));
        for (int e = 0; e < entriesPerFeed; ++e)
            view.appendItem(rows[f * entriesPerFeed + e], headers[f]);
    }
    view.buildTree();
    const int shown = nodesOnPage(web, list);
    timing.build = clock.nsecsElapsed();
    if (shown != feeds * (entriesPerFeed + 1))
        fprintf(stderr, "the page holds %d rows, not %d\n", shown, feeds * (entriesPerFeed + 1));

    // Floor: the page's final list markup, loaded in one call into a fresh page.
    const QString markup = run(web, QStringLiteral("document.getElementById('%1').innerHTML").arg(list)).toString();
    QWebView fresh;
    EmbeddedTreeView freshView(&fresh, list);
    if (!loadListPage(fresh))
        return timing;
    const QString call = QStringLiteral("CPlusPlus.loadXML('%1', %2); document.getElementById('%1').childNodes.length;")
                             .arg(list, BaseUtils::escapeJsString(markup));
    clock.restart();
    run(fresh, call);
    timing.floor = clock.nsecsElapsed();

    clock.restart();
    view.buildTree();
    nodesOnPage(web, list);
    timing.rebuild = clock.nsecsElapsed();

    // What the page alone spends taking down a list it has shown: the rebuild replaces such a
    // list and pays it, the floor's list was never shown.
    QTest::qWait(300);
    clock.restart();
    run(web, QStringLiteral("CPlusPlus.clear('%1'); 0;").arg(list));
    timing.clearShown = clock.nsecsElapsed();
    return timing;
}

void firstMarkupBySize()
{
    std::mt19937 random(7);
    printf("first toXML of a row by body size:\n");
    double smallest = 0, largest = 0;
    for (int kilobytes : {5, 10, 20, 40, 80, 160}) {
        constexpr int samples = 40;
        QList<RssItem *> rows;
        for (int i = 0; i < samples; ++i) {
            rows << new RssItem(QStringLiteral("id"), QStringLiteral("s"), QDateTime(), QStringLiteral("d"));
            rows.last()->setBody(feedBody(random, kilobytes * 1024));
        }
        QElapsedTimer clock;
        clock.start();
        for (RssItem *row : qAsConst(rows))
            row->toXML();
        const double perKilobyte = double(clock.nsecsElapsed()) / samples / kilobytes;
        printf("  %4d KB: %8.1f us per row, %6.0f ns per KB\n", kilobytes, perKilobyte * kilobytes / 1000, perKilobyte);
        if (smallest == 0)
            smallest = perKilobyte;
        largest = perKilobyte;
        qDeleteAll(rows);
    }
    printf("  time per KB, largest body against smallest: %.2fx (goal: at most 1, no more than linear in "
           "size)\n",
           largest / smallest);
}

// A portal text of about 2 KB, escaped as a community row shows it, with formatting tags
// and images written in it.
QString portalText(int i)
{
    QString text;
    while (text.size() < 2048) {
        text += QStringLiteral("<b>Ala %1</b> ma kota &amp; psa, <i>a</i> kot ma Alę.<br/> "
                               "<img src=http://127.0.0.1:9/%1.png /> <u>nie</u> <em>tak</em> a > b; ")
                    .arg(i);
    }
    return text;
}

qint64 communityBuild(bool transformed)
{
    QWebView web;
    const QString list = QStringLiteral("community");
    QScopedPointer<EmbeddedTreeView> view(transformed ? new CommunityEmbeddedTreeView(&web, list)
                                                      : new EmbeddedTreeView(&web, list));
    if (!loadListPage(web) || !view->isEmbedded())
        return 0;
    // No image is fetched: the figures are the list's own.
    web.settings()->setAttribute(QWebSettings::AutoLoadImages, false);
    const QDateTime start(QDate(2013, 1, 1), QTime(0, 0), Qt::UTC);
    QList<CommunityItem *> rows;
    for (int i = 0; i < communityRows; ++i)
        rows << new CommunityItem(start.addSecs(i * 60), QStringLiteral("Osoba %1").arg(i), portalText(i),
                                  QStringLiteral("portal"));
    QElapsedTimer clock;
    clock.start();
    for (CommunityItem *row : qAsConst(rows))
        view->appendItem(row, static_cast<WebTreeItem *>(nullptr));
    view->buildTree();
    const int shown = nodesOnPage(web, list);
    const qint64 elapsed = clock.nsecsElapsed();
    if (shown != communityRows)
        fprintf(stderr, "the community page holds %d rows, not %d\n", shown, communityRows);
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    if (argc > 1)
        BaseUtils::setDataDir(QString::fromLocal8Bit(argv[1]));

    // The best of five rounds counts for each figure: now and then the page pauses inside a
    // call (collecting garbage, handing memory back) for as much as the floor itself.
    constexpr int rounds = 5;
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        const Timing timing = feedList();
        if (timing.floor == 0) {
            fprintf(stderr, "the list page %s/treeview.html did not load\n", qPrintable(BaseUtils::getDataDir()));
            return 1;
        }
        best.build = round == 0 ? timing.build : std::min(best.build, timing.build);
        best.floor = round == 0 ? timing.floor : std::min(best.floor, timing.floor);
        best.rebuild = round == 0 ? timing.rebuild : std::min(best.rebuild, timing.rebuild);
        best.clearShown = round == 0 ? timing.clearShown : std::min(best.clearShown, timing.clearShown);
    }
    printf("feed list, %d rows under %d headers:\n", feeds * entriesPerFeed, feeds);
    printf("  floor (one loadXML of the final list): %8.1f ms\n", ms(best.floor));
    printf("  first build:                           %8.1f ms  %.2fx (goal 3x)\n", ms(best.build),
           double(best.build) / best.floor);
    printf("  rebuild:                               %8.1f ms  %.2fx (goal 1.5x)\n", ms(best.rebuild),
           double(best.rebuild) / best.floor);
    printf("  of which the page takes the shown list down: %8.1f ms  %.2fx\n", ms(best.clearShown),
           double(best.clearShown) / best.floor);

    firstMarkupBySize();

    qint64 plain = 0, community = 0;
    for (int round = 0; round < rounds; ++round) {
        const qint64 p = communityBuild(false);
        const qint64 c = communityBuild(true);
        plain = round == 0 ? p : std::min(plain, p);
        community = round == 0 ? c : std::min(community, c);
    }
    printf("community list, %d rows of 2 KB:\n", communityRows);
    printf("  plain list view (floor): %8.1f ms\n", ms(plain));
    printf("  community view:          %8.1f ms  %.2fx (goal 1.5x)\n", ms(community), double(community) / plain);
    return 0;
}
