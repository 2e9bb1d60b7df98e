// The application's dealings with the system: the Run value in a scratch store, the login
// items through a recording plutil, the desktop entry text, the countries file and the
// start of the update program. This test lives in a directory of its own, so that the
// application directory holds no update program.

#include <QtTest>

#include <runkey.h>

#include "scratchprofile.h"
#include "settings.h"
#include "settingstestutil.h"
#include "testmain.h"
#include "utils.h"

namespace {

const QString runValue = QStringLiteral("velmora");

QString commandLine()
{
    QString command = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora.exe");
    command.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QLatin1Char('"') + command + QLatin1Char('"');
}

// A file that cannot be opened reads as an empty array, so a missing list or record compares as
// empty instead of failing here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent directories first, and succeeds only when every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fake plutil and updater must be executable to be run. Only the owner gets permissions.
bool writeScript(const QString &path, const QByteArray &body)
{
    return writeFile(path, "#!/bin/sh\n" + body)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// One login item dictionary. The path is HTML-escaped so that characters such as & or < keep the
// XML valid, and hide picks <true/> or <false/> for the Hide key.
QString loginItem(const QString &path, bool hide = false)
{
    return QStringLiteral("<dict><key>Hide</key><%1/><key>Path</key><string>%2</string></dict>")
        .arg(hide ? QStringLiteral("true") : QStringLiteral("false"), path.toHtmlEscaped());
}

QByteArray propertyList(const QString &body)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">")
        + body.toUtf8() + QByteArrayLiteral("</plist>\n");
}

} // namespace

// The four paths below are set once in initTestCase, and init deletes the files they name before
// every test and data row.
class TestUtils : public QObject
{
    Q_OBJECT

    ScratchProfile scratch;
    // The INI file that RunKey writes the Run value to, in place of the system store.
    QString store;
    // The HOME for the test, holding spaces, a semicolon, quotes and a command substitution.
    QString home;
    // The file the fake plutil appends its arguments to.
    QString plutilRecord;
    // The path expected in the login items.
    QString bundle;

    // The login list lies under HOME, so it follows the home set in initTestCase.
    QString plist() const { return home + QStringLiteral("/Library/Preferences/loginwindow.plist"); }

    // Parses the fake plutil's record: one argument per line, then "---" after each call. Empty
    // lines are dropped, as is anything after the last "---". For example,
    // "-convert\nxml1\n/p\n---\n" gives one call {-convert, xml1, /p}.
    QList<QStringList> plutilCalls() const
    {
        QList<QStringList> calls;
        QStringList current;
        for (const QByteArray &line : readFile(plutilRecord).split('\n')) {
            if (line == "---") {
                calls << current;
                current.clear();
            } else if (!line.isEmpty()) {
                current << QString::fromUtf8(line);
            }
        }
        return calls;
    }

    // The plutil calls that convert the list to each format in turn.
    QList<QStringList> conversions(const QStringList &formats) const
    {
        QList<QStringList> expected;
        for (const QString &format : formats)
            expected << QStringList{QStringLiteral("-convert"), format, plist()};
        return expected;
    }

    // The paths of the login items in the list's first array, in order.
    QStringList itemPaths() const
    {
        QDomDocument document;
        // An unparsable file yields a single marker entry, so a comparison fails visibly instead
        // of matching an empty list.
        if (!document.setContent(readFile(plist())))
            return {QStringLiteral("<unreadable>")};
        QStringList paths;
        // Takes the first <array> anywhere in the document. The fixtures put the login list first.
        const QDomElement list = document.elementsByTagName(QStringLiteral("array")).item(0).toElement();
        for (QDomElement item = list.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            const QDomElement path = item.firstChildElement(QStringLiteral("string"));
            // A hidden item has a <true/> child, as loginItem writes for Hide. The suffix lets a
            // test tell a hidden item from a shown one.
            const bool hidden = !item.firstChildElement(QStringLiteral("true")).isNull();
            paths << path.text() + (hidden ? QStringLiteral(" (hidden)") : QString());
        }
        return paths;
    }

    // A fresh QSettings reads what is on disk, giving a null QVariant when the value is absent.
    QVariant storedRunValue() const
    {
        QSettings settings(store, QSettings::IniFormat);
        return settings.value(runValue);
    }

private slots:
    void initTestCase()
    {
        store = scratch.root() + QStringLiteral("/registry/run.ini");
        RunKey::setStoreFile(store);
        // If any shell ever read this path, the command substitution would create a file named
        // pwned, which loginItemsAddedAndRemoved checks for.
        home = scratch.root() + QStringLiteral("/home dir; $(touch pwned) 'q' \"x\"");
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", QFile::encodeName(home));
        plutilRecord = scratch.root() + QStringLiteral("/plutil.txt");
        qputenv("PLUTIL_RECORD", QFile::encodeName(plutilRecord));
        const QString bin = scratch.root() + QStringLiteral("/bin");
        // The fake plutil records each argument on its own line, then "---". It never touches the
        // list, so a binary list stays binary after "conversion".
        QVERIFY(writeScript(bin + QStringLiteral("/plutil"),
                            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$PLUTIL_RECORD\"; done\n"
                            "echo --- >> \"$PLUTIL_RECORD\"\n"));
        // Putting the bin directory first on PATH makes the fake the plutil that is found.
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        // Two directories above the application directory.
        bundle = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
    }

    void init()
    {
        QFile::remove(store);
        QFile::remove(plist());
        QFile::remove(plutilRecord);
    }

    // Each row gives the value stored beforehand, whether to register, the expected return and the
    // value left afterwards. 256 characters are 512 bytes in UTF-16, and 257 are 514.
    void runAtStartup_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("run");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVariant>("after");

        // A null value means the row writes nothing to the store before the call.
        const QVariant absent;
        const QVariant command(commandLine());
        const QVariant tooLong(QString(257, QLatin1Char('x')));
        const QVariant longest(QString(256, QLatin1Char('x')));
        // Registering replaces any stored value with the exact command, whether it differs by
        // letter case, quotes, a trailing NUL, directory or length.
        QTest::newRow("register, absent") << absent << true << true << command;
        QTest::newRow("register, other letter case") << QVariant(commandLine().toUpper()) << true << true
                                                     << command;
        QTest::newRow("register, no quotes") << QVariant(commandLine().remove(QLatin1Char('"'))) << true
                                             << true << command;
        QTest::newRow("register, trailing NUL") << QVariant(commandLine() + QChar(0)) << true << true
                                                << command;
        QTest::newRow("register, other directory") << QVariant(QStringLiteral("\"C:\\Apps\\velmora.exe\""))
                                                   << true << true << command;
        QTest::newRow("register, over 512 bytes") << tooLong << true << true << command;
        QTest::newRow("register, 512 bytes") << longest << true << true << command;
        QTest::newRow("unregister, absent") << absent << false << true << absent;
        // When unregistering, an empty value and a value over 512 bytes are left in place. Every
        // other value is removed, whether or not it is the command.
        QTest::newRow("unregister, empty") << QVariant(QStringLiteral("")) << false << true
                                           << QVariant(QStringLiteral(""));
        QTest::newRow("unregister, command") << command << false << true << absent;
        QTest::newRow("unregister, anything else") << QVariant(QStringLiteral("x")) << false << true << absent;
        QTest::newRow("unregister, over 512 bytes") << tooLong << false << true << tooLong;
        QTest::newRow("unregister, 512 bytes") << longest << false << true << absent;
    }

    void runAtStartup()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, run);
        QFETCH(bool, result);
        QFETCH(QVariant, after);

        // The stored value is read back before the call, so a failed compare here points at the
        // setup and not at setRunAtStartup.
        if (!stored.isNull()) {
            QSettings settings(store, QSettings::IniFormat);
            settings.setValue(runValue, stored);
            // Flushes to the file before setRunAtStartup reads it.
            settings.sync();
            QCOMPARE(storedRunValue(), stored);
        }
        QCOMPARE(Utils::setRunAtStartup(run), result);
        QCOMPARE(storedRunValue(), after);
    }

    void registeringTheSameCommandWritesNothing()
    {
        QVERIFY(Utils::setRunAtStartup(true));
        // A comment in the store shows whether it was written again.
        QByteArray bytes = readFile(store);
        QVERIFY(bytes.contains("velmora"));
        // If setRunAtStartup rewrote the file, this appended INI comment line would be lost.
        bytes += "; left as it was\n";
        QVERIFY(writeFile(store, bytes));
        QVERIFY(Utils::setRunAtStartup(true));
        QCOMPARE(readFile(store), bytes);
        // Unregistering afterwards removes the value from the file.
        QVERIFY(Utils::setRunAtStartup(false));
        QVERIFY(!readFile(store).contains("velmora"));
    }

    void unopenableStore()
    {
        // A directory at the store's path cannot be opened as a file, so both registering and
        // unregistering must return false.
        QVERIFY(QDir().mkpath(store));
        QVERIFY(!Utils::setRunAtStartup(true));
        QVERIFY(!Utils::setRunAtStartup(false));
        // Removes the directory so that later tests can create the store file.
        QVERIFY(QDir(store).removeRecursively());
    }

    void loginItemsAddedAndRemoved()
    {
        // The non-ASCII path and note check that text outside ASCII survives the round trip
        // through the list.
        const QString other = QStringLiteral("/Applications/Zdjęcia ąę.app");
        QVERIFY(writeFile(plist(), propertyList(
            QStringLiteral("<dict><key>AutoLaunchedApplicationDictionary</key><array>%1</array>"
                           "<key>Note</key><string>Zażółć gęślą jaźń</string></dict>")
                .arg(loginItem(other)))));

        QVERIFY(Utils::setMacStartup());
        // Each change converts the list to XML, edits it, then converts it back to binary.
        QCOMPARE(plutilCalls(), conversions({QStringLiteral("xml1"), QStringLiteral("binary1")}));
        // A second call appends the bundle again: adding does not look for an existing item.
        QVERIFY(Utils::setMacStartup());
        QCOMPARE(itemPaths(), QStringList({other, bundle, bundle}));
        // Text outside ASCII comes back as UTF-8.
        const QByteArray written = readFile(plist());
        QVERIFY(written.contains(QStringLiteral("Zażółć gęślą jaźń").toUtf8()));
        QVERIFY(written.contains(other.toUtf8()));

        // Clears the record so that only the calls made while unsetting are compared.
        QFile::remove(plutilRecord);
        QVERIFY(Utils::unsetMacStartup());
        QCOMPARE(plutilCalls(), conversions({QStringLiteral("xml1"), QStringLiteral("binary1")}));
        // Unsetting removes one of the two bundle items.
        QCOMPARE(itemPaths(), QStringList({other, bundle}));
        // The home path reached plutil as one argument; no shell ever read it.
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
        QVERIFY(!QFile::exists(home + QStringLiteral("/pwned")));
    }

    void onlyTheFirstExactMatchIsRemoved()
    {
        QVERIFY(writeFile(plist(), propertyList(
            QStringLiteral("<dict><key>AutoLaunchedApplicationDictionary</key><array>%1%2%3%4</array></dict>")
                .arg(loginItem(bundle.toUpper()), loginItem(bundle + QLatin1Char('/')),
                     loginItem(bundle, true), loginItem(bundle)))));
        // The hidden exact match goes first, so Hide is not compared. Paths differing in letter
        // case or by a trailing slash are never removed.
        QVERIFY(Utils::unsetMacStartup());
        QCOMPARE(itemPaths(), QStringList({bundle.toUpper(), bundle + QLatin1Char('/'), bundle}));
        QVERIFY(Utils::unsetMacStartup());
        QCOMPARE(itemPaths(), QStringList({bundle.toUpper(), bundle + QLatin1Char('/')}));
        // Nothing left to remove: the list is written back all the same.
        QVERIFY(Utils::unsetMacStartup());
        QCOMPARE(itemPaths(), QStringList({bundle.toUpper(), bundle + QLatin1Char('/')}));
    }

    void listKeyIsAddedWhenMissing()
    {
        // A list with no login list key but a nested dictionary of its own.
        QVERIFY(writeFile(plist(), propertyList(
            QStringLiteral("<dict><key>Other</key><dict><key>x</key><string>y</string></dict></dict>"))));
        QVERIFY(Utils::setMacStartup());
        QDomDocument document;
        QVERIFY(document.setContent(readFile(plist())));
        // The key and its array are appended at the end of the top dictionary.
        const QDomElement top = document.documentElement().firstChildElement(QStringLiteral("dict"));
        QCOMPARE(top.lastChildElement(QStringLiteral("key")).text(),
                 QStringLiteral("AutoLaunchedApplicationDictionary"));
        QCOMPARE(top.lastChildElement().tagName(), QStringLiteral("array"));
        // The new array is the first in the document, because the fixture had none.
        QCOMPARE(itemPaths(), QStringList{bundle});
    }

    void unreadableListIsLeftAsItIs_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << false << QByteArray();
        // The length is given because the literal holds a NUL byte. The fake plutil leaves this
        // binary content unconverted.
        QTest::newRow("binary") << true << QByteArray("bplist00\xd1\x01\x02\x00 not converted", 25);
        QTest::newRow("broken XML") << true << propertyList(QStringLiteral("<dict><key>a</key>"));
    }

    void unreadableListIsLeftAsItIs()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        // Adding and removing are each checked against the same content.
        for (const bool add : {true, false}) {
            if (exists)
                QVERIFY(writeFile(plist(), content));
            QFile::remove(plutilRecord);
            // Each must fail, leave the file as it was (or absent), and call plutil only for xml1,
            // never converting back to binary1.
            QVERIFY(!(add ? Utils::setMacStartup() : Utils::unsetMacStartup()));
            QCOMPARE(QFile::exists(plist()), exists);
            if (exists)
                QCOMPARE(readFile(plist()), content);
            QCOMPARE(plutilCalls(), conversions({QStringLiteral("xml1")}));
        }
    }

    void desktopEntry()
    {
        // The desktop entry text is compared in full, with no trailing newline.
        QCOMPARE(__VelmoraDesktop, QStringLiteral("[Desktop Entry]\nExec=velmora\nGenericName=Multikomunikator\n"
                                                  "Icon=velmora\nType=Application\nName=velmora\n"
                                                  "StartupNotify=false\nTerminal=false"));
    }

    void countries_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("countries");

        // The first line is a header and never a record. In the first row, column 2 matches the
        // header cell "2" at index 1, so field 1 of each record is taken and the results are
        // sorted.
        const QByteArray table = "code|2|name\nPL|Polska|x\nDE|Niemcy|y\n";
        QTest::newRow("header cell names the column") << table << 2 << QStringList{"Niemcy", "Polska"};
        // No header cell reads "0", so 0 is used as a field index.
        QTest::newRow("no header cell: the index") << table << 0 << QStringList{"DE", "PL"};
        QTest::newRow("negative header cell") << QByteArray("-1|b\nfirst|last\n") << -1 << QStringList{"first"};
        // A negative column without a matching header cell counts from the end of each record:
        // x|y|z gives z and p|Q gives Q. Sorting puts "Q" before "z".
        QTest::newRow("-1 is the last field") << QByteArray("a|b|c\nx|y|z\np|Q\n") << -1 << QStringList{"Q", "z"};
        // -2 is the first field in two-field records. Sorting compares UTF-16 code units, so
        // capitals come before lower case, and Ä comes after both.
        QTest::newRow("-2, code-unit order")
            << QStringLiteral("n|x\naustria|1\nZambia|1\nÄgypten|1\nBahamy|1\n").toUtf8() << -2
            << QStringList{"Bahamy", "Zambia", "austria", QStringLiteral("Ägypten")};
        QTest::newRow("header only") << QByteArray("code|name\n") << 1 << QStringList();
        QTest::newRow("empty file") << QByteArray() << 0 << QStringList();
        // Records too short for the column and empty fields or lines are skipped. The last line is
        // read even without a newline.
        QTest::newRow("short records, empty lines and fields")
            << QByteArray("a|b|c\nx\n\nq||\nr|s|t\n|u|v") << 1 << QStringList{"s", "u"};
        QTest::newRow("duplicates stay") << QByteArray("a\nPolska\nPolska\n") << 0
                                         << QStringList{"Polska", "Polska"};
        // The carriage return is not part of the field.
        QTest::newRow("CRLF lines") << QByteArray("a|b\r\nx|Łotwa\r\ny|Litwa\r\n") << 1
                                    << QStringList{"Litwa", QStringLiteral("Łotwa")};
        // A column outside every record, from either end, gives an empty list.
        QTest::newRow("beyond the fields") << table << 7 << QStringList();
        QTest::newRow("before the first field") << table << -4 << QStringList();
    }

    void countries()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, column);
        QFETCH(QStringList, countries);
        // The countries file is read from files/countries.txt in the scratch data directory.
        const QString path = scratch.dataDir() + QStringLiteral("/files/countries.txt");
        QVERIFY(writeFile(path, content));
        QCOMPARE(Utils::getCountriesList(column), countries);
        QVERIFY(QFile::remove(path));
        // Without the file, the list is empty.
        QCOMPARE(Utils::getCountriesList(column), QStringList());
    }

    void startUpdater()
    {
        // Creates the settings instance that BaseSettings::file resolves paths through. It is
        // deleted at the end.
        QVERIFY(Settings::createInstance(SettingsTest::offlineDriver(), QStringLiteral("updater")));
        // With no Updater.exe beside the application, a started program can only be the script
        // written below.
        QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Updater.exe")));
        const QString program = BaseSettings::file(QStringLiteral("Updater.exe"));
        const QString record = scratch.root() + QStringLiteral("/updater.txt");
        qputenv("UPDATER_RECORD", QFile::encodeName(record));
        // The script writes its argument count and physical working directory to a .part file,
        // then renames it. The record therefore appears whole, and the wait below cannot read it
        // half written.
        QVERIFY(writeScript(program, "{ echo \"$#\"; pwd -P; } > \"$UPDATER_RECORD.part\"\n"
                                     "mv \"$UPDATER_RECORD.part\" \"$UPDATER_RECORD\"\n"));

        QStringList shown;
        // Warnings are collected instead of shown.
        Utils::setWarningPresenter([&shown](const QString &title, const QString &text) {
            shown << title << text;
        });
        Utils::startUpdater();
        // startUpdater does not wait for the program, so the record is polled for up to 30
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
        // No arguments, and the application directory as the working directory. The path is
        // canonical because pwd -P resolves links.
        QCOMPARE(readFile(record),
                 "0\n" + QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).canonicalPath()) + '\n');
        QVERIFY(shown.isEmpty());

        QVERIFY(QFile::remove(program));
        Utils::startUpdater();
        // Without the program, startUpdater shows exactly one warning with this title and text.
        QCOMPARE(shown, QStringList({QStringLiteral("Warning"), QStringLiteral("Cannot start updater")}));
        // An empty presenter resets the warning handling.
        Utils::setWarningPresenter(Utils::WarningPresenter());
        delete Settings::getInstance();
    }
};

HOLLET_TEST_MAIN(TestUtils)
#include "tst_utils.moc"
