// Hostile portal texts in community rows shown through the community view in a real
// off-screen list page: only bare formatting tags and web images come back as markup.

#include <QWebFrame>
#include <QWebView>

#include "TreeView/communityembeddedtreeview.h"
#include "TreeView/communityitem.h"
#include "listpage.h"
#include "testmain.h"

namespace {

// Addresses on this machine where nothing listens: images fail at once, nothing leaves it.
const QString texts[] = {
    QStringLiteral("<b>bold</b> and <i>italic</i><br/>next line"),
    QStringLiteral("<b onmouseover=window.pwned=1>hover"),
    QStringLiteral("<img src=\"x\"onerror=\"window.pwned=1\"/>"),
    QStringLiteral("<img src=x onerror=window.pwned=1/>"),
    QStringLiteral("<img src=javascript:window.pwned=1/>"),
    QStringLiteral("<img src=http://127.0.0.1:9/a.png\"onerror=\"window.pwned=1\"/>"),
    QStringLiteral("<img src=http://127.0.0.1:9/a.png'onerror='window.pwned=1'/>"),
    QStringLiteral("&lt;img src=&quot;x&quot;onerror=&quot;window.pwned=1&quot;/&gt;"),
    QStringLiteral("&amp;lt;b&amp;gt;doubly&amp;lt;/b&amp;gt;"),
    QStringLiteral("<img src=http://127.0.0.1:9/"),
    QStringLiteral("<img src=http://127.0.0.1:9/ok.png />"),
    QStringLiteral("</span><script>window.pwned=1</script>"),
};

} // namespace

// Each test loads the tree-view list page into an off-screen QWebView and attaches a
// CommunityEmbeddedTreeView to the page's "community" element. It fills the view through show()
// and then reads the page back with JavaScript. Both tests run once for each build mode listed in
// their _data rows.
class TestCommunityViewSafety : public QObject
{
    Q_OBJECT

private:
    // Evaluates the script in the loaded page through ListPage::run and returns its last value,
    // which the checks convert to bool, int or string.
    QVariant run(QWebView &web, const QString &script) { return ListPage::run(web, script); }

    // Rows of Ann's with these descriptions and pictures, newest first, shown by the
    // whole-list build or one node at a time.
    static void show(CommunityEmbeddedTreeView &view, const QList<QPair<QString, QUrl>> &rows, bool wholeList)
    {
        // The view is embedded before any row is appended, so every row goes into a view that is
        // already attached to the page.
        view.embed();
        // All row times count back from this fixed UTC instant, so the order of the rows does not
        // depend on the clock.
        const QDateTime time(QDate(2013, 3, 4), QTime(9, 15), Qt::UTC);
        int minute = 0;
        for (const auto &shown : rows) {
            // The minute counter drops before it is used, so the first row is 60 seconds before
            // the instant and the third row 180 seconds before it, which makes the rows newest
            // first in the order given. Every row is Ann's and carries the pair's text and photo
            // address.
            auto *row = new CommunityItem(time.addSecs(60 * --minute), QStringLiteral("Ann"), shown.first,
                                          QStringLiteral("g"), shown.second);
            // Every row is first appended with a null parent item. In one-at-a-time mode the same
            // row is then appended under WebNodeIter::root, while whole-list mode leaves that step
            // to buildTree once all rows are in.
            view.appendItem(row, static_cast<WebTreeItem *>(nullptr));
            if (!wholeList)
                view.appendItem(row, WebNodeIter::root);
        }
        if (wholeList)
            view.buildTree();
    }

    // Checks, in this order, that no handler ran, that no script or on-attribute entered the page,
    // that only the one web image and the formatting tags became elements, and that the refused
    // texts read back as text.
    void checkPage(QWebView &web)
    {
        // Wait until every image has given up loading, so that error handlers had their turn.
        QTRY_VERIFY_WITH_TIMEOUT(run(web, QStringLiteral("Array.prototype.every.call(document.images, "
                                                         "function (i) { return i.complete; })"))
                                     .toBool(),
                                 20000);
        // Lets the events queued by the finished image loads run before window.pwned is read.
        QCoreApplication::processEvents();
        // Any text that ran script would have set window.pwned, so it must still be undefined.
        QCOMPARE(run(web, QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
        // Text 11 carries a script tag, and the script count must stay at one, so that tag never
        // became an element.
        QCOMPARE(run(web, QStringLiteral("document.getElementsByTagName('script').length")).toInt(), 1);
        // Collects "TAG attribute" for every attribute whose name starts with "on", in any case,
        // on any element inside the community element. An empty join means there are none.
        const QString handlers = run(web, QStringLiteral(
                                              "var found = [];"
                                              "var all = document.getElementById('community').getElementsByTagName('*');"
                                              "for (var i = 0; i < all.length; ++i)"
                                              "  for (var j = 0; j < all[i].attributes.length; ++j)"
                                              "    if (/^on/i.test(all[i].attributes[j].name))"
                                              "      found.push(all[i].tagName + ' ' + all[i].attributes[j].name);"
                                              "found.join(',');"))
                                     .toString();
        QCOMPARE(handlers, QString());
        const QString sources = run(web, QStringLiteral(
                                             "var bad = [];"
                                             "var images = document.querySelectorAll('#community .ItemDescription img');"
                                             "for (var i = 0; i < images.length; ++i)"
                                             "  if (!/^https?:\\/\\//.test(images[i].getAttribute('src')))"
                                             "    bad.push(images[i].getAttribute('src'));"
                                             "bad.join(',') + '|' + images.length;"))
                                    .toString();
        // An empty list before the bar and one image: only text 10 turns into an img. Texts 5 and
        // 6, whose address runs straight into a quote and onerror, and the unclosed text 9 must
        // not.
        QCOMPARE(sources, QStringLiteral("|1"));
        // The tags of text 0 are kept: its b element holds "bold", and the descriptions contain
        // exactly one i element.
        QCOMPARE(run(web, QStringLiteral("document.querySelector('#community .ItemDescription b').textContent"))
                     .toString(),
                 QStringLiteral("bold"));
        QCOMPARE(run(web, QStringLiteral("document.querySelectorAll('#community .ItemDescription i').length")).toInt(),
                 1);
        // Every refused text reads back as the text it was.
        const QStringList shown = run(web, QStringLiteral(
                                               "var texts = [];"
                                               "var spans = document.querySelectorAll('#community .ItemDescription');"
                                               "for (var i = 0; i < spans.length; ++i) texts.push(spans[i].textContent);"
                                               "JSON.stringify(texts);"))
                                      .toString()
                                      .split(QStringLiteral("\",\""));
        // The JSON array is split at each "," boundary, so the pieces match the descriptions one
        // to one as long as no text contains that sequence. One description is expected for each
        // text.
        QCOMPARE(shown.size(), int(std::size(texts)));
        // The whole text of the community element is searched, so each text only has to appear
        // somewhere inside it.
        const QString all = run(web, QStringLiteral("document.getElementById('community').textContent")).toString();
        // The loop starts at 1 because text 0's tags become markup. It skips text 10, which
        // becomes an image element with no text, and it does not compare texts 7 and 8, which are
        // written with entities.
        for (int i = 1; i < int(std::size(texts)); ++i) {
            if (i == 7 || i == 8 || i == 10)
                continue;
            QVERIFY2(all.contains(texts[i]), qPrintable(texts[i]));
        }
    }

private slots:
    // The two columns drive the two separate ways show() puts rows into the page: one buildTree
    // call over all rows, or one node appended at a time.
    void hostileTextsStayText_data()
    {
        QTest::addColumn<bool>("wholeList");
        QTest::newRow("whole-list build") << true;
        QTest::newRow("one node at a time") << false;
    }

    void hostileTextsStayText()
    {
        QFETCH(bool, wholeList);
        QWebView web;
        // The page must be loaded before the view is made on it. The view then works on the
        // element with id "community", which is the element the scripts query.
        QVERIFY(ListPage::load(web, ListPage::treeViewPage()));
        CommunityEmbeddedTreeView view(&web, QStringLiteral("community"));
        QList<QPair<QString, QUrl>> rows;
        // Every text becomes one row whose photo is an empty QUrl.
        for (const QString &text : texts)
            rows.append({text, QUrl()});
        show(view, rows, wholeList);
        checkPage(web);
    }

    void photosOnlyFromTheWebOrImageData_data()
    {
        QTest::addColumn<bool>("wholeList");
        QTest::newRow("whole-list build") << true;
        QTest::newRow("one node at a time") << false;
    }

    // The photos are split into two lists. The shown list holds the addresses expected to appear
    // in the page, in row order. The refused list holds addresses that must leave their rows
    // without an image: a javascript scheme, a non-image data URL, a local file, an ftp address,
    // an http address with no host, and a vbscript scheme.
    void photosOnlyFromTheWebOrImageData()
    {
        QFETCH(bool, wholeList);
        const QStringList shown{QStringLiteral("http://127.0.0.1:9/a.png"),
                                QStringLiteral("data:image/png;base64,iVBORw0KGgo=")};
        const QStringList refused{QStringLiteral("javascript:window.pwned=1"),
                                  QStringLiteral("data:text/html,<script>window.pwned=1</script>"),
                                  QStringLiteral("file:///etc/passwd"),
                                  QStringLiteral("ftp://127.0.0.1:9/a.png"),
                                  QStringLiteral("http:///a.png"),
                                  QStringLiteral("vbscript:x")};
        QWebView web;
        QVERIFY(ListPage::load(web, ListPage::treeViewPage()));
        CommunityEmbeddedTreeView view(&web, QStringLiteral("community"));
        QList<QPair<QString, QUrl>> rows;
        // The rows come in shown-then-refused order, each with the description "p".
        for (const QString &photo : shown + refused)
            rows.append({QStringLiteral("p"), QUrl(photo)});
        show(view, rows, wholeList);
        // Every row is present even when its photo is refused, so a refused photo removes the
        // picture, not the row.
        QCOMPARE(run(web, QStringLiteral("document.querySelectorAll('#community .ItemDescription').length")).toInt(),
                 shown.size() + refused.size());
        // Gathers the src of every image in the community element that starts with letters and a
        // colon, then joins them with newlines so they can be split into a list.
        const QStringList sources = run(web, QStringLiteral(
                                                 "var sources = [];"
                                                 "var images = document.querySelectorAll('#community img');"
                                                 "for (var i = 0; i < images.length; ++i)"
                                                 "  if (/^[a-z]+:/i.test(images[i].getAttribute('src')))"
                                                 "    sources.push(images[i].getAttribute('src'));"
                                                 "sources.join('\\n');"))
                                        .toString()
                                        .split(QLatin1Char('\n'));
        // The lists must be exactly equal: each allowed photo appears once, in row order, and no
        // refused address appears as a src.
        QCOMPARE(sources, shown);
        // Each allowed photo is an img with the CommunityPhoto class, and no other image carries
        // that class.
        QCOMPARE(run(web, QStringLiteral("document.querySelectorAll('#community img.CommunityPhoto').length")).toInt(),
                 shown.size());
        // None of the refused photo addresses ran script.
        QCOMPARE(run(web, QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    }
};

HOLLET_TEST_MAIN(TestCommunityViewSafety)
#include "tst_communityviewsafety.moc"
