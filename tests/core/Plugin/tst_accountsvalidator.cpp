// The form checks, against a registry holding accounts of the fixture plugin library, the
// protocol kinds of the plugins folder beside the test and a contact list in memory.

#include <QtTest>

#include "aessettingsdriver.h"
#include "contactbuilders.h"
#include "fixturelibrary.h"
#include "ContactList/contactscontroller.h"
#include "ContactList/imcontactitem.h"
#include "ContactList/metacontact.h"
#include "Plugin/accountsloader.h"
#include "Plugin/accountsvalidator.h"
#include "Plugin/bloginfo.h"
#include "Plugin/blogplugin.h"
#include "Plugin/communityplugin.h"
#include "Plugin/feedplugin.h"
#include "Plugin/mailboxplugin.h"
#include "Plugin/pluginhelper.h"
#include "Plugin/pluginloader.h"
#include "Plugin/protocolplugin.h"
#include "productinfo.h"
#include "scratchprofile.h"
#include "settings.h"
#include "testmain.h"
#include "workerthread.h"

// One registry, contact list and settings profile are built in initTestCase and shared by every
// row. Each form check is called with an error string that already holds text, and expect() then
// checks the text that results.
class TestAccountsValidator : public QObject
{
    Q_OBJECT

private:
    // Constructed before the helper and the library, and destroyed after them, by member order.
    ScratchProfile scratch;
    QScopedPointer<PluginHelper> helper;
    QScopedPointer<FixtureLibrary> library;
    // These accounts are registered once in initTestCase and stay registered for the whole test
    // case, because init() only clears questions.
    QSharedPointer<FeedPlugin> newsFeed;
    QSharedPointer<CommunityPlugin> annCommunity;
    QSharedPointer<MailboxPlugin> homeMailbox;
    QSharedPointer<BlogPlugin> diaryBlog;
    QSharedPointer<ProtocolPlugin> annIm;
    QSharedPointer<ProtocolPlugin> catIm;
    QSharedPointer<ProtocolPlugin> ghostIm;
    // The questions handed to the refusing presenter since the last init(); contactForm expects it
    // to stay empty.
    QStringList questions;

    // Same steps as FixtureRegistry::account, but bound to this class's own library and helper.
    template <class T>
    QSharedPointer<T> account(const QString &plugin, const QString &key,
                              const QVariantMap &properties)
    {
        return library->createAccount(plugin, key, properties).template staticCast<T>();
    }

    // The account that a row names: "" none, "other" one outside the registry, else the
    // registered account of that kind.
    template <class T>
    QSharedPointer<T> pick(const QString &which, const QSharedPointer<T> &registered,
                           const QString &plugin)
    {
        // An empty column means no account is being edited, so a null pointer is passed.
        if (which.isEmpty())
            return QSharedPointer<T>();
        // A new account with the key "other" and no properties, never registered, stands for a
        // different account being edited; each call makes another one.
        if (which == QLatin1String("other"))
            return account<T>(plugin, QStringLiteral("other"), {});
        return registered;
    }

    // ok must be true exactly when no message is expected. The error text must equal the seeded
    // prefix followed by the message, so a passing check must leave error untouched and a failing
    // one must append its message instead of replacing the text.
    static void expect(bool ok, const QString &error, const QString &message)
    {
        const QString prefix = QStringLiteral("before: ");
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(error, prefix + message);
    }

private slots:
    // Builds the shared world: settings, a helper on the registry, the fixture library, seven
    // registered accounts, three contacts on annIm, the group "Rodzina" and a presenter that
    // refuses every question.
    void initTestCase()
    {
        QVERIFY(Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
            QStringLiteral("validator")));
        // The loader lists the protocol kinds of the plugins folder.
        QVERIFY(!PluginLoader::getInstance()->getPluginsInfo().isEmpty());
        // This registry is used for the whole test case and is never reset, unlike in the registry
        // tests.
        AccountsLoader *registry = AccountsLoader::getInstance();
        helper.reset(new PluginHelper(registry, nullptr, nullptr, nullptr,
                                      Settings::getInstance(), nullptr));
        // The helper must exist first, since the factory is handed it while the library loads.
        library.reset(new FixtureLibrary(helper.data()));
        QVERIFY2(library->isLoaded(), qPrintable(library->errorString()));

        newsFeed = account<FeedPlugin>(FixtureLibrary::feedPlugin(), QStringLiteral("news"),
                                       {{QStringLiteral("url"), QStringLiteral("http://n/")},
                                        {QStringLiteral("displayName"), QStringLiteral("News")}});
        annCommunity = account<CommunityPlugin>(
            FixtureLibrary::communityPlugin(), QStringLiteral("ann"),
            {{QStringLiteral("login"), QStringLiteral("ann")},
             {QStringLiteral("displayName"), QStringLiteral("Ann")}});
        homeMailbox = account<MailboxPlugin>(
            FixtureLibrary::mailboxPlugin(), QStringLiteral("home"),
            {{QStringLiteral("login"), QStringLiteral("me@home.pl")},
             {QStringLiteral("displayName"), QStringLiteral("Home")}});
        diaryBlog = account<BlogPlugin>(
            FixtureLibrary::blogPlugin(), QStringLiteral("diary"),
            {{QStringLiteral("url"), QStringLiteral("http://diary.blog/")},
             {QStringLiteral("displayName"), QStringLiteral("Diary")}});
        const QString protocol = FixtureLibrary::protocolPlugin();
        // login "ann" on host "h" is what the im rows about a taken login and a taken name ("Ann
        // IM") collide with.
        annIm = account<ProtocolPlugin>(protocol, QStringLiteral("ann"),
                                        {{QStringLiteral("login"), QStringLiteral("ann")},
                                         {QStringLiteral("host"), QStringLiteral("h")},
                                         {QStringLiteral("displayName"), QStringLiteral("Ann IM")}});
        // Same protocol as annIm, with no host; contactForm uses it as the other account, where
        // the login jan is still free.
        catIm = account<ProtocolPlugin>(protocol, QStringLiteral("cat"),
                                        {{QStringLiteral("login"), QStringLiteral("cat")},
                                         {QStringLiteral("displayName"), QStringLiteral("Cat IM")}});
        // Hidden, so the imForm row "hidden account's name is free" expects its name "Ghost" to be
        // usable.
        ghostIm = account<ProtocolPlugin>(protocol, QStringLiteral("ghost"),
                                          {{QStringLiteral("login"), QStringLiteral("ghost")},
                                           {QStringLiteral("hidden"), true},
                                           {QStringLiteral("displayName"), QStringLiteral("Ghost")}});
        registry->addAccount(annIm);
        registry->addAccount(catIm);
        registry->addAccount(ghostIm);
        registry->addFeedAccount(newsFeed);
        registry->addCommunityAccount(annCommunity);
        registry->addMailboxAccount(homeMailbox);
        registry->addBlogAccount(diaryBlog);

        // All three contacts hold one item on annIm, with logins jan, wewn and schowany; the last
        // two differ only in being internal or hidden.
        ContactsController *contacts = ContactsController::getInstance();
        const auto listed = [this](const QString &name, const QString &login) {
            return makeMetaContact(name, {makeImItem(login, annIm)});
        };
        contacts->addContact(listed(QStringLiteral("Jan"), QStringLiteral("jan")), false);
        const QSharedPointer<MetaContact> internal =
            listed(QStringLiteral("Wewn"), QStringLiteral("wewn"));
        internal->setInternal(true);
        contacts->addContact(internal, false);
        const QSharedPointer<MetaContact> hidden =
            listed(QStringLiteral("Schowany"), QStringLiteral("schowany"));
        hidden->setHidden(true);
        contacts->addContact(hidden, false);
        contacts->addGroup(makeGroup(QStringLiteral("Rodzina")));

        // Each question is recorded and answered with a refusal, so tests can count the questions
        // and see that nothing was replaced.
        AccountsValidator::setQuestionPresenter([this](const QString &question) {
            questions << question;
            return false;
        });
    }

    // Only the questions are cleared; accounts, contacts and the presenter carry over from test to
    // test.
    void init()
    {
        questions.clear();
    }

    void cleanupTestCase()
    {
        AccountsValidator::setQuestionPresenter(AccountsValidator::QuestionPresenter());
        annIm.clear();
        catIm.clear();
        ghostIm.clear();
        WorkerThread::deleteInstance();
        PluginLoader::deleteInstance();
        newsFeed.clear();
        annCommunity.clear();
        homeMailbox.clear();
        diaryBlog.clear();
        AccountsLoader::deleteInstance();
        ContactsController::deleteInstance();
        // The settings, created first in initTestCase, are deleted last.
        delete Settings::getInstance();
    }

    // left names the feed being edited; the check is given a null first account and pick(left) as
    // the second.
    void feedForm_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("message");
        QTest::newRow("new") << "http://x/" << "X" << "" << "";
        QTest::newRow("no name") << "http://x/" << "" << "" << "Proszę podać nazwę i adres!";
        QTest::newRow("no address") << "" << "X" << "" << "Proszę podać nazwę i adres!";
        QTest::newRow("bar") << "http://x/" << "a|b" << "" << "Nazwa zawiera niedozwolone znaki.";
        // Same name as the registered feed, compared against its display name "News".
        QTest::newRow("name taken") << "http://x/" << "News" << ""
                                    << "Konto o podanej nazwie już istnieje!";
        QTest::newRow("address taken") << "http://n/" << "X" << ""
                                       << "Konto o podanym adresie już istnieje!";
        // Editing some other feed does not free the address that newsFeed uses.
        QTest::newRow("address taken, other account edited")
            << "http://n/" << "X" << "other" << "Konto o podanym adresie już istnieje!";
        // The edited feed is newsFeed itself, so its own url and name are not counted as taken.
        QTest::newRow("own address") << "http://n/" << "News" << "self" << "";
    }

    void feedForm()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, left);
        QFETCH(QString, message);
        QString error = QStringLiteral("before: ");
        // The first account argument is always null in these rows; only the second varies.
        const bool ok = AccountsValidator::validateFeedAccount(
            error, url, name, QSharedPointer<FeedPlugin>(),
            pick(left, newsFeed, FixtureLibrary::feedPlugin()));
        expect(ok, error, message);
    }

    // Rows differ in portal, login, password, display name and which community account is being
    // edited.
    void communityForm_data()
    {
        QTest::addColumn<QString>("portal");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("message");
        QTest::newRow("new") << "portal" << "bob" << "pw" << "" << "" << "";
        QTest::newRow("no password") << "portal" << "bob" << "" << "" << ""
                                     << "Proszę uzupełnić login i hasło";
        // annCommunity has login ann on portal "portal", so the pair is taken.
        QTest::newRow("same login, same portal") << "portal" << "ann" << "pw" << "" << ""
            << "Konto o podanym loginie na wybranym portalu już istnieje!";
        // The same login on another portal passes, so the duplicate check keys on the portal and
        // the login together.
        QTest::newRow("same login, other portal") << "elsewhere" << "ann" << "pw" << "" << ""
                                                  << "";
        // "Ann" is annCommunity's display name, but with no edited account the name is not
        // compared at all.
        QTest::newRow("name not compared without edited account")
            << "portal" << "bob" << "pw" << "Ann" << "" << "";
        QTest::newRow("edited needs a name") << "portal" << "bob" << "pw" << "" << "other"
                                             << "Proszę podać nazwę wyświetlaną!";
        // This message has no final exclamation mark, unlike the feed one, and expect() compares
        // the text exactly.
        QTest::newRow("edited, name taken") << "portal" << "bob" << "pw" << "Ann" << "other"
                                            << "Konto o podanej nazwie już istnieje";
        // Editing annCommunity itself, its own login, portal and name all pass.
        QTest::newRow("edited itself") << "portal" << "ann" << "pw" << "Ann" << "self" << "";
    }

    void communityForm()
    {
        QFETCH(QString, portal);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(QString, edited);
        QFETCH(QString, message);
        QString error = QStringLiteral("before: ");
        const bool ok = AccountsValidator::validateCommunityAccount(
            error, portal, login, password, name, QSharedPointer<CommunityPlugin>(),
            pick(edited, annCommunity, FixtureLibrary::communityPlugin()));
        expect(ok, error, message);
    }

    // Each row checks one rule of the mail form; the password is always "pw".
    void mailForm_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("message");
        QTest::newRow("new") << "wp" << "a@b.pl" << "" << "" << "" << "";
        // An empty provider passes while the next row's QString() fails, so the check tells a null
        // string from an empty one.
        QTest::newRow("empty provider") << "" << "a@b.pl" << "" << "" << "" << "";
        QTest::newRow("null provider") << QString() << "a@b.pl" << "" << "" << ""
                                       << "Proszę wybrać serwer pocztowy!";
        QTest::newRow("no address") << "wp" << "" << "" << "" << ""
                                    << "Proszę podać adres e-mail i hasło!";
        QTest::newRow("bar") << "wp" << "a@b.pl" << "" << "a|b" << ""
                             << "Nazwa zawiera niedozwolone znaki.";
        // Only the "CUSTOM" provider asks for a host; the next row passes once "mail.b.pl" is
        // given.
        QTest::newRow("custom without host") << "CUSTOM" << "a@b.pl" << "" << "" << ""
                                             << "Adres serwera nie może być pusty";
        QTest::newRow("custom with host") << "CUSTOM" << "a@b.pl" << "mail.b.pl" << "" << ""
                                          << "";
        // Three malformed addresses (two at signs, no dot after the at sign, a space) all give the
        // same message.
        QTest::newRow("two at signs") << "wp" << "a@b@c.pl" << "" << "" << ""
                                      << "Niepoprawny adres e-mail";
        QTest::newRow("no dot after at") << "wp" << "a@bpl" << "" << "" << ""
                                         << "Niepoprawny adres e-mail";
        QTest::newRow("space") << "wp" << "a b@c.pl" << "" << "" << ""
                               << "Niepoprawny adres e-mail";
        QTest::newRow("address taken") << "wp" << "me@home.pl" << "" << "" << ""
                                       << "Konto o podanym adresie e-mail już istnieje!";
        QTest::newRow("edited needs a name") << "wp" << "a@b.pl" << "" << "" << "other"
                                             << "Proszę podać nazwę wyświetlaną!";
        QTest::newRow("edited, name taken") << "wp" << "a@b.pl" << "" << "Home" << "other"
                                            << "Konto o podanej nazwie już istnieje!";
        // Editing homeMailbox itself lets its own address and its name "Home" pass.
        QTest::newRow("edited itself") << "wp" << "me@home.pl" << "" << "Home" << "self" << "";
    }

    void mailForm()
    {
        QFETCH(QString, provider);
        QFETCH(QString, email);
        QFETCH(QString, host);
        QFETCH(QString, name);
        QFETCH(QString, edited);
        QFETCH(QString, message);
        QString error = QStringLiteral("before: ");
        const bool ok = AccountsValidator::validateMailAccount(
            error, provider, email, QStringLiteral("pw"), host, name,
            QSharedPointer<MailboxPlugin>(),
            pick(edited, homeMailbox, FixtureLibrary::mailboxPlugin()));
        expect(ok, error, message);
    }

    // The short overload takes no host, so a custom server always fails. The error starts empty
    // here, so it ends up holding exactly the message.
    void shortMailFormNeedsHostForCustomServer()
    {
        QString error;
        QVERIFY(!AccountsValidator::validateMailAccount(error, QStringLiteral("CUSTOM"),
                                                        QStringLiteral("a@b.pl"),
                                                        QStringLiteral("pw")));
        QCOMPARE(error, QStringLiteral("Adres serwera nie może być pusty"));
    }

    // kind decides whether a BlogInfo or a null pointer is passed; accountName fills the address
    // pattern.
    void blogForm_data()
    {
        QTest::addColumn<bool>("kind");
        QTest::addColumn<QString>("accountName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("message");
        QTest::newRow("new") << true << "my-new.blog" << "" << "" << "";
        // A null BlogInfo is reported before the account name is looked at, even though "x" is
        // given.
        QTest::newRow("no kind") << false << "x" << "" << "" << "Proszę wybrać blog!";
        QTest::newRow("no account") << true << "" << "" << ""
                                    << "Proszę podać konto i wybrać blog!";
        QTest::newRow("bar") << true << "x" << "a|b" << "" << "Nazwa zawiera niedozwolone znaki.";
        // "(" and "^" in the account name are refused with a message of their own, unlike "|" in
        // the display name.
        QTest::newRow("parenthesis") << true << "x(y" << "" << ""
                                     << "Nazwa konta zawiera niedozwolone znaki!";
        QTest::newRow("caret") << true << "x^y" << "" << ""
                               << "Nazwa konta zawiera niedozwolone znaki!";
        QTest::newRow("address taken") << true << "diary" << "" << ""
                                       << "Konto o podanym adresie już istnieje!";
        QTest::newRow("edited needs a name") << true << "x" << "" << "other"
                                             << "Proszę podać nazwę wyświetlaną!";
        QTest::newRow("edited, name taken") << true << "x" << "Diary" << "other"
                                            << "Konto o podanej nazwie już istnieje!";
        // Editing diaryBlog itself, its own address and name "Diary" pass.
        QTest::newRow("edited itself") << true << "diary" << "Diary" << "self" << "";
    }

    void blogForm()
    {
        QFETCH(bool, kind);
        QFETCH(QString, accountName);
        QFETCH(QString, name);
        QFETCH(QString, edited);
        QFETCH(QString, message);
        BlogInfo info(QStringLiteral("http://%1.blog/"), QStringLiteral("s"), QString());
        QString error = QStringLiteral("before: ");
        const bool ok = AccountsValidator::validateBlogAccount(
            error, kind ? &info : nullptr, accountName, QStringLiteral("blog"), name,
            QSharedPointer<BlogPlugin>(),
            pick(edited, diaryBlog, FixtureLibrary::blogPlugin()));
        expect(ok, error, message);
    }

    // Both rows must give the same login-and-password message, whichever of the two fields is
    // missing.
    void imLoginAndPassword_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        // A login of spaces only counts as missing, so it is trimmed before this emptiness check.
        QTest::newRow("spaces only") << "   " << "pw";
        QTest::newRow("no password") << "bob" << "";
    }

    void imLoginAndPassword()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QString error = QStringLiteral("before: ");
        // The short overload, with host, resource and port empty and no name.
        const bool ok = AccountsValidator::validateImAccount(
            error, QStringLiteral("velmora"), login, password, QString(), QString(), QString());
        expect(ok, error, QStringLiteral("Proszę uzupełnić pola loginu i hasła"));
    }

    // Rows give the kind, login, host, resource, port and name. nameRequired asks for a display
    // name, and skipAnn passes annIm as the account being edited.
    void imForm_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("nameRequired");
        QTest::addColumn<bool>("skipAnn");
        QTest::addColumn<QString>("message");
        const QString im = ProductInfo::imProtocol();
        const QString taken = QStringLiteral("Konto o podanym loginie i protokole już istnieje!");
        // A lower-case login with host h and an unused name passes even when a name is required.
        QTest::newRow("new") << im << "bob" << "h" << "" << "" << "Bob" << true << false << "";
        // The product's kind refuses "Bob", and the row expects the generic text; the next row
        // expects the "explained" kind's own text instead.
        QTest::newRow("login refused without a message")
            << im << "Bob" << "h" << "" << "" << "" << false << false << "Niepoprawny login";
        QTest::newRow("login refused with the kind's message")
            << "explained" << "bob1" << "" << "" << "" << "" << false << false
            << "Login nie może zawierać cyfr";
        // " bob" is refused because of its leading space, so this rule sees the login untrimmed,
        // while the emptiness check above trims it.
        QTest::newRow("login checked untrimmed")
            << im << " bob" << "h" << "" << "" << "" << false << false << "Niepoprawny login";
        // "Bob!" passes under Jabber, which still needs the port given here.
        QTest::newRow("jabber logins skip the check")
            << "Jabber" << "Bob!" << "" << "" << "5222" << "" << false << false << "";
        // A kind the plugins folder does not list needs no host and no port, and has no login
        // rule.
        QTest::newRow("unknown kind, no requirements")
            << "nowhere" << "Bob!" << "" << "" << "" << "" << false << false << "";
        // The upper-cased kind name matches no kind here, so "Bob" passes and no host is asked
        // for, although imNeedsHost ignores letter case.
        QTest::newRow("kind name compared exactly")
            << im.toUpper() << "Bob" << "" << "" << "" << "" << false << false << "";
        QTest::newRow("host required") << im << "bob" << "" << "" << "" << "" << false << false
                                       << "Adres hosta jest wymagany";
        QTest::newRow("port required") << "Jabber" << "bob" << "" << "" << "" << "" << false
                                       << false << "Port jest wymagany";
        QTest::newRow("slash in resource") << im << "bob" << "h" << "a/b" << "" << "" << false
                                           << false << "Zasób zawiera niedozwolone znaki";
        QTest::newRow("name required") << im << "bob" << "h" << "" << "" << "" << true << false
                                       << "Proszę podać nazwę wyświetlaną!";
        QTest::newRow("name taken") << im << "bob" << "h" << "" << "" << "Ann IM" << false
                                    << false << "Konto o podanej nazwie już istnieje!";
        // ghostIm is hidden, so its display name "Ghost" can be used again.
        QTest::newRow("hidden account's name is free")
            << im << "bob" << "h" << "" << "" << "Ghost" << true << false << "";
        // annIm already has login ann on host h.
        QTest::newRow("login taken on that host")
            << im << "ann" << "h" << "" << "" << "" << false << false << taken;
        // The same login on host k passes, so the host is part of the duplicate check for this
        // kind.
        QTest::newRow("login on another host") << im << "ann" << "k" << "" << "" << "" << false
                                               << false << "";
        QTest::newRow("same login, other kind")
            << "Jabber" << "ann" << "" << "" << "5222" << "" << false << false << "";
        // With annIm passed as the account being edited, its own login, host and name "Ann IM"
        // pass.
        QTest::newRow("edited account left out")
            << im << "ann" << "h" << "" << "" << "Ann IM" << true << true << "";
    }

    void imForm()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, login);
        QFETCH(QString, host);
        QFETCH(QString, resource);
        QFETCH(QString, port);
        QFETCH(QString, name);
        QFETCH(bool, nameRequired);
        QFETCH(bool, skipAnn);
        QFETCH(QString, message);
        QString error = QStringLiteral("before: ");
        // The edited account is annIm only when skipAnn is set; otherwise it is null.
        const bool ok = AccountsValidator::validateImAccount(
            error, protocol, login, QStringLiteral("pw"), host, resource, port, name,
            skipAnn ? annIm : QSharedPointer<ProtocolPlugin>(), nameRequired);
        expect(ok, error, message);
    }

    // Unlike the kind lookup in imForm, this check ignores letter case.
    void imNeedsHost_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("needsHost");
        QTest::newRow("the product's kind") << ProductInfo::imProtocol() << true;
        QTest::newRow("letter case ignored") << ProductInfo::imProtocol().toUpper() << true;
        QTest::newRow("port only") << "jabber" << false;
        QTest::newRow("unknown") << "nowhere" << false;
    }

    void imNeedsHost()
    {
        QFETCH(QString, protocol);
        QFETCH(bool, needsHost);
        QCOMPARE(AccountsValidator::imNeedsHost(protocol), needsHost);
    }

    // account picks annIm ("ann"), catIm (any other text) or none (empty). accepted lists logins
    // already agreed to, and skipLogin skips the login, protocol and account checks.
    void contactForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<bool>("skipLogin");
        QTest::addColumn<QString>("message");
        const QString im = ProductInfo::imProtocol();
        const QString taken = QStringLiteral("Kontakt o loginie: jan dla tego konta już istnieje!");
        QTest::newRow("new") << "Zofia" << "zofia" << im << "ann" << QStringList() << false << "";
        QTest::newRow("no name") << "" << "zofia" << im << "ann" << QStringList() << false
                                 << "Proszę uzupełnić nazwę wyświetlaną";
        QTest::newRow("name taken") << "Jan" << "zofia" << im << "ann" << QStringList() << false
                                    << "Kontakt o podanej nazwie już istnieje!";
        // Internal and hidden contacts do not hold their names, so "Wewn" and "Schowany" pass.
        QTest::newRow("internal contact's name is free")
            << "Wewn" << "" << "" << "" << QStringList() << true << "";
        QTest::newRow("hidden contact's name is free")
            << "Schowany" << "" << "" << "" << QStringList() << true << "";
        // With skipLogin, an empty login, protocol and account all pass, and only the name is
        // checked.
        QTest::newRow("login checks skipped") << "Zofia" << "" << "" << "" << QStringList()
                                              << true << "";
        QTest::newRow("no account") << "Zofia" << "zofia" << im << "" << QStringList() << false
                                    << "Proszę wybrać konto komunikatora";
        QTest::newRow("no login") << "Zofia" << "" << im << "ann" << QStringList() << false
                                  << "Proszę wpisać login";
        QTest::newRow("no protocol") << "Zofia" << "zofia" << "" << "ann" << QStringList()
                                     << false << "Proszę wybrać protokół";
        // "Zofia" as a login is refused by the product kind's rule, as "Bob" is in imForm.
        QTest::newRow("login refused") << "Zofia" << "Zofia" << im << "ann" << QStringList()
                                       << false << "Niepoprawny login";
        // Jan's item is on annIm with login jan, so the message names that login.
        QTest::newRow("login taken") << "Zofia" << "jan" << im << "ann" << QStringList() << false
                                     << taken;
        // A login listed in accepted is not counted as taken.
        QTest::newRow("login accepted") << "Zofia" << "jan" << im << "ann"
                                        << QStringList({"jan"}) << false << "";
        // The same login on catIm passes, because the duplicate check is per account.
        QTest::newRow("same login, other account") << "Zofia" << "jan" << im << "cat"
                                                   << QStringList() << false << "";
        // The internal contact's login wewn on annIm is not counted as taken.
        QTest::newRow("login of an internal contact")
            << "Zofia" << "wewn" << im << "ann" << QStringList() << false << "";
    }

    void contactForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, login);
        QFETCH(QString, protocol);
        QFETCH(QString, account);
        QFETCH(QStringList, accepted);
        QFETCH(bool, skipLogin);
        QFETCH(QString, message);
        // Any account text other than "ann" and empty selects catIm.
        const QSharedPointer<ProtocolPlugin> chosen =
            account.isEmpty() ? QSharedPointer<ProtocolPlugin>() : account == "ann" ? annIm : catIm;
        // The count before the call is taken so the test can show that no row adds or removes a
        // contact.
        const int listed = ContactsController::getInstance()->getContacts().size();
        QString error = QStringLiteral("before: ");
        const bool ok = AccountsValidator::validateContact(error, name, QSharedPointer<Contact>(),
                                                           login, protocol, chosen, accepted,
                                                           skipLogin);
        expect(ok, error, message);
        // None of these rows touches the hidden contact's login, so the refusing presenter must
        // never have been asked.
        QVERIFY(questions.isEmpty());
        QCOMPARE(ContactsController::getInstance()->getContacts().size(), listed);
    }

    void editedContactKeepsItsName()
    {
        ContactsController *contacts = ContactsController::getInstance();
        const QSharedPointer<Contact> jan = contacts->findContactByName(QStringLiteral("Jan"));
        QVERIFY(jan);
        QString error;
        // Passing Jan as the contact being edited lets its own name pass; the login checks are
        // skipped.
        QVERIFY(AccountsValidator::validateContact(error, QStringLiteral("Jan"), jan, QString(),
                                                   QString(), annIm, QStringList(), true));
        QVERIFY(error.isEmpty());
    }

    void hiddenContactIsKeptWhenTheUserRefuses()
    {
        ContactsController *contacts = ContactsController::getInstance();
        const QSharedPointer<Contact> hidden =
            contacts->findContactByName(QStringLiteral("Schowany"));
        QVERIFY(hidden && hidden->isHidden());
        QString error;
        // The hidden contact holds login schowany on annIm, so the check asks once. The presenter
        // refuses, so the check fails with the taken-login message.
        QVERIFY(!AccountsValidator::validateContactBeforeAddingToTable(
            error, QStringLiteral("schowany"), ProductInfo::imProtocol(), annIm, QStringList()));
        QCOMPARE(error, QStringLiteral("Kontakt o loginie: schowany dla tego konta już istnieje!"));
        // Exactly one question was asked, and it names the login.
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions.first().contains(QStringLiteral("schowany")));
        // After the refusal, both the hidden contact and its item on annIm are still there.
        QVERIFY(contacts->getContacts().contains(hidden));
        QVERIFY(contacts->containsContactItemById(QStringLiteral("schowany"), annIm.data()));
    }

    // Last of the contact tests: it takes the hidden contact off the list.
    void hiddenContactIsReplacedOnceTheUserAgrees()
    {
        ContactsController *contacts = ContactsController::getInstance();
        const QSharedPointer<Contact> hidden =
            contacts->findContactByName(QStringLiteral("Schowany"));
        QVERIFY(hidden);
        // Records whether the hidden contact is still listed at the moment the question is asked,
        // that is, before any replacement.
        bool listedWhenAsked = false;
        // This presenter agrees and captures locals by reference.
        AccountsValidator::setQuestionPresenter([&](const QString &) {
            listedWhenAsked = contacts->getContacts().contains(hidden);
            return true;
        });
        QString error;
        const bool ok = AccountsValidator::validateContact(
            error, QStringLiteral("Nowa"), QSharedPointer<Contact>(), QStringLiteral("schowany"),
            ProductInfo::imProtocol(), annIm, QStringList(), false);
        // Restored before the checks, because a failing QVERIFY returns at once; that would leave
        // a presenter holding references to dead locals for later tests.
        AccountsValidator::setQuestionPresenter([this](const QString &question) {
            questions << question;
            return false;
        });
        QVERIFY(ok);
        QVERIFY(error.isEmpty());
        QVERIFY(listedWhenAsked);
        QVERIFY(!contacts->getContacts().contains(hidden));
        QVERIFY(!contacts->containsContactItemById(QStringLiteral("schowany"), annIm.data()));
    }

    // The rows expect host and letter case of the protocol name to matter only in the gtalk rows.
    void loginsEqual_data()
    {
        QTest::addColumn<QString>("existingLogin");
        QTest::addColumn<QString>("existingHost");
        QTest::addColumn<QString>("newLogin");
        QTest::addColumn<QString>("newHost");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("equal");
        QTest::newRow("gtalk user alone") << "ann@g.com/home" << "" << "ann" << "" << "gtalk"
                                          << true;
        // "GTalk" is handled like "gtalk", and equal hosts keep the logins equal.
        QTest::newRow("gtalk same host") << "ann@g.com/home" << "h" << "ann" << "h" << "GTalk"
                                         << true;
        QTest::newRow("gtalk other host") << "ann@g.com/home" << "h" << "ann" << "k" << "gtalk"
                                          << false;
        // The resource after the slash is cut from both logins, so ann/home and ann/work compare
        // equal.
        QTest::newRow("resource cut") << "ann/home" << "" << "ann/work" << "" << "icq" << true;
        QTest::newRow("other protocol with host") << "ann" << "h" << "ann" << "h" << "icq"
                                                  << false;
        QTest::newRow("other protocol, other login") << "ann" << "" << "bob" << "" << "icq"
                                                     << false;
    }

    void loginsEqual()
    {
        QFETCH(QString, existingLogin);
        QFETCH(QString, existingHost);
        QFETCH(QString, newLogin);
        QFETCH(QString, newHost);
        QFETCH(QString, protocol);
        QFETCH(bool, equal);
        QCOMPARE(AccountsValidator::loginsEqual(existingLogin, existingHost, newLogin, newHost,
                                                protocol),
                 equal);
    }

    // checkExisting decides whether existing groups are looked at. The reserved names are checked
    // either way.
    void groupName_data()
    {
        QTest::addColumn<bool>("checkExisting");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The first blacklisted group name is used as the reserved name, and the rows need one to
        // exist.
        const QString reserved = ContactsController::getInstance()->getBlackListGroups().value(0);
        QVERIFY(!reserved.isEmpty());
        QTest::newRow("plain") << true << "Friends" << "";
        QTest::newRow("null") << true << QString() << "Proszę wpisać nazwę.";
        // A name of spaces only gets its own message, while a null name gets the enter-a-name
        // message.
        QTest::newRow("blank") << true << "  " << "Nazwa nie może zawierać samych białych znaków.";
        QTest::newRow("bar") << true << "a|b" << "Nazwa zawiera niedozwolone znaki.";
        // The reserved name is refused even with checkExisting false.
        QTest::newRow("reserved") << false << reserved
            << "Jedna ze standardowych grup posiada taką nazwę.\nWybierz inną.";
        // A leading space is not trimmed away, so the reserved name no longer matches and the name
        // passes.
        QTest::newRow("reserved with leading space") << false << (QLatin1Char(' ') + reserved)
                                                     << "";
        // "Rodzina" was added in initTestCase and is refused only when existing groups are looked
        // at.
        QTest::newRow("existing group, looked for")
            << true << "Rodzina" << "Grupa o podanej nazwie już istnieje!";
        QTest::newRow("existing group, not looked for") << false << "Rodzina" << "";
    }

    void groupName()
    {
        QFETCH(bool, checkExisting);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Seeded with the same prefix that expect() adds, so a passing name must leave error
        // unchanged.
        QString error = QStringLiteral("before: ");
        const bool ok = AccountsValidator::validateGroupName(checkExisting, error, name);
        expect(ok, error, message);
    }
};

HOLLET_TEST_MAIN(TestAccountsValidator)
#include "tst_accountsvalidator.moc"
