// The community, icon and conference list views: how each changes a row's markup on its way
// to the page, on every path, and the conference web view with its own page.

#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>

#include <baseutils.h>
#include <iconhandler.h>

#include "TreeView/communityembeddedtreeview.h"
#include "TreeView/conferenceembeddedtreeview.h"
#include "TreeView/conferencewebtreeview.h"
#include "TreeView/iconembeddedtreeview.h"
#include "TreeView/webtreeview.h"
#include "listpage.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// A row that counts how often its markup is asked for.
class CountingRow : public TestRow
{
    Q_OBJECT
public:
    using TestRow::TestRow;
    // Incremented on every markup request, so a test can tell whether a view read the row again or
    // reused an earlier result.
    int asked = 0;
    QString toXML() override
    {
        ++asked;
        return TestRow::toXML();
    }
};

// Directory of the list page file. initTestCase makes it the data directory, so the views load
// their pages from here, and theConferenceViewLoadsItsPage expects conftreeview.html in it.
QString dataDir()
{
    return QFileInfo(ListPage::treeViewPage()).absolutePath();
}

// The row markup of the page's list, node by node, in document order.
QStringList rowsOnPage(QWebView &web)
{
    // Collects the inner markup of each div directly under a list item of the #treeview element.
    // This is the markup as the page serializes it, so attribute quotes may differ from what the
    // row sent; the conference test expects single quotes to come back as double quotes.
    QStringList rows;
    for (const QWebElement &row : web.page()->mainFrame()->findAllElements(QStringLiteral("#treeview li > div")))
        rows << row.toInnerXml();
    return rows;
}

} // namespace

class TestListViews : public QObject
{
    Q_OBJECT

private:
    // Holds the data directory found at start, so cleanupTestCase can put it back for whatever
    // runs later in the same process.
    QString previousDataDir;

private slots:
    void initTestCase()
    {
        previousDataDir = BaseUtils::getDataDir();
        BaseUtils::setDataDir(dataDir());
    }

    void cleanupTestCase() { BaseUtils::setDataDir(previousDataDir); }

    // Community view.

    void communityTransform_data()
    {
        // markup is what the row returns; sent is what the view must hand on for it.
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("sent");
        QTest::newRow("bold") << "&lt;b&gt;x&lt;/b&gt;" << "<b>x</b>";
        QTest::newRow("italic, emphasis, html")
            << "&lt;i&gt;&lt;/i&gt;&lt;em&gt;&lt;/em&gt;&lt;html&gt;&lt;/html&gt;" << "<i></i><em></em><html></html>";
        // Blanks inside the escaped brackets: "&lt; b &gt;" comes back as "<b>", "&lt;/ i &gt;"
        // becomes "</ i>" with its inner blank kept, and the two blanks of "&lt;br  /&gt;" stay.
        QTest::newRow("blanks") << "&lt; b &gt;&lt;/ i &gt;&lt;br  /&gt;" << "<b></ i><br  />";
        // Only the self-closing forms of br are unescaped; a bare "&lt;br&gt;" and a closing
        // "&lt;/br&gt;" stay as text.
        QTest::newRow("line breaks") << "&lt;br/&gt;&lt;br /&gt;&lt;br&gt;&lt;/br&gt;"
                                     << "<br/><br />&lt;br&gt;&lt;/br&gt;";
        // Tag names are matched with their case and from a fixed set; u and p are not in it, and
        // any attribute keeps even a b tag escaped.
        QTest::newRow("case and other tags") << "&lt;B&gt;&lt;EM&gt;&lt;u&gt;&lt;p&gt;&lt;b class=x&gt;"
                                             << "&lt;B&gt;&lt;EM&gt;&lt;u&gt;&lt;p&gt;&lt;b class=x&gt;";
        // A web image is normalized: the blank before the closing slash is dropped and the two
        // blanks after img shrink to one.
        QTest::newRow("web images") << "&lt;img src=http://example.org/a.png /&gt;&lt;img  src=https://example.org/b.png/&gt;"
                                    << "<img src=http://example.org/a.png/><img src=https://example.org/b.png/>";
        // An entity inside the source, here &amp; between query parts, passes through unchanged
        // while the brackets around it are unescaped.
        QTest::newRow("image with an escaped query") << "&lt;img src=http://example.org/a?x=1&amp;y=2/&gt;"
                                                     << "<img src=http://example.org/a?x=1&amp;y=2/>";
        // The source ends at the first "/&gt;", so "b/&gt;" after it stays escaped text.
        QTest::newRow("shortest source") << "&lt;img src=http://example.org/a/&gt;b/&gt;"
                                         << "<img src=http://example.org/a/>b/&gt;";
        // Only sources starting with a web scheme qualify; a relative file name leaves the whole
        // tag escaped, with or without a blank before the slash.
        QTest::newRow("relative image stays text") << "&lt;img src=a.png /&gt;&lt;img src=a.png/&gt;"
                                                   << "&lt;img src=a.png /&gt;&lt;img src=a.png/&gt;";
        // An image must close with "/&gt;" and carry nothing but src; a missing slash or an extra
        // alt keeps it as text.
        QTest::newRow("image without slash or with more")
            << "&lt;img src=http://example.org/a.png&gt;&lt;img src=http://example.org/a.png alt=x /&gt;"
            << "&lt;img src=http://example.org/a.png&gt;&lt;img src=http://example.org/a.png alt=x /&gt;";
        // Only one level of escaping is undone; "&amp;lt;" is not a bracket here, so nothing
        // changes.
        QTest::newRow("doubly escaped") << "&amp;lt;b&amp;gt;&amp;lt;img src=http://example.org/a.png/&amp;gt;"
                                        << "&amp;lt;b&amp;gt;&amp;lt;img src=http://example.org/a.png/&amp;gt;";
        // Real tags pass through untouched, and only the escaped part inside them is turned back
        // into markup.
        QTest::newRow("real markup kept") << "<span class='Description'>&lt;i&gt;x</span>"
                                          << "<span class='Description'><i>x</span>";
        QTest::newRow("nothing escaped") << "<div>plain</div>" << "<div>plain</div>";
        // Attacks: nothing but bare tags and web images comes back.
        QTest::newRow("handler on a tag") << "&lt;b onmouseover=x&gt;" << "&lt;b onmouseover=x&gt;";
        QTest::newRow("quoted handler on an image")
            << "&lt;img src=&quot;x&quot;onerror=&quot;alert(1)&quot;/&gt;"
            << "&lt;img src=&quot;x&quot;onerror=&quot;alert(1)&quot;/&gt;";
        // A web scheme does not make a source acceptable when it holds an escaped quote; the tag
        // stays text.
        QTest::newRow("web image with a quoted handler")
            << "&lt;img src=http://example.org/&quot;onerror=&quot;alert(1)/&gt;"
            << "&lt;img src=http://example.org/&quot;onerror=&quot;alert(1)/&gt;";
        QTest::newRow("apostrophe entity") << "&lt;img src=http://example.org/a&#39;onerror=alert(1)/&gt;"
                                           << "&lt;img src=http://example.org/a&#39;onerror=alert(1)/&gt;";
        QTest::newRow("unquoted handler") << "&lt;img src=x onerror=alert(1)/&gt;" << "&lt;img src=x onerror=alert(1)/&gt;";
        QTest::newRow("script source") << "&lt;img src=javascript:alert(1)/&gt;" << "&lt;img src=javascript:alert(1)/&gt;";
        // A scheme followed by no "//" host part leaves the tag escaped.
        QTest::newRow("web scheme without host") << "&lt;img src=http:alert(1)/&gt;" << "&lt;img src=http:alert(1)/&gt;";
        // A source that runs across a real closing and opening tag is not joined up; everything
        // stays as given.
        QTest::newRow("source across real markup")
            << "&lt;img src=http://example.org/</span><span>a/&gt;" << "&lt;img src=http://example.org/</span><span>a/&gt;";
    }

    // The view gets no web page here; toXml works on the row alone.
    void communityTransform()
    {
        QFETCH(QString, markup);
        QFETCH(QString, sent);
        CommunityEmbeddedTreeView view(nullptr, QStringLiteral("community"));
        CountingRow row(QStringLiteral("r"), markup);
        QCOMPARE(view.toXml(&row), sent);
        // One toXml call reads the row's markup exactly once.
        QCOMPARE(row.asked, 1);
        // Nothing is remembered: the row's own markup is read again.
        QCOMPARE(view.toXml(&row), sent);
        // The conversion never writes back into the row; its markup is as the test set it.
        QCOMPARE(row.markup, markup);
    }

    // The markup must be converted on each path that sends rows to the page: whole-list build,
    // single-row update and full update.
    void communityViewOnEveryPath()
    {
        QWebView web;
        // The page must be loaded before embed, since the view fills its #treeview element.
        QVERIFY(ListPage::load(web, ListPage::treeViewPage()));
        CommunityEmbeddedTreeView view(&web, QStringLiteral("treeview"));
        view.embed();
        auto *header = new TestRow(QStringLiteral("h"), QStringLiteral("&lt;b&gt;head&lt;/b&gt;"));
        auto *child = new TestRow(QStringLiteral("c"), QStringLiteral("&lt;i&gt;child&lt;/i&gt;"));
        // The cast selects the appendItem overload that takes a parent item; the header goes in
        // with no parent and the child under it.
        view.appendItem(header, static_cast<WebTreeItem *>(nullptr));
        view.appendItem(child, header);
        view.buildTree();
        // Document order puts the header before its child, each with its escaped tags made real.
        QCOMPARE(rowsOnPage(web), (QStringList{QStringLiteral("<b>head</b>"), QStringLiteral("<i>child</i>")}));
        child->markup = QStringLiteral("&lt;em&gt;new&lt;/em&gt;");
        // Only the changed row is sent again; it is the last list entry on the page.
        view.updateItem(child);
        QCOMPARE(rowsOnPage(web).last(), QStringLiteral("<em>new</em>"));
        view.updateAll();
        QCOMPARE(rowsOnPage(web), (QStringList{QStringLiteral("<b>head</b>"), QStringLiteral("<em>new</em>")}));
        // At run time the object reports the community view's own class name, not a base class.
        QCOMPARE(view.metaObject()->className(), "CommunityEmbeddedTreeView");
    }

    // Icon view.

    void iconViewSendsTheRowsOwnMarkup_data()
    {
        // Runs the icon test once with an icon handler and once with a null one.
        QTest::addColumn<bool>("withHandler");
        QTest::newRow("with a handler") << true;
        QTest::newRow("without a handler") << false;
    }

    void iconViewSendsTheRowsOwnMarkup()
    {
        QFETCH(bool, withHandler);
        IconHandler handler;
        QWebView web;
        QVERIFY(ListPage::load(web, ListPage::treeViewPage()));
        IconEmbeddedTreeView view(&web, QStringLiteral("treeview"), withHandler ? &handler : nullptr);
        QCOMPARE(view.metaObject()->className(), "IconEmbeddedTreeView");
        view.embed();
        auto *row = new CountingRow(QStringLiteral("r"), QStringLiteral("<b>:smile:</b> first"));
        view.appendItem(row, static_cast<WebTreeItem *>(nullptr));
        view.buildTree();
        // ":smile:" reaches the page as written, with or without a handler, so the icon view sends
        // the row's markup unchanged.
        QCOMPARE(rowsOnPage(web), QStringList{QStringLiteral("<b>:smile:</b> first")});
        QCOMPARE(view.toXml(row), row->markup);
        row->markup = QStringLiteral("second");
        view.updateItem(row);
        QCOMPARE(rowsOnPage(web), QStringList{QStringLiteral("second")});
        QCOMPARE(view.toXml(row), QStringLiteral("second"));
        // Each further toXml call adds one to the count, so no earlier result is stored for the
        // row.
        const int asked = row->asked;
        view.toXml(row);
        QCOMPARE(row->asked, asked + 1);

        // A removed row keeps nothing from the view: a new row, also at the same address,
        // shows its own markup.
        view.removeItem(row);
        delete row;
        for (int i = 0; i < 20; ++i) {
            auto *next = new TestRow(QStringLiteral("n%1").arg(i), QStringLiteral("row %1").arg(i));
            view.appendItem(next, static_cast<WebTreeItem *>(nullptr));
            QCOMPARE(view.toXml(next), QStringLiteral("row %1").arg(i));
        }
        view.buildTree();
        // Only the twenty new rows are built, starting with "row 0"; the removed row left nothing
        // on the page.
        QCOMPARE(rowsOnPage(web).size(), 20);
        QCOMPARE(rowsOnPage(web).first(), QStringLiteral("row 0"));
    }

    // Conference view.

    void descriptionCut_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("sent");
        const QString open = QStringLiteral("<span class='Description'>");
        // The whole first Description span is cut out with its text: "a" + span + "desc</span>b"
        // becomes "ab".
        QTest::newRow("between two texts") << "a" + open + "desc</span>b" << "ab";
        QTest::newRow("none") << "<span class='Name'>n</span>" << "<span class='Name'>n</span>";
        // Only the first Description span goes; the second stays with its text.
        QTest::newRow("first element only") << "a" + open + "1</span>b" + open + "2</span>c"
                                            << "ab" + open + "2</span>c";
        // The opening tag must match the literal form exactly: single quotes, that letter case,
        // one blank and no other attribute. Each variant below is left alone.
        QTest::newRow("double quotes") << "<span class=\"Description\">x</span>" << "<span class=\"Description\">x</span>";
        QTest::newRow("lower case") << "<span class='description'>x</span>" << "<span class='description'>x</span>";
        QTest::newRow("two blanks") << "<span  class='Description'>x</span>" << "<span  class='Description'>x</span>";
        QTest::newRow("more attributes") << "<span class='Description' title='t'>x</span>"
                                         << "<span class='Description' title='t'>x</span>";
        // The cut ends at the first "</span>" after the opening tag, even if it closes an inner
        // span. Here the text "a<span>b</span>" goes and "c</span>d" is kept.
        QTest::newRow("inner span") << "<div>" + open + "a<span>b</span>c</span>d</div>" << "<div>c</span>d</div>";
        QTest::newRow("empty element") << "x" + open + "</span>y" << "xy";
        // With no closing tag after it, nothing is cut.
        QTest::newRow("no closing tag") << "x" + open + "never closed" << "x" + open + "never closed";
    }

    void descriptionCut()
    {
        QFETCH(QString, markup);
        QFETCH(QString, sent);
        ConferenceEmbeddedTreeView view(nullptr, QStringLiteral("treeview"));
        CountingRow row(QStringLiteral("r"), markup);
        QCOMPARE(view.toXml(&row), sent);
        QCOMPARE(view.toXml(&row), sent);
        // Two calls read the row twice, so nothing is kept between them.
        QCOMPARE(row.asked, 2);
        QCOMPARE(row.markup, markup);
    }

    void theConferenceViewLoadsItsPage()
    {
        // The conference view builds its list view as the member treeView and loads its page by
        // itself; the test only waits for the embedded signal, for up to 20 seconds.
        ConferenceWebTreeView web;
        QCOMPARE(web.parent(), nullptr);
        QCOMPARE(web.treeView.parent(), nullptr);
        // The conference view reports the QWebView class name and its list view the plain
        // EmbeddedTreeView name, yet the description is still cut, as the checks below show.
        QCOMPARE(web.metaObject()->className(), "QWebView");
        QCOMPARE(web.treeView.metaObject()->className(), "EmbeddedTreeView");
        QSignalSpy embedded(&web.treeView, &EmbeddedTreeView::embedded);
        QVERIFY(embedded.wait(20000));
        QCOMPARE(web.url(), QUrl::fromLocalFile(dataDir() + QStringLiteral("/conftreeview.html")));
        QVERIFY(web.treeView.isEmbedded());
        // Once embedded, the page script has defined a treeview_listener object, and the #treeview
        // element carries the TreeView class.
        QCOMPARE(ListPage::run(web, QStringLiteral("typeof treeview_listener")).toString(), QStringLiteral("object"));
        QCOMPARE(ListPage::run(web, QStringLiteral("document.getElementById('treeview').className")).toString(),
                 QStringLiteral("TreeView"));

        // Rows reach the page without descriptions, one by one and in a whole-list build.
        const QString markup = QStringLiteral("<span class='Name'>Room</span><span class='Description'>topic</span>");
        auto *room = new TestRow(QStringLiteral("room"), markup);
        // The same row goes in before and after buildTree. The page ends with two entries for it,
        // each without its description and with quotes as the page serializes them.
        web.treeView.appendItem(room, static_cast<WebTreeItem *>(nullptr));
        web.treeView.appendItem(room, WebNodeIter::root);
        web.treeView.buildTree();
        web.treeView.appendItem(room, WebNodeIter::root);
        QCOMPARE(rowsOnPage(web), (QStringList{QStringLiteral("<span class=\"Name\">Room</span>"),
                                               QStringLiteral("<span class=\"Name\">Room</span>")}));
        QCOMPARE(room->markup, markup);
    }

    // A plain list view and the conference view must set up their pages the same way: same
    // settings, same page class and same page directory.
    void bothListWebViewsSetUpTheirPagesAlike()
    {
        WebTreeView plain;
        ConferenceWebTreeView conference;
        QSignalSpy plainLoaded(&plain, &QWebView::loadFinished);
        QSignalSpy conferenceLoaded(&conference, &QWebView::loadFinished);
        // Both pages load at their own pace; the check polls until each has emitted loadFinished,
        // for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!plainLoaded.isEmpty() && !conferenceLoaded.isEmpty(), 20000);
        const QList<QWebSettings::WebAttribute> attributes{
            QWebSettings::JavascriptEnabled, QWebSettings::PluginsEnabled, QWebSettings::JavascriptCanOpenWindows,
            QWebSettings::LocalContentCanAccessFileUrls, QWebSettings::LocalContentCanAccessRemoteUrls,
            QWebSettings::DeveloperExtrasEnabled};
        for (QWebSettings::WebAttribute attribute : attributes)
            QCOMPARE(conference.page()->settings()->testAttribute(attribute),
                     plain.page()->settings()->testAttribute(attribute));
        QCOMPARE(conference.page()->metaObject()->className(), plain.page()->metaObject()->className());
        // Removing the file name lets the two views load different files, as long as both come
        // from one directory.
        QCOMPARE(conference.url().adjusted(QUrl::RemoveFilename), plain.url().adjusted(QUrl::RemoveFilename));
    }
};

HOLLET_TEST_MAIN(TestListViews)
#include "tst_listviews.moc"
