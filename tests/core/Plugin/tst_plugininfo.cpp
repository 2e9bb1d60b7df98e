// Plugin information objects, protocol kinds and the host object handed to plugins.

#include <QtTest>

#include <baseutils.h>

#include "aessettingsdriver.h"
#include "Plugin/accountsloader.h"
#include "Plugin/bloginfo.h"
#include "Plugin/blogplugininfo.h"
#include "Plugin/communityplugininfo.h"
#include "Plugin/feedplugininfo.h"
#include "Plugin/mailboxplugininfo.h"
#include "Plugin/pluginhelper.h"
#include "Plugin/regexpprotocolinfo.h"
#include "scratchprofile.h"
#include "settings.h"
#include "testmain.h"

class TestPluginInfo : public QObject
{
    Q_OBJECT

private slots:
    // Logins are checked against the pattern [a-z]+ given in regexpLogins. The rows expect a
    // whole-string match: 'abc1' and '1abc' each contain a run of letters yet are refused, and the
    // empty string fails because + needs at least one letter.
    void regexpLogins_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("letters") << "abc" << true;
        QTest::newRow("digit after") << "abc1" << false;
        QTest::newRow("digit before") << "1abc" << false;
        QTest::newRow("upper case") << "ABC" << false;
        QTest::newRow("empty") << "" << false;
    }

    void regexpLogins()
    {
        QFETCH(QString, login);
        QFETCH(bool, accepted);
        RegexpProtocolInfo info(QStringLiteral("a"), QStringLiteral("name"), QStringLiteral("c"),
                                0, QStringLiteral("[a-z]+"));
        // The message starts as a sentinel so the test can show that checkLogin leaves it
        // unchanged whether it accepts the login or refuses it.
        QString message = QStringLiteral("untouched");
        QCOMPARE(info.checkLogin(login, &message), accepted);
        QCOMPARE(message, QStringLiteral("untouched"));
    }

    // Each row pairs a flag value with the expected host and port answers. 0x73 has no bit in
    // common with 0xC (0x73 & 0xC is 0), so both answers are expected false.
    void protocolFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("host");
        QTest::addColumn<bool>("port");
        QTest::newRow("0xC") << 0xC << true << true;
        QTest::newRow("0x4") << 0x4 << true << false;
        QTest::newRow("0x8") << 0x8 << false << true;
        QTest::newRow("other bits") << 0x73 << false << false;
    }

    void protocolFlags()
    {
        QFETCH(int, flags);
        QFETCH(bool, host);
        QFETCH(bool, port);
        // The id and description are left empty to show that needsHost, needsPort and getName do
        // not depend on them.
        RegexpProtocolInfo info(QString(), QStringLiteral("name"), QString(), flags,
                                QStringLiteral(".*"));
        QCOMPARE(info.needsHost(), host);
        QCOMPARE(info.needsPort(), port);
        QCOMPARE(info.getName(), QStringLiteral("name"));
    }

    // One object of each information kind is made with no parent. The loop checks the answers they
    // share through the PluginInfo base, and the last lines check that the class-name tests follow
    // the real subclass.
    void kindsAnswerByClassNameAndInterface()
    {
        CommunityPluginInfo community(nullptr, QStringLiteral("c"), QStringLiteral("Portal X"),
                                      QStringLiteral("third"));
        // An empty name is accepted and getName gives it back unchanged.
        MailboxPluginInfo mailbox(nullptr, QString());
        FeedPluginInfo feed(nullptr, QStringLiteral("f"));
        BlogPluginInfo blog(nullptr, QStringLiteral("b"));

        QCOMPARE(community.getPortalName(), QStringLiteral("Portal X"));
        QCOMPARE(mailbox.getName(), QString());
        QCOMPARE(feed.getName(), QStringLiteral("f"));
        // None of these objects has a loader, so none has prototypes or a settings path. A
        // non-null qt_metacast with the interface id shows that each one declares that interface.
        for (PluginInfo *info : QList<PluginInfo *>{&community, &mailbox, &feed, &blog}) {
            QVERIFY(!info->getPrototypes());
            QVERIFY(info->qt_metacast(HOLLET_PLUGININFO_IID));
            QVERIFY(info->inherits("PluginInfo"));
            QVERIFY(info->getPluginSettingsPath().isEmpty());
        }
        // inherits goes by the metaobject chain, so a mailbox object is not taken for a community
        // one.
        QVERIFY(mailbox.inherits("MailboxPluginInfo"));
        QVERIFY(!mailbox.inherits("CommunityPluginInfo"));
        QVERIFY(qobject_cast<PluginInfo *>(&blog));
    }

    void blogAddressFromPattern()
    {
        const BlogInfo info(QStringLiteral("http://%1.blog.example/"), QString(), QString());
        QCOMPARE(info.blogUrl(QStringLiteral("ann")), QStringLiteral("http://ann.blog.example/"));
    }

    // The helper's services clear themselves. Deleting the Settings object makes settings() null
    // with no call to the helper, and setAccountsLoader(nullptr) clears only that one service.
    void helperWatchesItsServices()
    {
        ScratchProfile scratch;
        auto *registry = AccountsLoader::getInstance();
        Settings *settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
            QStringLiteral("helper"));
        PluginHelper helper(registry, nullptr, nullptr, nullptr, settings, nullptr);
        QCOMPARE(helper.accountsLoader().data(), static_cast<IAccountsLoader *>(registry));
        QCOMPARE(helper.settings().data(), static_cast<ISettings *>(settings));

        helper.setAccountsLoader(nullptr);
        QVERIFY(helper.accountsLoader().isNull());
        QVERIFY(!helper.settings().isNull());
        // Settings is deleted here, not at the end, because this step is what shows that the
        // helper's pointer clears itself.
        delete settings;
        QVERIFY(helper.settings().isNull());
        // The registry singleton is removed so that later slots start without it.
        AccountsLoader::deleteInstance();
    }

    // communityKey gives an empty key before communitykeys.json exists. Once the file is written,
    // the same helper finds the key, so the missing file is not remembered as empty.
    void communityKeysComeFromTheDataDirectory()
    {
        ScratchProfile scratch;
        PluginHelper helper(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        QVERIFY(helper.communityKey(QStringLiteral("portal")).isEmpty());

        // The data directory may not exist yet in a fresh scratch profile, so it is made before
        // the file is written.
        QDir().mkpath(scratch.dataDir());
        QFile file(QDir(scratch.dataDir()).filePath(QStringLiteral("communitykeys.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"portal": "placeholder-key", "other": 5})");
        file.close();
        QCOMPARE(helper.communityKey(QStringLiteral("portal")), QByteArray("placeholder-key"));
        // Only string values count. 'other' holds the number 5 and gives an empty key, as does a
        // name that is not in the file.
        QVERIFY(helper.communityKey(QStringLiteral("other")).isEmpty());
        QVERIFY(helper.communityKey(QStringLiteral("unknown")).isEmpty());
    }

    // The rows cover tags, both kinds of quote and a bare ampersand. The last row shows that an
    // existing named, decimal or hexadecimal reference is kept as it is.
    void htmlEscaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("tags") << "<b>\"x\" 'y'</b>" << "&lt;b&gt;&quot;x&quot; &#39;y&#39;&lt;/b&gt;";
        QTest::newRow("bare ampersand") << "a & b" << "a &amp; b";
        QTest::newRow("reference kept") << "&amp; &#38; &#x26;" << "&amp; &#38; &#x26;";
    }

    void htmlEscaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        PluginHelper helper(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        QCOMPARE(helper.escapeHtmlString(text), escaped);
        // Escaping the escaped text again must give it back unchanged. This holds only because
        // existing references are kept; otherwise &amp; would become &amp;amp;.
        QCOMPARE(helper.escapeHtmlString(escaped), escaped);
    }
};

HOLLET_TEST_MAIN(TestPluginInfo)
#include "tst_plugininfo.moc"
