// The registry of loaded accounts, filled with accounts of the fixture plugin library.

#include <QtTest>

#include "fixtureregistry.h"
#include "Plugin/accountsloader.h"
#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/protocolplugin.h"
#include "scratchprofile.h"
#include "testmain.h"

// init() swaps in an empty registry before each test function and data row, so accounts added in
// one never show up in another. The helpers below build unregistered accounts from the fixture
// library, with their properties written into the profile's settings.
class TestAccountsLoader : public QObject
{
    Q_OBJECT

private:
    // Declared before fixtures, so by member order it is constructed before fixtures and destroyed
    // after it.
    ScratchProfile scratch;
    FixtureRegistry fixtures;

    template <class T>
    QSharedPointer<T> account(const QString &plugin, const QString &key,
                              const QVariantMap &properties)
    {
        return fixtures.account<T>(plugin, key, properties);
    }

    // Writes login, protocol and hidden under the account's settings root; the tests expect the id
    // to be login@protocol, so "amy" and "velmora" give "amy@velmora".
    QSharedPointer<ProtocolPlugin> im(const QString &key, const QString &login,
                                      const QString &protocol, bool hidden = false)
    {
        return account<ProtocolPlugin>(FixtureLibrary::protocolPlugin(), key,
                                       {{QStringLiteral("login"), login},
                                        {QStringLiteral("protocol"), protocol},
                                        {QStringLiteral("hidden"), hidden}});
    }
    QSharedPointer<MailboxPlugin> mailbox(const QString &key, const QString &login)
    {
        return account<MailboxPlugin>(FixtureLibrary::mailboxPlugin(), key,
                                      {{QStringLiteral("login"), login}});
    }
    // The tests expect a community account's id to be "portal::" followed by the login, and a
    // temporary one to stay out of every list and lookup.
    QSharedPointer<CommunityPlugin> community(const QString &key, const QString &login,
                                              bool temporary = false)
    {
        return account<CommunityPlugin>(FixtureLibrary::communityPlugin(), key,
                                        {{QStringLiteral("login"), login},
                                         {QStringLiteral("temporary"), temporary}});
    }
    // Feed and blog accounts are found by their url, which the tests compare character for
    // character, trailing slash included.
    QSharedPointer<FeedPlugin> feed(const QString &key, const QString &url)
    {
        return account<FeedPlugin>(FixtureLibrary::feedPlugin(), key,
                                   {{QStringLiteral("url"), url}});
    }
    QSharedPointer<BlogPlugin> blog(const QString &key, const QString &url)
    {
        return account<BlogPlugin>(FixtureLibrary::blogPlugin(), key,
                                   {{QStringLiteral("url"), url}});
    }

    // Keeps list order, so the comparisons check the order of the accounts as well as which ones
    // are present.
    static QStringList ids(const QSharedPtrList<Plugin> &plugins)
    {
        QStringList out;
        for (const QSharedPointer<Plugin> &plugin : plugins)
            out << plugin->getId();
        return out;
    }
    // Upcasts each typed pointer into a Plugin list, so one id helper serves every account kind.
    template <class T>
    static QStringList ids(const QSharedPtrList<T> &plugins)
    {
        QSharedPtrList<Plugin> base;
        for (const QSharedPointer<T> &plugin : plugins)
            base << plugin;
        return ids(base);
    }

private slots:
    void initTestCase()
    {
        // If this fails, the whole test case stops with the library's error text, or with "no
        // settings" when the settings could not be opened.
        QVERIFY2(fixtures.open(QStringLiteral("registry")), qPrintable(fixtures.errorString()));
    }

    // Runs before every data row of lookups too, so each row sees only the four accounts it adds
    // itself.
    void init() { fixtures.reset(); }

    // Deletes the registry first and the settings after it.
    void cleanupTestCase() { fixtures.close(); }

    void allAccountsAreListedByKindThenRegistrationOrder()
    {
        AccountsLoader *registry = AccountsLoader::getInstance();
        registry->addBlogAccount(blog(QStringLiteral("b"), QStringLiteral("http://b/")));
        registry->addFeedAccount(feed(QStringLiteral("f"), QStringLiteral("http://f/")));
        registry->addCommunityAccount(community(QStringLiteral("c"), QStringLiteral("ann")));
        registry->addMailboxAccount(mailbox(QStringLiteral("m"), QStringLiteral("m@x")));
        registry->addAccount(im(QStringLiteral("p2"), QStringLiteral("zed"), QStringLiteral("x")));
        registry->addAccount(im(QStringLiteral("p1"), QStringLiteral("amy"), QStringLiteral("x")));

        // Accounts were added in reverse kind order, yet the list starts with the protocol
        // accounts in registration order (zed before amy), followed by mailbox, community, feed
        // and blog.
        QCOMPARE(ids(registry->getAllAccounts()),
                 QStringList({QStringLiteral("zed@x"), QStringLiteral("amy@x"),
                              QStringLiteral("m@x"), QStringLiteral("portal::ann"),
                              QStringLiteral("http://f/"), QStringLiteral("http://b/")}));
    }

    void temporaryAccountsAreNeverListed()
    {
        AccountsLoader *registry = AccountsLoader::getInstance();
        const QSharedPointer<CommunityPlugin> temporary =
            community(QStringLiteral("t"), QStringLiteral("tmp"), true);
        const QSharedPointer<CommunityPlugin> kept =
            community(QStringLiteral("k"), QStringLiteral("kept"));
        registry->addCommunityAccount(temporary);
        registry->addCommunityAccount(kept);

        // The temporary account was added, yet it is missing from the kind's list, from the full
        // list and from the lookup by id.
        QCOMPARE(ids(registry->getCommunityAccounts()), QStringList{QStringLiteral("portal::kept")});
        QCOMPARE(ids(registry->getAllAccounts()), QStringList{QStringLiteral("portal::kept")});
        QVERIFY(registry->getCommunityAccountById(QStringLiteral("portal::tmp")).isNull());

        // Removing the unlisted temporary account does not touch the kept one, so the count stays
        // at 1.
        registry->removeCommunityAccount(temporary);
        QCOMPARE(registry->getCommunityAccounts().size(), 1);
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");

        QTest::newRow("im exact") << "im" << "amy@velmora" << true;
        QTest::newRow("im other case") << "im" << "Amy@velmora" << false;
        QTest::newRow("community exact") << "community" << "portal::ann" << true;
        QTest::newRow("community portal case") << "community" << "Portal::ann" << false;
        QTest::newRow("community login only") << "community" << "ann" << false;
        QTest::newRow("feed exact") << "feed" << "http://feed.example/rss" << true;
        QTest::newRow("feed other case") << "feed" << "http://feed.example/RSS" << false;
        QTest::newRow("blog exact") << "blog" << "http://blog.example/" << true;
        QTest::newRow("blog trailing slash") << "blog" << "http://blog.example" << false;
    }

    void lookups()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(bool, found);

        AccountsLoader *registry = AccountsLoader::getInstance();
        registry->addAccount(im(QStringLiteral("p"), QStringLiteral("amy"), QStringLiteral("velmora")));
        registry->addCommunityAccount(community(QStringLiteral("c"), QStringLiteral("ann")));
        registry->addFeedAccount(feed(QStringLiteral("f"), QStringLiteral("http://feed.example/rss")));
        registry->addBlogAccount(blog(QStringLiteral("b"), QStringLiteral("http://blog.example/")));

        // The kind column picks the lookup, and any kind other than im, community and feed falls
        // through to the blog url lookup.
        QSharedPointer<Plugin> result;
        if (kind == QLatin1String("im"))
            result = registry->getProtocolAccountById(key);
        else if (kind == QLatin1String("community"))
            result = registry->getCommunityAccountById(key);
        else if (kind == QLatin1String("feed"))
            result = registry->getFeedAccountByUrl(key);
        else
            result = registry->getBlogAccountByUrl(key);
        QCOMPARE(!result.isNull(), found);
        // A found account must carry exactly the key that was asked for, not a differently cased
        // one.
        if (found)
            QCOMPARE(result->getId(), key);
    }

    // Two distinct accounts share the id amy@velmora, and the lookup must return the one
    // registered first.
    void lookupReturnsTheFirstOfEqualIds()
    {
        AccountsLoader *registry = AccountsLoader::getInstance();
        const QSharedPointer<ProtocolPlugin> first =
            im(QStringLiteral("a"), QStringLiteral("amy"), QStringLiteral("velmora"));
        const QSharedPointer<ProtocolPlugin> second =
            im(QStringLiteral("b"), QStringLiteral("amy"), QStringLiteral("velmora"));
        registry->addAccount(first);
        registry->addAccount(second);
        QCOMPARE(registry->getProtocolAccountById(QStringLiteral("amy@velmora")), first);
    }

    void hiddenProtocolAccounts()
    {
        AccountsLoader *registry = AccountsLoader::getInstance();
        registry->addAccount(im(QStringLiteral("a"), QStringLiteral("amy"), QStringLiteral("velmora")));
        registry->addAccount(im(QStringLiteral("h"), QStringLiteral("hal"), QStringLiteral("velmora"), true));
        registry->addAccount(im(QStringLiteral("z"), QStringLiteral("zoe"), QStringLiteral("irc")));

        // With false the hidden hal@velmora is left out; with true it is listed in its
        // registration place between amy and zoe.
        QCOMPARE(ids(registry->getProtocolAccounts(false)),
                 QStringList({QStringLiteral("amy@velmora"), QStringLiteral("zoe@irc")}));
        QCOMPARE(ids(registry->getProtocolAccounts(true)),
                 QStringList({QStringLiteral("amy@velmora"), QStringLiteral("hal@velmora"),
                              QStringLiteral("zoe@irc")}));
        // The overload taking a protocol name lists hidden accounts as well and matches the name
        // with letter case, so "Velmora" finds nothing.
        QCOMPARE(ids(registry->getProtocolAccounts(QStringLiteral("velmora"))),
                 QStringList({QStringLiteral("amy@velmora"), QStringLiteral("hal@velmora")}));
        QVERIFY(registry->getProtocolAccounts(QStringLiteral("Velmora")).isEmpty());
    }

    // The same object is added twice, together with a different object that has the same login.
    // This shows that removal matches the object, not its id, and takes one entry per call.
    void removalTakesOneEntryOfTheSameObject()
    {
        AccountsLoader *registry = AccountsLoader::getInstance();
        const QSharedPointer<MailboxPlugin> box = mailbox(QStringLiteral("m"), QStringLiteral("m@x"));
        const QSharedPointer<MailboxPlugin> twin = mailbox(QStringLiteral("t"), QStringLiteral("m@x"));
        registry->addMailboxAccount(box);
        registry->addMailboxAccount(box);
        registry->addMailboxAccount(twin);

        const QSharedPtrList<MailboxPlugin> before = registry->getMailboxAccounts();
        registry->removeMailboxAccount(box);
        // The first removal drops only one of the two box entries and keeps the order box, twin.
        QCOMPARE(registry->getMailboxAccounts(), (QSharedPtrList<MailboxPlugin>{box, twin}));
        registry->removeMailboxAccount(box);
        QCOMPARE(registry->getMailboxAccounts(), QSharedPtrList<MailboxPlugin>{twin});
        // Removing an account that is no longer listed leaves the list as it was.
        registry->removeMailboxAccount(box);
        QCOMPARE(registry->getMailboxAccounts(), QSharedPtrList<MailboxPlugin>{twin});
        // A copy taken earlier keeps what it had.
        QCOMPARE(before.size(), 3);
    }

    void deleteInstanceLeavesAFreshRegistry()
    {
        AccountsLoader::getInstance()->addFeedAccount(
            feed(QStringLiteral("f"), QStringLiteral("http://f/")));
        // The QPointer turns null only once the registry object is destroyed, so this shows that
        // deleteInstance deletes the object and does not just forget it.
        QPointer<AccountsLoader> old = AccountsLoader::getInstance();
        AccountsLoader::deleteInstance();
        QVERIFY(old.isNull());
        // getInstance() after a deletion creates a new, empty registry.
        QVERIFY(AccountsLoader::getInstance()->getAllAccounts().isEmpty());
        // The first call deletes the fresh instance; the second runs with no instance at all, and
        // the test expects it to return quietly. The next init() then creates another one.
        AccountsLoader::deleteInstance();
        AccountsLoader::deleteInstance();
    }
};

HOLLET_TEST_MAIN(TestAccountsLoader)
#include "tst_accountsloader.moc"
