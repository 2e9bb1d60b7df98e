/*
 * Exercises the AES settings drivers and SettingsHelper against real profile files. It covers
 * creating a profile with a wrapped key, opening it with a right, wrong or missing key, changing
 * the password, and reading the old file format. It also checks password rules, key merging, key
 * generation and how profile names turn into paths. makeProfile is the usual starting point: it
 * gets the profile's key from getLocalSettingsKey, opens the profile with an AesSettingsDriver and
 * stores one enciphered secret, so later steps can check that the secret never reaches the file.
 * Failures are thrown as heap-allocated Exception pointers, which messageOf catches, reads and
 * deletes.
 */
#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <abstractaessettingsdriver.h>
#include <basesettings.h>
#include <basesettingshelper.h>
#include <exception.h>

#include "aessettingsdriver.h"
#include "oldaessettingsdriver.h"
#include "productinfo.h"
#include "resolveraessettingsdriver.h"
#include "scratchprofile.h"
#include "settings.h"
#include "settingshelper.h"
#include "settingstestutil.h"
#include "testmain.h"

using namespace SettingsTest;

namespace {

// These three values are shared by every test: the profile name, the password that wraps its key,
// and the secret stored encrypted in it.
const QString profile = QStringLiteral("jan");
const QString password = QStringLiteral("tajne123");
const QString secret = QStringLiteral("sekretny-token-42");

// Enciphers through the same routine the drivers use. Q_ASSERT checks ok only in debug builds.
QByteArray seal(const QByteArray &key, const QByteArray &plain)
{
    bool ok = false;
    const QByteArray out = AbstractAesSettingsDriver::process(QCA::Encode, key, plain, &ok);
    Q_ASSERT(ok);
    return out;
}

QString hex(const QByteArray &bytes)
{
    return QCA::arrayToHex(bytes);
}

// Creates the profile "jan" with one enciphered entry; returns its settings key.
QString makeProfile()
{
    QString keyHex;
    // A nonzero result means no key was obtained, and the empty return lets callers test for that.
    if (SettingsHelper::getLocalSettingsKey(profile, password, keyHex) != 0)
        return QString();
    // Marking the entry encrypted makes saveXml store it sealed under the driver's key.
    Settings *settings = Settings::createInstance(
        QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, keyHex)), profile);
    (*settings)[QStringLiteral("account.password")] = secret;
    (*settings)[QStringLiteral("account.password")].setAttribute(QStringLiteral("encrypted"),
                                                                 QStringLiteral("true"));
    settings->saveXml();
    delete settings;
    return keyHex;
}

// Returns a null string when the attribute is missing, which keeps it distinct from an attribute
// that is present but empty.
QString rootAttribute(const ScratchProfile &scratch, const QString &name)
{
    QDomDocument document;
    document.setContent(scratch.readSettings(profile));
    const QDomElement root = document.documentElement();
    return root.hasAttribute(name) ? root.attribute(name) : QString();
}

// Runs call and returns the caught Exception's message, or a null string if nothing was thrown.
// tag and line are filled only when they are given and an exception was caught; the caught pointer
// is always deleted. Exceptions of other types pass through.
QString messageOf(const std::function<void()> &call, QVariant *tag = nullptr, int *line = nullptr)
{
    try {
        call();
    } catch (Exception *e) {
        const QString message = e->getMessage();
        if (tag)
            *tag = e->getTag();
        if (line)
            *line = e->getLine();
        delete e;
        return message;
    }
    return QString();
}

} // namespace

class TestSettingsDrivers : public QObject
{
    Q_OBJECT

private slots:
    void newProfileIsCreatedAndReopens()
    {
        ScratchProfile scratch;
        const QString keyHex = makeProfile();
        // The unwrapped settings key is 32 hex characters, that is 16 bytes.
        QVERIFY2(isLowerHex(keyHex, 32), qPrintable(keyHex));
        // The key attribute holds the wrapped key: 64 hex characters, or 32 bytes, one block more
        // than the 16-byte key.
        QVERIFY(isLowerHex(rootAttribute(scratch, QStringLiteral("key")), 64));
        // The check text has 25 bytes: two blocks.
        QVERIFY(isLowerHex(rootAttribute(scratch, QStringLiteral("verify")), 64));
        QVERIFY(isLowerHex(rootAttribute(scratch, QStringLiteral("localVerify")), 64));

        QString again;
        // Asking again with the same password must return the same key, not a fresh one.
        QCOMPARE(SettingsHelper::getLocalSettingsKey(profile, password, again), 0);
        QCOMPARE(again, keyHex);
        Settings *settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, again)), profile);
        QCOMPARE((*settings)[QStringLiteral("account.password")]->toString(), secret);
        QVERIFY(!settings->isOffline());
        delete settings;
        // After closing, the file holds only the sealed form of the secret.
        QVERIFY(!scratch.readSettings(profile).contains(secret.toUtf8()));
    }

    // The password matters only for unwrapping the key; the driver opens with the key itself. So
    // the right key with another password still opens, an unknown key throws, and no key opens
    // offline.
    void openingMatrix_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("offline");
        QTest::newRow("right key") << "right" << QString() << false;
        QTest::newRow("right key, other password") << "otherPassword" << QString() << false;
        QTest::newRow("wrong key") << "wrong" << "Nieprawidłowe hasło" << false;
        QTest::newRow("no key") << "none" << QString() << true;
    }

    void openingMatrix()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QFETCH(bool, offline);
        ScratchProfile scratch;
        const QString keyHex = makeProfile();
        const QByteArray before = scratch.readSettings(profile);
        // The secret's sealed text is read from the file before opening, to compare with what
        // offline mode shows.
        const QString sealedSecret = [&] {
            QDomDocument document;
            document.setContent(before);
            return document.documentElement().firstChildElement(QStringLiteral("account")).text();
        }();

        QString key = keyHex;
        QString pass = password;
        if (how == QLatin1String("wrong"))
            key = QStringLiteral("00112233445566778899aabbccddeeff");
        else if (how == QLatin1String("none"))
            key.clear();
        else if (how == QLatin1String("otherPassword"))
            pass = QStringLiteral("inne-haslo-1");

        Settings *settings = nullptr;
        int line = 0;
        // messageOf returns a null string when nothing is thrown, which compares equal to the
        // QString() rows.
        QCOMPARE(messageOf([&] {
                     settings = Settings::createInstance(
                         QSharedPointer<SettingsDriver>(new AesSettingsDriver(pass, key)), profile);
                 }, nullptr, &line),
                 message);
        // After a failed open no instance may remain and the file bytes must be unchanged, so a
        // refused open never writes.
        if (!message.isEmpty()) {
            QVERIFY(line == 47 || line == 49);
            QVERIFY(!Settings::getInstance());
            QCOMPARE(scratch.readSettings(profile), before);
            return;
        }
        // Offline mode cannot decrypt, so the entry reads as its sealed text; with a key it reads
        // as the secret.
        QCOMPARE(settings->isOffline(), offline);
        QCOMPARE((*settings)[QStringLiteral("account.password")]->toString(),
                 offline ? sealedSecret : secret);
        // Saving and reading the bytes back checks that the plain secret never reaches the file,
        // whichever way the profile was opened.
        QVERIFY(settings->saveXml());
        delete settings;
        const QByteArray after = scratch.readSettings(profile);
        QVERIFY(!after.contains(secret.toUtf8()));
        // Offline, the sealed secret is kept exactly as it was.
        QVERIFY(after.contains(sealedSecret.toLatin1()));
    }

    // A verify attribute of * marks a file whose check has not been written yet. The first open
    // replaces it with a 64-hex sealed check, and a second open must pass that check. A file with
    // no verify attribute at all is refused.
    void verifyMarkAndMissingCheck()
    {
        ScratchProfile scratch;
        const QString keyHex = QStringLiteral("000102030405060708090a0b0c0d0e0f");
        scratch.writeSettings(profile, "<settings version=\"3\" verify=\"*\"/>");
        delete Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), keyHex)), profile);
        QVERIFY(isLowerHex(rootAttribute(scratch, QStringLiteral("verify")), 64));
        delete Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), keyHex)), profile);

        scratch.writeSettings(profile, "<settings version=\"3\"/>");
        int line = 0;
        QCOMPARE(messageOf([&] {
                     Settings::createInstance(
                         QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), keyHex)), profile);
                 }, nullptr, &line),
                 QStringLiteral("Nieprawidłowe hasło"));
        QCOMPARE(line, 47);
    }

    // Each row sets up the root directly: "made" is a full profile from makeProfile and "broken"
    // is XML that does not parse. The expected results are 0 on success and 6 when key and verify
    // exist without localVerify, even with an empty key. Otherwise the result is 1: a wrong
    // password, a key with no check, an empty localVerify or a damaged file.
    void localKeyCheckResults_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<int>("result");
        QTest::newRow("right password") << "made" << "tajne123" << 0;
        QTest::newRow("wrong password") << "made" << "zle-haslo1" << 1;
        QTest::newRow("old format") << "key=\"00\" verify=\"00\"" << "tajne123" << 6;
        QTest::newRow("old format, empty key") << "key=\"\" verify=\"00\"" << "tajne123" << 6;
        QTest::newRow("key without any check") << "key=\"00\"" << "tajne123" << 1;
        QTest::newRow("empty local check") << "key=\"00\" verify=\"00\" localVerify=\"\"" << "tajne123" << 1;
        QTest::newRow("damaged file") << "broken" << "tajne123" << 1;
    }

    void localKeyCheckResults()
    {
        QFETCH(QString, root);
        QFETCH(QString, pass);
        QFETCH(int, result);
        ScratchProfile scratch;
        if (root == QLatin1String("made"))
            QVERIFY(!makeProfile().isEmpty());
        else if (root == QLatin1String("broken"))
            scratch.writeSettings(profile, "<settings");
        else
            scratch.writeSettings(profile, QStringLiteral("<settings %1/>").arg(root).toUtf8());
        const QByteArray before = scratch.readSettings(profile);
        QString keyHex = QStringLiteral("unchanged");
        QCOMPARE(SettingsHelper::getLocalSettingsKey(profile, pass, keyHex), result);
        // Any nonzero result must leave both the output string and the file untouched.
        if (result != 0) {
            QCOMPARE(keyHex, QStringLiteral("unchanged"));
            QCOMPARE(scratch.readSettings(profile), before);
        } else {
            QVERIFY(isLowerHex(keyHex, 32));
        }
    }

    // For a file with no key, getLocalSettingsKey creates one and sets verify to *, so the next
    // open writes the real check. Existing sealed entries are kept as they were.
    void resolverMakesAKeyForAFileWithoutOne()
    {
        ScratchProfile scratch;
        scratch.writeSettings(profile, "<settings version=\"3\"><a encrypted=\"true\">abcd</a></settings>");
        QString keyHex;
        QCOMPARE(SettingsHelper::getLocalSettingsKey(profile, password, keyHex), 0);
        QVERIFY(isLowerHex(keyHex, 32));
        QCOMPARE(rootAttribute(scratch, QStringLiteral("verify")), QStringLiteral("*"));
        // The sealed entry went back to the file as it was.
        QVERIFY(scratch.readSettings(profile).contains("abcd"));
        // And the key is found again.
        QString again;
        QCOMPARE(SettingsHelper::getLocalSettingsKey(profile, password, again), 0);
        QCOMPARE(again, keyHex);

        // A resolver used directly has not resolved a key: getDecryptedKeyHex is null, and encrypt
        // and decrypt both return invalid variants.
        ResolverAesSettingsDriver resolver(password);
        QVERIFY(resolver.getDecryptedKeyHex().isNull());
        QVERIFY(!resolver.encrypt(QVariant(QStringLiteral("x")), nullptr).isValid());
        QVERIFY(!resolver.decrypt(QVariant(QStringLiteral("x")), nullptr).isValid());
    }

    // Five accounts are added under the protocol plugin's group. After a successful change, only
    // the own and irc rows get the new password, marked encrypted; the others keep "old" with no
    // mark.
    void passwordChangeEndToEnd()
    {
        ScratchProfile scratch;
        const QString keyHex = makeProfile();
        auto driver = QSharedPointer<AesSettingsDriver>(new AesSettingsDriver(password, keyHex));
        Settings *settings = Settings::createInstance(driver, profile);
        const QString group = QStringLiteral("plugins.") + ProductInfo::protocolPluginName();
        const struct { const char *key; const char *protocol; const char *login; } accounts[] = {
            {"own", "Velmora", "jan.kowalski"}, {"irc", "voradavazi", "jan"},
            {"friend", "velmora", "ola"},       {"caps", "velmora", "Jan"},
            {"other", "jabber", "jan"},
        };
        for (const auto &account : accounts) {
            SettingsEntry entry = (*settings)[group + QLatin1Char('.') + QLatin1String(account.key)];
            entry[QStringLiteral("protocol")] = QString::fromLatin1(account.protocol);
            entry[QStringLiteral("login")] = QString::fromLatin1(account.login);
            entry[QStringLiteral("password")] = QStringLiteral("old");
        }

        // A wrong current password must throw and leave the whole settings tree as it was.
        const QByteArray untouched = settings->exportXml();
        QCOMPARE(messageOf([&] { driver->changePassword(QStringLiteral("zle-haslo1"), QStringLiteral("nowe-haslo2")); }),
                 QStringLiteral("Nieprawidłowe hasło"));
        QCOMPARE(settings->exportXml(), untouched);

        const QString newPassword = QStringLiteral("nowe-haslo2");
        QCOMPARE(messageOf([&] { driver->changePassword(password, newPassword); }), QString());
        for (const auto &account : accounts) {
            const bool own = QLatin1String(account.key) == QLatin1String("own")
                || QLatin1String(account.key) == QLatin1String("irc");
            const SettingsEntry entry = (*settings)[group + QLatin1Char('.') + QLatin1String(account.key) + QStringLiteral(".password")];
            QCOMPARE(entry->toString(), own ? newPassword : QStringLiteral("old"));
            QCOMPARE(entry.attribute(QStringLiteral("encrypted")) == QLatin1String("true"), own);
        }
        // Saving writes the new account passwords sealed, so the new password never appears in the
        // file.
        QVERIFY(settings->saveXml());
        delete settings;
        QVERIFY(!scratch.readSettings(profile).contains(newPassword.toUtf8()));

        QString key;
        // On disk the wrapped key now opens with the new password only. It unwraps to the same
        // settings key, so the secret sealed before the change still decrypts.
        QCOMPARE(SettingsHelper::getLocalSettingsKey(profile, password, key), 1);
        QCOMPARE(SettingsHelper::getLocalSettingsKey(profile, newPassword, key), 0);
        QCOMPARE(key, keyHex);
        settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new AesSettingsDriver(newPassword, key)), profile);
        QCOMPARE((*settings)[QStringLiteral("account.password")]->toString(), secret);
        delete settings;
    }

    // The key attribute is replaced with a different 16-byte value wrapped under the same password
    // hash. Unwrapping it succeeds but does not give the key the driver holds, so changePassword
    // must throw and change nothing.
    void passwordChangeRefusesAForeignKey()
    {
        ScratchProfile scratch;
        const QString keyHex = makeProfile();
        // A key wrapped under the right hash that is not the profile's key.
        QString content = QString::fromUtf8(scratch.readSettings(profile));
        const QString wrapped = rootAttribute(scratch, QStringLiteral("key"));
        const QString foreign = hex(seal(BaseSettingsHelper::createPasswordHash(password),
                                         QByteArray(16, '\x07')));
        content.replace(wrapped, foreign);
        scratch.writeSettings(profile, content.toUtf8());

        auto driver = QSharedPointer<AesSettingsDriver>(new AesSettingsDriver(password, keyHex));
        Settings *settings = Settings::createInstance(driver, profile);
        const QByteArray before = settings->exportXml();
        int line = 0;
        QCOMPARE(messageOf([&] { driver->changePassword(password, QStringLiteral("nowe-haslo2")); }, nullptr, &line),
                 QStringLiteral("Błąd podczas zmiany hasła"));
        QCOMPARE(line, 85);
        QCOMPARE(settings->exportXml(), before);
        // The driver still takes the old password.
        QCOMPARE(messageOf([&] { driver->changePassword(password, password); }),
                 QStringLiteral("Błąd podczas zmiany hasła"));
        delete settings;
    }

    // A driver created with an empty key opens offline and refuses any password change, even to
    // the same password.
    void offlineDriverRefusesPasswordChange()
    {
        ScratchProfile scratch;
        auto driver = QSharedPointer<AesSettingsDriver>(new AesSettingsDriver(password, QString()));
        Settings *settings = Settings::createInstance(driver, profile);
        QVERIFY(settings->isOffline());
        const QByteArray before = settings->exportXml();
        QCOMPARE(messageOf([&] { driver->changePassword(password, password); }),
                 QStringLiteral("Nieprawidłowe hasło"));
        QCOMPARE(settings->exportXml(), before);
        delete settings;
    }

    // Builds an old-format file by hand: the settings key is wrapped with makePasswordKey, and the
    // file holds a sealed verifyText check and a sealed secret.
    void oldFormatFileOpens()
    {
        ScratchProfile scratch;
        const QString oldPassword = QStringLiteral("zażółć1");
        const QByteArray settingsKey = QByteArray::fromHex(
            "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
        // makePasswordKey gives 40 bytes. Two passwords that differ only in the last digit give
        // the same key, while replacing the accented letters gives a different one.
        const QByteArray passwordKey = OldAesSettingsDriver::makePasswordKey(oldPassword);
        QCOMPARE(passwordKey.size(), 40);
        QCOMPARE(passwordKey, OldAesSettingsDriver::makePasswordKey(QStringLiteral("zażółć9")));
        QVERIFY(passwordKey != OldAesSettingsDriver::makePasswordKey(QStringLiteral("zazolc1")));

        // The key attribute has spaces around the hex, and the file still opens below.
        const QString file = QStringLiteral("<settings version=\"3\" key=\" %1 \" verify=\"%2\">"
                                            "<account><password encrypted=\"true\">%3</password></account></settings>")
                                 .arg(hex(seal(passwordKey, settingsKey)),
                                      hex(seal(settingsKey, AbstractAesSettingsDriver::verifyText())),
                                      hex(seal(settingsKey, secret.toUtf8())));
        scratch.writeSettings(profile, file.toUtf8());
        QString keyHex;
        // getLocalSettingsKey reports this layout as 6, so the file is opened with
        // OldAesSettingsDriver directly.
        QCOMPARE(SettingsHelper::getLocalSettingsKey(profile, oldPassword, keyHex), 6);

        Settings *settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new OldAesSettingsDriver(oldPassword)), profile);
        QCOMPARE((*settings)[QStringLiteral("account.password")]->toString(), secret);
        delete settings;

        QCOMPARE(messageOf([&] {
                     Settings::createInstance(QSharedPointer<SettingsDriver>(new OldAesSettingsDriver(QStringLiteral("zle1"))),
                                              profile);
                 }),
                 QStringLiteral("Nieprawidłowe hasło"));
    }

    // On a file with no key, the old driver creates one when saving, and a second driver with the
    // same password finds it and decrypts the entry.
    void oldFormatDriverKeepsTheKeyItMakes()
    {
        ScratchProfile scratch;
        scratch.writeSettings(profile, "<settings version=\"3\"/>");
        const QString oldPassword = QStringLiteral("stare-haslo1");
        Settings *settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new OldAesSettingsDriver(oldPassword)), profile);
        (*settings)[QStringLiteral("a")] = secret;
        (*settings)[QStringLiteral("a")].setAttribute(QStringLiteral("encrypted"), QStringLiteral("true"));
        QVERIFY(settings->saveXml());
        delete settings;
        QVERIFY(!scratch.readSettings(profile).contains(secret.toUtf8()));

        settings = Settings::createInstance(
            QSharedPointer<SettingsDriver>(new OldAesSettingsDriver(oldPassword)), profile);
        QCOMPARE((*settings)[QStringLiteral("a")]->toString(), secret);
        delete settings;

        // A key but no check value.
        const QString wrapped = hex(seal(OldAesSettingsDriver::makePasswordKey(oldPassword),
                                         QByteArray(32, '\x01')));
        // A wrapped key with no verify attribute makes the open fail with a generic message.
        scratch.writeSettings(profile, QStringLiteral("<settings key=\"%1\"/>").arg(wrapped).toUtf8());
        int line = 0;
        QCOMPARE(messageOf([&] {
                     Settings::createInstance(QSharedPointer<SettingsDriver>(new OldAesSettingsDriver(oldPassword)), profile);
                 }, nullptr, &line),
                 QStringLiteral("Błąd"));
        QCOMPARE(line, 220);
    }

    // Length is checked before content, so a five-character password fails on length even with a
    // digit. Arabic-Indic digits are not counted as digits.
    void passwordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString tooShort = QStringLiteral("Hasło musi zawierać co najmniej 6 znaków");
        const QString onlyDigits = QStringLiteral("Hasło nie może zawierać tylko cyfr");
        const QString noDigit = QStringLiteral("Hasło musi zawierać co najmniej 1 cyfrę");
        QTest::newRow("empty") << QString() << tooShort;
        QTest::newRow("five with a digit") << "abcd1" << tooShort;
        QTest::newRow("six digits") << "123456" << onlyDigits;
        QTest::newRow("six letters") << "abcdef" << noDigit;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("٠١٢٣٤٥") << noDigit;
        QTest::newRow("letters and a digit") << "abcde1" << QString();
        QTest::newRow("digit first") << "1abcde" << QString();
        QTest::newRow("space") << "abc d1" << QString();
    }

    void passwordRules()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        const QString result = SettingsHelper::validatePassword(password);
        QCOMPARE(result, message);
        // A password that passes must give a null string, not merely an empty one.
        QCOMPARE(result.isNull(), message.isNull());
    }

    // Hex keys are merged one byte, or two characters, at a time, alternating between the inputs:
    // a1b2 and c3d4 give a1, c3, b2, d4. Unequal or odd lengths give a null string.
    void mergeKeys_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("merged");
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("one byte each") << "ab" << "cd" << "abcd";
        QTest::newRow("two bytes each") << "a1b2" << "c3d4" << "a1c3b2d4";
        QTest::newRow("unequal lengths") << "ab" << "cdef" << QString();
        QTest::newRow("odd length") << "abc" << "def" << QString();
    }

    void mergeKeys()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, merged);
        QCOMPARE(SettingsHelper::mergeKeys(first, second), merged);
    }

    // In both rows the sealed key is 16 bytes longer than the plain one.
    void generateKey_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("sealedSize");
        QTest::newRow("32") << 32 << 48;
        QTest::newRow("16") << 16 << 32;
    }

    void generateKey()
    {
        QFETCH(int, size);
        QFETCH(int, sealedSize);
        // The 40-byte wrapping key is the same size as makePasswordKey's output.
        const QByteArray wrapping = QByteArray(40, 'k');
        QByteArray sealed, plain, sealed2, plain2;
        SettingsHelper::generateKey(sealed, plain, wrapping, size);
        SettingsHelper::generateKey(sealed2, plain2, wrapping, size);
        QCOMPARE(plain.size(), size);
        QCOMPARE(sealed.size(), sealedSize);
        // Two calls with the same inputs must still produce different keys.
        QVERIFY(plain != plain2);
        bool ok = false;
        QCOMPARE(AbstractAesSettingsDriver::process(QCA::Decode, wrapping, sealed, &ok), plain);
        QVERIFY(ok);
    }

    void profileFiles()
    {
        ScratchProfile scratch;
        // Before the profile exists, both operations fail and create no file.
        QVERIFY(!SettingsHelper::removeProfile(profile));
        QVERIFY(!SettingsHelper::overwriteProfile(profile, "x"));
        QVERIFY(!QFile::exists(scratch.settingsFile(profile)));

        QVERIFY(!makeProfile().isEmpty());
        // Bytes that do not parse would leave a profile that cannot be opened: they are
        // refused and the settings stay as they were.
        const QByteArray made = scratch.readSettings(profile);
        for (const QByteArray &broken : {QByteArray(), QByteArray("<settings>"),
                                         QByteArray("<settings>\xef\xbf\xbf</settings>")}) {
            // Each refused overwrite logs a warning, which ignoreMessage expects so it does not
            // count as unexpected output.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not replaced"));
            QVERIFY(!SettingsHelper::overwriteProfile(profile, broken));
            QCOMPARE(scratch.readSettings(profile), made);
        }
        QVERIFY(SettingsHelper::overwriteProfile(profile, "<settings/>"));
        QCOMPARE(scratch.readSettings(profile), QByteArray("<settings/>"));
        // Removal deletes the settings but keeps the profile folder, and a second removal reports
        // false.
        QVERIFY(SettingsHelper::removeProfile(profile));
        QVERIFY(!SettingsHelper::removeProfile(profile));
        QVERIFY(QFileInfo(scratch.profilesDir() + QLatin1Char('/') + profile).isDir());
    }

    // Each name would either leave the profile's own folder or is not a single plain path part:
    // empty, dot names, separators of either kind, an absolute path, or an embedded NUL. {root} is
    // replaced at run time with the scratch root.
    void refusedProfileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("beside the profiles") << QStringLiteral("../victim");
        QTest::newRow("below a profile") << QStringLiteral("jan/inner");
        QTest::newRow("absolute") << QStringLiteral("{root}/victim");
        QTest::newRow("backslash up") << QStringLiteral("..\\victim");
        QTest::newRow("backslash") << QStringLiteral("jan\\inner");
        QTest::newRow("nul") << (QStringLiteral("jan") + QChar(0) + QStringLiteral("x"));
    }

    // Every operation that makes a path of a profile name refuses the name and touches
    // nothing, inside the profiles folder or beside it.
    void refusedProfileNames()
    {
        QFETCH(QString, name);
        ScratchProfile scratch;
        const QString root = scratch.root();
        name.replace(QStringLiteral("{root}"), root);
        QVERIFY(!makeProfile().isEmpty());
        // Decoy settings files are placed beside, above and below the profiles folder, so any path
        // escape would change one of them.
        QDir(root).mkpath(QStringLiteral("victim"));
        QDir(root).mkpath(QStringLiteral("profiles/jan/inner"));
        for (const QString &path :
             {QStringLiteral("victim/settings.xml"), QStringLiteral("settings.xml"),
              QStringLiteral("profiles/settings.xml"), QStringLiteral("profiles/jan/inner/settings.xml")}) {
            QFile victim(root + QLatin1Char('/') + path);
            QVERIFY(victim.open(QIODevice::WriteOnly));
            victim.write("<settings version=\"3\"/>");
        }
        const QStringList before = scratch.snapshot();

        QVERIFY(!SettingsHelper::removeProfile(name));
        QVERIFY(!SettingsHelper::overwriteProfile(name, "<settings/>"));
        QString keyHex = QStringLiteral("untouched");
        // getLocalSettingsKey returns invalidNameCode and leaves the output string as it was.
        QCOMPARE(SettingsHelper::getLocalSettingsKey(name, password, keyHex),
                 int(BaseSettingsHelper::invalidNameCode));
        QCOMPARE(keyHex, QStringLiteral("untouched"));
        QVariant tag;
        // createInstance throws with invalidNameCode as the exception's tag and leaves no
        // instance.
        QVERIFY(!messageOf([&name] { Settings::createInstance(offlineDriver(), name); }, &tag)
                     .isEmpty());
        QCOMPARE(tag.toInt(), int(BaseSettingsHelper::invalidNameCode));
        QVERIFY(!Settings::getInstance());
        // profilePath itself throws for these names, so every caller above is refused at the same
        // point.
        QVERIFY(!messageOf([&name] { BaseSettingsHelper::profilePath(name); }).isEmpty());

        // The snapshot of the whole scratch tree must be unchanged.
        QCOMPARE(scratch.snapshot(), before);
    }
};

HOLLET_TEST_MAIN(TestSettingsDrivers)
#include "tst_settingsdrivers.moc"
