// 50 mailbox headers and 4,950 mail rows in the project's list page, off screen.
// (1) Initial render: every appendItem, then buildTree and collapsBuildedTree, until the last
//     page call returns; floor: one script setting the list's innerHTML to the final markup
//     (and, reported, one setHtml of the final document). Goal: within 2x the floor.
// (2) A mid-list row updated as on a presence change: updateItem, then updateAll(row);
//     floor: one script replacing a row's markup. Goal: within 3x the floor and under 5 ms.
// (3) Memory per row: heap growth after the fill and after the build (the engine's own;
//     the page's DOM lives in the web engine's own allocator), and the process's resident
//     growth. Goal: the engine's own memory under 2 KB per row.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QWebFrame>
#include <QWebView>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <baseutils.h>

#include "TreeView/embeddedtreeview.h"
#include "TreeView/messagegroup.h"
#include "TreeView/messageitem.h"

namespace {

constexpr int headers = 50;
constexpr int rowsPerHeader = 99;
constexpr int updates = 41;

// The profiler's line of the last whole-list load call.
QString scriptLine;

class BenchGroup : public MessageGroup
{
    Q_OBJECT
public:
    using MessageGroup::MessageGroup;
    void createContextMenu() override {}
};

double ms(qint64 nanoseconds)
{
    return nanoseconds / 1e6;
}

qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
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

double median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return ms(values.at(values.size() / 2));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (message.contains(QLatin1String("Profiler:")))
            scriptLine = message;
        else if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    if (argc > 1)
        BaseUtils::setDataDir(QString::fromLocal8Bit(argv[1]));

    QWebView web;
    web.resize(400, 800);
    web.show();
    const QString list = QStringLiteral("maillist");
    EmbeddedTreeView view(&web, list);
    if (!loadListPage(web) || !view.isEmbedded()) {
        fprintf(stderr, "the list page %s/treeview.html did not load\n", qPrintable(BaseUtils::getDataDir()));
        return 1;
    }

    // Three rounds, each with fresh rows and a cleared page; the best of each figure counts.
    constexpr int rounds = 3;
    const int rows = headers + headers * rowsPerHeader;
    QList<BenchGroup *> groups;
    QList<QList<MessageItem *>> mails;
    qint64 render = 0, fill = 0, build = 0, collapse = 0, scriptSpan = 0, floor = 0, setHtml = 0;
    qint64 heapAfterFill = 0, heapAfterBuild = 0, residentGrowth = 0;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        view.clearAllLists();
        for (QList<MessageItem *> &box : mails)
            qDeleteAll(box);
        qDeleteAll(groups);
        groups.clear();
        mails.clear();
        EmbeddedTreeView::getOrderGroups().clear();
        const qint64 heapBefore = heapInUse();
        const qint64 residentBefore = residentBytes();

        // The rows as a mail controller reads them: each mailbox's mails newest first, the
        // mailboxes' times interleaved.
        const QDateTime start(QDate(2013, 1, 1), QTime(0, 0), Qt::UTC);
        for (int h = 0; h < headers; ++h) {
            groups << new BenchGroup(QStringLiteral("Skrzynka %1").arg(h), QStringLiteral("box%1@example.org").arg(h),
                                     list);
            QList<MessageItem *> box;
            for (int r = rowsPerHeader - 1; r >= 0; --r) {
                const QDateTime time = start.addSecs(qint64(r) * 3600 + h * 37);
                box << new MessageItem(QStringLiteral("Nadawca %1 <n%1@example.org>").arg(r),
                                       QStringLiteral("box%1@example.org").arg(h),
                                       QStringLiteral("Temat wiadomości %1 ze skrzynki %2").arg(r).arg(h), time);
            }
            mails << box;
        }

        // (1) The initial render.
        scriptLine.clear();
        clock.start();
        for (int h = 0; h < headers; ++h) {
            view.appendItem(groups.at(h), static_cast<WebTreeItem *>(nullptr));
            for (MessageItem *mail : mails.at(h))
                view.appendItem(mail, groups.at(h));
        }
        const qint64 filled = clock.nsecsElapsed();
        const qint64 heapFilled = heapInUse();
        view.buildTree();
        const qint64 built = clock.nsecsElapsed();
        view.collapsBuildedTree();
        const qint64 rendered = clock.nsecsElapsed();
        if (round == 0) {
            heapAfterFill = heapFilled - heapBefore;
            heapAfterBuild = heapInUse() - heapBefore;
            residentGrowth = residentBytes() - residentBefore;
        }
        if (round == 0 || rendered < render) {
            render = rendered;
            fill = filled;
            build = built - filled;
            collapse = rendered - built;
            scriptSpan = qint64(scriptLine.section(QLatin1Char('"'), 3, 3).section(QLatin1Char(' '), 0, 0).toDouble() * 1e6);
        }

        // Its floor: the final markup set in one script, and the final document in one setHtml.
        const QString finalMarkup = run(web, QStringLiteral("document.getElementById('%1').innerHTML").arg(list)).toString();
        const QString document = web.page()->mainFrame()->toHtml();
        const QString assign = QStringLiteral("document.getElementById('%1').innerHTML = %2;")
                                   .arg(list, BaseUtils::escapeJsString(finalMarkup));
        run(web, QStringLiteral("document.getElementById('%1').innerHTML = '';").arg(list));
        clock.restart();
        run(web, assign);
        const qint64 assigned = clock.nsecsElapsed();
        floor = round == 0 ? assigned : std::min(floor, assigned);
        QWebView other;
        other.resize(400, 800);
        other.show();
        QSignalSpy loaded(&other, &QWebView::loadFinished);
        clock.restart();
        other.setHtml(document, web.url());
        if (loaded.isEmpty())
            loaded.wait(30000);
        setHtml = round == 0 ? clock.nsecsElapsed() : std::min(setHtml, clock.nsecsElapsed());
    }

    // (2) Mid-list rows redrawn and moved to their sorted place, against one markup swap.
    view.buildTree();
    view.collapsBuildedTree();
    QList<qint64> updateTimes;
    QList<qint64> floorTimes;
    for (int i = 0; i < updates; ++i) {
        MessageItem *row = mails.at(headers / 2 - updates / 2 + i).at(rowsPerHeader / 2);
        row->setNewNotification(i % 2 == 0);
        clock.restart();
        view.updateItem(row);
        view.updateAll(row);
        updateTimes << clock.nsecsElapsed();

        MessageItem *other = mails.at(i).at(rowsPerHeader / 3);
        const QString swap = QStringLiteral("document.getElementById('%1').children[1].innerHTML = %2;");
        const QString id = run(web, QStringLiteral("document.querySelectorAll('#%1 li li')[%2].id")
                                        .arg(list)
                                        .arg(i * 100 + 33))
                               .toString();
        const QString script = swap.arg(id, BaseUtils::escapeJsString(other->toXML()));
        clock.restart();
        run(web, script);
        floorTimes << clock.nsecsElapsed();
    }
    const double update = median(updateTimes);
    const double updateFloor = median(floorTimes);

    printf("rows: %d headers, %d mail rows\n", headers, rows - headers);
    printf("(1) initial render, best of %d: %.1f ms (fill %.1f ms, buildTree %.1f ms of which the load call %.1f ms, "
           "collapsBuildedTree %.1f ms)\n",
           rounds, ms(render), ms(fill), ms(build), ms(scriptSpan), ms(collapse));
    printf("    floor, one innerHTML script: %.1f ms; ratio %.2f (goal <= 2)\n", ms(floor),
           double(render) / floor);
    printf("    reported, one setHtml of the final document: %.1f ms\n", ms(setHtml));
    printf("(2) row update (updateItem + updateAll(row)), median of %d: %.3f ms\n", updates, update);
    printf("    floor, one markup swap: %.3f ms; ratio %.2f (goal <= 3, and < 5 ms)\n", updateFloor,
           update / updateFloor);
    printf("(3) engine heap per row (rows and tables): %.0f bytes after the fill, %.0f bytes after the build "
           "(goal < 2048)\n",
           double(heapAfterFill) / rows, double(heapAfterBuild) / rows);
    printf("    process resident growth per row after the build: %.0f bytes\n", double(residentGrowth) / rows);
    return 0;
}

#include "main.moc"
