// The mail module's controller: mailbox links, the mail list filled with each switched-on
// mailbox's newest shown mails from a real database in a scratch profile, and taken out again.

#include <QPointer>
#include <QSignalSpy>
#include <QDir>
#include <QSqlQuery>

#include <baseutils.h>

#include "Plugin/accountsloader.h"
#include "Plugin/mailboxplugin.h"
#include "PluginsControllers/mailboxpluginscontroller.h"
#include "TreeView/embeddedtreeview.h"
#include "TreeView/messagegroup.h"
#include "TreeView/messageitem.h"
#include "controllertestsupport.h"
#include "database.h"
#include "fixtureregistry.h"
#include "scratchprofile.h"
#include "listpage.h"
#include "testmain.h"

#include <QWebView>

class TestMailboxPluginsController : public QObject
{
    Q_OBJECT

private:
    // Keeps a throwaway profile for the whole run, so stored mails stay there.
    ScratchProfile scratch;
    FixtureRegistry fixtures;
    // The page that ControllerPages::start loads with the "mail" page.
    QWebView view;
    // Never reset, so mailbox keys stay distinct over the whole run (m1, m2, ...).
    int accountNumber = 0;

    QSharedPointer<MailboxPlugin> mailbox(const QString &login, const QVariant &provider,
                                          const QString &host = QString())
    {
        QVariantMap properties{{QStringLiteral("login"), login}};
        // An invalid variant leaves the "provider" property out entirely, which the sources test
        // relies on.
        if (provider.isValid())
            properties.insert(QStringLiteral("provider"), provider);
        // A host also sets the protocol to imap; without a host neither is set.
        if (!host.isEmpty()) {
            properties.insert(QStringLiteral("host"), host);
            properties.insert(QStringLiteral("protocol"), QStringLiteral("imap"));
        }
        auto made = fixtures.account<MailboxPlugin>(FixtureLibrary::mailboxPlugin(),
                                                    QStringLiteral("m%1").arg(++accountNumber), properties);
        AccountsLoader::getInstance()->addMailboxAccount(made);
        return made;
    }

    // Stores mails 1..count of the mailbox, mail n received n minutes after noon.
    void store(const QSharedPointer<MailboxPlugin> &box, int count, const QString &tag = QString())
    {
        for (int n = 1; n <= count; ++n) {
            // Mail n is stamped 12:n, so count must stay below 60; the tag keeps two mailboxes'
            // mails apart, e.g. tag "w" gives "subject w1".
            MailboxEvent::MessageEvent mail(box.toWeakRef(), QDateTime(QDate(2026, 2, 1), QTime(12, n), Qt::UTC),
                                            QStringLiteral("from%1%2").arg(tag).arg(n),
                                            QStringLiteral("subject %1%2").arg(tag).arg(n),
                                            QDateTime::currentDateTimeUtc());
            // A failed insert marks the test failed and returns from this helper early.
            QVERIFY(Database::getInstance()->insertMail(mail));
        }
    }

    // The controller is a singleton, so its lists are cleared and it reloads accounts, seeing
    // exactly those registered in the current test.
    MailboxPluginsController *controller()
    {
        MailboxPluginsController *made = MailboxPluginsController::getInstance();
        made->clearListsAndMaps();
        made->reloadAccounts();
        return made;
    }

    // Each header's login, then under it "subject (custom)" of its rows.
    static QStringList shown(const EmbeddedTreeView &view)
    {
        QStringList lines;
        const QList<WebTreeItem *> rows = view.getAllItems();
        for (WebTreeItem *row : rows) {
            auto *header = qobject_cast<MessageGroup *>(row);
            if (!header)
                continue;
            lines << header->getLogin();
            QStringList mails;
            for (WebTreeItem *child : rows) {
                auto *mail = qobject_cast<MessageItem *>(child);
                if (mail && child->getParents().contains(header))
                    mails << QStringLiteral("  %1%2").arg(mail->getTopic(), mail->isCustom() ? " custom" : "");
            }
            mails.sort();
            lines << mails;
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(ControllerPages::start(fixtures, QStringLiteral("mail"), view));
    }

    void init()
    {
        fixtures.reset();
        EmbeddedTreeView::getOrderGroups().clear();
        // Mails are emptied before each test through the database's own named connection, so
        // earlier tests' mails cannot show.
        QSqlQuery(QStringLiteral("DELETE FROM Mails"), QSqlDatabase::database(Database::getInstance()->connectionName()));
    }

    void cleanupTestCase()
    {
        ControllerPages::stop(fixtures);
    }

    void singleInstance()
    {
        QCOMPARE(MailboxPluginsController::getInstance(), MailboxPluginsController::getInstance());
        mailbox(QStringLiteral("late@x.pl"), QStringLiteral("wp"));
        MailboxPluginsController *bar = MailboxPluginsController::getInstance();
        // A mailbox registered after the singleton last loaded is not counted until accounts are
        // reloaded.
        QCOMPARE(bar->getAccountsNumber(), 0);
        bar->reloadAccounts();
        // Reloading twice still counts one, so a reload does not add duplicates.
        bar->reloadAccounts();
        QCOMPARE(bar->getAccountsNumber(), 1);
        QVERIFY(bar->getIconsPath().endsWith(QStringLiteral("/mailicons")));
    }

    void links()
    {
        const auto first = mailbox(QStringLiteral("box@x.pl"), QStringLiteral("wp"));
        // Two mailboxes with the same login and different providers.
        const auto second = mailbox(QStringLiteral("box@x.pl"), QStringLiteral("onet"));
        MailboxPluginsController *bar = controller();
        // A bare login finds the first one registered; the filter-link form and another letter
        // case find nothing.
        QCOMPARE(bar->getPluginFromLink(QStringLiteral("box@x.pl")).toStrongRef(), first.staticCast<TimeoutPlugin>());
        QVERIFY(bar->getPluginFromLink(QStringLiteral("mail/filter/box@x.pl")).isNull());
        QVERIFY(bar->getPluginFromLink(QStringLiteral("Box@x.pl")).isNull());
        QCOMPARE(bar->onClickedIcon(QStringLiteral("box@x.pl")).toStrongRef(), first.staticCast<TimeoutPlugin>());
        QVERIFY(!first->isEnabled());
        // The click switches off only the first mailbox; its twin stays on.
        QVERIFY(second->isEnabled());
    }

    void scripts_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QStringList>("scripts");
        // The drawing script a visible place gets: the slot is created, the icon shown, its source
        // set to the percent-encoded icon path and its title to the percent-encoded login.
        const QString draw = QStringLiteral(
            "mailFilter.create(%1);document.getElementById('account_mail_%1_filter').style.display='block';"
            "document.getElementById('account_mail_%1_filter').src=decodeURIComponent('%2');"
            "document.getElementById('account_mail_%1_filter').title=decodeURIComponent('box%40x.pl');");
        const QString hide = QStringLiteral("document.getElementById('account_mail_%1_filter_overlay').style.display='none';");
        // The path is cleaned and percent-encoded in the same form the script decodes.
        const QString icon = QString::fromLatin1(
            QDir::cleanPath(ControllerPages::skinIcon(QStringLiteral("mailicons"), QStringLiteral("wp-on.png")))
                .toUtf8().toPercentEncoding());
        // Place 499 draws, hides the error overlay and sets the slot's link.
        QTest::newRow("499") << 499
            << QStringList({draw.arg(499).arg(icon), hide.arg(499), "mailFilter.setItem('499', \"mail/filter/box@x.pl\");"});
        // Place 500 gives no scripts at all.
        QTest::newRow("500") << 500 << QStringList();
    }

    void scripts()
    {
        QFETCH(int, place);
        QFETCH(QStringList, scripts);
        const auto box = mailbox(QStringLiteral("box@x.pl"), QStringLiteral("wp"));
        Recording<MailboxPluginsController> bar;
        // Scripts are only recorded, not run, so the expected text is compared exactly.
        bar.runOnPage = false;
        bar.setWebPage(&view);
        // Icons, place, icon and link are set in this order, the order the drawing scripts expect.
        bar.setIconsFiles(box);
        bar.setPlace(box, place);
        bar.setIconOnPage(box);
        bar.setUrlOnPage(box);
        QCOMPARE(bar.takeScripts(), scripts);
        // Removing a place gives one script that drops the slot and blanks its icon.
        bar.unsetIconPlaceOnPage(7);
        QCOMPARE(bar.takeScripts(), QStringList({
            "mailFilter.remove(7);document.getElementById('account_mail_7_filter').style.display='none';"
            "document.getElementById('account_mail_7_filter').src=''"}));
    }

    void iconFiles_data()
    {
        QTest::addColumn<QVariant>("provider");
        QTest::addColumn<QString>("active");
        const QString data = BaseUtils::getDataDir() + QStringLiteral("/img/mail/filtericons/active.png");
        // Provider matching ignores letter case: "ONET" picks onet-on.png.
        QTest::newRow("provider in another letter case") << QVariant(QStringLiteral("ONET"))
            << ControllerPages::skinIcon(QStringLiteral("mailicons"), QStringLiteral("onet-on.png"));
        QTest::newRow("provider inside a name") << QVariant(QStringLiteral("wp"))
            << ControllerPages::skinIcon(QStringLiteral("mailicons"), QStringLiteral("wp-on.png"));
        // A provider with no skin icon falls back to the data folder's active.png.
        QTest::newRow("no icon holds the provider") << QVariant(QStringLiteral("gmail")) << data;
    }

    void iconFiles()
    {
        QFETCH(QVariant, provider);
        QFETCH(QString, active);
        const auto box = mailbox(QStringLiteral("box@x.pl"), provider);
        MailboxPluginsController *bar = controller();
        // preInit runs before the icon lookup, as in the other icon tests.
        bar->preInit();
        QCOMPARE(bar->getActiveIconFile(box), active);
    }

    void attacksStayText_data()
    {
        QTest::addColumn<QString>("login");
        // Each login holds characters that would end a script string or block if written into the
        // page as is: an apostrophe, a quote after a backslash, a closing script tag with a line
        // break, or a line separator.
        QTest::newRow("apostrophe") << "a');window.pwned=1;('";
        QTest::newRow("quote and back-slash") << "a\\\");window.pwned=1;//";
        QTest::newRow("script end and a line break") << "</script>\nwindow.pwned=1";
        QTest::newRow("line separator") << QString::fromUtf8("a\u2028window.pwned=1");
    }

    void attacksStayText()
    {
        QFETCH(QString, login);
        mailbox(login, QStringLiteral("wp"));
        MailboxPluginsController *bar = controller();
        bar->setWebPage(&view);
        bar->preInit();
        bar->initFilters(QStringLiteral("mail"));
        // Calls made by initFilters are dropped, so only those of initIcons are compared.
        ListPage::takeCalls(view);
        bar->initIcons();
        QCOMPARE(ListPage::takeCalls(view), QList<QStringList>({{"mail", "create", "#0"},
                                                                {"mail", "setItem", "0", "mail/filter/" + login}}));
        // The title, the part between the first and last "|", equals the login exactly.
        QCOMPARE(ControllerPages::element(view, QStringLiteral("account_mail_0_filter")).section('|', 1, -2), login);
        // The page never ran the login's text as script.
        QCOMPARE(ListPage::run(view, QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
        // The controller is shared across tests, so it is taken off the page before the next one.
        bar->setWebPage(nullptr);
    }

    void tenNewestShownMails()
    {
        const auto box = mailbox(QStringLiteral("box@x.pl"), QStringLiteral("wp"));
        store(box, 12);
        // Mail 12 is hidden by matching login, sender, subject and time.
        QVERIFY(Database::getInstance()->hideMails(QStringLiteral("box@x.pl"), QStringLiteral("from12"),
                                                   QStringLiteral("subject 12"),
                                                   QDateTime(QDate(2026, 2, 1), QTime(12, 12), Qt::UTC)));
        MailboxPluginsController *bar = controller();
        EmbeddedTreeView view(nullptr, QStringLiteral("maillist"));
        bar->filterList(&view, box);
        // The ten newest shown mails are 2 to 11: hidden mail 12 is skipped and mail 1 falls past
        // the cap.
        QStringList expected = {QStringLiteral("box@x.pl")};
        for (int n = 2; n <= 11; ++n)
            expected << QStringLiteral("  subject %1").arg(n);
        expected.sort();
        expected.move(expected.indexOf(QStringLiteral("box@x.pl")), 0);
        QCOMPARE(shown(view), expected);
        // A row's delete request reaches the view's own signal.
        QSignalSpy deleted(&view, &EmbeddedTreeView::itemDelete);
        // The last row is a mail row, since the header comes first.
        auto *mail = qobject_cast<MessageItem *>(view.getAllItems().last());
        QVERIFY(mail);
        emit mail->messageDelete(mail);
        QCOMPARE(deleted.count(), 1);
    }

    void sources_data()
    {
        QTest::addColumn<QVariant>("provider");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("CUSTOM reads the own server's mails")
            << QVariant(QStringLiteral("CUSTOM")) << "own@x.pl" << QStringList({"own@x.pl", "  subject 1 custom"});
        QTest::newRow("custom in small letters is a provider")
            << QVariant(QStringLiteral("custom")) << "own@x.pl" << QStringList({"own@x.pl", "  subject 1"});
        // With no provider the mailbox gets its header but no mail rows.
        QTest::newRow("no provider: the header only") << QVariant() << "own@x.pl" << QStringList({"own@x.pl"});
    }

    void sources()
    {
        QFETCH(QVariant, provider);
        QFETCH(QString, login);
        QFETCH(QStringList, expected);
        // The host also sets the protocol to imap.
        const auto box = mailbox(login, provider, QStringLiteral("mail.x.pl"));
        store(box, 1);
        MailboxPluginsController *bar = controller();
        EmbeddedTreeView view(nullptr, QStringLiteral("maillist"));
        bar->filterList(&view, box);
        QCOMPARE(shown(view), expected);
    }

    void twoMailboxesShareALogin()
    {
        const auto wp = mailbox(QStringLiteral("box@x.pl"), QStringLiteral("wp"));
        const auto onet = mailbox(QStringLiteral("box@x.pl"), QStringLiteral("onet"));
        const auto other = mailbox(QStringLiteral("other@x.pl"), QStringLiteral("wp"));
        store(wp, 1, QStringLiteral("w"));
        store(onet, 1, QStringLiteral("o"));
        MailboxPluginsController *bar = controller();
        EmbeddedTreeView view(nullptr, QStringLiteral("maillist"));
        bar->filterList(&view, wp);
        bar->filterList(&view, onet);
        bar->filterList(&view, other);
        // Both mailboxes of one login share a single header holding both tagged mails; "other" has
        // a header and no mails.
        QCOMPARE(shown(view), QStringList({"box@x.pl", "  subject o1", "  subject w1", "other@x.pl"}));
        QPointer<WebTreeItem> header = view.getGroupByName(QStringLiteral("box@x.pl"));
        onet->setEnabled(false);
        // Switching off one mailbox of the shared login takes out the whole header, the other
        // mailbox's mail included.
        bar->filterList(&view, onet);
        QCOMPARE(shown(view), QStringList({"other@x.pl"}));
        QVERIFY(header);
        // The header goes only once deferred deletes run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!header);
        // Nothing of the login left: taking it out again changes nothing.
        wp->setEnabled(false);
        bar->filterList(&view, wp);
        QCOMPARE(shown(view), QStringList({"other@x.pl"}));
    }

    // A mailbox the bar lists but the account registry does not hold (a temporary one) gets
    // one header built from the mailbox itself, which goes when the mailbox is switched off.
    void aMailboxOutsideTheRegistry()
    {
        // Cleared and reloaded before the temporary mailbox exists, so the controller only knows
        // it through insertAccount.
        controller();
        const auto box = fixtures.account<MailboxPlugin>(
            FixtureLibrary::mailboxPlugin(), QStringLiteral("temporary"),
            {{QStringLiteral("login"), QStringLiteral("tmp@x.pl")}, {QStringLiteral("provider"), QStringLiteral("wp")},
             {QStringLiteral("displayName"), QStringLiteral("Temporary")}});
        store(box, 3);
        MailboxPluginsController *bar = MailboxPluginsController::getInstance();
        bar->insertAccount(box, true);
        EmbeddedTreeView view(nullptr, QStringLiteral("maillist"));
        const QStringList expected = {"tmp@x.pl", "  subject 1", "  subject 2", "  subject 3"};
        // Two rounds show a mailbox can be added back after being taken out.
        for (int round = 0; round < 2; ++round) {
            box->setEnabled(true);
            bar->filterList(&view, box);
            QCOMPARE(shown(view), expected);
            auto *header = qobject_cast<MessageGroup *>(view.getGroupByName(QStringLiteral("tmp@x.pl")));
            QVERIFY(header);
            // The header takes the mailbox's display name.
            QCOMPARE(header->getName(), QStringLiteral("Temporary"));
            // Exactly one group, keyed by login.
            QCOMPARE(view.getGroups(), QStringList{QStringLiteral("tmp@x.pl")});
            box->setEnabled(false);
            bar->filterList(&view, box);
            QCOMPARE(shown(view), QStringList());
        }
        box->setEnabled(true);
        bar->filterList(&view, box);
        // Deleting right after a fill leaves the list empty.
        bar->filterDeletePluginFromList(&view, box);
        QCOMPARE(shown(view), QStringList());
        // Runs deferred deletes before the local list goes out of scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void lettersCaseMakesAnotherHeader()
    {
        const auto lower = mailbox(QStringLiteral("box@x.pl"), QStringLiteral("wp"));
        const auto upper = mailbox(QStringLiteral("Box@x.pl"), QStringLiteral("wp"));
        MailboxPluginsController *bar = controller();
        EmbeddedTreeView view(nullptr, QStringLiteral("maillist"));
        bar->filterList(&view, lower);
        bar->filterList(&view, upper);
        // Two headers and no mails: logins that differ only in letter case are kept apart.
        QCOMPARE(shown(view).size(), 2);
    }
};

HOLLET_TEST_MAIN(TestMailboxPluginsController)
#include "tst_mailboxpluginscontroller.moc"
