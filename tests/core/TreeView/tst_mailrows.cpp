// The mail row and the account header row, with fixture mailbox, feed and blog accounts in
// the account registry.

#include <QMenu>
#include <QSignalSpy>

#include "Plugin/accountsloader.h"
#include "Plugin/blogplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/messageitem.h"
#include "fixtureregistry.h"
#include "recordingactionhelper.h"
#include "scratchprofile.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// A fixed UTC moment, so the date text in the expected markup, formatted with Qt::TextDate, is the
// same on every run.
const QDateTime received(QDate(2013, 3, 4), QTime(9, 15, 30), Qt::UTC);

// Expected star image of a new header; the name goes into the id exactly as passed, so callers
// pass it already escaped where the header escapes it.
QString starOf(const QString &name)
{
    return QStringLiteral("<img class='group_star' src='img/star.png' id='star%1' />").arg(name);
}

} // namespace

class TestMailRows : public QObject
{
    Q_OBJECT

private:
    ScratchProfile scratch;
    // Opened once in initTestCase, reset before each test and closed at the end; it supplies the
    // fixture accounts.
    FixtureRegistry fixtures;

    template <class T>
    QSharedPointer<T> account(const QString &plugin, const QString &key, const QVariantMap &properties)
    {
        return fixtures.account<T>(plugin, key, properties);
    }

    // Makes a mailbox account whose login and displayName properties are set, then registers it
    // with the AccountsLoader singleton so headers made from a login can find it.
    QSharedPointer<MailboxPlugin> mailbox(const QString &key, const QString &login, const QString &name)
    {
        auto made = account<MailboxPlugin>(FixtureLibrary::mailboxPlugin(), key,
                                           {{QStringLiteral("login"), login}, {QStringLiteral("displayName"), name}});
        AccountsLoader::getInstance()->addMailboxAccount(made);
        return made;
    }

    // Same as mailbox, but for a feed whose url property serves as its login.
    QSharedPointer<FeedPlugin> feed(const QString &key, const QString &url, const QString &name)
    {
        auto made = account<FeedPlugin>(FixtureLibrary::feedPlugin(), key,
                                        {{QStringLiteral("url"), url}, {QStringLiteral("displayName"), name}});
        AccountsLoader::getInstance()->addFeedAccount(made);
        return made;
    }

    // Same for a blog; it is registered so the header tests can show blogs are not searched.
    QSharedPointer<BlogPlugin> blog(const QString &key, const QString &url, const QString &name)
    {
        auto made = account<BlogPlugin>(FixtureLibrary::blogPlugin(), key,
                                        {{QStringLiteral("url"), url}, {QStringLiteral("displayName"), name}});
        AccountsLoader::getInstance()->addBlogAccount(made);
        return made;
    }

private slots:
    void initTestCase()
    {
        // On failure the registry's error text is printed with the check.
        QVERIFY2(fixtures.open(QStringLiteral("mailrows")), qPrintable(fixtures.errorString()));
    }

    void init()
    {
        // Account headers add themselves to the shared order table when made, and their numbers
        // depend on what it holds. Clearing it and the fixtures before each test makes each test
        // start from nothing.
        fixtures.reset();
        EmbeddedTreeView::getOrderGroups().clear();
    }

    void cleanupTestCase() { fixtures.close(); }

    // Mail row.

    void aMailRowsMarkup()
    {
        // The constructor takes sender, receiver, subject and time, and escapes angle brackets and
        // ampersands in the sender and subject.
        MessageItem row(QStringLiteral("Ann <ann@example.org>"), QStringLiteral("box@example.org"),
                        QStringLiteral("Re: a & b"), received);
        QCOMPARE(row.getSender(), QStringLiteral("Ann &lt;ann@example.org&gt;"));
        QCOMPARE(row.getTopic(), QStringLiteral("Re: a &amp; b"));
        QCOMPARE(row.getReceiveTime(), received);
        const QString markup = QStringLiteral("<html><div>%1<span class='Topic'>Re: a &amp; b</span></div>"
                                              "<div><span class='Sender'>Od: <em>Ann &lt;ann@example.org&gt;</em>"
                                              "</span></div><div class='Date'>%2</div></html>");
        const QString date = received.toString(Qt::TextDate);
        // Without a new-mail flag, the placeholder before the topic stays empty.
        QCOMPARE(row.toXML(), markup.arg(QString(), date));
        row.setNewNotification(true);
        // A new row gets a star image in front of its topic.
        QCOMPARE(row.toXML(), markup.arg(QStringLiteral("<img class='Star' src='img/star.png'/>"), date));
        row.setCustom(true);
        // The custom flag leaves the markup as it was.
        QCOMPARE(row.toXML(), markup.arg(QStringLiteral("<img class='Star' src='img/star.png'/>"), date));
    }

    void subjectsAndTheirPlaceholder_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("shown");
        // Only an empty subject shows the placeholder text. Blanks count as a subject, and "%1 %2"
        // comes out literally, not filled in by the markup's own placeholders.
        QTest::newRow("empty") << "" << "[Brak tematu]";
        QTest::newRow("blanks") << "   " << "   ";
        QTest::newRow("placeholder-like") << "%1 %2" << "%1 %2";
    }

    void subjectsAndTheirPlaceholder()
    {
        QFETCH(QString, subject);
        QFETCH(QString, shown);
        MessageItem row(QStringLiteral("s"), QStringLiteral("r"), subject, received);
        // getTopic gives the subject as stored; the placeholder appears only in the markup.
        QCOMPARE(row.getTopic(), subject);
        QVERIFY(row.toXML().contains(QStringLiteral("<span class='Topic'>") + shown + QStringLiteral("</span>")));
    }

    void anEmptyMailRow()
    {
        // A default row has no sender, subject or date, and is neither addressed nor custom.
        MessageItem row;
        QCOMPARE(row.toXML(), QStringLiteral("<html><div><span class='Topic'>[Brak tematu]</span></div><div>"
                                             "<span class='Sender'>Od: <em></em></span></div>"
                                             "<div class='Date'></div></html>"));
        QVERIFY(row.getAddress().isEmpty());
        QVERIFY(!row.isCustom());
    }

    void aMailNoticeMakesARow()
    {
        // The apostrophe in the login checks that the receiver is escaped.
        QSharedPointer<MailboxPlugin> box = mailbox(QStringLiteral("m"), QStringLiteral("o'hara@example.org"),
                                                    QStringLiteral("Box"));
        // The notice carries a weak link to its mailbox, a time, sender, subject and a second time
        // a minute later; the row takes its receive time from the first.
        MailboxEvent::MessageEvent notice(box.toWeakRef(), received, QStringLiteral("<Ann>"),
                                          QStringLiteral("<b>hi</b>"), received.addSecs(60));
        MessageItem row(notice);
        QCOMPARE(row.getSender(), QStringLiteral("&lt;Ann&gt;"));
        QCOMPARE(row.getTopic(), QStringLiteral("&lt;b&gt;hi&lt;/b&gt;"));
        // The receiver is the mailbox login with the apostrophe written as &#39;.
        QCOMPARE(row.getReceiver(), QStringLiteral("o&#39;hara@example.org"));
        QCOMPARE(row.getReceiveTime(), received);

        // The browser gets the mailbox's login as the account knows it.
        RecordingActionHelper actions;
        row.doubleClick(&actions);
        // A double click opens the browser and then asks it to open the receiver, each call
        // preceded by a fakeWebPage call.
        QCOMPARE(actions.calls, (QStringList{QStringLiteral("fakeWebPage"),
                                             QStringLiteral("openBrowser | Tarnis.Browser"),
                                             QStringLiteral("fakeWebPage"),
                                             QStringLiteral("openUri | Tarnis.Browser | o'hara@example.org |  | true")}));
    }

    void aNoticeOfAGoneAccountHasNoReceiver()
    {
        QSharedPointer<MailboxPlugin> box = mailbox(QStringLiteral("m"), QStringLiteral("box@example.org"),
                                                    QStringLiteral("Box"));
        MailboxEvent::MessageEvent notice(box.toWeakRef(), received, QStringLiteral("s"), QStringLiteral("t"),
                                          received);
        // The account leaves the registry and its last strong pointer is dropped, so the notice's
        // weak source is null.
        AccountsLoader::getInstance()->removeMailboxAccount(box);
        box.reset();
        QVERIFY(notice.getSource().isNull());
        MessageItem row(notice);
        // With the source gone the receiver is empty, while the rest of the notice still reaches
        // the row.
        QCOMPARE(row.getReceiver(), QString());
        QCOMPARE(row.getTopic(), QStringLiteral("t"));
    }

    void aCustomMailboxIgnoresDoubleClicks()
    {
        MessageItem row(QStringLiteral("s"), QStringLiteral("box@example.org"), QStringLiteral("t"), received);
        row.setAddress(QStringLiteral("http://mail.example.org/"));
        RecordingActionHelper actions;
        row.doubleClick(&actions);
        // A set address does not change the double click; the browser is still given the receiver.
        QCOMPARE(actions.calls.last(), QStringLiteral("openUri | Tarnis.Browser | box@example.org |  | true"));
        actions.calls.clear();
        // Once custom, the row answers neither double clicks nor links.
        row.setCustom(true);
        row.doubleClick(&actions);
        QVERIFY(actions.calls.isEmpty());
        row.handleLink(&actions, QStringLiteral("open"), QStringLiteral("x"));
        QVERIFY(actions.calls.isEmpty());
    }

    void mailRowsOrderNewestFirst()
    {
        MessageItem older(QString(), QString(), QString(), received);
        MessageItem newer(QString(), QString(), QString(), received.addSecs(1));
        MessageItem same(QString(), QString(), QString(), received);
        // The comparison puts later times first, and two equal times are not ordered either way.
        QVERIFY(newer < older);
        QVERIFY(!(older < newer));
        QVERIFY(!(older < same) && !(same < older));
    }

    void theMenuAsksForTheRowsDeletion()
    {
        EmbeddedTreeView view(nullptr, QStringLiteral("maillist"));
        auto *row = new MessageItem(QStringLiteral("s"), QStringLiteral("r"), QStringLiteral("t"), received);
        view.appendItem(row, static_cast<WebTreeItem *>(nullptr));
        // The row's delete request goes through onItemDelete, which must emit itemDelete with that
        // row.
        connect(row, &MessageItem::messageDelete, &view, &EmbeddedTreeView::onItemDelete);
        QList<WebTreeItem *> deleted;
        connect(&view, &EmbeddedTreeView::itemDelete, [&deleted](WebTreeItem *item) { deleted << item; });
        RecordingActionHelper actions;

        row->requestContextMenu(&actions);
        // requestContextMenu pops up a menu with no parent, found here as the active popup.
        QMenu *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(shown);
        QCOMPARE(shown->parent(), nullptr);
        QCOMPARE(shown->actions().size(), 1);
        QCOMPARE(shown->actions().first()->text(), QStringLiteral("Usuń"));
        row->hideContextMenu();
        // Asking again shows the same menu object, still with a single action, so entries are not
        // added twice.
        row->requestContextMenu(&actions);
        QCOMPARE(QApplication::activePopupWidget(), shown);
        QCOMPARE(shown->actions().size(), 1);
        shown->actions().first()->trigger();
        // Triggering the action asks for this row's deletion once.
        QCOMPARE(deleted, QList<WebTreeItem *>{row});
        row->hideContextMenu();
        // The request touches no browser action, and the view still holds the row: deletion is
        // only asked for here.
        QVERIFY(actions.calls.isEmpty());
        QCOMPARE(view.getAllItems(), QList<WebTreeItem *>{row});
    }

    // Account header row.

    void aHeaderFromItsNameAndList()
    {
        // Arguments are list, key, show-additional flag and number; "other" takes number 0 in
        // rsslist before the header is made.
        EmbeddedTreeView::insertInOrderGroups(QStringLiteral("rsslist"), QStringLiteral("other"), true, 0);
        // A header made from a name, login and list uses the name as its id.
        TestGroup header(QStringLiteral("My feed"), QStringLiteral("http://feed.example.org/"), QStringLiteral("rsslist"));
        QCOMPARE(header.getId(), QStringLiteral("My feed"));
        QCOMPARE(header.getName(), QStringLiteral("My feed"));
        QCOMPARE(header.getLogin(), QStringLiteral("http://feed.example.org/"));
        QCOMPARE(header.getListName(), QStringLiteral("rsslist"));
        // The new header takes the number after the entry already in the list, and the
        // show-additional flag is set.
        QCOMPARE(header.getOrderNumber(), 1);
        QVERIFY(header.isShowAdditional());
        QCOMPARE(header.getCounter(), 0);
        QVERIFY(!header.isNewNotification());

        // Renaming changes the text only.
        header.setName(QStringLiteral("Renamed"));
        QCOMPARE(header.getId(), QStringLiteral("My feed"));
        QVERIFY(header.toXML().startsWith(QStringLiteral("<html><div>Renamed (0)")));
        // A second header with the same id reads its existing entry: same number, and the list
        // holds two keys, not three.
        TestGroup again(QStringLiteral("My feed"), QString(), QStringLiteral("rsslist"));
        QCOMPARE(again.getOrderNumber(), 1);
        QCOMPARE(EmbeddedTreeView::orderGroups.value(QStringLiteral("rsslist")).size(), 2);
    }

    void aHeadersMarkup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("counter");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("markup");
        QTest::newRow("plain") << "Box" << 0 << false << "<html><div>Box (0)</div></html>";
        // Blanks in the name become &nbsp; in the text, and the counter follows in brackets.
        QTest::newRow("spaces") << "My Box 2" << 12 << false << "<html><div>My&nbsp;Box&nbsp;2 (12)</div></html>";
        QTest::newRow("new") << "My Box" << 3 << true
                             << "<html><div>My&nbsp;Box (3)" + starOf(QStringLiteral("My Box")) + "</div></html>";
        // Brackets and the apostrophe are escaped both in the text and in the star id.
        QTest::newRow("markup and quotes") << "a<b>'" << 1 << true
                                           << "<html><div>a&lt;b&gt;&#39; (1)" + starOf(QStringLiteral("a&lt;b&gt;&#39;"))
                                                  + "</div></html>";
    }

    void aHeadersMarkup()
    {
        QFETCH(QString, name);
        QFETCH(int, counter);
        QFETCH(bool, isNew);
        QFETCH(QString, markup);
        TestGroup header(name, QString(), QStringLiteral("maillist"));
        header.setCounter(counter);
        header.setNewNotification(isNew);
        QCOMPARE(header.toXML(), markup);
    }

    void headersOrderByNumber()
    {
        TestGroup two(QStringLiteral("two"), QString(), QStringLiteral("x"));
        TestGroup five(QStringLiteral("five"), QString(), QStringLiteral("x"));
        two.setOrderNumber(2);
        five.setOrderNumber(5);
        // Headers order by their number alone; with equal numbers neither comes first.
        QVERIFY(two < five);
        QVERIFY(!(five < two));
        five.setOrderNumber(2);
        QVERIFY(!(two < five) && !(five < two));
    }

    void aHeaderReportsItsDoubleClickOnly()
    {
        TestGroup header(QStringLiteral("Box"), QString(), QStringLiteral("maillist"));
        RecordingActionHelper actions;
        // A link does nothing for a header, and a double click only reports the header as
        // double-clicked.
        header.handleLink(&actions, QStringLiteral("open"), QStringLiteral("x"));
        QVERIFY(actions.calls.isEmpty());
        header.doubleClick(&actions);
        QCOMPARE(actions.calls, QStringList{QStringLiteral("groupDoubleClicked")});
        QCOMPARE(actions.doubleClickedGroups, QList<WebTreeItem *>{&header});
    }

    void aHeaderFromAnAccountsLogin_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("mailboxes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("list");
        // A mailbox search picks the account registered first among those with that login, so
        // "First box" wins over "Second box".
        QTest::newRow("mailbox") << "box@example.org" << true << "First box" << "box@example.org" << "maillist";
        QTest::newRow("feed") << "http://feed.example.org/" << false << "News" << "http://feed.example.org/"
                              << "rsslist";
        // With the mailbox flag off only feeds are searched; blog and mailbox logins find nothing,
        // yet the list is still chosen by the flag.
        QTest::newRow("blogs are not searched") << "http://blog.example.org/" << false << "" << "" << "rsslist";
        QTest::newRow("mailbox login as a feed") << "box@example.org" << false << "" << "" << "rsslist";
        // Logins are matched with their letter case.
        QTest::newRow("other letter case") << "Box@example.org" << true << "" << "" << "maillist";
        // An account with an empty display name falls back to its login as the name.
        QTest::newRow("empty display name") << "quiet@example.org" << true << "quiet@example.org"
                                            << "quiet@example.org" << "maillist";
        QTest::newRow("no account") << "nobody@example.org" << true << "" << "" << "maillist";
    }

    void aHeaderFromAnAccountsLogin()
    {
        QFETCH(QString, login);
        QFETCH(bool, mailboxes);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, list);
        const auto first = mailbox(QStringLiteral("m1"), QStringLiteral("box@example.org"), QStringLiteral("First box"));
        const auto second = mailbox(QStringLiteral("m2"), QStringLiteral("box@example.org"), QStringLiteral("Second box"));
        const auto quiet = mailbox(QStringLiteral("m3"), QStringLiteral("quiet@example.org"), QString());
        const auto news = feed(QStringLiteral("f1"), QStringLiteral("http://feed.example.org/"), QStringLiteral("News"));
        const auto diary = blog(QStringLiteral("b1"), QStringLiteral("http://blog.example.org/"), QStringLiteral("Diary"));

        TestGroup header(login, mailboxes);
        QCOMPARE(header.getName(), name);
        QCOMPARE(header.getLogin(), id);
        QCOMPARE(header.getId(), id);
        QCOMPARE(header.getListName(), list);
        // The table was cleared in init, so this first header gets number 0.
        QCOMPARE(header.getOrderNumber(), 0);
        QVERIFY(header.isShowAdditional());
        QCOMPARE(header.getCounter(), 0);
        // The order table holds the login given, whatever matched.
        QCOMPARE(EmbeddedTreeView::orderGroups.value(list).value(login), qMakePair(0, true));
        QCOMPARE(EmbeddedTreeView::orderGroups.value(list).size(), 1);
    }

    void headersFromLoginsRegisterInTurn()
    {
        // Headers for new logins take 0, 1 and 2 in the order they are made.
        QList<int> numbers;
        for (const QString &login : {QStringLiteral("a@x"), QStringLiteral("b@x"), QStringLiteral("c@x")}) {
            TestGroup header(login, true);
            numbers << header.getOrderNumber();
            QVERIFY(header.isShowAdditional());
        }
        QCOMPARE(numbers, (QList<int>{0, 1, 2}));
        // Overwrites b@x with number 1 and the flag off. A header made for it then reads this
        // entry and leaves the table unchanged.
        EmbeddedTreeView::insertInOrderGroups(QStringLiteral("maillist"), QStringLiteral("b@x"), false, 1);
        const auto before = EmbeddedTreeView::orderGroups;
        TestGroup again(QStringLiteral("b@x"), true);
        QCOMPARE(again.getOrderNumber(), 1);
        QVERIFY(!again.isShowAdditional());
        QCOMPARE(EmbeddedTreeView::orderGroups, before);
        // A header by name is registered under its name, apart from the one by login.
        const auto box = mailbox(QStringLiteral("m"), QStringLiteral("b@x"), QStringLiteral("B"));
        // The header made by name is a new key in the list and gets 3, after the three logins.
        TestGroup byName(QStringLiteral("B"), QStringLiteral("b@x"), QStringLiteral("maillist"));
        QCOMPARE(byName.getOrderNumber(), 3);
    }
};

HOLLET_TEST_MAIN(TestMailRows)
#include "tst_mailrows.moc"
