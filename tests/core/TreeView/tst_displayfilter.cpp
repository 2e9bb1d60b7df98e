// The network icon bar on a real off-screen chat filter page: places, the first fill, the
// scripts the page receives, the icon and overlay images of an account's state and error,
// and hostile texts in every text that reaches the page. Accounts are fixture protocol
// accounts in the real registry, announced through the real event hub, with their presence
// from the real presence controller.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebView>

#include <basesettings.h>
#include <baseutils.h>

#include "AccountState/accountstatecontroller.h"
#include "Plugin/accountsloader.h"
#include "Plugin/pluginerror.h"
#include "Plugin/pluginloader.h"
#include "Plugin/protocolplugin.h"
#include "SkinUtils/skinxmlparser.h"
#include "TreeView/displayfilter.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "listpage.h"
#include "presenceworld.h"
#include "testmain.h"

namespace {

using Calls = QList<QStringList>;

// The network name of the fixture accounts. initTestCase creates its online and offline skin
// icons, so its other states fall back to default images.
const QString protocol = QStringLiteral("velmora");

// FIXTURES_DIR is pasted in front of the literal at compile time.
QString chatFilterPage()
{
    return QStringLiteral(FIXTURES_DIR "/pages/chatfilter.html");
}

// Creates the parent folders, then writes three bytes that are not an image. It returns true only
// when the open succeeds and all three bytes are written.
bool touch(const QString &file)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write("png") == 3;
}

// Texts that would end a script literal, a script element or a line if written raw; each
// also sets the sentinel global if it ever runs.
QStringList payloads()
{
    return {QStringLiteral("');window.pwned=1;//"),
            QStringLiteral("\");window.pwned=1;//"),
            QStringLiteral("\\');window.pwned=1;//"),
            QStringLiteral("</script><script>window.pwned=1</script>"),
            QStringLiteral("a\u2028window.pwned=1;\u2029b"),
            QStringLiteral("x'+(window.pwned=1)+'y"),
            QStringLiteral("Zażółć \"gęślą\" jaźń \\ 'ok'")};
}

} // namespace

// Each test starts from a freshly loaded page and an empty placement map, which init() prepares.
// cleanup() requires the page's window.pwned to stay undefined and unloads every account.
class TestDisplayFilter : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<PresenceWorld> world;
    QScopedPointer<QWebView> view;
    // The filter is a process-wide instance obtained in initTestCase; the test does not own it.
    DisplayFilter *filter = nullptr;
    QString skin;
    // Incremented for every account and never reset, so keys a1, a2, and so on stay unique across
    // tests after cleanup unloads accounts.
    int keys = 0;

    EventProxy *hub() { return EventProxyFactory::getInstance(); }

    QSharedPointer<ProtocolPlugin> account(const QString &login, QVariantMap more = {})
    {
        QVariantMap properties = PresenceWorld::imProperties(login, more);
        const QString network = properties.value(QStringLiteral("protocol")).toString();
        if (!properties.contains(QStringLiteral("id")))
            properties.insert(QStringLiteral("id"), QString(network + QStringLiteral("://") + login));
        if (!properties.contains(QStringLiteral("displayName")))
            properties.insert(QStringLiteral("displayName"), QString(QStringLiteral("Konto ") + login));
        return world->addImAccount(QStringLiteral("a%1").arg(++keys), properties);
    }

    // Registers the account, then announces it through the event hub, so the filter places it and
    // sends its icon to the page.
    QSharedPointer<ProtocolPlugin> announced(const QString &login, QVariantMap more = {})
    {
        const QSharedPointer<ProtocolPlugin> plugin = account(login, more);
        hub()->onAccountImAdded(plugin);
        return plugin;
    }

    // Called by name through the meta-object system with a direct connection, so the error is set
    // before the call returns.
    static void setError(const QSharedPointer<ProtocolPlugin> &plugin, const QString &message)
    {
        QVERIFY(QMetaObject::invokeMethod(plugin.data(), "setError", Qt::DirectConnection,
                                          Q_ARG(PluginError *, new PluginError(message, plugin.toWeakRef()))));
    }

    QVariant run(const QString &script) { return ListPage::run(*view, script); }

    // The calls the page received since the last read: numbers in decimal, texts as they are.
    Calls takeCalls()
    {
        // The page returns its recorded calls as a JSON string of arrays; reading them also clears
        // them on the page side.
        const QJsonArray calls =
            QJsonDocument::fromJson(run(QStringLiteral("takeCalls()")).toString().toUtf8()).array();
        Calls taken;
        for (const QJsonValue &call : calls) {
            QStringList parts;
            for (const QJsonValue &part : call.toArray())
                parts << (part.isDouble() ? QString::number(part.toDouble()) : part.toString());
            taken << parts;
        }
        return taken;
    }

    // The page's view of place n, with the keys display, src, title, link, overlayDisplay,
    // overlaySrc and overlayTitle.
    QJsonObject place(int n)
    {
        return QJsonDocument::fromJson(run(QStringLiteral("place(%1)").arg(n)).toString().toUtf8())
            .object();
    }

    // %1 appears twice and both are filled with network. For example, ("velmora", "_online") gives
    // skin + "/css/img/protocols/velmora/chat_velmora_online.png".
    QString skinIcon(const QString &network, const QString &suffix) const
    {
        return skin + QStringLiteral("/css/img/protocols/%1/chat_%1%2.png").arg(network, suffix);
    }

    QString defaultIcon(const QString &suffix) const
    {
        return skin + QStringLiteral("/css/img/protocols/default/chat_default%1.png").arg(suffix);
    }

private slots:
    // The AccountStateController instance is created before the filter is first obtained, and the
    // check confirms that getInstance returns the same object again.
    void initTestCase()
    {
        world.reset(new PresenceWorld(QStringLiteral("displayfilter")));
        skin = BaseUtils::getDataDir() + QStringLiteral("/skins/Prosty");
        QVERIFY(touch(skinIcon(protocol, QStringLiteral("_online"))));
        QVERIFY(touch(skinIcon(protocol, QStringLiteral("_offline"))));
        SkinXMLParser::getInstance()->setPath(skin);
        AccountStateController::getInstance();
        filter = DisplayFilter::getInstance();
        QCOMPARE(DisplayFilter::getInstance(), filter);
        view.reset(new QWebView);
    }

    // Runs before each test. The skin path and overlays are reset because tests change them. The
    // reloaded page, unset map and cleared network flag give a fresh fill, whose only call must be
    // chat/new.
    void init()
    {
        SkinXMLParser::getInstance()->setPath(skin);
        SkinXMLParser::getInstance()->getOverlayIcons()->clear();
        QVERIFY(ListPage::load(*view, chatFilterPage()));
        filter->unsetInited();
        filter->resetNetworkSet();
        filter->initNetworkIcons(view.data());
        QCOMPARE(takeCalls(), Calls({{QStringLiteral("chat"), QStringLiteral("new")}}));
    }

    // After each test the sentinel must still be undefined. Unloading every protocol account
    // leaves the registry empty for the next test.
    void cleanup()
    {
        QCOMPARE(run(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
        const QSharedPtrList<ProtocolPlugin> accounts =
            AccountsLoader::getInstance()->getProtocolAccounts(true);
        for (const QSharedPointer<ProtocolPlugin> &plugin : accounts)
            PluginLoader::getInstance()->unload(plugin, false, false);
    }

    void cleanupTestCase()
    {
        // The view is released before the presence world.
        view.reset();
        world.reset();
    }

    // Places run from 1 to 49, and the lowest number not taken is free. Numbers outside that
    // range, such as 0, -1 or 50, take nothing. When all 49 are taken the answer is 0.
    void lowestFreePlace_data()
    {
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<int>("free");
        QList<int> all;
        for (int n = 1; n <= 49; ++n)
            all << n;
        QTest::newRow("empty") << QList<int>() << 1;
        QTest::newRow("1 2 4") << QList<int>{1, 2, 4} << 3;
        QTest::newRow("2 3") << QList<int>{2, 3} << 1;
        QTest::newRow("only 50") << QList<int>{50} << 1;
        QTest::newRow("0 and -1 are no places") << QList<int>{0, -1, 1} << 2;
        QTest::newRow("all 49") << all << 0;
        QTest::newRow("all but 49") << all.mid(0, 48) << 49;
    }

    void lowestFreePlace()
    {
        QFETCH(QList<int>, taken);
        QFETCH(int, free);
        QMap<QString, int> positions;
        // Only the values matter; the ids are made up so that each number gets its own key.
        for (int n : taken)
            positions.insert(QStringLiteral("velmora://p%1").arg(n), n);
        QCOMPARE(DisplayFilter::getEmptyIconPosition(positions), free);
    }

    // Places are numbered 1 to 5 in order of iconPosition. c (2) comes first, then a and d (both
    // 5) in creation order, then b without a position, then e, whose position is not a number. The
    // hidden account is skipped.
    void theFirstFillFollowsIconPosition()
    {
        const auto a = account(QStringLiteral("a"), {{QStringLiteral("iconPosition"), 5}});
        const auto b = account(QStringLiteral("b"));
        const auto c = account(QStringLiteral("c"), {{QStringLiteral("iconPosition"), 2}});
        const auto d = account(QStringLiteral("d"), {{QStringLiteral("iconPosition"), 5}});
        const auto e = account(QStringLiteral("e"), {{QStringLiteral("iconPosition"), QStringLiteral("drugi")}});
        const auto hidden = account(QStringLiteral("h"), {{QStringLiteral("iconPosition"), 1},
                                                          {QStringLiteral("hidden"), true}});
        // The fill reads the registered accounts; none of them has been announced.
        filter->initNetworkIcons();

        QCOMPARE(filter->getIconPosByPlugin(c), QStringLiteral("account_chat_1"));
        QCOMPARE(filter->getIconPosByPlugin(a), QStringLiteral("account_chat_2"));
        QCOMPARE(filter->getIconPosByPlugin(d), QStringLiteral("account_chat_3"));
        QCOMPARE(filter->getIconPosByPlugin(b), QStringLiteral("account_chat_4"));
        QCOMPARE(filter->getIconPosByPlugin(e), QStringLiteral("account_chat_5"));
        QCOMPARE(filter->getIconPosByPlugin(hidden), QString());
        QStringList created;
        for (const QStringList &call : takeCalls()) {
            if (call.value(1) == QLatin1String("create"))
                created << call.value(2);
        }
        // Places are created in ascending order, so the stored positions 2 and 5 never become
        // place numbers.
        QCOMPARE(created, QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(place(1).value(QStringLiteral("title")).toString(), QStringLiteral("Konto c"));
        QCOMPARE(place(1).value(QStringLiteral("link")).toString(),
                 QStringLiteral("changeimstatus/account_chat_1_href/velmora/c"));

        // A hidden account that is announced is placed all the same.
        hub()->onAccountImAdded(hidden);
        // The first free place after 1 to 5 is 6.
        QCOMPARE(filter->getIconPosByPlugin(hidden), QStringLiteral("account_chat_6"));
        QCOMPARE(filter->getPluginByIconPos(6), hidden);
        // Numbers that hold no account, including 0 and 50, give a null plugin.
        QVERIFY(!filter->getPluginByIconPos(7));
        QVERIFY(!filter->getPluginByIconPos(0));
        QVERIFY(!filter->getPluginByIconPos(50));
        QCOMPARE(filter->getIconPosByPlugin(QSharedPointer<ProtocolPlugin>()), QString());
    }

    // a is placed at 1 by its announcement, and the fill places b at 2.
    void aSecondFillDoesNothingUntilUnset()
    {
        announced(QStringLiteral("a"));
        const auto b = account(QStringLiteral("b"));
        filter->initNetworkIcons();
        QCOMPARE(filter->getIconPosByPlugin(b), QStringLiteral("account_chat_2"));
        takeCalls();

        // Neither a repeated fill nor a fill with another view sends anything.
        filter->initNetworkIcons();
        QWebView other;
        filter->initNetworkIcons(&other);
        QCOMPARE(takeCalls(), Calls());
        // The view stayed: the next account shows on this page.
        const auto c = announced(QStringLiteral("c"));
        QCOMPARE(place(3).value(QStringLiteral("display")).toString(), QStringLiteral("block"));
        takeCalls();

        // Unset, the map is empty and the page untouched; a new fill starts from place 1.
        filter->unsetInited();
        QCOMPARE(filter->getIconPosByPlugin(c), QString());
        QCOMPARE(takeCalls(), Calls());
        // After unset, a fresh fill renumbers a, b and c from 1.
        filter->initNetworkIcons();
        QStringList created;
        for (const QStringList &call : takeCalls()) {
            if (call.value(1) == QLatin1String("create"))
                created << call.value(2);
        }
        QCOMPARE(created, QStringList({"1", "2", "3"}));
    }

    void removingFreesOnlyThatPlace()
    {
        QList<QSharedPointer<ProtocolPlugin>> accounts;
        for (const char *login : {"a", "b", "c", "d"})
            accounts << announced(QString::fromLatin1(login));
        takeCalls();
        hub()->onAccountImDeleted(accounts.at(1));
        // Removing b sends a remove for place 2, then clears its link with an empty setItem.
        QCOMPARE(takeCalls(),
                 Calls({{"chat", "remove", "2"}, {"chat", "setItem", "2", ""}}));
        QCOMPARE(place(2).value(QStringLiteral("display")).toString(), QStringLiteral("none"));
        QCOMPARE(place(2).value(QStringLiteral("src")).toString(), QString());
        // A second removal and an unknown account change nothing.
        hub()->onAccountImDeleted(accounts.at(1));
        filter->deleteNetworkIcon(QSharedPointer<ProtocolPlugin>());
        QCOMPARE(takeCalls(), Calls());

        // The lowest free place is 2, so e takes b's old place while c and d keep 3 and 4.
        const auto e = announced(QStringLiteral("e"));
        QCOMPARE(filter->getIconPosByPlugin(e), QStringLiteral("account_chat_2"));
        QCOMPARE(filter->getIconPosByPlugin(accounts.at(2)), QStringLiteral("account_chat_3"));
        QCOMPARE(filter->getIconPosByPlugin(accounts.at(3)), QStringLiteral("account_chat_4"));
        QCOMPARE(place(3).value(QStringLiteral("title")).toString(), QStringLiteral("Konto c"));
        QCOMPARE(place(4).value(QStringLiteral("display")).toString(), QStringLiteral("block"));
        // Announced again, an account keeps its place and nothing is sent.
        takeCalls();
        hub()->onAccountImAdded(e);
        QCOMPARE(takeCalls(), Calls());
    }

    // Only 49 places exist. The fiftieth account is not placed and sends nothing.
    void theFiftiethAccountGetsNoPlace()
    {
        QList<QSharedPointer<ProtocolPlugin>> accounts;
        for (int n = 1; n <= 49; ++n)
            accounts << announced(QStringLiteral("u%1").arg(n));
        QCOMPARE(filter->getIconPosByPlugin(accounts.last()), QStringLiteral("account_chat_49"));
        takeCalls();
        const auto fiftieth = announced(QStringLiteral("u50"));
        QCOMPARE(filter->getIconPosByPlugin(fiftieth), QString());
        QCOMPARE(takeCalls(), Calls());

        // accounts.at(16) is u17 at place 17. After it is freed, re-announcing the fiftieth
        // account fills exactly that place.
        hub()->onAccountImDeleted(accounts.at(16));
        hub()->onAccountImAdded(fiftieth);
        QCOMPARE(filter->getIconPosByPlugin(fiftieth), QStringLiteral("account_chat_17"));
    }

    // An account announced without a view gets no place, and setting the view later does not place
    // it or send anything.
    void nothingIsSentWithoutAView()
    {
        filter->setWebView(nullptr);
        const auto a = announced(QStringLiteral("a"));
        QCOMPARE(filter->getIconPosByPlugin(a), QString());
        filter->setWebView(view.data());
        QCOMPARE(takeCalls(), Calls());
    }

    void linkTargets_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("target");
        QTest::newRow("plain") << "jan" << "changeimstatus/account_chat_1_href/velmora/jan";
        QTest::newRow("resource") << "jan@example.org/dom"
                                  << "changeimstatus/account_chat_1_href/velmora/jan@example.org";
        QTest::newRow("two slashes") << "jan/dom/praca" << "changeimstatus/account_chat_1_href/velmora/jan";
    }

    void linkTargets()
    {
        QFETCH(QString, login);
        QFETCH(QString, target);
        announced(login);
        const Calls calls = takeCalls();
        // The link is the last call sent for a newly placed account.
        QCOMPARE(calls.last(), QStringList({"chat", "setItem", "1", target}));
        QCOMPARE(place(1).value(QStringLiteral("link")).toString(), target);
    }

    // As the expected values show, backslashes become '/' and each pair of slashes then becomes
    // one in a single left-to-right pass. The two backslashes become one '/', and "///" keeps two
    // slashes.
    void iconPathsTitlesAndOverlays_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<QString>("shownIcon");
        QTest::newRow("backslashes") << "C:\\Program Files\\skin\\chat.png" << "Jan" << ""
                                     << "C:/Program Files/skin/chat.png";
        QTest::newRow("doubled slashes") << "/a//b\\\\c///d.png" << "Jan" << ""
                                         << "/a/b/c//d.png";
        QTest::newRow("polish, blanks, apostrophes")
            << "/skins/Zielony Ogród/ł.png" << "Zażółć gęślą jaźń 'Bartka'"
            << "/skins/Zielony Ogród/error.png" << "/skins/Zielony Ogród/ł.png";
    }

    void iconPathsTitlesAndOverlays()
    {
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(QString, overlay);
        QFETCH(QString, shownIcon);
        // "account_chat_7" names the "chat" filter and place 7. A non-empty icon sends create for
        // that place.
        filter->setNetworkStatusIcon(view.data(), icon, QStringLiteral("account_chat_7"), title, overlay);
        QCOMPARE(takeCalls(), Calls({{"chat", "create", "7"}}));
        const QJsonObject shown = place(7);
        QCOMPARE(shown.value(QStringLiteral("display")).toString(), QStringLiteral("block"));
        QCOMPARE(shown.value(QStringLiteral("src")).toString(), shownIcon);
        QCOMPARE(shown.value(QStringLiteral("title")).toString(), title);
        QCOMPARE(shown.value(QStringLiteral("overlayDisplay")).toString(),
                 overlay.isEmpty() ? QStringLiteral("none") : QStringLiteral("block"));
        QCOMPARE(shown.value(QStringLiteral("overlaySrc")).toString(), overlay);
        QCOMPARE(shown.value(QStringLiteral("overlayTitle")).toString(), overlay.isEmpty() ? QString() : title);

        // Sent again for a shown place; then removed.
        filter->setNetworkStatusIcon(view.data(), icon, QStringLiteral("account_chat_7"), title, QString());
        QCOMPARE(place(7).value(QStringLiteral("overlayDisplay")).toString(), QStringLiteral("none"));
        // An empty icon sends remove, which hides the place and clears its image.
        filter->setNetworkStatusIcon(view.data(), QString(), QStringLiteral("account_chat_7"), title, overlay);
        QCOMPARE(takeCalls(), Calls({{"chat", "create", "7"}, {"chat", "remove", "7"}}));
        QCOMPARE(place(7).value(QStringLiteral("display")).toString(), QStringLiteral("none"));
        QCOMPARE(place(7).value(QStringLiteral("src")).toString(), QString());
    }

    // None of these ids has the form account_<name>_<digits>: one has two parts, one lacks a
    // number, one has a script tail and one has a negative sign.
    void elementIdsThatNameNoPlaceSendNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("two parts") << "account_7";
        QTest::newRow("no number") << "account_chat_x";
        QTest::newRow("script") << "account_chat_7);window.pwned=1;//";
        QTest::newRow("sign") << "account_chat_-7";
    }

    void elementIdsThatNameNoPlaceSendNothing()
    {
        QFETCH(QString, id);
        filter->setNetworkStatusIcon(view.data(), QStringLiteral("/i.png"), id, QStringLiteral("t"), QString());
        filter->setIconUrl(view.data(), id, QStringLiteral("x"));
        QCOMPARE(takeCalls(), Calls());
    }

    // setIconUrl reads the filter name from the id, so a filter the page created under another
    // name, such as "mail", receives the setItem.
    void otherFiltersTakeTheirLinks()
    {
        run(QStringLiteral("var mailFilter = new filter('mail');"));
        takeCalls();
        filter->setIconUrl(view.data(), QStringLiteral("account_mail_3_href"), QStringLiteral("mailto:a@b"));
        QCOMPARE(takeCalls(), Calls({{"mail", "setItem", "3", "mailto:a@b"}}));
        // A filter object's name is letters and digits.
        filter->setIconUrl(view.data(), QStringLiteral("account_ma'il_3_href"), QStringLiteral("x"));
        filter->setIconUrl(view.data(), QStringLiteral("account__3_href"), QStringLiteral("x"));
        QCOMPARE(takeCalls(), Calls());
    }

    // According to this table, 2 gives _online, 4 _invisible, 5 and 6 _busy, and every other
    // state, including -1, gives _offline.
    void stateSuffixes_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("suffix");
        const QStringList suffixes = {"_offline", "_offline", "_online", "_offline", "_invisible",
                                      "_busy", "_busy", "_offline", "_offline", "_offline",
                                      "_offline"};
        for (int state = 0; state <= 10; ++state)
            QTest::addRow("%d", state) << state << suffixes.at(state);
        QTest::newRow("-1") << -1 << "_offline";
    }

    void stateSuffixes()
    {
        QFETCH(int, state);
        QFETCH(QString, suffix);
        // No skin image of that name: the default place, whether it exists or not.
        QCOMPARE(filter->getProtocolIcon(QStringLiteral("gadu"), static_cast<Protocol::State>(state)),
                 defaultIcon(suffix));
    }

    // When both exist, the skin's online image wins over the profile copy. The busy image exists
    // only in the copy and is returned with its path cleaned. Invisible exists in neither, so the
    // default is returned.
    void theSkinComesBeforeTheProfileCopy()
    {
        const QString copy = BaseSettings::dir() + QStringLiteral("/data/skins/Prosty/css/img/protocols/");
        QVERIFY(touch(copy + QStringLiteral("velmora/chat_velmora_online.png")));
        QVERIFY(touch(copy + QStringLiteral("velmora/chat_velmora_busy.png")));
        QCOMPARE(filter->getProtocolIcon(protocol, Protocol::StateAvailable),
                 skinIcon(protocol, QStringLiteral("_online")));
        QCOMPARE(filter->getProtocolIcon(protocol, Protocol::StateAway),
                 QDir::cleanPath(copy) + QStringLiteral("/velmora/chat_velmora_busy.png"));
        QCOMPARE(filter->getProtocolIcon(protocol, Protocol::StateInvisible),
                 defaultIcon(QStringLiteral("_invisible")));

        // Written with backslashes, the skin is found and the result has "/" only.
        SkinXMLParser::getInstance()->setPath(QString(skin).replace(QLatin1Char('/'), QLatin1Char('\\')));
        QCOMPARE(filter->getProtocolIcon(protocol, Protocol::StateAvailable),
                 skinIcon(protocol, QStringLiteral("_online")));
        QCOMPARE(filter->getProtocolIcon(protocol, Protocol::StateAway),
                 QDir::cleanPath(copy) + QStringLiteral("/velmora/chat_velmora_busy.png"));
    }

    // A skin outside the data directory keeps its own online image. The profile copy under
    // "data/skins/Obcy" is ignored for busy, which falls to the default folder inside that skin.
    void aSkinOutsideTheDataDirectoryFallsToTheDefault()
    {
        QTemporaryDir outside;
        const QString other = outside.path() + QStringLiteral("/Obcy");
        QVERIFY(touch(other + QStringLiteral("/css/img/protocols/velmora/chat_velmora_online.png")));
        // The profile's copy of a skin elsewhere would be the whole path below "data".
        QVERIFY(touch(BaseSettings::dir() + QStringLiteral("/data/skins/Obcy/css/img/protocols/velmora/chat_velmora_busy.png")));
        SkinXMLParser::getInstance()->setPath(other);
        QCOMPARE(filter->getProtocolIcon(protocol, Protocol::StateAvailable),
                 other + QStringLiteral("/css/img/protocols/velmora/chat_velmora_online.png"));
        QCOMPARE(filter->getProtocolIcon(protocol, Protocol::StateAway),
                 other + QStringLiteral("/css/img/protocols/default/chat_default_busy.png"));
    }

    // Each name contains a path step. The icon file it would reach is created first, yet the
    // default online image is still expected.
    void aProtocolNameNeverLeavesTheIconFolder_data()
    {
        QTest::addColumn<QString>("network");
        QTest::newRow("slash") << "../velmora";
        QTest::newRow("backslash") << "x\\..\\velmora";
        QTest::newRow("dots") << "..";
        QTest::newRow("inner slash") << "default/../velmora";
    }

    void aProtocolNameNeverLeavesTheIconFolder()
    {
        QFETCH(QString, network);
        // Files that the name would reach if it were a path.
        QVERIFY(touch(skin + QStringLiteral("/css/img/protocols/") + network + QStringLiteral("/chat_")
                      + network + QStringLiteral("_online.png")));
        QCOMPARE(filter->getProtocolIcon(network, Protocol::StateAvailable),
                 defaultIcon(QStringLiteral("_online")));
    }

    // init() clears the overlays, so "error" is unknown until it is inserted, and "warning" stays
    // unknown.
    void overlayLookup()
    {
        QCOMPARE(filter->getOverlayIcon(QStringLiteral("error")), QString());
        SkinXMLParser::getInstance()->getOverlayIcons()->insert(QStringLiteral("error"),
                                                                skin + QStringLiteral("error.png"));
        QCOMPARE(filter->getOverlayIcon(QStringLiteral("error")), skin + QStringLiteral("error.png"));
        QCOMPARE(filter->getOverlayIcon(QStringLiteral("warning")), QString());
    }

    // The title is the display name, plus a space and the error text when an error is set, even an
    // empty one, as for "Ewa ". Any error shows the overlay. The id is looked up first without its
    // resource, then in full.
    void oneAccountsStatus()
    {
        const QString overlay = skin + QStringLiteral("error.png");
        SkinXMLParser::getInstance()->getOverlayIcons()->insert(QStringLiteral("error"), overlay);
        const auto plain = account(QStringLiteral("jan"), {{QStringLiteral("displayName"), QStringLiteral("Jan")}});
        const auto broken = account(QStringLiteral("ola"), {{QStringLiteral("displayName"), QStringLiteral("Ola")}});
        const auto silent = account(QStringLiteral("ewa"), {{QStringLiteral("displayName"), QStringLiteral("Ewa")}});
        const auto withResource = account(QStringLiteral("piotr/dom"),
                                          {{QStringLiteral("displayName"), QStringLiteral("Piotr")}});
        setError(broken, QStringLiteral("Złe hasło"));
        setError(silent, QString());

        struct Case
        {
            QString id;
            int state;
            QString icon;
            QString title;
            QString overlay;
        };
        const QList<Case> cases = {
            {"velmora://jan", 2, skinIcon(protocol, "_online"), "Jan", ""},
            // Found by the id without its resource.
            {"velmora://jan/praca", 1, skinIcon(protocol, "_offline"), "Jan", ""},
            // Found by the full id.
            {"velmora://piotr/dom", 4, defaultIcon("_invisible"), "Piotr", ""},
            {"velmora://ola", 2, skinIcon(protocol, "_online"), "Ola Złe hasło", overlay},
            {"velmora://ewa", 2, skinIcon(protocol, "_online"), "Ewa ", overlay},
            // Nobody: titled by the cut id; "://" twice or not at all cuts nothing.
            {"velmora://nikt/dom", 2, skinIcon(protocol, "_online"), "velmora://nikt", ""},
            {"velmora://a://b/c", 2, skinIcon(protocol, "_online"), "velmora://a://b/c", ""},
            {"gadu", 4, defaultIcon("_invisible"), "gadu", ""},
        };
        // plain and withResource are registered only so their ids are found; their handles are not
        // read.
        Q_UNUSED(plain)
        Q_UNUSED(withResource)
        for (const Case &one : cases) {
            // Every case goes to place 9, and each send issues a new create.
            filter->setNetworkStatus(view.data(), static_cast<Protocol::State>(one.state), one.id,
                                     QStringLiteral("account_chat_9"));
            QCOMPARE(takeCalls(), Calls({{"chat", "create", "9"}}));
            const QJsonObject shown = place(9);
            QCOMPARE(shown.value(QStringLiteral("src")).toString(), one.icon);
            QCOMPARE(shown.value(QStringLiteral("title")).toString(), one.title);
            if (one.overlay.isEmpty()) {
                QCOMPARE(shown.value(QStringLiteral("overlayDisplay")).toString(), QStringLiteral("none"));
            } else {
                QCOMPARE(shown.value(QStringLiteral("overlayDisplay")).toString(), QStringLiteral("block"));
                QCOMPARE(shown.value(QStringLiteral("overlaySrc")).toString(), one.overlay);
                QCOMPARE(shown.value(QStringLiteral("overlayTitle")).toString(), one.title);
            }
        }
    }

    // Refresh sends only the placed, visible accounts a and b. The hidden account is placed but
    // not sent, and the unplaced one has no place. After one refresh the flag stays set and
    // nothing is sent again until it is reset.
    void allAccountsStatusOnceUntilReset()
    {
        const auto a = announced(QStringLiteral("a"));
        const auto b = announced(QStringLiteral("b"));
        const auto hidden = announced(QStringLiteral("h"), {{QStringLiteral("hidden"), true}});
        account(QStringLiteral("unplaced"));
        setError(b, QStringLiteral("brak sieci"));
        takeCalls();
        QVERIFY(!filter->isNetworkSet());

        filter->refreshNetworkIcons();
        QVERIFY(filter->isNetworkSet());
        // Visible placed accounts only, in registry order; without an own contact, offline.
        QCOMPARE(takeCalls(), Calls({{"chat", "create", "1"}, {"chat", "create", "2"}}));
        QCOMPARE(place(2).value(QStringLiteral("title")).toString(), QStringLiteral("Konto b brak sieci"));
        QCOMPARE(place(1).value(QStringLiteral("src")).toString(), skinIcon(protocol, "_offline"));
        Q_UNUSED(a)
        Q_UNUSED(hidden)

        filter->refreshNetworkIcons();
        QCOMPARE(takeCalls(), Calls());
        filter->resetNetworkSet();
        QMap<QString, int> positions{{QStringLiteral("velmora://a"), 12},
                                     {QStringLiteral("velmora://gone"), 13}};
        filter->setNetworkStatus(view.data(), positions);
        QCOMPARE(takeCalls(), Calls({{"chat", "create", "12"}}));
    }

    // After the state change, a fresh placement reads the presence and shows the online image.
    void theAccountsPresenceChoosesItsIcon()
    {
        const auto online = account(QStringLiteral("jest"));
        hub()->onAccountImAdded(online);
        AccountStateController::getInstance()->changeSingleState(
            online->getId(), Protocol::StateAvailable, QString(), false, false);
        hub()->onAccountImDeleted(online);
        hub()->onAccountImAdded(online);
        QCOMPARE(place(1).value(QStringLiteral("src")).toString(), skinIcon(protocol, "_online"));

        // Not held by the presence controller: offline.
        const auto unknown = account(QStringLiteral("obcy"));
        // An account the presence controller does not hold, placed directly, takes the next place,
        // 2, with the offline image.
        filter->addNetworkIcon(unknown);
        QCOMPARE(place(2).value(QStringLiteral("src")).toString(), skinIcon(protocol, "_offline"));
    }

    void hostileAccountTextsReachThePageAsText_data()
    {
        QTest::addColumn<QString>("text");
        const QStringList texts = payloads();
        for (int n = 0; n < texts.size(); ++n)
            QTest::addRow("%d", n) << texts.at(n);
    }

    // The same text goes into the login, network name, display name and overlay path. The link
    // cuts the login at its first '/', which each payload with '//' contains. The page must
    // receive the title, link, error title and paths unchanged.
    void hostileAccountTextsReachThePageAsText()
    {
        QFETCH(QString, text);
        const QString overlay = skin + QStringLiteral("/") + text + QStringLiteral("error.png");
        SkinXMLParser::getInstance()->getOverlayIcons()->insert(QStringLiteral("error"), overlay);
        const QString login = QStringLiteral("l") + text;
        const QString network = QStringLiteral("p") + text;
        const auto plugin = announced(login, {{QStringLiteral("protocol"), network},
                                              {QStringLiteral("displayName"), text}});
        const QString cutLogin = login.section(QLatin1Char('/'), 0, 0);
        const QString target = QStringLiteral("changeimstatus/account_chat_1_href/") + network
            + QLatin1Char('/') + cutLogin;
        const Calls calls = takeCalls();
        QCOMPARE(calls.last(), QStringList({"chat", "setItem", "1", target}));
        QCOMPARE(place(1).value(QStringLiteral("title")).toString(), text);
        QCOMPARE(place(1).value(QStringLiteral("link")).toString(), target);

        setError(plugin, text);
        filter->setNetworkStatus(view.data(), Protocol::StateAvailable, plugin->getId(),
                                 QStringLiteral("account_chat_1"));
        const QJsonObject shown = place(1);
        QCOMPARE(shown.value(QStringLiteral("title")).toString(), text + QLatin1Char(' ') + text);
        QCOMPARE(shown.value(QStringLiteral("overlaySrc")).toString(), overlay);
        QCOMPARE(shown.value(QStringLiteral("overlayTitle")).toString(), text + QLatin1Char(' ') + text);
        // The expected value is the filter's own icon path for that network, so the test checks
        // delivery, not the path rule.
        QCOMPARE(shown.value(QStringLiteral("src")).toString(),
                 filter->getProtocolIcon(network, Protocol::StateAvailable));

        // A skin path of the same text.
        SkinXMLParser::getInstance()->setPath(skin + text);
        filter->setNetworkStatusIcon(view.data(), filter->getProtocolIcon(protocol, Protocol::StateAvailable),
                                     QStringLiteral("account_chat_2"), text, QString());
        // The expected skin path is cleaned, with backslashes made into '/', which matches what
        // getProtocolIcon returns for a skin path holding the text.
        QCOMPARE(place(2).value(QStringLiteral("src")).toString(),
                 QDir::cleanPath(QString(skin + text).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                 + QStringLiteral("/css/img/protocols/default/chat_default_online.png")));
        QCOMPARE(run(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    }

    void hostileHostTextsReachThePageAsText_data()
    {
        // Reuses the same payload rows.
        hostileAccountTextsReachThePageAsText_data();
    }

    void hostileHostTextsReachThePageAsText()
    {
        QFETCH(QString, text);
        filter->displayStatusMenu(view.data(), text);
        filter->installNetworkMenu(view.data(), text, QStringLiteral("b") + text, QStringLiteral("c") + text);
        filter->setIconUrl(view.data(), QStringLiteral("account_chat_4_href"), text);
        // Each host text is delivered as a separate argument. The status menu call carries
        // "menu-status" first, and the network menu carries its three texts in order.
        QCOMPARE(takeCalls(), Calls({{"showStatusMenu", "menu-status", text},
                                     {"showStatusMenu", text, "b" + text, "c" + text},
                                     {"chat", "setItem", "4", text}}));
        filter->switchStatusUrl(view.data(), QStringLiteral("account_chat_5_href"), text);
        // switchStatusUrl changes place 5's link, which is read back from the page rather than
        // from the recorded calls.
        QCOMPARE(place(5).value(QStringLiteral("link")).toString(), text);
        // An element id of the same text addresses no element and runs nothing.
        filter->switchStatusUrl(view.data(), text, QStringLiteral("x"));
        QCOMPARE(run(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    }
};

HOLLET_TEST_MAIN(TestDisplayFilter)
#include "tst_displayfilter.moc"
