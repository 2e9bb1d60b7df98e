// Runs the example host the way a user does: it opens a fresh profile, starts every service
// in order, lets the fixture accounts be checked, prints what the hub relays and shuts down;
// the profile's files are intact afterwards and a second run finds nothing new.

#include <QDomDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include "testmain.h"

class TestHost : public QObject
{
    Q_OBJECT

private:
    // One profiles directory is shared by all the tests. The second run relies on what the first
    // stored, so the tests depend on their order.
    QTemporaryDir profiles;

    struct Run
    {
        // Stays -1 when the host timed out or did not exit normally.
        int exitCode = -1;
        QStringList lines;
        QString errors;
    };

    Run runHost(const QStringList &extra = QStringList())
    {
        QProcess host;
        host.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/hollet-host"));
        // Passes the shared profiles directory and --run 2000 to the host.
        host.setArguments(QStringList{QStringLiteral("--profiles"), profiles.path(), QStringLiteral("--run"),
                                      QStringLiteral("2000")}
                          + extra);
        host.start();
        Run run;
        // After 120 seconds the host is killed, and a Run with exit code -1 and no lines is
        // returned, which fails verifyCleanRun's first compare.
        if (!host.waitForFinished(120000)) {
            host.kill();
            host.waitForFinished();
            return run;
        }
        run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
        // Output ending in a newline leaves an empty last element.
        run.lines = QString::fromUtf8(host.readAllStandardOutput()).split(QLatin1Char('\n'));
        run.errors = QString::fromUtf8(host.readAllStandardError());
        return run;
    }

    QString profileFile(const QString &name) const
    {
        // All three runs use the profile named demo.
        return profiles.path() + QStringLiteral("/demo/") + name;
    }

    // The skin in use and a page assembled from it.
    static bool skinLoaded(const Run &run, const QString &skin)
    {
        const QRegularExpression line(QStringLiteral("^loaded skin %1 with a page of (\\d+) characters$").arg(skin));
        for (const QString &text : run.lines) {
            const QRegularExpressionMatch match = line.match(text);
            // The first matching line decides. A page of 500 characters or fewer counts as not
            // loaded.
            if (match.hasMatch())
                return match.captured(1).toInt() > 500;
        }
        return false;
    }

    static bool isXml(const QString &path)
    {
        QFile file(path);
        QDomDocument document;
        // True only when the file opens, parses and has a root element.
        return file.open(QIODevice::ReadOnly) && document.setContent(&file)
            && !document.documentElement().isNull();
    }

    int storedMessages() const
    {
        // Stays -1 when the database cannot be opened or the query returns no row.
        int count = -1;
        {
            // A named connection keeps this check apart from any other. The inner scope drops the
            // database handle before removeDatabase is called for the connection.
            QSqlDatabase database =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            database.setDatabaseName(profileFile(QStringLiteral("velmora.db")));
            if (database.open()) {
                QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM CommunityMessages"), database);
                if (query.next())
                    count = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return count;
    }

    void verifyCleanRun(const Run &run)
    {
        QCOMPARE(run.exitCode, 0);
        const QStringList expectedOrder = {
            QStringLiteral("started hub"), QStringLiteral("started database"),
            QStringLiteral("started plugin loader with 7 plugins"),
            QStringLiteral("loaded 5 accounts"), QStringLiteral("loaded contacts"),
            QStringLiteral("started presence"), QStringLiteral("network icon bar shows 1 icons"),
            QStringLiteral("shutting down"), QStringLiteral("accounts alive after shut-down: 0"),
            QStringLiteral("done")};
        // Each expected line must come after the one before it. A missing line has index -1, which
        // cannot exceed the previous position, so it fails too.
        int position = -1;
        for (const QString &line : expectedOrder) {
            const int found = run.lines.indexOf(line);
            QVERIFY2(found > position, qPrintable(line));
            position = found;
        }
        // No object was left to a thread that had gone, or touched from the wrong one.
        QVERIFY2(!run.errors.contains(QStringLiteral("QObject")), qPrintable(run.errors.right(2000)));
        QVERIFY(!run.errors.contains(QStringLiteral("QThread:")));
        // The skin is loaded once the contacts are, before the application runs.
        const int skin = run.lines.indexOf(QRegularExpression(QStringLiteral("^loaded skin .*")));
        QVERIFY(skin > run.lines.indexOf(QStringLiteral("loaded contacts")));
        QVERIFY(skin < run.lines.indexOf(QStringLiteral("shutting down")));
        QVERIFY(!run.errors.contains(QStringLiteral("QBasicTimer")));
        QVERIFY(isXml(profileFile(QStringLiteral("contacts.xml"))));
        // The default list's two rooms under their header.
        QCOMPARE(run.lines.filter(QStringLiteral("contact list")),
                 QStringList{QStringLiteral("contact list shows 3 rows")});
        QVERIFY(isXml(profileFile(QStringLiteral("settings.xml"))));
        // The four filter bars, each with its one account, then a community download-now
        // whose end is relayed after its start.
        QVERIFY(run.lines.contains(QStringLiteral("filter bars drawn with 8 calls")));
        const int started = run.lines.indexOf(QStringLiteral("relayed downloadNowStarted community"));
        QVERIFY(started > 0);
        QVERIFY(run.lines.indexOf(QStringLiteral("relayed downloadNowFinished community")) > started);
        // Each instant-messaging account of the profile got its start state, on the worker
        // thread, from the plugin's own command.
        QVERIFY(imAccounts() > 0);
        // One StateCommand line on the error output for each instant-messaging account.
        QCOMPARE(run.errors.count(QStringLiteral("StateCommand thread=WorkerThreadPriv")),
                 imAccounts());
        QVERIFY(!run.errors.contains(QStringLiteral("StateCommand = NULL")));
    }

    int imAccounts() const
    {
        QFile file(profileFile(QStringLiteral("settings.xml")));
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return -1;
        const QDomElement plugins = document.documentElement().firstChildElement(QStringLiteral("plugins"));
        // -1 when settings.xml cannot be read. Otherwise this is the number of child nodes under
        // plugins/velmoraprotocol.
        return plugins.firstChildElement(QStringLiteral("velmoraprotocol")).childNodes().count();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(profiles.isValid());
    }

    void firstRunStoresAndAnnouncesTheEvents()
    {
        const Run run = runHost();
        verifyCleanRun(run);
        // One relayed event for each of the three senders, then a single summary with the count 3.
        QCOMPARE(run.lines.filter(QStringLiteral("relayed communityEventRetrieved portal::demo")),
                 QStringList({QStringLiteral("relayed communityEventRetrieved portal::demo sender1"),
                              QStringLiteral("relayed communityEventRetrieved portal::demo sender2"),
                              QStringLiteral("relayed communityEventRetrieved portal::demo sender3")}));
        QCOMPARE(run.lines.filter(QStringLiteral("relayed communityEventsRetrieved")),
                 QStringList({QStringLiteral("relayed communityEventsRetrieved portal::demo 3")}));
        QCOMPARE(run.lines.filter(QStringLiteral("community list")),
                 QStringList{QStringLiteral("community list shows 3 rows")});
        QVERIFY(run.lines.contains(QStringLiteral("relayed connectionOK demo@example.org")));
        // The three events were stored in the profile's database.
        QCOMPARE(storedMessages(), 3);
        QVERIFY(skinLoaded(run, QStringLiteral("standard2")));
    }

    void secondRunFindsNothingNew()
    {
        const Run run = runHost();
        verifyCleanRun(run);
        // The same profile is used again. The portal still connects, but no community event, list
        // row or new message appears.
        QVERIFY(run.lines.contains(QStringLiteral("relayed connectionOK portal::demo")));
        QCOMPARE(run.lines.filter(QStringLiteral("relayed community")), QStringList());
        QCOMPARE(run.lines.filter(QStringLiteral("community list")), QStringList());
        QCOMPARE(storedMessages(), 3);
    }

    void brokenSkinFallsBackToTheStandardOne()
    {
        const QString broken = profileFile(QStringLiteral("skins/broken/broken.xml"));
        QVERIFY(QDir().mkpath(QFileInfo(broken).path()));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Truncated XML with unclosed elements.
        file.write("<skin><mainwindow>");
        file.close();
        const Run run = runHost({QStringLiteral("--skin"), QStringLiteral("broken")});
        verifyCleanRun(run);
        QVERIFY(skinLoaded(run, QStringLiteral("standard2")));
        // The error names the broken skin's file path.
        QVERIFY2(run.errors.contains(QStringLiteral("Skin \"broken\" cannot be used: \"") + broken),
                 qPrintable(run.errors.right(3000)));

        // A skin with no file gives the "is missing" message instead.
        const Run missing = runHost({QStringLiteral("--skin"), QStringLiteral("nosuchskin")});
        verifyCleanRun(missing);
        QVERIFY(skinLoaded(missing, QStringLiteral("standard2")));
        QVERIFY(missing.errors.contains(QStringLiteral("Skin \"nosuchskin\" is missing: no file")));
    }
};

HOLLET_TEST_MAIN(TestHost)
#include "tst_host.moc"
