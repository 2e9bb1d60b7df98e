// The controller base through the community controller: the filter bar's scripts,
// text and attack strings on a real off-screen page, icon places, switching all accounts on
// and download-now with checks that end on another thread.

#include <QSignalSpy>
#include <QThread>
#include <QWebView>

#include <memory>

#include <baseutils.h>

#include "Plugin/accountsloader.h"
#include "Plugin/communityplugin.h"
#include "PluginsControllers/communitypluginscontroller.h"
#include "SkinUtils/skinxmlparser.h"
#include "TreeView/embeddedtreeview.h"
#include "controllertestsupport.h"
#include "fixtureregistry.h"
#include "listpage.h"
#include "logcapture.h"
#include "scratchprofile.h"
#include "testmain.h"

namespace {

using Community = Recording<CommunityPluginsController>;
using Calls = QList<QStringList>;

// Drives the community controller through its base-class interface against one off-screen web view
// that holds a filter page, which records every call its scripts make. Each test builds community
// accounts from the fixture registry and registers them with the accounts loader. It then makes a
// recording controller that shares the test's recording scheduler and, by default, the view.
// Script tests compare the generated script text with the page's recorded calls and drawn
// elements. Place tests cover ordering, deletion and the 500-place limit of the bar, and
// download-now tests end account checks on other threads, then poll the log and signals.
const QString portal = QStringLiteral("portal");

// Ends a check of the account on a thread of its own, as the check thread does.
void endCheckElsewhere(const QSharedPointer<TimeoutPlugin> &account, const QString &ending)
{
    // The lambda holds its own copy of the shared pointer and the ending. Any ending other than
    // "ok" or "error", such as "cancelled", takes the path that finishes without a status.
    QThread *thread = QThread::create([account, ending] {
        if (ending == QLatin1String("ok"))
            account->finishCheckOK();
        else if (ending == QLatin1String("error"))
            account->finishCheckError(QStringLiteral("no route"));
        else
            account->finishCheckWithoutStatus();
    });
    // wait() blocks until the finish call has returned, so the QThread can be deleted straight
    // away. Effects that the controller delivers afterwards are polled for by the callers with the
    // QTRY macros.
    thread->start();
    thread->wait();
    delete thread;
}

} // namespace

// Counts the community controller's hand-overs of stored events.
struct EmitCount
{
    // The controller is the connection's context, so the lambda is dropped when the controller is
    // destroyed. The lambda captures this, so an EmitCount must outlive every emission its
    // controller makes while it is connected.
    explicit EmitCount(CommunityPluginsController *controller)
    {
        QObject::connect(controller, &CommunityPluginsController::addToCommunityList, controller,
                         [this](QSharedPtrList<CommunityEvent::Event>) { ++count; });
    }
    // Goes up by one for each addToCommunityList emission, whatever the list holds.
    int count = 0;
};


// Test slots run in order, and each one is preceded by init(). The view and the page loaded on it
// are shared by all of them, so only what init() clears is fresh in each test.
class TestTimeoutPluginController : public QObject
{
    Q_OBJECT

private:
    ScratchProfile scratch;
    // Opened once in initTestCase, reset before every test and closed at the end.
    FixtureRegistry fixtures;
    QWebView view;
    // Records each download-now request as a list of weak account pointers. init() empties it.
    RecordingScheduler scheduler;
    // Never reset, so the fixture ids "c1", "c2" and so on stay unique across the whole run.
    int accountNumber = 0;

    // The login is inserted after the extra properties are copied, so a "login" key in more is
    // overwritten. Registering with the loader lets controllers made afterwards find the account.
    // Registration order is the order the tests expect for equal icon keys and in download
    // requests.
    QSharedPointer<CommunityPlugin> community(const QString &login, const QVariantMap &more = {})
    {
        QVariantMap properties = more;
        properties.insert(QStringLiteral("login"), login);
        auto made = fixtures.account<CommunityPlugin>(FixtureLibrary::communityPlugin(),
                                                      QStringLiteral("c%1").arg(++accountNumber),
                                                      properties);
        AccountsLoader::getInstance()->addCommunityAccount(made);
        return made;
    }

    // Every controller shares the test's scheduler. Passing false leaves the page unset, which
    // exercises the paths that must not produce page scripts.
    template <class Controller>
    std::unique_ptr<Controller> controller(bool withView = true)
    {
        std::unique_ptr<Controller> made(new Controller);
        made->setScheduler(&scheduler);
        if (withView)
            made->setWebPage(&view);
        return made;
    }

    // Tests also call this and discard the result, to drop calls left by earlier steps before they
    // compare.
    Calls pageCalls() { return ListPage::takeCalls(view); }

    // Evaluates the script inside the shared page and returns its value. The attack tests use it
    // to read window.pwned.
    QVariant pageValue(const QString &script) { return ListPage::run(view, script); }

private slots:
    void initTestCase()
    {
        // On failure the fixtures' error text is shown, and the whole run stops because later
        // tests depend on this setup.
        QVERIFY2(fixtures.open(QStringLiteral("controllers")), qPrintable(fixtures.errorString()));
        QVERIFY(ControllerPages::loadSkin());
        // The filter page is loaded once. Every later test draws on this same page.
        QVERIFY(ListPage::load(view, ControllerPages::filterPage()));
    }

    void init()
    {
        fixtures.reset();
        scheduler.requests.clear();
        // Clears the page's recorded calls and unsets window.pwned, so an injection found later
        // comes from the current test only.
        pageValue(QStringLiteral("takeCalls(); window.pwned = undefined;"));
    }

    void cleanupTestCase() { fixtures.close(); }

    // Scripts.

    void declareAndDispose_data()
    {
        QTest::addColumn<QString>("module");
        // The same declaration and dispose pattern is expected for each of the four module names.
        for (const char *module : {"community", "mail", "rss", "blog"})
            QTest::newRow(module) << QString::fromLatin1(module);
    }

    void declareAndDispose()
    {
        QFETCH(QString, module);
        auto bar = controller<Community>();
        bar->initFilters(module);
        bar->disposeJSController(module);
        // Declaring yields a global named after the module plus "Filter", and disposing calls
        // dispose on that same global.
        QCOMPARE(bar->takeScripts(),
                 QStringList({QStringLiteral("var %1Filter = new filter('%1');").arg(module),
                              QStringLiteral("%1Filter.dispose();").arg(module)}));
        // The page records both steps with the module name, which shows that the scripts ran and
        // did not only get queued.
        QCOMPARE(pageCalls(), Calls({{module, QStringLiteral("new")}, {module, QStringLiteral("dispose")}}));
    }

    void iconScripts_data()
    {
        QTest::addColumn<QString>("elementId");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("overlayScript");
        // Placeholders: %1 module, %2 place, %3 element id, %4 encoded icon path, %5 encoded
        // title. Module and place are taken from the id's "account_<module>_<place>_filter" form.
        const QString draw = QStringLiteral(
            "%1Filter.create(%2);document.getElementById('%3').style.display='block';"
            "document.getElementById('%3').src=decodeURIComponent('%4');"
            "document.getElementById('%3').title=decodeURIComponent('%5');");
        const QString hidden = QStringLiteral("document.getElementById('%1_overlay').style.display='none';");
        const QString shown = QStringLiteral(
            "document.getElementById('%1_overlay').style.display='block';"
            "document.getElementById('%1_overlay').src=decodeURIComponent('%2');"
            "document.getElementById('%1_overlay').title=decodeURIComponent('%3');");
        const QString c4 = QStringLiteral("account_community_4_filter");
        // Back-slashes become slashes first, then one doubled slash is collapsed.
        // "C:\skin/\communityicons\a.png" becomes "C:/skin//communityicons/a.png" and then
        // "C:/skin/communityicons/a.png", which is percent-encoded.
        QTest::newRow("back-slashes and a doubled slash")
            << c4 << "C:\\skin/\\communityicons\\a.png" << "t" << ""
            << draw.arg(QStringLiteral("community"), QStringLiteral("4"), c4,
                        QStringLiteral("C%3A%2Fskin%2Fcommunityicons%2Fa.png"), QStringLiteral("t"))
            << hidden.arg(c4);
        // Collapsing is a single non-overlapping pass: in "a///b" the first "//" becomes "/",
        // giving "a//b", which encodes as "a%2F%2Fb".
        QTest::newRow("three slashes leave two")
            << c4 << "a///b" << "t" << ""
            << draw.arg(QStringLiteral("community"), QStringLiteral("4"), c4, QStringLiteral("a%2F%2Fb"),
                        QStringLiteral("t"))
            << hidden.arg(c4);
        const QString m0 = QStringLiteral("account_mail_0_filter");
        // Unlike the icon path, the overlay path keeps its back-slashes, encoded as %5C. Non-ASCII
        // letters in the title are percent-encoded as UTF-8, and the overlay gets the same title.
        QTest::newRow("Polish title with an overlay")
            << m0 << "/i/on.png" << QString::fromUtf8("skrzynka ł błąd") << "C:\\skin\\error.png"
            << draw.arg(QStringLiteral("mail"), QStringLiteral("0"), m0, QStringLiteral("%2Fi%2Fon.png"),
                        QStringLiteral("skrzynka%20%C5%82%20b%C5%82%C4%85d"))
            << shown.arg(m0, QStringLiteral("C%3A%5Cskin%5Cerror.png"),
                         QStringLiteral("skrzynka%20%C5%82%20b%C5%82%C4%85d"));
        const QString r499 = QStringLiteral("account_rss_499_filter");
        // The highest drawable place passes through unchanged. Encoding "%" as "%25" keeps the
        // title's "%1 %2" literal instead of letting it act as placeholders.
        QTest::newRow("place 499 of the feeds")
            << r499 << "x.png" << "%1 %2" << ""
            << draw.arg(QStringLiteral("rss"), QStringLiteral("499"), r499, QStringLiteral("x.png"),
                        QStringLiteral("%251%20%252"))
            << hidden.arg(r499);
    }

    void iconScripts()
    {
        QFETCH(QString, elementId);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(QString, overlay);
        QFETCH(QString, drawn);
        QFETCH(QString, overlayScript);
        auto bar = controller<Community>();
        bar->setIconOnPageJS(elementId, icon, title, overlay);
        // Exactly two scripts: drawing the icon, then the overlay script, which hides the overlay
        // element when the overlay path is empty.
        QCOMPARE(bar->takeScripts(), QStringList({drawn, overlayScript}));
    }

    void iconsOnThePage()
    {
        auto bar = controller<Community>();
        // The title mixes quotes, a back-slash, a closing script tag, an onerror attribute, U+2028
        // and a line break. It must reach the page as literal text.
        const QString title = QString::fromUtf8("łza 'a' \"b\" \\c </script><img src=x onerror=pwned=1>\u2028\n");
        bar->initFilters(QStringLiteral("blog"));
        bar->setIconOnPageJS(QStringLiteral("account_blog_3_filter"), QStringLiteral("C:\\s\\on.png"),
                             title, QStringLiteral("/s/error.png"));
        // Element reads come back as "src|title|display". The page records create with the place
        // prefixed by "#".
        QCOMPARE(pageCalls().last(), QStringList({"blog", "create", "#3"}));
        // On the page the icon's back-slashes have become slashes, and the title reads back
        // exactly as given.
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_blog_3_filter")),
                 QStringLiteral("C:/s/on.png|") + title + QStringLiteral("|block"));
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_blog_3_filter_overlay")),
                 QStringLiteral("/s/error.png|") + title + QStringLiteral("|block"));
        // Redrawing with an empty overlay hides the overlay that the previous call showed.
        bar->setIconOnPageJS(QStringLiteral("account_blog_3_filter"), QStringLiteral("x.png"),
                             QStringLiteral("t"), QString());
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_blog_3_filter_overlay")).section('|', 2),
                 QStringLiteral("none"));
        // Unsetting clears the icon's src, and the page records a remove for place 3.
        bar->unsetIconPlaceOnPageJS(QStringLiteral("account_blog_3_filter"));
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_blog_3_filter")).section('|', 0, 0),
                 QString());
        QCOMPARE(pageCalls().last(), QStringList({"blog", "remove", "#3"}));
        // The onerror payload in the title never ran, so window.pwned stayed undefined.
        QVERIFY(pageValue(QStringLiteral("typeof window.pwned")).toString() == QLatin1String("undefined"));
    }

    void linksAtTheEdge_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QStringList>("scripts");
        // Place 499 gets a setItem whose link is "<module>/filter/<portal>::<login>".
        QTest::newRow("community 499") << 499
            << QStringList({"communityFilter.setItem('499', \"community/filter/portal::L\");"});
        // Place 500 produces no script at all: the bar's places run from 0 to 499.
        QTest::newRow("community 500") << 500 << QStringList();
    }

    void linksAtTheEdge()
    {
        QFETCH(int, place);
        QFETCH(QStringList, scripts);
        const auto account = community(QStringLiteral("L"));
        // Built by hand, so this controller has no scheduler, which setUrlOnPage does not need.
        std::unique_ptr<Community> bar(new Community);
        bar->setWebPage(&view);
        bar->setPlace(account, place);
        bar->setUrlOnPage(account);
        QCOMPARE(bar->takeScripts(), scripts);
    }

    void clearingPlaces_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("script");
        QTest::newRow("community 7") << 7
            << "communityFilter.remove(7);document.getElementById('account_community_7_filter').style.display='none';"
               "document.getElementById('account_community_7_filter').src=''";
        // Clearing emits its script even for place 500, so unlike drawing it does not check the
        // bar's limit.
        QTest::newRow("community 500") << 500
            << "communityFilter.remove(500);document.getElementById('account_community_500_filter')"
               ".style.display='none';document.getElementById('account_community_500_filter').src=''";
    }

    void clearingPlaces()
    {
        QFETCH(int, place);
        QFETCH(QString, script);
        auto bar = controller<Community>();
        bar->unsetIconPlaceOnPage(place);
        QCOMPARE(bar->takeScripts(), QStringList({script}));
    }

    // Without a page, none of these calls produces a script, yet the account still gets place 0.
    void nothingWithoutAView()
    {
        const auto account = community(QStringLiteral("a"));
        auto bar = controller<Community>(false);
        bar->preInit();
        bar->initFilters(QStringLiteral("community"));
        bar->initIcons();
        bar->setIconOnPage(account);
        bar->setUrlOnPage(account);
        bar->setIconOnPageJS(QStringLiteral("account_community_0_filter"), "a", "b", "c");
        bar->setUrlOnPageJS(QStringLiteral("account_community_0_href"), QStringLiteral("l"));
        bar->unsetIconPlaceOnPage(0);
        bar->unsetIconPlaceOnPageJS(QStringLiteral("account_community_0_filter"));
        bar->disposeJSController(QStringLiteral("community"));
        QCOMPARE(bar->takeScripts(), QStringList());
        QCOMPARE(bar->placeOf(account), 0);
        // A view set later is drawn on.
        bar->setWebPage(&view);
        bar->setIconOnPage(account);
        // Once a view is set, the account already placed is drawn with two scripts, the icon and
        // the overlay.
        QCOMPARE(bar->takeScripts().size(), 2);
    }

    void attacksStayText_data()
    {
        QTest::addColumn<QString>("login");
        // Each login tries to close the quoted string it is placed in and set window.pwned.
        QTest::newRow("apostrophe") << "a');window.pwned=1;('";
        QTest::newRow("quote") << "a\");window.pwned=1;(\"";
        QTest::newRow("back-slash") << "a\\');window.pwned=1;//";
        QTest::newRow("script end") << "</script><script>window.pwned=1</script>";
        QTest::newRow("line separator") << QString::fromUtf8("a\u2028window.pwned=1");
        QTest::newRow("line break") << "a\nwindow.pwned=1;";
    }

    void attacksStayText()
    {
        QFETCH(QString, login);
        const auto account = community(login);
        auto bar = controller<Community>();
        bar->initFilters(QStringLiteral("community"));
        bar->initIcons();
        const Calls calls = pageCalls();
        // The page must receive the raw login as an argument, which shows it was escaped as text
        // and not spliced into code.
        QVERIFY(calls.contains({"community", "setItem", "0", "community/filter/portal::" + login}));
        // Fields 1 through the one before last are taken, so the title is still compared whole
        // even if it contains "|".
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_community_0_filter")).section('|', 1, -2),
                 QStringLiteral("portal::") + login);
        QCOMPARE(pageValue(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    }

    // Icon files.

    void iconFiles_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("withPortal");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("inactive");
        // Each expected path is a file in the skin's "communityicons" directory.
        const auto skin = [](const char *file) {
            return ControllerPages::skinIcon(QStringLiteral("communityicons"), QString::fromLatin1(file));
        };
        // A "filtericons" property that names a skin icon exactly wins over the portal's icon.
        QTest::newRow("the property's icon before the portal's") << "gadget" << true
            << skin("gadget-on.png") << skin("gadget-off.png");
        // The property is matched with letter case, so "Gadget" misses and the portal's icon is
        // used.
        QTest::newRow("a property differing in letter case is passed over") << "Gadget" << true
            << skin("big-on.png") << skin("big-off.png");
        QTest::newRow("portal matched without case, capitals first") << "" << true
            << skin("big-on.png") << skin("big-off.png");
        // With the account's info cleared, the first icon of the skin's list is used.
        QTest::newRow("no portal: the first icon") << "" << false
            << skin("big-on.png") << skin("big-off.png");
        QTest::newRow("a property naming no icon falls back to the portal") << "none" << true
            << skin("big-on.png") << skin("big-off.png");
    }

    void iconFiles()
    {
        QFETCH(QString, property);
        QFETCH(bool, withPortal);
        QFETCH(QString, active);
        QFETCH(QString, inactive);
        QVariantMap properties;
        if (!property.isEmpty())
            properties.insert(QStringLiteral("filtericons"), property);
        const auto account = community(QStringLiteral("ann"), properties);
        if (!withPortal)
            account->setInfo(nullptr);
        auto bar = controller<Community>(false);
        // No icon file is known before setIconsFiles runs.
        QVERIFY(bar->getActiveIconFile(account).isNull());
        bar->setIconsFiles(account);
        // A second call must give the same files as the first.
        bar->setIconsFiles(account);
        QCOMPARE(bar->getActiveIconFile(account), active);
        QCOMPARE(bar->getInactiveIconFile(account), inactive);
        // Overlay icons are the skin directory plus the state name and ".png", here "error.png".
        QCOMPARE(bar->getOverlayIcon(account, QStringLiteral("error")),
                 ControllerPages::skinDir() + QStringLiteral("error.png"));
        // A null account gives a null overlay path.
        QVERIFY(bar->getOverlayIcon(QSharedPointer<TimeoutPlugin>(), QStringLiteral("warning")).isNull());
    }

    void defaultsWithoutSkinIcons()
    {
        const auto account = community(QStringLiteral("ann"));
        auto bar = controller<Community>(false);
        // The skin's icon list is shared by the controller, so it is saved, emptied for one call,
        // and put back before any comparison can fail.
        SkinXMLParser::FilterIcons saved = *bar->getIconsFromSkin();
        bar->getIconsFromSkin()->clear();
        bar->setIconsFiles(account);
        *bar->getIconsFromSkin() = saved;
        // With no skin icons, the active icon falls back to a default file under the data
        // directory.
        QCOMPARE(bar->getActiveIconFile(account),
                 BaseUtils::getDataDir() + QStringLiteral("/img/community/filtericons/active.png"));
        LogCapture log;
        // A null account logs exactly one line containing "plugin NULL".
        bar->setIconsFiles(QSharedPointer<TimeoutPlugin>());
        QCOMPARE(log.matching(QStringLiteral("plugin NULL")).size(), 1);
    }

    // Places.

    void iconOrder_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("places");
        // Missing keys count as 1000, so keys 2, 5 and missing give places 0, 1, 2, which is 1, 2,
        // 0 in list order.
        QTest::newRow("5, missing, 2") << QStringList({"5", "", "2"}) << QList<int>({1, 2, 0});
        QTest::newRow("ties keep the list's order") << QStringList({"3", "3", "3"}) << QList<int>({0, 1, 2});
        // "x" and missing both count as 1000 and tie with "1000" in list order: -4 to 0, "0" to 1,
        // "" to 2, "x" to 3, "1000" to 4, "1001" to 5.
        QTest::newRow("1000 and non-numbers among the missing")
            << QStringList({"", "1001", "x", "1000", "-4", "0"}) << QList<int>({2, 5, 3, 4, 0, 1});
    }

    void iconOrder()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, places);
        QList<QSharedPointer<CommunityPlugin>> made;
        for (const QString &key : keys) {
            QVariantMap properties;
            if (!key.isEmpty())
                properties.insert(QStringLiteral("iconPosition"), key);
            made << community(QStringLiteral("l%1").arg(made.size()), properties);
        }
        auto bar = controller<Community>();
        bar->preInit();
        bar->initIcons();
        for (int i = 0; i < made.size(); ++i) {
            // placeOf and getAccountOnPosition are inverses for every account placed.
            QCOMPARE(bar->placeOf(made.at(i)), places.at(i));
            QCOMPARE(bar->getAccountOnPosition(places.at(i)), made.at(i).staticCast<TimeoutPlugin>());
        }
        // Positions outside 0 up to the account count minus one give a null account.
        QVERIFY(!bar->getAccountOnPosition(-1));
        QVERIFY(!bar->getAccountOnPosition(made.size()));
        // The bar draws in place order; the account list keeps the registry's.
        const Calls calls = pageCalls();
        // Each account makes two page calls, create then setItem, and the create for place p sits
        // at index 2p.
        QCOMPARE(calls.size(), 2 * made.size());
        for (int place = 0; place < made.size(); ++place)
            QCOMPARE(calls.at(2 * place), QStringList({"community", "create", "#" + QString::number(place)}));
        // The first active account is the first one registered, whatever place it drew on.
        QCOMPARE(bar->getActiveAccounts().first().toStrongRef(), made.first().staticCast<TimeoutPlugin>());
    }

    void initIconsTwice()
    {
        const auto a = community(QStringLiteral("a"), {{QStringLiteral("iconPosition"), QStringLiteral("2")}});
        const auto b = community(QStringLiteral("b"));
        auto bar = controller<Community>();
        bar->initIcons();
        // Kept so the second run can be compared against it.
        const QStringList first = bar->takeScripts();
        bar->initIcons();
        // A second initIcons redraws identically and leaves every place where it was.
        QCOMPARE(bar->takeScripts(), first);
        // a's key 2 is lower than b's missing key of 1000, so a takes place 0.
        QCOMPARE(bar->placeOf(a), 0);
        QCOMPARE(bar->placeOf(b), 1);
        // A late account is placed after the last one, without moving the others.
        const auto c = community(QStringLiteral("c"), {{QStringLiteral("iconPosition"), QStringLiteral("-9")}});
        // false leaves the account switched off, as the last check shows. Even with key -9 the
        // late account goes after the last place, because places already given are not sorted
        // again.
        bar->insertAccount(c, false);
        bar->initIcons();
        QCOMPARE(bar->placeOf(c), 2);
        QCOMPARE(bar->placeOf(a), 0);
        QVERIFY(!c->isEnabled());
    }

    void deletingAnAccount_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<Calls>("calls");
        const auto icon = [](const QString &login, int place) {
            return Calls({{"community", "create", "#" + QString::number(place)},
                          {"community", "setItem", QString::number(place), "community/filter/portal::" + login}});
        };
        const QStringList remove2 = {"community", "remove", "#2"};
        // Removing any of the three redraws the remaining two on places 0 and 1, then removes the
        // icon on place 2, which is no longer used.
        QTest::newRow("first") << 0 << (icon("b", 0) + icon("c", 1) << remove2);
        QTest::newRow("middle") << 1 << (icon("a", 0) + icon("c", 1) << remove2);
        QTest::newRow("last") << 2 << (icon("a", 0) + icon("b", 1) << remove2);
    }

    void deletingAnAccount()
    {
        QFETCH(int, deleted);
        QFETCH(Calls, calls);
        const QList<QSharedPointer<CommunityPlugin>> made = {
            community(QStringLiteral("a")), community(QStringLiteral("b")), community(QStringLiteral("c"))};
        auto bar = controller<Community>();
        bar->preInit();
        bar->initIcons();
        // Drops the calls made by initIcons, so only the deletion's calls are compared.
        pageCalls();
        bar->onDeletePlugin(made.at(deleted));
        QCOMPARE(pageCalls(), calls);
        QCOMPARE(bar->getAccountsNumber(), 2);
        // The deleted account loses its place and its icon files, and the others close up in their
        // old order.
        QCOMPARE(bar->placeOf(made.at(deleted)), -1);
        QVERIFY(bar->getActiveIconFile(made.at(deleted)).isNull());
        int place = 0;
        for (int i = 0; i < made.size(); ++i) {
            if (i != deleted)
                QCOMPARE(bar->placeOf(made.at(i)), place++);
        }
    }

    void deletingTheOnlyAccount()
    {
        const auto only = community(QStringLiteral("only"));
        auto bar = controller<Community>();
        bar->initIcons();
        bar->takeScripts();
        bar->onDeletePlugin(only);
        // With no account left, the only script clears place 0 and nothing is redrawn.
        QCOMPARE(bar->takeScripts(), QStringList({
            "communityFilter.remove(0);document.getElementById('account_community_0_filter').style.display='none';"
            "document.getElementById('account_community_0_filter').src=''"}));
    }

    void fiveHundredAndOneAccounts()
    {
        QList<QSharedPointer<CommunityPlugin>> made;
        for (int i = 0; i < 501; ++i)
            made << community(QStringLiteral("u%1").arg(i));
        // The last account is switched off so that activateAll below has exactly one account to
        // switch on.
        made.last()->setEnabled(false);
        auto bar = controller<Community>();
        bar->runOnPage = false;
        bar->initIcons();
        QStringList scripts = bar->takeScripts();
        // 500 places times three scripts each. The 501st account gets place 500, but no script
        // names it.
        QCOMPARE(scripts.size(), 1500);
        QVERIFY(scripts.filter(QStringLiteral("_500_")).isEmpty());
        QCOMPARE(bar->placeOf(made.last()), 500);
        EmitCount added(bar.get());
        EmbeddedTreeView list(nullptr, QStringLiteral("communitylist"));
        // Only the last account is switched on, so it is handed over once. It sits past the bar,
        // so nothing is drawn.
        bar->activateAll(&list);
        QCOMPARE(bar->takeScripts(), QStringList());
        QVERIFY(made.last()->isEnabled());
        QCOMPARE(added.count, 1);
        // The account past the bar is neither drawn nor linked by any other call.
        bar->setIconOnPage(made.last());
        bar->setUrlOnPage(made.last());
        // Place 500 is skipped by drawing and linking alike.
        QCOMPARE(bar->takeScripts(), QStringList());
    }

    void activateAll()
    {
        const auto on = community(QStringLiteral("on"));
        const auto off = community(QStringLiteral("off"));
        off->setEnabled(false);
        auto bar = controller<Community>();
        // "on" takes place 0 and "off" place 1.
        bar->initIcons();
        // Listed later and never placed: switched on and filtered, never drawn on place 0.
        const auto unplaced = community(QStringLiteral("unplaced"));
        // Inserted after initIcons, so it is never given a place.
        bar->insertAccount(unplaced, false);
        pageCalls();
        EmitCount added(bar.get());
        EmbeddedTreeView list(nullptr, QStringLiteral("communitylist"));
        // Each switched-off account is switched on and handed over once. Only "off", which has a
        // place, is drawn, with create on place 1.
        bar->activateAll(&list);
        QVERIFY(off->isEnabled());
        QVERIFY(unplaced->isEnabled());
        QCOMPARE(added.count, 2);
        QCOMPARE(pageCalls(), Calls({{"community", "create", "#1"}}));
        QCOMPARE(bar->placeOf(unplaced), -1);
        // With every account already on, a second call hands over nothing and makes no page call.
        bar->activateAll(&list);
        QCOMPARE(added.count, 2);
        QCOMPARE(pageCalls(), Calls());
    }

    // Download now.

    void downloadNowEndings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("success") << "ok";
        QTest::newRow("error") << "error";
        QTest::newRow("cancelled") << "cancelled";
    }

    void downloadNowEndings()
    {
        QFETCH(QString, ending);
        const auto a = community(QStringLiteral("a"));
        const auto off = community(QStringLiteral("off"));
        const auto c = community(QStringLiteral("c"));
        off->setEnabled(false);
        auto bar = controller<Community>(false);
        // Both spies are attached before the request, so signals emitted inside downloadNow are
        // counted.
        QSignalSpy started(bar.get(), &TimeoutPluginController::downloadNowStarted);
        QSignalSpy finished(bar.get(), &TimeoutPluginController::downloadNowFinished);
        LogCapture log;
        bar->downloadNow();
        // One request holding only the enabled accounts, in registry order.
        QCOMPARE(scheduler.requests.size(), 1);
        QCOMPARE(scheduler.requests.first().size(), 2);
        QCOMPARE(scheduler.requests.first().at(0).toStrongRef(), a.staticCast<TimeoutPlugin>());
        QCOMPARE(scheduler.requests.first().at(1).toStrongRef(), c.staticCast<TimeoutPlugin>());
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.first().first().value<TimeoutPluginController *>(), bar.get());
        // The switched-off account was never in the run, so its report adds no line.
        endCheckElsewhere(off, ending);
        endCheckElsewhere(a, ending);
        // Exactly one line appears after a reports, because off's report added none. The number in
        // each line is the count still pending when the report arrives: 2 for a, then 1 for c.
        QTRY_COMPARE_WITH_TIMEOUT(log.matching(QStringLiteral("TimeoutPluginController::")).size(), 1, 20000);
        QVERIFY(log.matching(QStringLiteral("TimeoutPluginController:: 2")).size() == 1);
        QCOMPARE(finished.count(), 0);
        endCheckElsewhere(c, ending);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(log.matching(QStringLiteral("TimeoutPluginController:: 1")).size(), 1);
        // The last report also logs this closing line and emits downloadNowFinished once.
        QCOMPARE(log.matching(QStringLiteral("TimeoutPluginController::Pobrano ostatni plugin")).size(), 1);
        // Reports while idle are dropped without a line.
        log.clear();
        endCheckElsewhere(a, ending);
        QTest::qWait(50);
        QCoreApplication::processEvents();
        // After the run has finished, a late report reaches no log line and emits no signal.
        QCOMPARE(log.matching(QStringLiteral("TimeoutPluginController::")), QStringList());
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
    }

    void repeatedRequests()
    {
        const auto a = community(QStringLiteral("a"));
        const auto b = community(QStringLiteral("b"));
        auto bar = controller<Community>(false);
        QSignalSpy started(bar.get(), &TimeoutPluginController::downloadNowStarted);
        QSignalSpy finished(bar.get(), &TimeoutPluginController::downloadNowFinished);
        LogCapture log;
        for (int i = 0; i < 5; ++i)
            bar->downloadNow();
        QCOMPARE(scheduler.requests.size(), 5);
        QCOMPARE(started.count(), 1);
        endCheckElsewhere(a, QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(log.matching(QStringLiteral("TimeoutPluginController::")).size(), 1, 20000);
        // A second request brings the reported account back into the run.
        bar->downloadNow();
        QCOMPARE(started.count(), 1);
        endCheckElsewhere(b, QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(log.matching(QStringLiteral("TimeoutPluginController::")).size(), 2, 20000);
        QCOMPARE(finished.count(), 0);
        endCheckElsewhere(a, QStringLiteral("error"));
        // The run ends only when a reports a second time, here with an error.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // Each report reached the controller once: one count line per report.
        QCOMPARE(log.matching(QStringLiteral("TimeoutPluginController::")).size(), 4);
    }

    void lastPendingAccountLeaves_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted") << true;
        QTest::newRow("switched off") << false;
    }

    void lastPendingAccountLeaves()
    {
        QFETCH(bool, deleted);
        // The only account, so it is the last one pending once the request is made.
        const auto a = community(QStringLiteral("a"));
        auto bar = controller<Community>();
        bar->initIcons();
        QSignalSpy finished(bar.get(), &TimeoutPluginController::downloadNowFinished);
        bar->downloadNow();
        EmbeddedTreeView list(nullptr, QStringLiteral("communitylist"));
        if (deleted) {
            // Deleting the pending account, or switching it off and filtering the list, ends the
            // run at once.
            bar->onDeletePlugin(a);
        } else {
            a->setEnabled(false);
            bar->filterList(&list, a);
        }
        QCOMPARE(finished.count(), 1);
        LogCapture log;
        // A report arriving after the run has ended neither finishes it again nor logs.
        endCheckElsewhere(a, QStringLiteral("ok"));
        QTest::qWait(50);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(log.matching(QStringLiteral("TimeoutPluginController::")), QStringList());
    }

    void nothingToDownload()
    {
        community(QStringLiteral("off"))->setEnabled(false);
        auto bar = controller<Community>(false);
        QSignalSpy started(bar.get(), &TimeoutPluginController::downloadNowStarted);
        bar->downloadNow();
        // Even with nothing enabled, the scheduler gets one empty request, but no start is
        // signalled.
        QCOMPARE(scheduler.requests, QList<QList<QWeakPointer<TimeoutPlugin>>>({{}}));
        QCOMPARE(started.count(), 0);
    }

};

HOLLET_TEST_MAIN(TestTimeoutPluginController)
#include "tst_timeoutplugincontroller.moc"
