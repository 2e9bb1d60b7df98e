// The terms-of-use check against a local HTTPS update server with test certificates and the
// global settings in a scratch profiles directory.

#include <QtTest>

#include <basesettings.h>
#include <updaterhelper.h>

#include "localhttpsserver.h"
#include "Plugin/logcapture.h"
#include "scratchprofile.h"
#include "termshelper.h"
#include "testcertificate.h"
#include "testmain.h"

namespace {

// Text looked for in the captured log lines when a version comparison fails.
const QString compareError = QStringLiteral("Wystąpił błąd podczas porównywania wersji");

QByteArray answer(const QString &version)
{
    // A successful update reply carrying only the terms version attribute.
    return QStringLiteral("<?xml version=\"1.0\"?><update code=\"200\"><terms version=\"%1\"/></update>")
        .arg(version)
        .toUtf8();
}

} // namespace

class TestTermsHelper : public QObject
{
    Q_OBJECT

    ScratchProfile scratch;
    // Filled once in initTestCase. value() gives a default certificate for a name that is not in
    // the set.
    QMap<QString, TestCertificate> certificates;

    static void store(const QString &version)
    {
        BaseSettings *global = BaseSettings::getGlobalInstance();
        // A null version removes the key for the "nothing stored" case; an empty but non-null
        // string would be stored instead.
        if (version.isNull())
            global->remove(QStringLiteral("TermsOfUse.version"));
        else
            (*global)[QStringLiteral("TermsOfUse.version")] = version;
    }

    QByteArray globalFile() const
    {
        QFile file(scratch.profilesDir() + QStringLiteral("/global.xml"));
        // Reads the raw file so the tests can check what actually reached disk; it gives an empty
        // array when the file is missing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A server with the named certificate, made the update server.
    QSharedPointer<LocalHttpsServer> serve(const QString &certificate, int status, const QByteArray &body)
    {
        const TestCertificate used = certificates.value(certificate);
        QSharedPointer<LocalHttpsServer> server(new LocalHttpsServer(used.certificate, used.key));
        // Gives a null pointer when the server cannot start, which each test catches with
        // QVERIFY(server).
        if (!server->start())
            return {};
        server->setReply(status, body);
        // TermsHelper requests then go to this local server; cleanupTestCase clears the setting.
        UpdaterHelper::setUpdateServer(server->url());
        return server;
    }

private slots:
    void initTestCase()
    {
        certificates = TestCertificate::createSet(
            {{QStringLiteral("trusted"), QStringLiteral("127.0.0.1")},
             {QStringLiteral("otherName"), QStringLiteral("elsewhere.invalid")},
             {QStringLiteral("untrusted"), QStringLiteral("127.0.0.1")}},
            {QStringLiteral("trusted"), QStringLiteral("otherName")});
        QVERIFY2(!certificates.isEmpty(), "openssl made no certificate");
        // The single global store used by store(), globalFile() and every TermsHelper.
        QVERIFY(BaseSettings::createGlobalInstance());
    }

    void cleanupTestCase()
    {
        BaseSettings::deleteGlobalInstance();
        UpdaterHelper::setUpdateServer(QUrl());
    }

    // A served version is taken at once only when nothing is stored, and is then not reported as
    // newer. Parts compare as numbers, so 1.10 is newer than 1.9. Where the part counts differ,
    // the check reports not newer. Bad input logs the compare error once and leaves the stored
    // version as it was.
    void versions_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<bool>("logged");

        QTest::newRow("none / 1.0") << QString() << answer("1.0") << false << "1.0" << false;
        QTest::newRow("1.0 / 1.1") << "1.0" << answer("1.1") << true << "1.0" << false;
        QTest::newRow("1.1 / 1.1") << "1.1" << answer("1.1") << false << "1.1" << false;
        QTest::newRow("2.0 / 1.5") << "2.0" << answer("1.5") << false << "2.0" << false;
        QTest::newRow("1.9 / 1.10") << "1.9" << answer("1.10") << true << "1.9" << false;
        QTest::newRow("1.0 / 1.0.1") << "1.0" << answer("1.0.1") << false << "1.0" << false;
        QTest::newRow("1.0.1 / 1.0") << "1.0.1" << answer("1.0") << false << "1.0.1" << false;
        QTest::newRow("1.0.0 / 1") << "1.0.0" << answer("1") << false << "1.0.0" << false;
        // The non-numeric part "a" makes the comparison fail, so the compare error is logged.
        QTest::newRow("1.a / 1.0") << "1.a" << answer("1.0") << false << "1.a" << true;
        QTest::newRow("1.0 / no terms") << "1.0" << QByteArray("<update code=\"200\"/>") << false << "1.0"
                                        << true;
        QTest::newRow("1.0 / not XML") << "1.0" << QByteArray("maintenance") << false << "1.0" << true;
    }

    void versions()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, served);
        QFETCH(bool, newer);
        QFETCH(QString, storedAfter);
        QFETCH(bool, logged);

        const auto server = serve(QStringLiteral("trusted"), 200, served);
        QVERIFY(server);
        store(stored);
        TermsHelper terms;
        LogCapture log;
        QCOMPARE(terms.checkTerms(false), newer);
        QCOMPARE(terms.getTermsVersion(), storedAfter);
        QCOMPARE(log.matching(compareError).size(), logged ? 1 : 0);
        // The logged line also carries the "termshelper" tag.
        if (logged)
            QVERIFY(log.matching(compareError).constFirst().contains(QStringLiteral("termshelper")));
        QVERIFY(!terms.hasSslError());
        QCOMPARE(terms.sslError(), 0);

        // One check sends exactly one request, with the version in the query and full=0 at the
        // end.
        QCOMPARE(server->requests().size(), 1);
        const QByteArray path = server->requests().constFirst().path;
        QVERIFY2(path.startsWith("/update.xml?version=") && path.endsWith("&full=0"), path.constData());
    }

    void acceptedVersionReachesTheFile()
    {
        // With no version stored, the first check writes the served 3.2 straight to global.xml.
        const auto server = serve(QStringLiteral("trusted"), 200, answer("3.2"));
        QVERIFY(server);
        store(QString());
        TermsHelper first;
        QVERIFY(!first.checkTerms(false));
        QVERIFY(globalFile().contains("<version>3.2</version>"));

        server->setReply(200, answer("3.10"));
        TermsHelper second;
        QVERIFY(second.checkTerms(false));
        // A newer version found by a check does not reach the file until saveTermsVersion() is
        // called.
        QVERIFY(globalFile().contains("<version>3.2</version>"));
        second.saveTermsVersion();
        QCOMPARE(second.getTermsVersion(), QStringLiteral("3.10"));
        QVERIFY(globalFile().contains("<version>3.10</version>"));

        // Read again from the file, the accepted version is the last one saved.
        QVERIFY(BaseSettings::createGlobalInstance());
        QCOMPARE(TermsHelper().getTermsVersion(), QStringLiteral("3.10"));
    }

    void certificateErrors_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("retrySucceeds");

        // With the wrong host name the error level is 1 and a retry with true reaches the server.
        // An untrusted certificate gives level 2, and a retry still sends nothing.
        QTest::newRow("wrong name") << "otherName" << 1 << true;
        QTest::newRow("untrusted") << "untrusted" << 2 << false;
    }

    void certificateErrors()
    {
        QFETCH(QString, certificate);
        QFETCH(int, level);
        QFETCH(bool, retrySucceeds);

        const auto server = serve(certificate, 200, answer("1.1"));
        QVERIFY(server);
        store(QStringLiteral("1.0"));
        TermsHelper terms;
        QVERIFY(!terms.checkTerms(false));
        QVERIFY(terms.hasSslError());
        QCOMPARE(terms.sslError(), level);
        // A TLS failure means no request reaches the server's handler.
        QCOMPARE(server->requests().size(), 0);

        QCOMPARE(terms.checkTerms(true), retrySucceeds);
        QCOMPARE(server->requests().size(), retrySucceeds ? 1 : 0);
        // The first failure stays on record.
        QVERIFY(terms.hasSslError());
        QCOMPARE(terms.sslError(), level);
        QCOMPARE(terms.getTermsVersion(), QStringLiteral("1.0"));
    }

    void failedRequestChangesNothing()
    {
        // The 404 status means the body's version 9.9 is not taken.
        const auto server = serve(QStringLiteral("trusted"), 404, answer("9.9"));
        QVERIFY(server);
        store(QStringLiteral("1.0"));
        TermsHelper terms;
        QVERIFY(!terms.checkTerms(false));
        QVERIFY(!terms.hasSslError());
        QCOMPARE(terms.sslError(), 0);
        QCOMPARE(server->requests().size(), 1);
        // No version was read: accepting now stores the construction value.
        terms.saveTermsVersion();
        QCOMPARE(terms.getTermsVersion(), QStringLiteral("0.0"));
    }
};

HOLLET_TEST_MAIN(TestTermsHelper)
#include "tst_termshelper.moc"
