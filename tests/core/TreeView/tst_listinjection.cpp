// Hostile texts in every text of every row kind, rendered into the project's list page by
// the whole-list build and by single-node calls: the page holds no element or attribute the
// row did not write, each text reads back exactly, and no payload runs. Links of other
// schemes never reach the browser.

#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

#include <algorithm>

#include "Community/cmessageevent.h"
#include "Mailbox/mmessageevent.h"
#include "TreeView/communityitem.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/messageitem.h"
#include "listpage.h"
#include "recordingactionhelper.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// The list name matches the page element id that the rows are looked up under, "#treeview".
const QString list = QStringLiteral("treeview");
// The icon lookup set in initTestCase puts this prefix before each source, and the icon check
// reads it back.
const QString iconDirectory = QStringLiteral("/icons/");
// One fixed time for every row and for both renderings keeps their shapes comparable.
const QDateTime when(QDate(2013, 3, 4), QTime(9, 15, 30), Qt::UTC);
// Percent-encoded quotes and markup in a picture address; shown decoded.
const QString encodedPicture =
    QStringLiteral("http://127.0.0.1:1/%27onerror=%27window.__pwned=1%27%22%3E%3Cscript%3Ewindow.__pwned=2%3C/script%3E.png");
// The photo's src attribute must read back as this whole string, with the quotes and tags held
// inside one attribute value.
const QString decodedPicture =
    QStringLiteral("http://127.0.0.1:1/'onerror='window.__pwned=1'\"><script>window.__pwned=2</script>.png");

// The rows of one rendering, every text of each the same.
struct Rows
{
    // Each rendering gets fresh rows; the page shows the mailbox header and its two rows first,
    // then the portal header and its two rows, and the index checks in the test follow that order.
    TestGroup *mailbox;
    MessageItem *mail;
    MessageItem *notice;
    TestGroup *portal;
    CommunityItem *message;
    CommunityItem *dated;
};

Rows makeRows(const QString &text)
{
    Rows rows;
    rows.mailbox = new TestGroup(text, QStringLiteral("box@example.org"), QStringLiteral("maillist"));
    rows.mail = new MessageItem(text, QStringLiteral("box@example.org"), text, when);
    // The notice is built from a mailbox event with an empty source pointer and the text in both
    // of its text fields.
    rows.notice = new MessageItem(MailboxEvent::MessageEvent(MailboxEvent::MessageEvent::SourcePointer(), when, text,
                                                             text, when));
    // The suffix keeps the portal header's name apart from the others; the test checks only that
    // its text starts with it.
    rows.portal = new TestGroup(text + QStringLiteral(" portal"), QString(), QStringLiteral("communitylist"));
    // The event id is a fixed prefix plus the text, and the message row's first img shows this id
    // through the icon lookup.
    CommunityEvent::MessageEvent event(QStringLiteral("nk.pl::") + text, CommunityEvent::Event::NotificationType(1));
    event.setSender(text);
    event.setTopic(text);
    event.setContent(text);
    event.setEventTime(when);
    event.setPhotoForMessage(QUrl(encodedPicture));
    rows.message = event.makeCommunityItem(text);
    rows.dated = new CommunityItem(when, text, text, text, QUrl(encodedPicture));
    rows.dated->setTopic(text);
    return rows;
}

// Tag and attribute names of an element and everything inside it.
QString shape(const QWebElement &element)
{
    // Attribute names are sorted so the shape does not depend on the order in which the engine
    // reports them.
    QStringList attributes = element.attributeNames();
    std::sort(attributes.begin(), attributes.end());
    // An element with attributes id and class and one child without attributes gives
    // name(class,id)[childname()[]].
    QString text = element.tagName() + QLatin1Char('(') + attributes.join(QLatin1Char(',')) + QStringLiteral(")[");
    // Only child elements are walked, so text never enters the shape, while a text that created a
    // tag would show up as an extra child.
    for (QWebElement child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        text += shape(child);
    return text + QLatin1Char(']');
}

QString textOf(QWebElement element)
{
    // textContent returns the text as parsed, with entities turned back into characters, so &nbsp;
    // reads as U+00A0.
    return element.evaluateJavaScript(QStringLiteral("this.textContent")).toString();
}

QList<QWebElement> rowElements(QWebView &view)
{
    // Each row is the div directly inside a list item under the #treeview element.
    return view.page()->mainFrame()->findAllElements(QStringLiteral("#treeview li > div")).toList();
}

} // namespace

class TestListInjection : public QObject
{
    Q_OBJECT

private:
    // One web view serves every row of the test; render replaces only the list view bound to it.
    QWebView web;
    QScopedPointer<EmbeddedTreeView> view;

    void show(const Rows &rows, bool wholeList)
    {
        // The null parent is cast so that the row-parent overload is chosen rather than the node
        // one; these calls build the row list.
        view->appendItem(rows.mailbox, static_cast<WebTreeItem *>(nullptr));
        view->appendItem(rows.portal, static_cast<WebTreeItem *>(nullptr));
        view->appendItem(rows.mail, rows.mailbox);
        view->appendItem(rows.notice, rows.mailbox);
        view->appendItem(rows.message, rows.portal);
        view->appendItem(rows.dated, rows.portal);
        if (wholeList) {
            // The whole-list path writes every listed row into the page in one build, then
            // collapses it.
            view->buildTree();
            view->collapsBuildedTree();
            return;
        }
        const WebNodeIter mailbox = view->appendItem(rows.mailbox, WebNodeIter::root);
        const WebNodeIter portal = view->appendItem(rows.portal, WebNodeIter::root);
        const WebNodeIter notice = view->appendItem(rows.notice, mailbox);
        // The mail row is inserted relative to the notice node under the mailbox, taking the
        // insert path instead of the append one.
        view->insertItem(rows.mail, notice, mailbox);
        view->appendItem(rows.message, portal);
        view->appendItem(rows.dated, portal);
        // The two update calls write rows that are already shown a second time, so the texts also
        // pass through the update path.
        view->updateAllSimple(rows.message);
        view->updateItems({rows.mail, rows.dated, rows.mailbox});
    }

    // The shapes of the rows on the page, after showing rows with the text.
    QStringList render(const QString &text, bool wholeList)
    {
        view.reset(new EmbeddedTreeView(&web, list));
        // If the page fails to load, render returns an empty list and the comparison with six
        // shapes fails.
        if (!ListPage::load(web, ListPage::treeViewPage()))
            return {};
        show(makeRows(text), wholeList);
        QStringList shapes;
        for (const QWebElement &row : rowElements(web))
            shapes << shape(row);
        return shapes;
    }

private slots:
    void initTestCase()
    {
        CommunityItem::setActiveIconLookup([](const QString &source) {
            return iconDirectory + source;
        });
    }

    void cleanupTestCase() { CommunityItem::setActiveIconLookup(nullptr); }

    void init() { EmbeddedTreeView::getOrderGroups().clear(); }

    void hostileTextsStayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeList");
        // Each text targets a different context: element markup, breaking out of a double- or
        // single-quoted attribute, ending a script, backslash escapes in a script string, the
        // U+2028 and U+2029 JavaScript line terminators, QString::arg placeholders, plain
        // formatting tags, and comment, CDATA and style openers.
        const QStringList attacks{
            QStringLiteral("<img src=x onerror=window.__pwned=1>"),
            QStringLiteral("\"><img src=x onerror=window.__pwned=1>"),
            QStringLiteral("' onerror='window.__pwned=1' x='"),
            QStringLiteral("</script><script>window.__pwned=1</script>"),
            QStringLiteral("\\'); window.__pwned=1; (\\' \\\\ \\\" \\"),
            QStringLiteral("line\u2028separator\u2029paragraph"),
            QStringLiteral("%1 %2 %3 %4 %9"),
            QStringLiteral("<b>bold</b> & <i>italic</i> <br/> <html>"),
            QStringLiteral("<!-- ]]> <style>body{display:none}</style>"),
        };
        for (int i = 0; i < attacks.size(); ++i) {
            QTest::addRow("text %d, whole list", i) << attacks.at(i) << true;
            QTest::addRow("text %d, single nodes", i) << attacks.at(i) << false;
        }
    }

    void hostileTextsStayText()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeList);
        // The shapes of a plain-text rendering are the reference that every hostile text must
        // match, element for element.
        const QStringList expectedShapes = render(QStringLiteral("plain"), wholeList);
        QCOMPARE(expectedShapes.size(), 6);
        QCOMPARE(render(text, wholeList), expectedShapes);

        const QList<QWebElement> rows = rowElements(web);
        QWebElement mailbox = rows.at(0);
        QCOMPARE(textOf(mailbox), QString(text).replace(QLatin1Char(' '), QChar(0xa0)) + QStringLiteral(" (2)"));
        for (int i : {1, 2}) {
            QCOMPARE(textOf(rows.at(i).findFirst(QStringLiteral("span.Topic"))), text);
            QCOMPARE(textOf(rows.at(i).findFirst(QStringLiteral("span.Sender em"))), text);
        }
        // Only the start of the portal header is checked: the text with its " portal" suffix,
        // blanks again as no-break spaces.
        QVERIFY(textOf(rows.at(3)).startsWith(QString(text + QStringLiteral(" portal")).replace(QLatin1Char(' '), QChar(0xa0))));
        for (int i : {4, 5}) {
            for (const char *piece : {"span.Nick", "span.Topic", "span.ItemDescription"})
                QCOMPARE(textOf(rows.at(i).findFirst(QLatin1String(piece))), text);
            QCOMPARE(rows.at(i).findFirst(QStringLiteral("img.CommunityPhoto")).attribute(QStringLiteral("src")),
                     decodedPicture);
        }
        // The message row's first img is its icon: the lookup's directory followed by the event
        // id.
        QCOMPARE(rows.at(4).findFirst(QStringLiteral("img")).attribute(QStringLiteral("src")),
                 iconDirectory + QStringLiteral("nk.pl::") + text);

        // Let every image the page tried to load fail, then look for the payloads' mark.
        ListPage::run(web, QStringLiteral("var control = document.createElement('img');"
                                          "control.onerror = function () { window.__control = 1; };"
                                          "control.src = 'http://127.0.0.1:1/control.png';"
                                          "document.body.appendChild(control);"));
        // The control image is expected to fail like the others; the test waits up to 20 seconds
        // for its error handler to set the flag before the checks below.
        QTRY_VERIFY_WITH_TIMEOUT(ListPage::run(web, QStringLiteral("window.__control === 1")).toBool(), 20000);
        QCOMPARE(ListPage::run(web, QStringLiteral("typeof window.__pwned")).toString(), QStringLiteral("undefined"));
        // There is one script element in total, so none of the texts added another.
        QCOMPARE(ListPage::run(web, QStringLiteral("document.querySelectorAll('script').length")).toInt(), 1);
    }

    void linksOfOtherSchemesNeverReachTheBrowser_data()
    {
        // The links differ in scheme, letter case, or percent-encoding applied once or twice; the
        // last has no scheme at all.
        QTest::addColumn<QString>("link");
        QTest::newRow("script") << "javascript:window.__pwned=1";
        QTest::newRow("script, upper case") << "JavaScript:window.__pwned=1";
        QTest::newRow("script, encoded colon") << "javascript%3Awindow.__pwned=1";
        QTest::newRow("script, encoded twice") << "javascript%253Awindow.__pwned=1";
        QTest::newRow("data") << "data:text/html,<script>window.__pwned=1</script>";
        QTest::newRow("data, encoded twice") << "data%253Atext/html,x";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("file, encoded twice") << "file%253A%252F%252F%252Fetc%252Fpasswd";
        QTest::newRow("no scheme") << "www.example.org/x";
    }

    void linksOfOtherSchemesNeverReachTheBrowser()
    {
        QFETCH(QString, link);
        // Each link is tried both as the event's browser link and as the row's own address.
        for (const bool asAddress : {false, true}) {
            CommunityEvent::MessageEvent event(QStringLiteral("facebook.com::a"), CommunityEvent::Event::NotificationType(1));
            if (!asAddress)
                event.setLinkForBrowser(QUrl(link));
            QScopedPointer<CommunityItem> row(event.makeCommunityItem(QString()));
            if (asAddress)
                row->setAddress(QUrl(link));
            RecordingActionHelper helper;
            QSignalSpy opened(row.data(), &CommunityItem::browserOpened);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not opened")));
            row->doubleClick(&helper);
            // The helper records the same two calls for every link, and the browser call carries a
            // fixed argument, never the link.
            QCOMPARE(helper.calls, (QStringList{QStringLiteral("fakeWebPage"), QStringLiteral("openBrowser | Tarnis.Browser")}));
            // browserOpened is still emitted once per double click.
            QCOMPARE(opened.size(), 1);
        }
    }
};

HOLLET_TEST_MAIN(TestListInjection)
#include "tst_listinjection.moc"
