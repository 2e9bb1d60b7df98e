// Contact rows and group headers shown in the real list page with hostile names,
// descriptions, logins, labels and avatar addresses: the page holds only the rows' own
// elements and attributes, every text reads back exactly, no planted script runs, and the
// page's listener hears nothing.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebView>

#include <ContactList/avatarinfo.h>
#include <ContactList/metacontact.h>
#include <ContactList/roomcontactitem.h>
#include <TreeView/contactsgrouptreeitem.h>
#include <TreeView/embeddedtreeview.h>
#include <TreeView/metacontacttreeitem.h>
#include <TreeView/singlecontacttreeitem.h>

#include "contactrowtools.h"
#include "listpage.h"
#include "scratchprofile.h"
#include "testaccount.h"
#include "testmain.h"
#include "testskin.h"

namespace {

// Each would set window.pwned, or call the page's listener, if it ever ran.
const char *const attacks[] = {
    "<img src=x onerror=\"window.pwned=1;chatlist_listener.doubleClickHandler()\">",
    "\"><script>window.pwned=1</script>",
    "' onmouseover='window.pwned=1' x='",
    "</span><script>window.pwned=1</script><span>",
    "javascript:window.pwned=1",
    "line\u2028separator'\"</div>",
};

// What the page shows of one list: for every row element its classes and, in document order,
// each descendant's tag and attribute names ("the shape"), and the texts and attributes the
// test reads back.
const char *const readList = R"(
(function () {
    function shape(element) {
        var parts = [];
        var all = element.getElementsByTagName('*');
        for (var i = 0; i < all.length; ++i) {
            var names = [];
            for (var a = 0; a < all[i].attributes.length; ++a)
                names.push(all[i].attributes[a].name);
            names.sort();
            parts.push(all[i].tagName + '[' + names.join(',') + ']');
        }
        return parts.join(' ');
    }
    function read(row, selector, attribute) {
        var found = row.querySelectorAll(selector);
        var values = [];
        for (var i = 0; i < found.length; ++i)
            values.push(attribute ? found[i].getAttribute(attribute) : found[i].textContent);
        return values;
    }
    var rows = document.querySelectorAll('#chatlist li > div');
    var result = [];
    for (var i = 0; i < rows.length; ++i) {
        var row = rows[i];
        result.push({
            classes: row.className,
            shape: shape(row),
            text: row.textContent,
            nick: read(row, '.Nickname'),
            status: read(row, '.StatusText'),
            tooltip: read(row, '.StatusText', 'title'),
            iconTitles: read(row, '.AccountIcons a img', 'title'),
            iconLinks: read(row, '.AccountIcons a', 'href'),
            statusImage: read(row, 'img.StatusImage', 'src'),
            photo: read(row, '.UserPhoto img', 'src'),
            star: read(row, 'img.group_star', 'id')
        });
    }
    return JSON.stringify({ rows: result, pwned: typeof window.pwned });
})()
)";

QString base64(const QString &text)
{
    // Encodes the UTF-8 bytes of the text as Base64 and returns them as a Latin-1 string. For
    // example, "ab" gives "YWI=". The result holds only A-Z, a-z, 0-9, '+', '/' and '=', never
    // '%', so a link built from it can go through QString::arg without a stray placeholder.
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// One contact list: a user group holding a meta contact, an IM contact of a plain meta
// contact and a room, every outside text set to the given one.
class HostileList
{
public:
    // Every name, login, label and description comes from the one text, so any place that writes
    // one of them into the page unescaped shows up. The owners are kept as members because a row
    // finds its contact through the owner; once the owner is gone, the row's getContact() turns
    // null.
    HostileList(const QString &text, const QString &avatarAddress)
        : account(TestAccount::makeScripted(QStringLiteral("acc"), QStringLiteral("jabber")))
    {
        account->login = text;
        account->setLabel(text);
        account->sendsFiles = true;
        // The two-line description comes back in the status element as text followed by text, and
        // in its title as text, a space, text. So the line break must reach neither as raw markup
        // nor as a character.
        imItem = makeImItem(text, account, Protocol::StateAway, text + QLatin1Char('\n') + text);
        imItem->setAvatar(QSharedPointer<AvatarInfo>(new AvatarInfo(QUrl(avatarAddress), {})));
        second = makeImItem(text + QLatin1Char('2'), account, Protocol::StateAvailable, text);
        // The meta contact holds imItem first and a third IM item second. The test expects the
        // account icons, titles and chat links in that same order.
        meta = makeMetaContact(text, {imItem, makeImItem(text + QLatin1Char('3'), account)});
        singleOwner = makeMetaContact(text, {second});
        room = makeRoomItem(text, text, account);
        roomOwner = makeMetaContact(text, {room});
        group = makeGroup(text);
    }

    // Appends the header with no parent, then the meta, single and room rows under it. The test
    // reads rows back by index, 0 to 3, in exactly this order. The meta row is kept so one row can
    // be redrawn by itself later.
    void fill(EmbeddedTreeView &view)
    {
        auto *header = new ContactsGroupTreeItem(group, groupName, QStringLiteral("chatlist"));
        // With a new notification the header carries the star image, whose id the test reads back
        // as "star" followed by the group text.
        header->setNewNotification(true);
        view.appendItem(header, nullptr);
        metaRow = new MetaContactTreeItem(meta);
        view.appendItem(metaRow, header);
        view.appendItem(new SingleContactTreeItem(second), header);
        view.appendItem(new SingleContactTreeItem(room), header);
    }

    QSharedPointer<TestAccount> account;
    QSharedPointer<ImContactItem> imItem;
    QSharedPointer<ImContactItem> second;
    QSharedPointer<MetaContact> meta;
    QSharedPointer<MetaContact> singleOwner;
    QSharedPointer<RoomContactItem> room;
    QSharedPointer<MetaContact> roomOwner;
    QSharedPointer<Group> group;
    // When left empty, show() puts "Grupa" in its place before the header is made.
    QString groupName;
    // Set by fill(). It points to the row handed to the view and is used only to redraw that row
    // through updateItem.
    MetaContactTreeItem *metaRow = nullptr;
};

} // namespace

// Each run loads a fresh list page, so no script, listener call or element left over from an
// earlier case can affect the next one.
class TestRowMarkupSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The skin is made under the scratch profile's data directory, and its "velmora" icons are
        // what the redraw test compares status images against.
        skin.reset(new TestSkin(scratch.dataDir(), {QStringLiteral("velmora"), QStringLiteral("jabber")}));
        // The shapes every attack must leave as they are: the same rows with plain texts.
        plainShapes = shapesOf(show(QStringLiteral("Jan Nowak"), QStringLiteral("http://example.com/a.png")));
        // Four rows: the header plus the meta, single and room rows. If show() failed it returns
        // an empty object, and the size here is 0.
        QCOMPARE(plainShapes.size(), 4);
    }

    void hostileTextsStayText_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *attack : attacks)
            QTest::newRow(attack) << QString::fromUtf8(attack);
    }

    // The avatar address keeps the web scheme and only carries the attack in its path. This way it
    // gets past the scheme check that the next test covers and really reaches the photo element.
    void hostileTextsStayText()
    {
        QFETCH(QString, text);
        const QString avatar = QStringLiteral("http://example.com/") + text;
        const QJsonObject page = show(text, avatar);
        // typeof window.pwned reads "undefined" only if no planted script or handler set it. A
        // failed show() gives an empty object, whose value reads "", so that fails here as well.
        QCOMPARE(page.value(QStringLiteral("pwned")).toString(), QStringLiteral("undefined"));
        // The same classes, tags and attribute names as the plain list mean the text added no
        // element or attribute of its own.
        QCOMPARE(shapesOf(page), plainShapes);
        const QJsonArray rows = page.value(QStringLiteral("rows")).toArray();

        const QJsonObject header = rows.at(0).toObject();
        // In the header's text each plain space comes back as a no-break space (U+00A0). For
        // example, "a b" is expected as "a", U+00A0, "b".
        QCOMPARE(header.value(QStringLiteral("text")).toString(),
                 QString(text).replace(QLatin1Char(' '), QChar(0xa0)));
        QCOMPARE(strings(header, "star"), QStringList{QStringLiteral("star") + text});

        const QJsonObject meta = rows.at(1).toObject();
        QCOMPARE(strings(meta, "nick"), QStringList{text});
        QCOMPARE(strings(meta, "status"), QStringList{text + text});
        // The title joins the two lines of the description with a space, while the status element
        // above joins them with nothing.
        QCOMPARE(strings(meta, "tooltip"), QStringList{text + QLatin1Char(' ') + text});
        const QString label = text + QLatin1Char(' ');
        // Each icon title is the account label, a space, then that item's login. With text "x"
        // this gives "x x" for imItem and "x x3" for the meta contact's third item.
        QCOMPARE(strings(meta, "iconTitles"), (QStringList{label + text, label + text + QLatin1Char('3')}));
        // The link holds "contactsactions/chat|", the item's login in Base64, "|", then the
        // account's text in Base64. %1 is filled below once for each IM item of the meta contact.
        const QString chat = QStringLiteral("contactsactions/chat|%1|") + base64(text);
        QCOMPARE(strings(meta, "iconLinks"),
                 (QStringList{chat.arg(base64(text)), chat.arg(base64(text + QLatin1Char('3')))}));
        // The photo source must equal exactly what AvatarInfo renders for this address, with
        // nothing added or cut by the page.
        QCOMPARE(strings(meta, "photo"), QStringList{AvatarInfo(QUrl(avatar), {}).toHtmlSrc()});

        const QJsonObject single = rows.at(2).toObject();
        QCOMPARE(strings(single, "nick"), QStringList{text});
        QCOMPARE(strings(single, "status"), QStringList{text});
        QCOMPARE(strings(single, "tooltip"), QStringList{text});

        const QJsonObject room = rows.at(3).toObject();
        QCOMPARE(strings(room, "nick"), QStringList{text});

        // Each of the view's click, double-click and context-menu signals adds to this list, so it
        // stays empty only if the page never called its listener.
        QVERIFY(listenerHeard.isEmpty());
    }

    // Addresses whose scheme is not a web one, including a script scheme in mixed case, which only
    // a case-insensitive check catches.
    void avatarAddressesOtherThanWebAddressesAreDropped_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("script") << "javascript:window.pwned=1";
        QTest::newRow("script, mixed case") << "JaVaScRiPt:window.pwned=1";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("page data") << "data:text/html,<script>window.pwned=1</script>";
    }

    void avatarAddressesOtherThanWebAddressesAreDropped()
    {
        QFETCH(QString, address);
        const QJsonObject page = show(QStringLiteral("Jan Nowak"), address);
        QCOMPARE(page.value(QStringLiteral("pwned")).toString(), QStringLiteral("undefined"));
        // Dropping the address must not remove the photo element: the shapes still match the plain
        // list.
        QCOMPARE(shapesOf(page), plainShapes);
        // The meta row's single photo element reads back with an empty source.
        QCOMPARE(strings(page.value(QStringLiteral("rows")).toArray().at(1).toObject(), "photo"),
                 QStringList{QString()});
    }

    void aRedrawnRowShowsItsNewState()
    {
        // The text looks like markup but is harmless, and the avatar is a plain web address. Only
        // the state and description change between the two reads.
        HostileList list(QStringLiteral("<b>Ola</b>"), QStringLiteral("http://example.com/o.png"));
        const QJsonObject before = show(list);
        QCOMPARE(strings(before.value(QStringLiteral("rows")).toArray().at(1).toObject(), "statusImage"),
                 QStringList{skin->icon(QStringLiteral("velmora"), QStringLiteral("away"), true)});
        list.imItem->setState(Protocol::StateInvisible);
        list.imItem->setDescription(QStringLiteral("nowy <i>opis</i>"));
        // Only the meta row is redrawn. The page is not rebuilt, so whatever changes below comes
        // from the single-row path alone.
        view->updateItem(list.metaRow);
        const QJsonObject meta = read().value(QStringLiteral("rows")).toArray().at(1).toObject();
        // The other IM item's state is unset: the changed one stays on top.
        QCOMPARE(strings(meta, "statusImage"),
                 QStringList{skin->icon(QStringLiteral("velmora"), QStringLiteral("invisible"), true)});
        // Markup in the new description shows literally, both in the status element and in its
        // title.
        QCOMPARE(strings(meta, "status"), QStringList{QStringLiteral("nowy <i>opis</i>")});
        QCOMPARE(strings(meta, "tooltip"), QStringList{QStringLiteral("nowy <i>opis</i>")});
    }

private:
    QJsonObject show(const QString &text, const QString &avatar)
    {
        HostileList list(text, avatar);
        // The group takes the same text, so the header's name and star id are hostile too.
        list.groupName = text;
        return show(list);
    }

    // Fills a fresh view over a freshly loaded page, builds the list, then redraws each row
    // through the single-row call as well.
    QJsonObject show(HostileList &list)
    {
        if (list.groupName.isEmpty())
            list.groupName = QStringLiteral("Grupa");
        // orderGroups is static and shared by every view. It is cleared so that group order from
        // an earlier run does not carry into this one.
        EmbeddedTreeView::orderGroups.clear();
        // The old view is dropped before the web view it was built over is replaced.
        view.reset();
        webView.reset(new QWebView);
        view.reset(new EmbeddedTreeView(webView.data(), QStringLiteral("chatlist")));
        listenerHeard.clear();
        // Connected on the new view only, so any of its three signals marks the listener as heard.
        for (const auto signal : {&EmbeddedTreeView::doubleClicked, &EmbeddedTreeView::contextMenu,
                                  &EmbeddedTreeView::clicked}) {
            connect(view.data(), signal, this, [this] { listenerHeard << QStringLiteral("heard"); });
        }
        // An empty object here makes every later check fail, starting with the "pwned" comparison.
        if (!ListPage::load(*webView, ListPage::treeViewPage()) || !view->isEmbedded())
            return QJsonObject();
        list.fill(*view);
        // The tree is built after every row has been appended.
        view->buildTree();
        const QJsonObject built = read();
        // Every row is redrawn through the single-row call, and the page must match the full build
        // exactly. Otherwise a warning is logged and an empty object makes the test fail.
        for (WebTreeItem *row : view->getAllItems())
            view->updateItem(row);
        const QJsonObject redrawn = read();
        if (redrawn != built)
            qWarning() << "a redrawn row differs from the built one";
        return redrawn == built ? redrawn : QJsonObject();
    }

    QJsonObject read() const
    {
        // The script returns a JSON string. A result that is not a string, or not valid JSON,
        // parses to an empty object.
        return QJsonDocument::fromJson(ListPage::run(*webView, QString::fromUtf8(readList)).toString().toUtf8())
            .object();
    }

    // Gives one entry per row: its classes, a space, then its shape. For example, a row of class
    // "r" holding one span with a class attribute gives "r SPAN[class]".
    static QStringList shapesOf(const QJsonObject &page)
    {
        QStringList shapes;
        for (const QJsonValue &row : page.value(QStringLiteral("rows")).toArray())
            shapes << row.toObject().value(QStringLiteral("classes")).toString() + QLatin1Char(' ')
                    + row.toObject().value(QStringLiteral("shape")).toString();
        return shapes;
    }

    // Reads the array under the key as strings. A missing key gives an empty list, and a null
    // entry gives an empty string.
    static QStringList strings(const QJsonObject &row, const char *key)
    {
        QStringList values;
        for (const QJsonValue &value : row.value(QLatin1String(key)).toArray())
            values << value.toString();
        return values;
    }

    // The scratch profile is declared first, so it exists before the skin is made from its data
    // directory and outlives it.
    ScratchProfile scratch;
    QScopedPointer<TestSkin> skin;
    QScopedPointer<QWebView> webView;
    // Declared after the web view, so it is destroyed before the web view it was built over.
    QScopedPointer<EmbeddedTreeView> view;
    // The baseline shapes, taken once with plain texts in initTestCase. Every later case must
    // reproduce them.
    QStringList plainShapes;
    QStringList listenerHeard;
};

HOLLET_TEST_MAIN(TestRowMarkupSafety)
#include "tst_rowmarkupsafety.moc"
