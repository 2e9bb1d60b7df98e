// The account header rows of the mail, feed and blog lists: their menus, the account each
// finds for its actions, the warning shown when the host's operation fails, and their
// constructors, with fixture accounts in the account registry.

#include <QMenu>
#include <QTimer>

#include "Plugin/accountsloader.h"
#include "Plugin/blogplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "TreeView/blogmessagegroup.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/feedmessagegroup.h"
#include "TreeView/mailmessagegroup.h"
#include "fixtureregistry.h"
#include "modalboxresponder.h"
#include "recordingactionhelper.h"
#include "scratchprofile.h"
#include "testmain.h"

namespace {

// Builds a header from the display name and account key, with the list name of its kind. Any kind
// other than blog or feed, an unknown one included, falls to a mail header.
MessageGroup *makeHeader(const QString &kind, const QString &name, const QString &key)
{
    if (kind == QLatin1String("blog"))
        return new BlogMessageGroup(name, key, QStringLiteral("bloglist"));
    if (kind == QLatin1String("feed"))
        return new FeedMessageGroup(name, key, QStringLiteral("rsslist"));
    return new MailMessageGroup(name, key, QStringLiteral("maillist"));
}

// The kind's operation names as the host's interface has them.
QString deleteOperation(const QString &kind)
{
    // Mail is the fallback here as in makeHeader, so an unexpected kind pairs a mail header with
    // mail operation names.
    return kind == QLatin1String("blog") ? QStringLiteral("deleteBlogAccounts")
        : kind == QLatin1String("feed")  ? QStringLiteral("deleteFeedAccounts")
                                         : QStringLiteral("deleteMailAccounts");
}

QString editOperation(const QString &kind)
{
    // Must match, character for character, the names RecordingActionHelper records, since the
    // tests compare its call lines against these.
    return kind == QLatin1String("blog") ? QStringLiteral("editBlogAccount")
        : kind == QLatin1String("feed")  ? QStringLiteral("editFeedAccount")
                                         : QStringLiteral("editMailAccount");
}

} // namespace

class TestAccountHeaders : public QObject
{
    Q_OBJECT

private:
    ScratchProfile scratch;
    // Opened once in initTestCase and reset before each test function; account() builds every
    // fixture account through it.
    FixtureRegistry fixtures;

    // Registers an account of the kind with its key (mailbox login, feed or blog address) and
    // display name; returns its id.
    QString account(const QString &kind, const QString &key, const QString &keyValue, const QString &name)
    {
        AccountsLoader *registry = AccountsLoader::getInstance();
        if (kind == QLatin1String("mail")) {
            auto made = fixtures.account<MailboxPlugin>(
                FixtureLibrary::mailboxPlugin(), key,
                {{QStringLiteral("login"), keyValue}, {QStringLiteral("displayName"), name}});
            registry->addMailboxAccount(made);
            return made->getId();
        }
        // Feed and blog accounts share one property set keyed by address, while mailboxes above
        // are keyed by login.
        const QVariantMap properties{{QStringLiteral("url"), keyValue}, {QStringLiteral("displayName"), name}};
        if (kind == QLatin1String("feed")) {
            auto made = fixtures.account<FeedPlugin>(FixtureLibrary::feedPlugin(), key, properties);
            registry->addFeedAccount(made);
            return made->getId();
        }
        auto made = fixtures.account<BlogPlugin>(FixtureLibrary::blogPlugin(), key, properties);
        registry->addBlogAccount(made);
        return made->getId();
    }

private slots:
    void initTestCase()
    {
        // Without the fixtures no test can build accounts, so a failure here stops the whole case
        // and prints the registry's reason.
        QVERIFY2(fixtures.open(QStringLiteral("accountheaders")), qPrintable(fixtures.errorString()));
    }

    void init()
    {
        fixtures.reset();
        // Headers record their key in the order groups when built (twoArgumentConstructors checks
        // this), so clearing them keeps one test's headers from showing in the next.
        EmbeddedTreeView::getOrderGroups().clear();
    }

    void cleanupTestCase() { fixtures.close(); }

    void menus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("deleteText");
        QTest::addColumn<QString>("editText");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("classes");
        // Only blog and feed entries carry an "action" property naming their slot; the mail rows
        // expect none.
        QTest::newRow("blog") << "blog" << "Usuń blog" << "Edytuj blog" << true << "BlogMessageGroup MessageGroup WebTreeItem";
        QTest::newRow("feed") << "feed" << "Usuń kanał" << "Edytuj kanał" << true
                              << "FeedMessageGroup MessageGroup WebTreeItem";
        QTest::newRow("mail") << "mail" << "Usuń konto pocztowe" << "Edytuj konto pocztowe" << false
                              << "MailMessageGroup MessageGroup WebTreeItem";
    }

    void menus()
    {
        QFETCH(QString, kind);
        QFETCH(QString, deleteText);
        QFETCH(QString, editText);
        QFETCH(bool, named);
        QFETCH(QString, classes);
        QScopedPointer<MessageGroup> header(makeHeader(kind, QStringLiteral("Name"), QString()));
        QCOMPARE(header->htmlClass(), classes);
        RecordingActionHelper actions;
        header->requestContextMenu(&actions);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The menu is shown as a top-level popup with no parent widget.
        QCOMPARE(menu->parent(), nullptr);
        header->hideContextMenu();
        header->requestContextMenu(&actions);
        // Requesting again after hiding must show the very same QMenu, so the menu is built once
        // and reused.
        QCOMPARE(QApplication::activePopupWidget(), menu);
        const QList<QAction *> entries = menu->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->text(), deleteText);
        QCOMPARE(entries.at(1)->text(), editText);
        QCOMPARE(entries.at(0)->property("action"), named ? QVariant(QStringLiteral("actionDelete")) : QVariant());
        QCOMPARE(entries.at(1)->property("action"), named ? QVariant(QStringLiteral("actionEdit")) : QVariant());
        entries.at(0)->trigger();
        // The header has an empty key, and this test registers no accounts, so no account is found
        // and the helper records the literal "null".
        QCOMPARE(actions.calls, QStringList{deleteOperation(kind) + QStringLiteral(" | null")});
        entries.at(1)->trigger();
        QCOMPARE(actions.calls.last(), editOperation(kind) + QStringLiteral(" | null"));
        QCOMPARE(actions.calls.size(), 2);
        header->hideContextMenu();

        // Without a stored helper the entries do nothing.
        entries.at(0)->trigger();
        entries.at(1)->trigger();
        QCOMPARE(actions.calls.size(), 2);
    }

    void theAccountOfAHeader_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        // The key of the account expected, "" for none.
        QTest::addColumn<QString>("found");
        for (const QString &kind : {QStringLiteral("blog"), QStringLiteral("feed"), QStringLiteral("mail")}) {
            // addRow takes a printf-style format, so the kind is passed as a plain C string for
            // its %s.
            const char *k = kind == QLatin1String("blog") ? "blog" : kind == QLatin1String("feed") ? "feed" : "mail";
            // Matching, as these rows expect: a key held by an account wins; otherwise the exact,
            // case-sensitive, untrimmed display name is used, and on a tie the first registered
            // account wins.
            QTest::addRow("%s: by key, whatever the name", k) << kind << "Renamed" << "key-1" << "a1";
            QTest::addRow("%s: by name without a key", k) << kind << "First" << "" << "a1";
            QTest::addRow("%s: by name for a key nobody has", k) << kind << "First" << "key-9" << "a1";
            QTest::addRow("%s: letter case differs", k) << kind << "first" << "" << "";
            QTest::addRow("%s: trailing blank", k) << kind << "First " << "" << "";
            QTest::addRow("%s: two of one name, the first", k) << kind << "Twin" << "" << "a2";
            QTest::addRow("%s: key beats the name", k) << kind << "Twin" << "key-4" << "a4";
            // An account may have no display name: an empty name names nobody.
            QTest::addRow("%s: neither key nor name", k) << kind << "" << "" << "";
            QTest::addRow("%s: no name, a key nobody has", k) << kind << "" << "key-9" << "";
            QTest::addRow("%s: no name, the nameless one's key", k) << kind << "" << "key-5" << "a5";
        }
    }

    void theAccountOfAHeader()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, found);
        QHash<QString, QString> ids;
        // Registration order matters: a2 and a3 share the name "Twin", and a lookup by that name
        // alone must reach a2. The key-N values are the mailbox login or address.
        ids.insert(QStringLiteral("a1"), account(kind, QStringLiteral("a1"), QStringLiteral("key-1"), QStringLiteral("First")));
        ids.insert(QStringLiteral("a2"), account(kind, QStringLiteral("a2"), QStringLiteral("key-2"), QStringLiteral("Twin")));
        ids.insert(QStringLiteral("a3"), account(kind, QStringLiteral("a3"), QStringLiteral("key-3"), QStringLiteral("Twin")));
        ids.insert(QStringLiteral("a4"), account(kind, QStringLiteral("a4"), QStringLiteral("key-4"), QStringLiteral("Fourth")));
        // A null display name, so only its key "key-5" can reach this account.
        ids.insert(QStringLiteral("a5"), account(kind, QStringLiteral("a5"), QStringLiteral("key-5"), QString()));
        // For example, found "a4" expects the id account() returned for a4, and an empty found
        // expects the helper's "null".
        const QString expected = found.isEmpty() ? QStringLiteral("null") : ids.value(found);

        QScopedPointer<MessageGroup> header(makeHeader(kind, name, key));
        RecordingActionHelper actions;
        header->requestContextMenu(&actions);
        const QList<QAction *> entries = qobject_cast<QMenu *>(QApplication::activePopupWidget())->actions();
        entries.at(0)->trigger();
        // Both entries fire while the menu is open and the helper is still stored, so exactly two
        // calls are expected, delete first.
        entries.at(1)->trigger();
        header->hideContextMenu();
        QCOMPARE(actions.calls, (QStringList{deleteOperation(kind) + QStringLiteral(" | ") + expected,
                                             editOperation(kind) + QStringLiteral(" | ") + expected}));
    }

    void aMailHeaderNamedByItsLogin()
    {
        // A mailbox without a display name gets a header named by its login; another
        // mailbox is called by that login. The header's actions reach the first one.
        const QString quiet = account(QStringLiteral("mail"), QStringLiteral("m1"), QStringLiteral("quiet@example.org"), QString());
        account(QStringLiteral("mail"), QStringLiteral("m2"), QStringLiteral("other@example.org"),
                QStringLiteral("quiet@example.org"));
        // With the flag set, the key is taken as a mailbox login, as the mailbox column of
        // twoArgumentConstructors also shows.
        MailMessageGroup header(QStringLiteral("quiet@example.org"), true);
        QCOMPARE(header.getName(), QStringLiteral("quiet@example.org"));
        QCOMPARE(header.getLogin(), QStringLiteral("quiet@example.org"));
        RecordingActionHelper actions;
        header.requestContextMenu(&actions);
        // Calling the slots directly goes through the same helper that requestContextMenu stored,
        // just as the menu entries do.
        header.actionDelete();
        header.actionEdit();
        header.hideContextMenu();
        QCOMPARE(actions.calls, (QStringList{QStringLiteral("deleteMailAccounts | ") + quiet,
                                             QStringLiteral("editMailAccount | ") + quiet}));
    }

    void aFailingOperationIsShownAsAWarning_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("mail delete") << "mail" << true;
        QTest::newRow("feed edit") << "feed" << false;
        QTest::newRow("blog delete") << "blog" << true;
    }

    void aFailingOperationIsShownAsAWarning()
    {
        QFETCH(QString, kind);
        QFETCH(bool, deleting);
        // Markup and an ampersand in the text check that the box shows the message unchanged, as
        // plain text.
        const QString message = QStringLiteral("Nie można <b>zmienić</b> konta & co dalej?");
        RecordingActionHelper actions;
        // The helper fails the named operation with this message but still records the call, hence
        // one call below.
        actions.throwOn(deleting ? deleteOperation(kind) : editOperation(kind), message);
        QScopedPointer<MessageGroup> header(makeHeader(kind, QStringLiteral("Name"), QString()));
        header->requestContextMenu(&actions);
        QAction *entry = qobject_cast<QMenu *>(QApplication::activePopupWidget())->actions().at(deleting ? 0 : 1);
        // Set up before the trigger so that the modal warning is captured and answered instead of
        // blocking the test.
        ModalBoxResponder responder;
        entry->trigger();
        QCOMPARE(actions.calls.size(), 1);
        QCOMPARE(responder.boxes.size(), 1);
        const ModalBoxResponder::Box box = responder.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Ostrzeżenie"));
        QCOMPARE(box.text, message);
        // PlainText keeps the markup in the message from being rendered.
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.parent, nullptr);
        // Closing the warning must not end the application.
        QVERIFY(!box.quitOnClose);
        QCOMPARE(box.buttons.size(), 1);
        header->hideContextMenu();
    }

    void aHeaderDeletedWhileItsWarningIsOpen()
    {
        RecordingActionHelper actions;
        actions.throwOn(QStringLiteral("deleteBlogAccounts"), QStringLiteral("failed"));
        // A guarded pointer turns null when the header is deleted, which lets the test see the
        // deletion without touching freed memory.
        QPointer<BlogMessageGroup> header = new BlogMessageGroup(QStringLiteral("Name"), QString(), QStringLiteral("bloglist"));
        header->requestContextMenu(&actions);
        QAction *entry = qobject_cast<QMenu *>(QApplication::activePopupWidget())->actions().at(0);
        ModalBoxResponder responder;
        // Runs inside the box's own event loop.
        QTimer::singleShot(0, header.data(), [&header] { delete header.data(); });
        entry->trigger();
        // The trigger returns only after the box closes, by which point the header was deleted
        // from within the box's loop; the box was still shown exactly once.
        QVERIFY(header.isNull());
        QCOMPARE(responder.boxes.size(), 1);
    }

    void twoArgumentConstructors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("mailbox");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("list");
        // As these rows expect, the two-argument form looks the key up among mailboxes when the
        // flag is set and among feeds otherwise, whatever the header's kind. A blog's own address
        // therefore names nothing.
        QTest::newRow("blog header from a blog address") << "blog" << "http://blog.example.org/" << false << "" << "rsslist";
        QTest::newRow("blog header from a feed address") << "blog" << "http://feed.example.org/" << false << "News" << "rsslist";
        QTest::newRow("blog header from a login") << "blog" << "box@example.org" << true << "Box" << "maillist";
        QTest::newRow("feed header from a feed address") << "feed" << "http://feed.example.org/" << false << "News" << "rsslist";
        QTest::newRow("mail header from a login") << "mail" << "box@example.org" << true << "Box" << "maillist";
        // An unknown login gives an empty name, and then a null login, as the check below expects.
        QTest::newRow("mail header, unknown login") << "mail" << "nobody@example.org" << true << "" << "maillist";
    }

    void twoArgumentConstructors()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(bool, mailbox);
        QFETCH(QString, name);
        QFETCH(QString, list);
        // One account of each kind; the rows above find only the feed and the mailbox.
        account(QStringLiteral("blog"), QStringLiteral("b"), QStringLiteral("http://blog.example.org/"), QStringLiteral("Diary"));
        account(QStringLiteral("feed"), QStringLiteral("f"), QStringLiteral("http://feed.example.org/"), QStringLiteral("News"));
        account(QStringLiteral("mail"), QStringLiteral("m"), QStringLiteral("box@example.org"), QStringLiteral("Box"));
        QScopedPointer<MessageGroup> header;
        if (kind == QLatin1String("blog"))
            header.reset(new BlogMessageGroup(key, mailbox));
        else if (kind == QLatin1String("feed"))
            header.reset(new FeedMessageGroup(key, mailbox));
        else
            header.reset(new MailMessageGroup(key, mailbox));
        QCOMPARE(header->getName(), name);
        QCOMPARE(header->getListName(), list);
        // The key becomes the login only when an account was found; otherwise the login stays
        // null.
        QCOMPARE(header->getLogin(), name.isEmpty() ? QString() : key);
        // The row id is the login, so a header whose account was not found gets a null id.
        QCOMPARE(header->getId(), header->getLogin());
        // Each header registers its key under its list name with the pair (0, true), which init()
        // cleared before this test.
        QCOMPARE(EmbeddedTreeView::orderGroups.value(list).value(key), qMakePair(0, true));
    }
};

// The test class is declared in this source file, so its meta-object code comes from the .moc file
// included right after.
HOLLET_TEST_MAIN(TestAccountHeaders)
#include "tst_accountheaders.moc"
