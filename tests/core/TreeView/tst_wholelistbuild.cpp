// The whole-list build against recorded results: a fixture list of feed headers, entries and
// plain rows is built, some of its rows change, and the list is built again. The text the
// page receives and the list the project's own page then holds match the records, byte for
// byte, after every kind of change.

#include <QDir>
#include <QFile>
#include <QWebView>

#include "TreeView/embeddedtreeview.h"
#include "TreeView/feedmessagegroup.h"
#include "TreeView/rssitem.h"
#include "listpage.h"
#include "testmain.h"
#include "testrow.h"

namespace {

const QString listName = QStringLiteral("rsslist");
const QString recordDir = QStringLiteral(FIXTURES_DIR "/wholelist/");

// Feed bodies with what the build must carry unchanged: tags, entities, runs of blanks, tabs
// and no-break spaces, line breaks, quotes, backslashes, script endings and separators.
const QString bodies[] = {
    QStringLiteral("<p>Zażółć <b>gęślą</b> jaźń</p>  two  blanks\t\ttwo tabs\n\ntwo lines"),
    QStringLiteral("a\u00a0\u00a0b &amp; c&nbsp;&nbsp;d &#8211; e &bogus; f g\u3000\u3000h "
                   "i\u0085\u0085j k \t l m\u2028 n o\u00a0\t\u00a0p q\u2009\u200a r\f\v s"),
    QStringLiteral("</script><script>alert('x')</script> \"quoted\" 'single' back\\slash"),
    QStringLiteral("one<br>two<BR/>three<br />four \u2028 five\u2029six \r\n seven"),
    QStringLiteral("<ul><li>first</li><li>second</li></ul><img src=\"http://127.0.0.1:9/i.png\"/> a > b"),
    QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                   "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
                   "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat. Duis aute irure "
                   "dolor in reprehenderit in voluptate velit esse cillum dolore eu fugiat nulla pariatur. "
                   "Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt "
                   "mollit anim id est laborum. <b>Sed ut perspiciatis</b> unde omnis iste natus error."),
};

const QString subjects[] = {
    QStringLiteral("Wpis <br> 'pierwszy'"),
    QStringLiteral("Second & \"third\""),
    QStringLiteral("  spaced   subject  "),
};

QString readRecord(const QString &name)
{
    QFile file(recordDir + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A mismatch leaves what was produced beside the temporary files, for a look at the difference.
QString keepProduced(const QString &name, const QString &produced)
{
    const QString path = QDir::temp().absoluteFilePath(QStringLiteral("wholelist-") + name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(produced.toUtf8());
    return path;
}

// The fixture list, owned by its view: three feed headers with entries, a plain root row
// whose markup carries two "<html>" openings, and a row listed under two roots.
struct FixtureList
{
    explicit FixtureList(QWebView *web)
        : view(web, listName)
    {
        const QDateTime start(QDate(2013, 3, 4), QTime(9, 0), Qt::UTC);
        for (int f = 0; f < 3; ++f) {
            headers << new FeedMessageGroup(QStringLiteral("Kanał <%1> & 'feed'").arg(f),
                                            QStringLiteral("http://feed%1.example.org/?a=1&b=2").arg(f), listName);
            view.appendItem(headers.last(), static_cast<WebTreeItem *>(nullptr));
            for (int e = 0; e < 4; ++e) {
                const QDateTime date = start.addSecs(((e * 7 + f * 5) % 11) * 3600);
                auto *entry = new RssItem(headers.last()->getLogin(), subjects[(e + f) % 3], date,
                                          date.toString(Qt::RFC2822Date));
                entry->setBody(bodies[(e * 3 + f) % 6]);
                entries << entry;
                view.appendItem(entry, headers.last());
            }
        }
        plain = new TestRow(QStringLiteral("plain"), QStringLiteral("  <html>one  </html>\t<html> two</html>  "));
        view.appendItem(plain, static_cast<WebTreeItem *>(nullptr));
        shared = new TestRow(QStringLiteral("shared"), QStringLiteral("shared \t row </b>"));
        view.appendItem(shared, headers.first());
        view.appendItem(shared, plain);
    }

    EmbeddedTreeView view;
    QList<FeedMessageGroup *> headers;
    QList<RssItem *> entries;
    TestRow *plain = nullptr;
    TestRow *shared = nullptr;
};

enum Change {
    NoChange,
    NewBodies,
    NewNotifications,
    RowRemoved,
    RowAdded,
    HeaderCollapsed,
    MarkupEdited,
};

void apply(FixtureList &list, Change change)
{
    switch (change) {
    case NoChange:
        break;
    case NewBodies:
        list.entries.at(1)->setBody(QStringLiteral("a  fresh\t\tbody <i>with</i> &amp; more"));
        list.entries.at(6)->setBody(bodies[3]);
        break;
    case NewNotifications:
        list.entries.at(0)->setNewNotification(true);
        list.entries.at(9)->setNewNotification(true);
        list.headers.at(1)->incrementCounter();
        break;
    case RowRemoved: {
        WebTreeItem *gone = list.entries.takeAt(5);
        list.view.remove(gone);
        delete gone;
        break;
    }
    case RowAdded: {
        auto *entry = new RssItem(list.headers.at(2)->getLogin(), QStringLiteral("Added <entry>"),
                                  QDateTime(QDate(2013, 3, 4), QTime(11, 30), Qt::UTC), QStringLiteral("just now"));
        entry->setBody(bodies[0]);
        list.entries << entry;
        list.view.appendItem(entry, list.headers.at(2));
        break;
    }
    case HeaderCollapsed:
        list.headers.at(0)->setShowAdditional(!list.headers.at(0)->isShowAdditional());
        break;
    case MarkupEdited:
        list.plain->markup = QStringLiteral("<html>edited  \u00a0 markup</html>");
        list.shared->markup = QStringLiteral("shared, <b>edited</b>");
        break;
    }
}

} // namespace

class TestWholeListBuild : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QWebView> web;

    // Builds the fixture list, applies the change, builds again and returns what the page
    // received or shows, as the script gives it.
    QString buildTwice(const QString &page, Change change, const QString &read)
    {
        FixtureList list(web.data());
        if (!ListPage::load(*web, page))
            return QStringLiteral("<page not loaded>");
        list.view.buildTree();
        apply(list, change);
        list.view.buildTree();
        return ListPage::run(*web, read).toString();
    }

private slots:
    void init()
    {
        EmbeddedTreeView::getOrderGroups().clear();
        web.reset(new QWebView);
    }

    void cleanup() { web.reset(); }

    void rebuiltListMatchesTheRecord_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("record");
        QTest::newRow("unchanged") << int(NoChange) << QStringLiteral("unchanged");
        QTest::newRow("new bodies") << int(NewBodies) << QStringLiteral("bodies");
        QTest::newRow("new notifications") << int(NewNotifications) << QStringLiteral("notifications");
        QTest::newRow("row removed") << int(RowRemoved) << QStringLiteral("removed");
        QTest::newRow("row added") << int(RowAdded) << QStringLiteral("added");
        QTest::newRow("header collapsed") << int(HeaderCollapsed) << QStringLiteral("collapsed");
        QTest::newRow("markup edited") << int(MarkupEdited) << QStringLiteral("edited");
    }

    // The markup of the last load call, as the recording page received it, and the list the
    // project's page holds after the build.
    void rebuiltListMatchesTheRecord()
    {
        QFETCH(int, change);
        QFETCH(QString, record);

        const QString received = buildTwice(
            ListPage::recordingPage(), Change(change),
            QStringLiteral("(function () { var loads = calls.filter(function (c) { return c[0] === 'loadXML'; });"
                           " return loads.length ? loads[loads.length - 1][2] : null; })()"));
        const QString receivedName = record + QStringLiteral(".received");
        QVERIFY2(received == readRecord(receivedName), qPrintable(keepProduced(receivedName, received)));

        const QString shown = buildTwice(ListPage::treeViewPage(), Change(change),
                                         QStringLiteral("document.getElementById('%1').innerHTML").arg(listName));
        const QString shownName = record + QStringLiteral(".page");
        QVERIFY2(!shown.isEmpty(), "the list page shows nothing");
        QVERIFY2(shown == readRecord(shownName), qPrintable(keepProduced(shownName, shown)));
    }
};

HOLLET_TEST_MAIN(TestWholeListBuild)

#include "tst_wholelistbuild.moc"
