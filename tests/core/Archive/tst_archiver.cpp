// The conversation archiver: messages by thread time-out, the switches and temporary rows,
// SMS, descriptions, file transfers, conferences, clearing, and the HTML export.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

#include <QFileDialog>
#include <QLineEdit>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <baseutils.h>
#include <testmain.h>

#include "archiver.h"
#include "archivetestaccount.h"
#include "database.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "modalboxresponder.h"
#include "otherthread.h"
#include "scratchdatabase.h"
#include "settings.h"
#include "settingsdefaults.h"
#include "statementtrace.h"
#include "threadrunningas.h"
#include "unprivilegeduser.h"

using ProtocolEvent::MessageEvent;
using ProtocolEvent::StateTransferEvent;

namespace {

// Message-type values the tests pass alone or joined with bitwise OR, as in conference | addUser.
// messageKinds shows which ones a one-to-one message may carry and still be archived: 0 and chat
// are stored, while conference, begin and chat | addUser are not.
const int chat = MessageEvent::MessageTypeChat;
const int conference = MessageEvent::MessageTypeConference;
const int addUser = MessageEvent::MessageTypeAddUser;
const int removeUser = MessageEvent::MessageTypeRemoveUser;
const int begin = MessageEvent::MessageTypeBeginConversation;
// Fixed epoch second that every test time is measured from, so thread gaps are exact. For example,
// base + 3601 lies one second past the 3600-second time-out that init sets.
const uint base = 1300000000;

// Times are built in UTC so that stored dates compare equal to base plus an offset whatever the
// machine's zone.
QDateTime at(uint seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Holds the process's file-size limit at a size for its life, with SIGXFSZ ignored, so that a
// write past it fails with an error rather than ending the process.
class FileSizeLimit
{
public:
    // The order matters here. SIGXFSZ is ignored before the limit is lowered, so no write between
    // the two steps can end the process. Only the soft limit changes, so an unprivileged process
    // may set it. The handler and the limit found here are both kept for the destructor to put
    // back.
    explicit FileSizeLimit(rlim_t size)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previousAction);
        getrlimit(RLIMIT_FSIZE, &previous);
        struct rlimit limited = previous;
        limited.rlim_cur = size;
        applied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // Undoes the constructor in reverse order. The limit is raised before the old handler returns,
    // so the signal is still ignored for as long as the low limit stands.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        sigaction(SIGXFSZ, &previousAction, nullptr);
    }
    // Copying would restore the saved limit and handler twice, so the guard is not copyable.
    // exportWithin therefore builds it in place inside a std::optional.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Callers check this before relying on the limit, because setrlimit can refuse the new value.
    bool isApplied() const { return applied; }

private:
    // The limit found at construction; the destructor restores it.
    struct rlimit previous = {};
    // The SIGXFSZ handler found at construction; the destructor restores it.
    struct sigaction previousAction = {};
    // Holds whether setrlimit succeeded, as read through isApplied.
    bool applied = false;
};

// Answers the save dialog once it shows: the file's full path typed into its name box.
class SaveDialogAnswer : public QObject
{
    Q_OBJECT
public:
    // Polling every 10 ms from the event loop lets this act while the export's modal dialog runs
    // its own loop. The first visible modal QFileDialog stops the polling, so only one dialog is
    // ever answered.
    explicit SaveDialogAnswer(const QString &file)
    {
        connect(&poll, &QTimer::timeout, this, [this, file] {
            // The active modal widget may be a message box instead. qobject_cast gives null for
            // anything but a file dialog, so such boxes are left to ModalBoxResponder.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // The timer stops before accept is called, so a dialog that the file dialog opens
            // itself is not mistaken for a second save dialog.
            poll.stop();
            // Tests compare this with !quiet to prove that only an asked export shows the save
            // dialog.
            chosen = true;
            // Without its name box (another style of dialog) the file is selected instead.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(file);
            else
                dialog->selectFile(file);
            // accept is virtual, so the file dialog's own accept runs. It takes the typed name,
            // and for an existing file it may ask whether to replace it; the tests answer that
            // question with ModalBoxResponder.
            static_cast<QDialog *>(dialog)->accept();
        });
        // The timer starts at once, so a dialog opened right after construction is found within
        // about 10 ms.
        poll.start(10);
    }

    // Stays false when no file dialog appeared during this object's life.
    bool chosen = false;

private:
    // Owned by the object, so the polling ends when the answer goes out of scope at the end of the
    // test.
    QTimer poll;
};

// Runs the work in a child process as the account and gives its exit status, or -1 when it
// did not end within the time.
int runInChildAs(const UnprivilegedUser &account, const std::function<int()> &work, int timeoutMs)
{
    // On failure to fork, the result is -1, the same value a time-out gives.
    const pid_t child = fork();
    if (child < 0)
        return -1;
    // This branch runs in the child.
    if (child == 0) {
        // Identity is switched only when running as root. Supplementary groups are dropped first,
        // then the group, then the user, because after setuid the process may change neither. A
        // failure exits with 100, a status that none of the work's own results (0, 2, 3 or 4 here)
        // uses.
        if (geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setgid(account.group) != 0
                || setuid(account.user) != 0)) {
            _exit(100);
        }
        // _exit skips the atexit handlers and static destructors copied from the parent, such as
        // the test framework's, so only the work's return value reaches the parent.
        _exit(work());
    }
    // The wait never blocks. It polls with WNOHANG every 10 ms so the time-out can be enforced;
    // for example, 30000 ms allows roughly 3000 polls.
    QElapsedTimer waited;
    waited.start();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (waited.elapsed() > timeoutMs) {
            // The child is killed and then reaped, so a time-out leaves no zombie behind.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        QThread::msleep(10);
    }
    // A child ended by a signal also gives -1, so a caller cannot tell a crash from a time-out.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Each test gets these from init: a fresh scratch database, the default archive settings with a
// 3600-second thread time-out, a test account and a new Archiver. cleanup tears them down in
// reverse order. The event hub and the temporary home stay for the whole run.
class TestArchiver : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // Owns the scratch database. Its value and rows run raw SQL, which the tests use to check what
    // was stored without going through Database's own readers.
    ScratchDatabase *scratch = nullptr;
    // Comes from scratch->open. It is not deleted here and is reset with scratch in cleanup.
    // runningConferenceAfterClearingOrANewDatabase points it at a second instance.
    Database *db = nullptr;
    // The singleton from EventProxyFactory, fetched once in initTestCase. Events reach the
    // archiver through it.
    EventProxy *hub = nullptr;
    // Made fresh in each init and forgotten in cleanup before the scratch database goes.
    QSharedPointer<ArchiveTestAccount> account;
    // Deleted and remade by switchedOffMessagesAreTemporary to trigger the purge a new archiver
    // performs.
    Archiver *archiver = nullptr;

    // Reads the row count through the scratch connection. Tests poll it with QTRY_COMPARE whenever
    // archiving happens on another thread.
    int count(const QString &table) const
    {
        return scratch->value(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

    // Stores the switch as the text "true" or "false" under userconfig.archive.<name>. It then
    // calls the hub's settings-changed handler; each test expects the new value to apply to the
    // very next event.
    void setSwitch(const QString &name, bool on)
    {
        (*Settings::getInstance())[QStringLiteral("userconfig.archive.") + name] =
            on ? QStringLiteral("true") : QStringLiteral("false");
        hub->onArchiveSettingsChanged();
    }

    // Builds a protocol message from the test account unless another source is given. The
    // receiving address keeps the resource "desk"; conferences() expects it to be filed under the
    // user's own id.
    MessageEvent message(const QString &alias, const QSharedPointer<ImContactItem> &sender,
                         const QString &content, int type, uint time, bool incoming = true,
                         const QSharedPointer<ProtocolPlugin> &source = {}) const
    {
        // An empty source pointer falls back to the test account.
        const QSharedPointer<ProtocolPlugin> from = source ? source : account;
        return MessageEvent(from.toWeakRef(), at(time), sender, alias,
                            QStringLiteral("gg://own@example.org/desk"), content, type, incoming);
    }

    // Delivers the event from another thread, as a protocol would. Archiving may therefore finish
    // later, so callers wait with QTRY_COMPARE instead of reading at once. QVERIFY here returns
    // only from this helper, and the caller goes on.
    void send(const MessageEvent &event)
    {
        QVERIFY(OtherThread::run([this, event] { hub->onProtocolMessage(event); }));
    }

    // The product's export page template in the scratch data folder, or the given one.
    bool useExportTemplate(const QString &dataDir = QString()) const
    {
        // With no folder given, the template goes to the scratch profile's data folder.
        const QString folder = dataDir.isEmpty() ? scratch->scratch.dataDir() : dataDir;
        // QFile::copy does not overwrite an existing file. Each caller therefore checks the
        // result, and a second copy into the same folder would report false.
        return QFile::copy(QStringLiteral(FIXTURES_DIR "/../../data/export.html"),
                           folder + QStringLiteral("/export.html"));
    }

    // Exports the archive, when limited with the process's file-size limit at 512 bytes (the
    // template alone is longer) and the warning the failure then gives expected.
    void exportWithin(bool limited, bool quiet, const QString &warning)
    {
        // The optional holds the limit only when limited is true. It lifts the limit when the
        // function returns, which is after the export has finished.
        std::optional<FileSizeLimit> limit;
        if (limited) {
            // 512 bytes is less than the template alone, so the write must fail part way.
            limit.emplace(512);
            QVERIFY(limit->isApplied());
            // The warning is registered before the export runs. QTest fails a test when an
            // expected message never arrives, so this also proves the failure was reported.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        }
        archiver->exportFullArchive(quiet);
    }

    // Makes in the place, which the user may read, "data" with the export's template and
    // "locked", a folder where no file may be made, holding "untitled.html": 20,000 bytes
    // that belong to the user, with the given permissions.
    void prepareLockedExport(const QTemporaryDir &place, const UnprivilegedUser &user,
                             mode_t mode) const
    {
        // Only the template is placed in data; exportIntoAFolderThatTakesNoNewFile and
        // exportWrittenInPlace point the profile's data folder at it.
        const QString data = place.filePath(QStringLiteral("data"));
        const QString locked = place.filePath(QStringLiteral("locked"));
        // This path is the one the save dialog answer and the child-process export both write to.
        const QString target = locked + QStringLiteral("/untitled.html");
        // QVERIFY in this helper returns only from it, so callers check QTest::currentTestFailed
        // afterwards.
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(locked));
        QVERIFY(useExportTemplate(data));
        {
            // The older file is written by the test's own process user and handed to the other
            // user afterwards. Its 20,000 bytes let the tests see whether the export truncated it.
            QFile older(target);
            QVERIFY(older.open(QIODevice::WriteOnly));
            QCOMPARE(older.write(QByteArray(20000, 'x')), qint64(20000));
        }
        // 0755 lets the other user enter the place and the data folder and read inside them.
        for (const QString &readable : {place.path(), data})
            QCOMPARE(chmod(QFile::encodeName(readable).constData(), 0755), 0);
        // The template must be readable by the unprivileged user who runs the export.
        QCOMPARE(chmod(QFile::encodeName(data + QStringLiteral("/export.html")).constData(), 0644),
                 0);
        // Only root may give a file away, so this step fails when the tests do not run as root.
        QCOMPARE(chown(QFile::encodeName(target).constData(), user.user, user.group), 0);
        // 0644 leaves the file writable by its new owner; exportWrittenInPlace passes 0444 to make
        // it read-only.
        QCOMPARE(chmod(QFile::encodeName(target).constData(), mode), 0);
        // Locking comes last because 0555 stops new entries. Done earlier, it would also block the
        // creation of untitled.html above. The callers' scope guards set the folder back to 0755
        // so the temporary directory can be removed.
        QCOMPARE(chmod(QFile::encodeName(locked).constData(), 0555), 0);
    }

    // The box that says the export to the file was not written, for the reason.
    static void verifyFailureBox(const ModalBoxResponder::Box &box, const QString &file,
                                 const QString &reason)
    {
        // The whole text is compared. arg(file, reason) fills %1 and %2 in one pass, so a percent
        // sign in the path or reason is not substituted again.
        QCOMPARE(box.text, QStringLiteral("Archiwum nie zostało zapisane do pliku %1: %2")
                               .arg(file, reason));
        QCOMPARE(box.icon, QMessageBox::Warning);
        // Plain text makes the path and the system's reason show literally, with nothing read as
        // markup.
        QCOMPARE(box.format, Qt::PlainText);
        // A single OK button is expected, so the failure box asks nothing.
        QCOMPARE(box.buttons, QStringList({QStringLiteral("OK")}));
    }

private slots:
    // HOME is a temporary folder for the whole run. Quiet exports write untitled.html there, which
    // is where the tests read it.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        // The hub is fetched once and kept across tests; only the archiver and database change per
        // test.
        hub = EventProxyFactory::getInstance();
    }

    void init()
    {
        // Each test starts from an empty database, so row counts begin at zero.
        scratch = new ScratchDatabase;
        db = scratch->open();
        QVERIFY(db);
        // The time-out is set after the defaults, so 3600 seconds holds in every test whatever the
        // defaults contain.
        defaultsArchiveOptions(*Settings::getInstance());
        (*Settings::getInstance())[QStringLiteral("userconfig.threadTimeOut.value")] = 3600;
        account = ArchiveTestAccount::make(QStringLiteral("gg-account"), QStringLiteral("gg"));
        // The archiver is created last, once the database, settings and account exist.
        archiver = new Archiver;
    }

    // Teardown runs in reverse order. The archiver goes before the account and the database it
    // uses, and the account is forgotten before its pointer is dropped.
    void cleanup()
    {
        delete archiver;
        archiver = nullptr;
        account->forget();
        account.clear();
        delete scratch;
        scratch = nullptr;
        db = nullptr;
    }

    void messagesFiledByTimeOut_data()
    {
        // The gap is the number of seconds between the two messages.
        QTest::addColumn<uint>("gap");
        QTest::addColumn<int>("threads");

        // A gap of 600 seconds stays within one thread.
        QTest::newRow("within the time-out") << 600u << 1;
        // The boundary is inclusive: a gap equal to the 3600-second time-out still continues the
        // thread.
        QTest::newRow("exactly the time-out") << 3600u << 1;
        // At 3601 seconds the second message opens a second thread.
        QTest::newRow("one second past it") << 3601u << 2;
    }

    void messagesFiledByTimeOut()
    {
        QFETCH(uint, gap);
        QFETCH(int, threads);

        const auto ala = account->addContact(QStringLiteral("ala"), QStringLiteral("Ala"),
                                             QStringLiteral("1001"), QStringLiteral("home"));
        // The spy is attached before sending so it records both announcements.
        QSignalSpy announced(hub, &EventProxy::insertMessage);

        send(message(QStringLiteral("ala"), ala, QStringLiteral("first"), chat, base));
        // The test waits for the first row before sending the second, so the other thread cannot
        // file them in either order.
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("messages")), 1, 30000);
        send(message(QStringLiteral("ala"), ala, QStringLiteral("second"), chat, base + gap));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("messages")), 2, 30000);

        // Threads and logins are filed without the resource; the message keeps the full id.
        const QList<QVariantList> rows = scratch->rows(QStringLiteral(
            "SELECT thread.id, thread.date, thread.network_login, messages.network_login, "
            "messages.date FROM messages JOIN thread ON thread.id = messages.thread_id "
            "ORDER BY messages.id"));
        QCOMPARE(rows.size(), 2);
        // The thread is filed under the login without its resource.
        QCOMPARE(rows.at(0).at(2).toString(), QStringLiteral("gg://1001"));
        // The message keeps the sender's full id, resource included.
        QCOMPARE(rows.at(0).at(3).toString(), QStringLiteral("gg://1001/home"));
        // The message date is the event time, base + gap.
        QCOMPARE(rows.at(1).at(4).toUInt(), base + gap);
        QCOMPARE(count(QStringLiteral("thread")), threads);
        // A new thread takes the date of the message that opened it.
        if (threads == 2)
            QCOMPARE(rows.at(1).at(1).toUInt(), base + gap);
        // Two messages give one messanger row: the contact is recorded once, with its login and
        // protocol.
        QCOMPARE(scratch->rows(QStringLiteral("SELECT login_network, type_network FROM messanger")),
                 (QList<QVariantList>{{QStringLiteral("gg://1001"), QStringLiteral("gg")}}));
        QCOMPARE(scratch->value(QStringLiteral("SELECT name FROM users")).toString(),
                 QStringLiteral("Ala"));

        // One insertMessage signal is emitted per stored message. Its first argument is the thread
        // id of that message's row.
        QCOMPARE(announced.size(), 2);
        QCOMPARE(announced.at(0).at(0).toInt(), rows.at(0).at(0).toInt());
        QCOMPARE(announced.at(1).at(0).toInt(), rows.at(1).at(0).toInt());
        // The second argument carries the event itself, so listeners get the content without
        // reading the database.
        QCOMPARE(announced.at(1).at(1).value<MessageEvent>().getContent(),
                 QStringLiteral("second"));
    }

    void messageKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("stored");

        // A type of 0, with no flag set, is archived like a chat.
        QTest::newRow("no flag") << 0 << true;
        QTest::newRow("chat") << chat << true;
        QTest::newRow("conference") << conference << false;
        // The addUser flag excludes a message even when chat is also set.
        QTest::newRow("add user") << (chat | addUser) << false;
        // A bare begin-conversation message is not archived as a one-to-one message.
        QTest::newRow("begin conversation") << begin << false;
    }

    void messageKinds()
    {
        QFETCH(int, type);
        QFETCH(bool, stored);

        const auto ala = account->addContact(QStringLiteral("ala"), QStringLiteral("Ala"),
                                             QStringLiteral("1001"));
        QSignalSpy announced(hub, &EventProxy::insertMessage);
        // Called on the test thread. The counts below are read at once, so this path stores within
        // the call.
        hub->onProtocolMessage(message(QStringLiteral("ala"), ala, QStringLiteral("x"), type, base));
        // Rows and announcements are expected to agree: both 1 or both 0.
        QCOMPARE(count(QStringLiteral("messages")), stored ? 1 : 0);
        QCOMPARE(announced.size(), stored ? 1 : 0);
    }

    void unknownContactIsNotArchived()
    {
        const auto ala = account->addContact(QStringLiteral("ala"), QStringLiteral("Ala"),
                                             QStringLiteral("1001"));
        QSignalSpy announced(hub, &EventProxy::insertMessage);
        // One expected warning is registered per event, because each ignoreMessage consumes a
        // single message.
        for (int i = 0; i < 2; ++i) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "message of an unknown account or contact not archived")));
        }
        // An alias the account does not know is refused.
        hub->onProtocolMessage(message(QStringLiteral("nobody"), ala, QStringLiteral("x"), chat, base));
        // A null sender is refused even though the alias is known.
        hub->onProtocolMessage(message(QStringLiteral("ala"), {}, QStringLiteral("x"), chat, base));
        QCOMPARE(count(QStringLiteral("messages")), 0);
        // Refused messages are not announced either.
        QCOMPARE(announced.size(), 0);
    }

    void switchedOffMessagesAreTemporary_data()
    {
        QTest::addColumn<QString>("switchName");

        // The master switch turned off.
        QTest::newRow("archive off") << QStringLiteral("on");
        // Only the conversation switch turned off.
        QTest::newRow("conversations off") << QStringLiteral("conversation");
    }

    void switchedOffMessagesAreTemporary()
    {
        QFETCH(QString, switchName);

        const auto ala = account->addContact(QStringLiteral("ala"), QStringLiteral("Ala"),
                                             QStringLiteral("1001"));
        // This message arrives while archiving is on, so it is stored as lasting.
        hub->onProtocolMessage(message(QStringLiteral("ala"), ala, QStringLiteral("kept"), chat, base));
        // The switch changes between the messages; the next two become temporary.
        setSwitch(switchName, false);
        QSignalSpy announced(hub, &EventProxy::insertMessage);
        // Temporary messages count for the gap, so this one continues the same thread.
        hub->onProtocolMessage(message(QStringLiteral("ala"), ala, QStringLiteral("t1"), chat, base + 4000));
        hub->onProtocolMessage(message(QStringLiteral("ala"), ala, QStringLiteral("t2"), chat, base + 7000));
        QCOMPARE(announced.size(), 2);
        // is_temporary is stored as the text "true" or "false", not as a number.
        QCOMPARE(scratch->rows(QStringLiteral("SELECT message, is_temporary FROM messages ORDER BY id")),
                 (QList<QVariantList>{{QStringLiteral("kept"), QStringLiteral("false")},
                                      {QStringLiteral("t1"), QStringLiteral("true")},
                                      {QStringLiteral("t2"), QStringLiteral("true")}}));
        // Two threads result. "kept" opens one; t1 comes 4000 s later, past the 3600-second
        // time-out, and opens another; t2 comes 3000 s after t1 and joins it.
        QCOMPARE(count(QStringLiteral("thread")), 2);

        // A new archiver purges the temporary rows and the thread left without a lasting one.
        delete archiver;
        // Building a new archiver is what triggers the purge; no other call is made.
        archiver = new Archiver;
        QCOMPARE(scratch->rows(QStringLiteral("SELECT message FROM messages")),
                 (QList<QVariantList>{{QStringLiteral("kept")}}));
        // t1's thread held only temporary rows, so it goes, while kept's thread stays.
        QCOMPARE(count(QStringLiteral("thread")), 1);
    }

    void smsAndDescriptions_data()
    {
        // The archive's master switch.
        QTest::addColumn<bool>("archiveOn");
        // Used for both the sms and the description switches at once.
        QTest::addColumn<bool>("ownSwitch");
        QTest::addColumn<bool>("stored");

        // Something is stored only when the master switch and the item's own switch are both on.
        QTest::newRow("both on") << true << true << true;
        QTest::newRow("archive off") << false << true << false;
        QTest::newRow("own switch off") << true << false << false;
    }

    void smsAndDescriptions()
    {
        QFETCH(bool, archiveOn);
        QFETCH(bool, ownSwitch);
        QFETCH(bool, stored);

        setSwitch(QStringLiteral("on"), archiveOn);
        setSwitch(QStringLiteral("sms"), ownSwitch);
        setSwitch(QStringLiteral("description"), ownSwitch);
        // Captured before sending, so the stored SMS time can be checked as at least this second.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        // The SMS arrives from another thread, as the protocol's signal would.
        QVERIFY(OtherThread::run(
            [this] { hub->onSendSmsSignal(QStringLiteral("+48 600"), QStringLiteral("hello")); }));
        // Called by name through the meta-object system. The archiver lives on this thread, so the
        // call runs directly.
        QMetaObject::invokeMethod(archiver, "archiveDescription",
                                  Q_ARG(QString, QStringLiteral("away")));
        if (stored) {
            QTRY_COMPARE_WITH_TIMEOUT(db->getSms(QStringLiteral("+48 600")).size(), 1, 30000);
            const QStringList sms = db->getSms(QStringLiteral("+48 600")).first();
            // The first field is skipped; fields 1 and 2 hold the number and the text.
            QCOMPARE(sms.mid(1, 2), (QStringList{"+48 600", "hello"}));
            // Field 3 holds the send time in seconds, no earlier than the start of the test.
            QVERIFY(sms.at(3).toLongLong() >= before);
            // The arguments false and 0 are the reader's own options; one description, "away", is
            // expected.
            QCOMPARE(db->getDescriptions(false, 0), (QList<QStringList>{{"away"}}));
        } else {
            // The relayed signal was posted before the thread ended.
            QCoreApplication::processEvents();
            // The sms and status tables stay empty when either switch is off.
            QCOMPARE(count(QStringLiteral("sms")), 0);
            QCOMPARE(count(QStringLiteral("status")), 0);
        }
    }

    void fileTransfers_data()
    {
        // The raw transfer-state value, cast to the enum in the test.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("fileSwitch");
        QTest::addColumn<bool>("stored");

        // Among these rows, state 3 with the file switch on is the only case that stores a row.
        QTest::newRow("archived") << 3 << true << true;
        // A state of 2 is not archived even with the switch on.
        QTest::newRow("other state") << 2 << true << false;
        // State 3 is not archived with the file switch off.
        QTest::newRow("files off") << 3 << false << false;
    }

    void fileTransfers()
    {
        QFETCH(int, state);
        QFETCH(bool, fileSwitch);
        QFETCH(bool, stored);

        setSwitch(QStringLiteral("file"), fileSwitch);
        const auto ala = account->addContact(QStringLiteral("ala"), QStringLiteral("Ala"),
                                             QStringLiteral("1001"), QStringLiteral("r"));
        // The positional arguments are account, time, contact, transfer id, own id, file name,
        // local path, size, direction flag and state.
        const StateTransferEvent event(account.toWeakRef(), at(base), ala, QStringLiteral("t1"),
                                       QStringLiteral("own"), QStringLiteral("photo.png"),
                                       QStringLiteral("/tmp/photo.png"), 10, true,
                                       StateTransferEvent::TransferEventState(state));
        // The state change arrives from another thread, like send.
        QVERIFY(OtherThread::run([this, event] { hub->onProtocolTransferStateChanged(event); }));
        if (stored) {
            // Transfers are looked up by the user's name, not by login.
            QTRY_COMPARE_WITH_TIMEOUT(db->getFileTransfersForUser(QStringLiteral("Ala")).size(), 1,
                                      30000);
            // The first two fields are the file name and the time as decimal text.
            QCOMPARE(db->getFileTransfersForUser(QStringLiteral("Ala")).first().mid(0, 2),
                     (QStringList{"photo.png", QString::number(base)}));
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(count(QStringLiteral("files")), 0);
        }
    }

    void conferences()
    {
        // The alias "-" is not meant to be looked up; conference messages carry the room name in
        // the alias instead.
        const auto ola = account->addContact(QStringLiteral("-"), QStringLiteral("Ola"),
                                             QStringLiteral("ola@example.org"), QStringLiteral("pc"));
        const auto ewa = account->addContact(QStringLiteral("-"), QStringLiteral("Ewa"),
                                             QStringLiteral("ewa@example.org"));
        const auto own = account->addContact(QStringLiteral("-"), QStringLiteral("Me"),
                                             QStringLiteral("own@example.org"));
        const QString room = QStringLiteral("room-a");

        // A beginning with empty content creates the conference and records the sender.
        send(message(room, ola, QString(), conference | begin, base));
        send(message(room, ewa, QString(), conference | addUser, base + 1));
        // Adding the same user twice records them once (see the participant list below).
        send(message(room, ewa, QString(), conference | addUser, base + 2));
        // The user's own address joins as the account's own user, not as a contact named "Me".
        send(message(room, own, QString(), conference | addUser, base + 3));
        // A line with content is stored under the sender's user id.
        send(message(room, ola, QStringLiteral("hi all"), conference, base + 4));
        // An outgoing line (incoming false) is stored with user id -1, as the row check below
        // shows.
        send(message(room, own, QStringLiteral("hello"), conference, base + 5, false));
        // A line with no content is not stored.
        send(message(room, ola, QString(), conference, base + 6));
        // A line flagged removeUser is not stored, even with content.
        send(message(room, ola, QStringLiteral("ignored"), conference | removeUser, base + 7));
        // A conference line also flagged chat is not stored.
        send(message(room, ola, QStringLiteral("ignored"), conference | chat, base + 8));
        // Only the two lines with content arrive: "hi all" and "hello".
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("confMessages")), 2, 30000);

        QCOMPARE(scratch->rows(QStringLiteral("SELECT confName, proto, is_read FROM conferences")),
                 (QList<QVariantList>{{room, QStringLiteral("gg"), QStringLiteral("false")}}));
        const int conferenceId = scratch->value(QStringLiteral("SELECT id FROM conferences")).toInt();
        const int olaId = db->getUserId(QStringLiteral("Ola"));
        const int ewaId = db->getUserId(QStringLiteral("Ewa"));
        // The user's own id is found under the account's user name.
        const int meId = db->getUserId(QStringLiteral("dbtest"));
        QVERIFY(olaId > 0 && ewaId > 0 && meId > 0);
        // -2 is what getUserId gives for a name it does not know, so no user "Me" was made.
        QCOMPARE(db->getUserId(QStringLiteral("Me")), -2);
        // Participants are listed in joining order, each once, as decimal ids.
        QCOMPARE(db->getConferenceUsers(conferenceId),
                 (QStringList{QString::number(olaId), QString::number(ewaId), QString::number(meId)}));
        // The resource is dropped from a login with "@"; the user's own login is the account id.
        QCOMPARE(db->getMessangerId(QStringLiteral("gg://ola@example.org"), QStringLiteral("gg")), olaId);
        // The own address with resource "desk" maps to the user's own id.
        QCOMPARE(db->getMessangerId(QStringLiteral("gg://own@example.org/desk"), QStringLiteral("gg")),
                 meId);
        QCOMPARE(scratch->rows(QStringLiteral(
                     "SELECT confId, userId, message, time, is_temporary FROM confMessages")),
                 (QList<QVariantList>{
                     {conferenceId, olaId, QStringLiteral("hi all"), base + 4, QStringLiteral("false")},
                     {conferenceId, -1, QStringLiteral("hello"), base + 5, QStringLiteral("false")}}));

        // A second beginning makes a second conference, whose participants are recorded anew.
        setSwitch(QStringLiteral("conference"), false);
        send(message(room, ewa, QString(), conference | begin, base + 10));
        send(message(room, ewa, QStringLiteral("later"), conference, base + 11));
        // The test waits for the one new stored line; the beginning itself adds no line.
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("confMessages")), 3, 30000);
        QCOMPARE(count(QStringLiteral("conferences")), 2);
        const int second = scratch->value(QStringLiteral("SELECT max(id) FROM conferences")).toInt();
        // Participants are recorded per conference, so the second holds only the one who began it.
        QCOMPARE(db->getConferenceUsers(second), QStringList{QString::number(ewaId)});
        // The later line belongs to the second conference and is temporary because the switch was
        // off.
        QCOMPARE(scratch->rows(QStringLiteral("SELECT confId, is_temporary FROM confMessages "
                                              "WHERE message = 'later'")),
                 (QList<QVariantList>{{second, QStringLiteral("true")}}));
    }

    // A conference that runs on while the archive is cleared, or while another database
    // takes over, never writes into a conference that begins after it.
    void runningConferenceAfterClearingOrANewDatabase_data()
    {
        QTest::addColumn<bool>("newDatabase");
        // The archive is cleared while a conference is running.
        QTest::newRow("archive cleared") << false;
        // The database is swapped for another while a conference is running.
        QTest::newRow("database replaced") << true;
    }

    void runningConferenceAfterClearingOrANewDatabase()
    {
        QFETCH(bool, newDatabase);
        const auto ola = account->addContact(QStringLiteral("-"), QStringLiteral("Ola"),
                                             QStringLiteral("ola@example.org"));
        const auto ewa = account->addContact(QStringLiteral("-"), QStringLiteral("Ewa"),
                                             QStringLiteral("ewa@example.org"));
        send(message(QStringLiteral("room-a"), ola, QString(), conference | begin, base));
        send(message(QStringLiteral("room-a"), ola, QStringLiteral("before"), conference, base + 1));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("confMessages")), 1, 30000);

        if (newDatabase) {
            (*Settings::getInstance())[QStringLiteral("database.name")] = QStringLiteral("other.db");
            // db now points at the new instance; the scratch helper keeps its own connection and
            // paths.
            db = Database::createInstance(false);
            QVERIFY(db);
        } else {
            // Clearing runs from another thread, and the test waits until the conferences table is
            // empty.
            QVERIFY(OtherThread::run([this] { hub->onClearArchive(); }));
            QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("conferences")), 0, 30000);
        }
        // Both branches must leave no conference behind before the next messages arrive.
        QCOMPARE(count(QStringLiteral("conferences")), 0);

        // A line for the running room after the reset, sent before any new beginning.
        send(message(QStringLiteral("room-a"), ola, QStringLiteral("after"), conference, base + 2));
        // A fresh beginning in another room gets a conference of its own.
        send(message(QStringLiteral("room-b"), ewa, QString(), conference | begin, base + 3));
        send(message(QStringLiteral("room-b"), ewa, QStringLiteral("other"), conference, base + 4));
        // Two lines are stored: "after" under id 0 and "other" under room-b.
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("confMessages")), 2, 30000);

        const int roomB =
            scratch->value(QStringLiteral("SELECT id FROM conferences WHERE confName = 'room-b'")).toInt();
        // A real conference id is positive.
        QVERIFY(roomB > 0);
        QCOMPARE(scratch->rows(QStringLiteral("SELECT message FROM confMessages WHERE confId = %1")
                                   .arg(roomB)),
                 (QList<QVariantList>{{QStringLiteral("other")}}));
        // The running conference's message waits under no conference (id 0) until its next
        // participant makes it a row of its own.
        QCOMPARE(scratch->rows(QStringLiteral("SELECT confId FROM confMessages WHERE message = 'after'")),
                 (QList<QVariantList>{{0}}));
        // The next participant of the running room is what creates its new conference row.
        send(message(QStringLiteral("room-a"), ola, QString(), conference | addUser, base + 5));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("conferences")), 2, 30000);
        const int roomA =
            scratch->value(QStringLiteral("SELECT id FROM conferences WHERE confName = 'room-a'")).toInt();
        // The new room-a conference is separate from room-b.
        QVERIFY(roomA > 0 && roomA != roomB);
        // Only the participant who triggered it is recorded.
        QCOMPARE(db->getConferenceUsers(roomA), QStringList{QString::number(db->getUserId(QStringLiteral("Ola")))});
    }

    void conferencesOfIgnoredProtocols_data()
    {
        QTest::addColumn<QString>("protocol");
        // Conferences from these protocol names are not archived.
        QTest::newRow("irc") << QStringLiteral("IRC");
        QTest::newRow("voradavazi") << QStringLiteral("Voradavazi");
    }

    void conferencesOfIgnoredProtocols()
    {
        QFETCH(QString, protocol);
        // A second account with the row's protocol name stands beside the test account.
        const auto other = ArchiveTestAccount::make(QStringLiteral("other"), protocol);
        const auto ola = other->addContact(QStringLiteral("-"), QStringLiteral("Ola"),
                                           QStringLiteral("ola@example.org"));
        // Direct calls on the test thread, so the empty tables below are checked immediately.
        hub->onProtocolMessage(message(QStringLiteral("room-b"), ola, QString(),
                                       conference | begin, base, true, other));
        hub->onProtocolMessage(message(QStringLiteral("room-b"), ola, QStringLiteral("x"),
                                       conference, base, true, other));
        QCOMPARE(count(QStringLiteral("conferences")), 0);
        QCOMPARE(count(QStringLiteral("confMessages")), 0);
        // cleanup forgets only the main account, so this one is forgotten here.
        other->forget();
    }

    void clearing()
    {
        // The archive is off, so the messages below are stored as temporary.
        setSwitch(QStringLiteral("on"), false);
        const auto ala = account->addContact(QStringLiteral("ala"), QStringLiteral("Ala"),
                                             QStringLiteral("1001"));
        hub->onProtocolMessage(message(QStringLiteral("ala"), ala, QStringLiteral("x"), chat, base));
        hub->onProtocolMessage(message(QStringLiteral("room-c"), ala, QString(), conference | begin, base));
        hub->onProtocolMessage(message(QStringLiteral("room-c"), ala, QStringLiteral("y"), conference, base));
        // SMS, description and transfer rows are written straight through Database, without the
        // switches.
        db->insertSms(QStringLiteral("1"), QStringLiteral("s"), base);
        db->insertDescription(QStringLiteral("d"));
        db->insertFileTransfer(StateTransferEvent(account.toWeakRef(), at(base), ala, {}, {},
                                                  QStringLiteral("f"), {}, 1, true,
                                                  StateTransferEvent::TransferStateArchived));
        // The transfer row exists before clearing.
        QCOMPARE(count(QStringLiteral("files")), 1);
        // The conference line was stored as temporary even with the archive off.
        QCOMPARE(count(QStringLiteral("confMessages")), 1);

        // Clearing runs from another thread, as the hub's slot would.
        QVERIFY(OtherThread::run([this] { hub->onClearArchive(); }));
        // The users table is emptied last among those checked, so the test waits on it and then
        // reads the others once.
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("users")), 0, 30000);
        for (const char *table : {"conferences", "confUsers", "confMessages", "messages",
                                  "messanger", "thread", "sms", "status"})
            QCOMPARE(count(QLatin1String(table)), 0);
        // Clearing leaves file transfers in place.
        QCOMPARE(count(QStringLiteral("files")), 1);
    }

    void archivingAndThreadReadsUseIndexes()
    {
        const auto ala = account->addContact(QStringLiteral("ala"), QStringLiteral("Ala"),
                                             QStringLiteral("1001"), QStringLiteral("home"));
        // Tracing starts before any message, so the inserts are captured as well as the reads.
        StatementTrace trace(db);
        // A new contact, a new thread after the time-out, and a thread continued.
        send(message(QStringLiteral("ala"), ala, QStringLiteral("first"), chat, base));
        // A gap of 7200 seconds is past the time-out, so this message opens a new thread.
        send(message(QStringLiteral("ala"), ala, QStringLiteral("second"), chat, base + 7200));
        // One second later, this message continues that thread.
        send(message(QStringLiteral("ala"), ala, QStringLiteral("third"), chat, base + 7201));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("messages")), 3, 30000);
        // A conference with a participant and a line.
        const auto ewa = account->addContact(QStringLiteral("-"), QStringLiteral("Ewa"),
                                             QStringLiteral("ewa@example.org"));
        send(message(QStringLiteral("room-a"), ewa, QString(), conference | begin, base));
        send(message(QStringLiteral("room-a"), ewa, QStringLiteral("hi"), conference, base + 1));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("confMessages")), 1, 30000);

        const QString login = QStringLiteral("gg://1001");
        const int user = db->getUserId(QStringLiteral("Ala"));
        QVERIFY(user > 0);
        // The read methods are called only for the statements they run; their results are not
        // used.
        db->getMessagesFromThread(db->getThreadLast(login));
        db->getMessagesFromActualThread(login);
        db->getMessagesFromUnreadThreads(login);
        db->getThreads(login);
        db->getThreadId(login, int(base));
        db->getUsers(true, true);
        db->getUsers(true, false);
        const int room = scratch->value(QStringLiteral("SELECT id FROM conferences")).toInt();
        db->getConferenceUsers(room);
        db->getConferenceMessages(room);
        db->getConferencesWithoutTemporaries();
        db->userHasConferences(login);
        // No template is installed, so the export warns. It still runs its queries, which the
        // trace records.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("export template missing")));
        archiver->exportFullArchive(true);

        const QStringList statements = trace.statements();
        const QRegularExpression readsMessages(QStringLiteral("\\bFROM messages\\b"));
        const QRegularExpression readsThreads(QStringLiteral("\\bFROM thread\\b"));
        // These guards prove the trace saw the reads and inserts, so an empty trace cannot pass
        // the loop below.
        QVERIFY(!statements.filter(readsMessages).isEmpty());
        QVERIFY(!statements.filter(readsThreads).isEmpty());
        QVERIFY(!statements.filter(QStringLiteral("INTO confMessages")).isEmpty());
        // Users and conferences are listed whole; every other table is looked up.
        for (const QString &statement : statements) {
            // Each recorded statement is planned on the scratch database file. Any full scan of
            // the listed tables is reported, while users and conferences may be scanned.
            const QStringList scans = StatementTrace::fullScans(
                scratch->databasePath(), statement,
                {QStringLiteral("messages"), QStringLiteral("thread"), QStringLiteral("messanger"),
                 QStringLiteral("confUsers"), QStringLiteral("confMessages")});
            // The failure message names the statement and the tables it scanned.
            QVERIFY2(scans.isEmpty(), qPrintable(statement + QStringLiteral(": ") + scans.join(';')));
        }
    }

    void oneArchivedMessageCostsTheSameInALongerConversation()
    {
        const auto ala = account->addContact(QStringLiteral("ala"), QStringLiteral("Ala"),
                                             QStringLiteral("1001"));
        const auto ola = account->addContact(QStringLiteral("ola"), QStringLiteral("Ola"),
                                             QStringLiteral("2002"));
        // One message per contact opens each conversation's single thread.
        send(message(QStringLiteral("ala"), ala, QStringLiteral("first"), chat, base));
        send(message(QStringLiteral("ola"), ola, QStringLiteral("first"), chat, base));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("messages")), 2, 30000);

        // Older messages in each conversation's one thread: few for Ala, many for Ola.
        const auto addOlder = [this](const QString &login, int older) {
            // The thread is the one the first message opened.
            const int thread = db->getThreadLast(login);
            QVERIFY(ScratchDatabase::run(
                scratch->databasePath(),
                {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < %1) INSERT INTO messages(date, message, network_login, "
                                "thread_id, is_temporary) SELECT %2 - i, 'older', '%3', %4, "
                                "'false' FROM n")
                     .arg(older)
                     .arg(base)
                     .arg(login)
                     .arg(thread)}));
        };
        addOlder(QStringLiteral("gg://1001"), 50);
        addOlder(QStringLiteral("gg://2002"), 2000);
        // The total is 2 first messages plus 50 plus 2000 older rows, which gives 2052.
        QCOMPARE(count(QStringLiteral("messages")), 2052);

        // Tracing starts only now, so the bulk inserts are not counted.
        StatementTrace trace(db);
        // base + 60 is within the time-out of base, so each later message joins the existing
        // thread.
        send(message(QStringLiteral("ala"), ala, QStringLiteral("later"), chat, base + 60));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("messages")), 2053, 30000);
        // totalSteps sums the database's work for the statements traced since the trace began.
        const qint64 shortConversation = trace.totalSteps();
        // The trace is cleared so the second message's cost is measured alone.
        trace.clear();
        send(message(QStringLiteral("ola"), ola, QStringLiteral("later"), chat, base + 60));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("messages")), 2054, 30000);
        const qint64 longConversation = trace.totalSteps();

        // Forty times the older messages may cost a few steps of index descent, nothing
        // that grows with them.
        QVERIFY(shortConversation > 0);
        // Up to 4 steps of difference are allowed for a deeper index descent: 2000 older rows
        // against 50, forty times as many.
        QVERIFY2(qAbs(longConversation - shortConversation) <= 4,
                 qPrintable(QStringLiteral("%1 steps against %2")
                                .arg(longConversation)
                                .arg(shortConversation)));
        // The later message joined the existing thread; it did not open a new one.
        QCOMPARE(db->getThreads(QStringLiteral("gg://2002")).size(), 1);
    }

    void exportMatchesTheExpectedPage()
    {
        QVERIFY(useExportTemplate());
        // A name holding markup and quotes, which must come out escaped in the page.
        const int ala = db->insertUser(QStringLiteral("Ala <i>&amp; \"Kot\""));
        QVERIFY(db->insertMessanger(ala, QStringLiteral("gg://1001"), QStringLiteral("gg")));
        // "dbtest" is the user name the own messages are shown under.
        const int bob = db->insertUser(QStringLiteral("dbtest"));
        QVERIFY(db->insertMessanger(bob, QStringLiteral("gg://2002"), QStringLiteral("gg")));

        // The first thread, dated base, on the contact's login.
        const int first = db->insertThread(base, QStringLiteral("gg://1001"), true);
        db->insertMessage(first, base, QStringLiteral("gg://1001/home"),
                          QStringLiteral("<b>bold</b> and <a href=\"https://example.org/?a=1&b=2\">a link</a>"),
                          false);
        // A sender login that belongs to no user.
        db->insertMessage(first, base + 60, QStringLiteral("gg://9999"),
                          QStringLiteral("<script>alert(1)</script>"), false);
        db->insertMessage(first, base + 61, QStringLiteral("gg://1001"),
                          QStringLiteral("<img src=x onerror=alert(1)><i onclick=\"alert(2)\">x</i>"),
                          false);
        db->insertMessage(first, base + 62, QStringLiteral("gg://1001"),
                          QStringLiteral("<a href=\"javascript:alert(3)\">y</a></td></tr><b>open"),
                          false);
        // A temporary message is left out of the export.
        db->insertMessage(first, base + 63, QStringLiteral("gg://1001"), QStringLiteral("temporary"),
                          true);
        // A thread holding only temporary rows is left out as a whole.
        const int onlyTemporary = db->insertThread(base + 5000, QStringLiteral("gg://1001"), true);
        db->insertMessage(onlyTemporary, base + 5000, QStringLiteral("gg://1001"), QStringLiteral("gone"),
                          true);
        const int second = db->insertThread(base + 100, QStringLiteral("gg://2002"), true);
        // A percent marker in a message must reach the page unchanged.
        db->insertMessage(second, base + 100, QStringLiteral("gg://2002"), QStringLiteral("a %4 b"), false);
        // A thread whose login belongs to no user is not exported.
        const int orphan = db->insertThread(base, QStringLiteral("gg://3003"), true);
        db->insertMessage(orphan, base, QStringLiteral("gg://3003"), QStringLiteral("orphan"), false);

        // The quiet export writes untitled.html in the home folder.
        const QString target = home.path() + QStringLiteral("/untitled.html");
        {
            // A longer older file is written first, so a leftover tail would show in the
            // comparison.
            QFile older(target);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write(QByteArray(20000, 'x'));
        }
        // The quiet export shows no dialog and no box.
        archiver->exportFullArchive(true);

        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile expected(QStringLiteral(FIXTURES_DIR "/archive/expected-export.html"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        // The whole page is compared with the fixture, including escaping, order and everything
        // left out.
        QCOMPARE(QString::fromUtf8(written.readAll()), QString::fromUtf8(expected.readAll()));
    }

    // The sender of a message is found under the login the archive files it by: the address
    // without the resource.
    void exportNamesASenderWithAResource()
    {
        QVERIFY(useExportTemplate());
        // A second account on the xmpp protocol.
        const auto xmpp = ArchiveTestAccount::make(QStringLiteral("xmpp-account"),
                                                   QStringLiteral("xmpp"));
        const auto ala = xmpp->addContact(QStringLiteral("ala"), QStringLiteral("Ala"),
                                          QStringLiteral("ala@srv"), QStringLiteral("laptop"));
        // The contact's id includes the resource.
        QCOMPARE(ala->getId(), QStringLiteral("xmpp://ala@srv/laptop"));
        // The message is stored under the login without the resource.
        send(message(QStringLiteral("ala"), ala, QStringLiteral("from Ala"), chat, base, true, xmpp));
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("messages")), 1, 30000);
        // The user's own reply, sent from the account with a resource of its own.
        const int thread = db->getThreadLast(QStringLiteral("xmpp://ala@srv"));
        // The user's own reply is inserted directly, from the account's login with a resource of
        // its own.
        QVERIFY(db->insertMessage(thread, int(base) + 1, QStringLiteral("xmpp://me@srv/desk"),
                                  QStringLiteral("from me"), false));

        archiver->exportFullArchive(true);
        QFile written(home.path() + QStringLiteral("/untitled.html"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(written.readAll());
        // Each row holds the time, the sender's name and the text.
        QVERIFY2(page.contains(QStringLiteral("<tr class=\"out\"><td>Sun 13 Mar 2011 07:06:40</td>"
                                              "<td>Ala</td><td>from Ala</td></tr>")),
                 qPrintable(page));
        // The own reply is named by the own user, "dbtest".
        QVERIFY2(page.contains(QStringLiteral("<tr class=\"in\"><td>Sun 13 Mar 2011 07:06:41</td>"
                                              "<td>dbtest</td><td>from me</td></tr>")),
                 qPrintable(page));
        xmpp->forget();
    }

    void exportWithoutTemplateWritesAnEmptyFile()
    {
        // With no template, the warning is expected and the export still runs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("export template missing")));
        archiver->exportFullArchive(true);
        QFile written(home.path() + QStringLiteral("/untitled.html"));
        // The file is still made, and it is empty.
        QVERIFY(written.exists());
        QCOMPARE(written.size(), 0);
    }

    // The template is filled in one pass: a marker that the title or the archive brings in
    // stays as it is.
    void exportTitleHoldingMarkers_data()
    {
        QTest::addColumn<QString>("title");

        // A title that is exactly the archive marker.
        QTest::newRow("archive marker") << QStringLiteral("{ARCHIVE}");
        // A title that is exactly the title marker.
        QTest::newRow("title marker") << QStringLiteral("{TITLE}");
        // A title mixing both markers, markup and a stray brace.
        QTest::newRow("both, with markup") << QStringLiteral("<b>{TITLE}</b> & {ARCHIVE}{");
    }

    void exportTitleHoldingMarkers()
    {
        QFETCH(QString, title);

        QFile page(scratch->scratch.dataDir() + QStringLiteral("/export.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // A minimal template. {{ARCHIVE}} puts the archive marker inside literal braces, {archive}
        // differs only in case, and {TITLE} appears twice.
        page.write("<title>{TITLE}</title>{{ARCHIVE}}{archive}<footer>{TITLE}</footer>");
        page.close();
        const QString target = home.path() + QStringLiteral("/titled.html");
        // The file is opened by the test and handed over. As in the child-process test, a file
        // given to closeExportFile is not deleted by the caller afterwards.
        auto *file = new QSaveFile(target);
        QVERIFY(file->open(QIODevice::WriteOnly));
        const QString archive = QStringLiteral("rows {TITLE} {ARCHIVE}");
        // The archive text itself holds both markers, so a second pass would change it.
        QVERIFY(Archiver::closeExportFile(file, title, archive));

        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The title is expected HTML-escaped in both {TITLE} slots.
        const QString escaped = BaseUtils::escapeHtmlString(title);
        // {{ARCHIVE}} becomes a brace, the header for the title, the archive and a closing brace.
        // The lowercase {archive} stays as it is, and every marker from the title or the archive
        // is left unfilled.
        QCOMPARE(QString::fromUtf8(written.readAll()),
                 QStringLiteral("<title>") + escaped + QStringLiteral("</title>{")
                     + Archiver::prepareExportHeader(title) + archive
                     + QStringLiteral("}{archive}<footer>") + escaped + QStringLiteral("</footer>"));
    }

    // A page that cannot be written whole (here past a file-size limit of the process) never
    // replaces the file: an earlier one stays as it was, a missing one stays missing, and no
    // partial copy is left beside it. Asked, the user learns why in place of the closing box.
    void exportThatCannotBeWrittenWhole_data()
    {
        // Whether the export runs without dialogs.
        QTest::addColumn<bool>("quiet");
        // Whether a file exists at the target before the export.
        QTest::addColumn<bool>("earlier");
        // Whether the 512-byte limit is set during the export.
        QTest::addColumn<bool>("limited");

        QTest::newRow("quiet, none before") << true << false << true;
        QTest::newRow("quiet, earlier file") << true << true << true;
        QTest::newRow("asked, none before") << false << false << true;
        QTest::newRow("asked, earlier file") << false << true << true;
        // The control row: asked, over an earlier file, with no limit, so the export succeeds.
        QTest::newRow("asked, written") << false << true << false;
    }

    void exportThatCannotBeWrittenWhole()
    {
        QFETCH(bool, quiet);
        QFETCH(bool, earlier);
        QFETCH(bool, limited);

        QVERIFY(useExportTemplate());
        const QString target = home.path() + QStringLiteral("/untitled.html");
        // Any file left by an earlier row is removed, so earlier means only what this row wrote.
        QFile::remove(target);
        // The guard removes the target at the end, so the next row starts with none.
        const auto removeTarget = qScopeGuard([&target] { QFile::remove(target); });
        const QByteArray earlierPage("<p>an earlier export</p>\n");
        // The earlier page is far below 512 bytes, so writing it is not limited.
        if (earlier) {
            QFile older(target);
            QVERIFY(older.open(QIODevice::WriteOnly));
            QCOMPARE(older.write(earlierPage), qint64(earlierPage.size()));
        }

        // The save dialog is answered with the target, and its question whether to replace
        // the file with "Yes".
        ModalBoxResponder boxes;
        // The replace question appears only when asked over an existing file.
        if (earlier && !quiet)
            boxes.click(QStringLiteral("Yes"));
        // Outlives the export, so it can answer the dialog the export opens.
        const SaveDialogAnswer answer(target);
        exportWithin(limited, quiet, QStringLiteral("export file was not written"));

        // The save dialog appears only when the export is asked.
        QCOMPARE(answer.chosen, !quiet);
        QStringList texts;
        for (const ModalBoxResponder::Box &box : qAsConst(boxes.boxes))
            texts << box.text;
        // The success box shows only for an asked export that was not limited.
        QCOMPARE(texts.contains(QStringLiteral("Archiwum zostało zapisane.")), !quiet && !limited);
        if (!quiet && limited) {
            QVERIFY(!boxes.boxes.isEmpty());
            // The failure box is the last one and gives the system text for EFBIG, the error a
            // write past the size limit returns.
            verifyFailureBox(boxes.boxes.constLast(), target, qt_error_string(EFBIG));
        } else {
            // Otherwise no box says the archive was not written.
            QVERIFY(!texts.join(QLatin1Char('\n')).contains(QStringLiteral("nie zostało")));
        }

        QFile written(target);
        // A limited export with no earlier file leaves nothing at the target.
        if (limited && !earlier) {
            QVERIFY(!written.exists());
        } else {
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray page = written.readAll();
            // A limited export leaves the earlier page byte for byte.
            if (limited)
                QCOMPARE(page, earlierPage);
            else
                QVERIFY(page.size() > 512 && page.contains("</html>"));
        }
        // Any file whose name starts with untitled.html, hidden ones included, counts. Only the
        // target itself may be present, and only when it exists.
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("untitled.html*")},
                                             QDir::Files | QDir::Hidden | QDir::System),
                 written.exists() ? QStringList({QStringLiteral("untitled.html")}) : QStringList());
    }

    // A file that cannot be opened (its folder is missing): asked, the user learns why in
    // place of the closing box; quiet, nothing shows. Nothing is made.
    void exportThatCannotBeOpened_data()
    {
        QTest::addColumn<bool>("quiet");

        QTest::newRow("asked") << false;
        QTest::newRow("quiet") << true;
    }

    void exportThatCannotBeOpened()
    {
        QFETCH(bool, quiet);

        QVERIFY(useExportTemplate());
        // This folder is never created, so opening any file in it fails.
        const QString folder = home.path() + QStringLiteral("/missing");
        const QString target = folder + QStringLiteral("/untitled.html");
        // A quiet export writes into the home folder.
        qputenv("HOME", folder.toLocal8Bit());
        // The guard puts HOME back, since later tests read quiet exports from home.
        const auto restoreHome = qScopeGuard([this] { qputenv("HOME", home.path().toLocal8Bit()); });
        ModalBoxResponder boxes;
        const SaveDialogAnswer answer(target);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("cannot write the export file")));
        archiver->exportFullArchive(quiet);

        // Only an asked export shows the dialog.
        QCOMPARE(answer.chosen, !quiet);
        // A quiet failure shows no box at all; an asked one shows exactly one.
        QCOMPARE(boxes.boxes.size(), quiet ? 0 : 1);
        if (!quiet)
            verifyFailureBox(boxes.boxes.first(), target, qt_error_string(ENOENT));
        // The export does not create the missing folder.
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A file the user may write, in a folder where the user may make no file: no copy can be
    // made beside it, so the page is written whole into the file itself. As root, who may
    // make files anywhere, the export runs as an unprivileged user in a child process.
    void exportIntoAFolderThatTakesNoNewFile()
    {
        // A folder of its own, separate from the profile's home.
        QTemporaryDir place;
        QVERIFY(place.isValid());
        const UnprivilegedUser user = UnprivilegedUser::get();
        const QString data = place.filePath(QStringLiteral("data"));
        const QString locked = place.filePath(QStringLiteral("locked"));
        const QString target = locked + QStringLiteral("/untitled.html");
        // The guard unlocks the folder on every exit, so the temporary directory can be removed.
        const auto unlock = qScopeGuard(
            [&locked] { chmod(QFile::encodeName(locked).constData(), 0755); });
        // 0644 leaves the file writable by the user who now owns it.
        prepareLockedExport(place, user, 0644);
        // A failure inside the helper only returned from it, so the test stops here.
        if (QTest::currentTestFailed())
            return;

        // 2: a file could be made in the folder; 3: not opened; 4: not written whole.
        const int status = runInChildAs(user, [&] {
            // A probe proves the folder takes no new file for this user. If it is made, the
            // premise fails with status 2.
            const QByteArray probe = QFile::encodeName(locked + QStringLiteral("/probe"));
            const int made = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (made >= 0)
                return 2;
            // With HOME at the locked folder, the quiet export targets locked/untitled.html.
            qputenv("HOME", QFile::encodeName(locked));
            // The template is read from the readable data folder.
            BaseUtils::setDataDir(data);
            // Opened quietly, so the child shows no dialog.
            QSaveFile *const file = Archiver::openExportFile(true);
            if (!file->isOpen()) {
                // A file that failed to open is deleted here, since it never reaches
                // closeExportFile.
                delete file;
                return 3;
            }
            return Archiver::closeExportFile(file, QStringLiteral("Title"),
                                             QStringLiteral("<tr><td>row</td></tr>"))
                ? 0
                : 4;
        }, 30000);
        // 0 means the page was opened and written whole as the other user.
        QCOMPARE(status, 0);

        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray page = written.readAll();
        // No "xxx" remains, so the 20,000-byte older content was replaced and the file truncated.
        QVERIFY2(page.contains("<tr><td>row</td></tr>") && page.trimmed().endsWith("</html>")
                     && !page.contains("xxx"),
                 page.constData());
        // Only the target remains in the folder: no probe and no copy beside it.
        QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                        | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("untitled.html")}));
    }

    // A file the user may write, in a folder where the user may make no file, is written in
    // place. When that write fails part way (here past a file-size limit), the older file is
    // already cut short: the failure box says so. A file the user may not write is refused
    // before it is opened: it keeps what it held, and its box says only why. As root, whose
    // rights pass over a file's own, the export runs as an unprivileged user, who sees what
    // any user sees.
    void exportWrittenInPlace_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("limited");

        // A writable file with the size limit: the write fails part way.
        QTest::newRow("cut short") << true << true;
        // A writable file without the limit: the export succeeds.
        QTest::newRow("written whole") << true << false;
        // A read-only file is refused before any write; the limit then does nothing.
        QTest::newRow("not writable") << false << true;
    }

    void exportWrittenInPlace()
    {
        QFETCH(bool, writable);
        QFETCH(bool, limited);

        // Everything the export reads lies where the user may read it, and the user has a
        // home of its own, where the save dialog opens: the profile's own folders are private
        // to the process's user.
        QTemporaryDir place;
        // The place must exist for the rest of the setup.
        QVERIFY(place.isValid());
        const UnprivilegedUser user = UnprivilegedUser::get();
        const QString userHome = place.filePath(QStringLiteral("home"));
        const QString locked = place.filePath(QStringLiteral("locked"));
        const QString target = locked + QStringLiteral("/untitled.html");
        const auto unlock = qScopeGuard(
            [&locked] { chmod(QFile::encodeName(locked).constData(), 0755); });
        // 0444 makes the file read-only even for its owner.
        prepareLockedExport(place, user, writable ? 0644 : 0444);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QDir().mkpath(userHome));
        // The home belongs to the user, so the dialog can open there.
        QCOMPARE(chown(QFile::encodeName(userHome).constData(), user.user, user.group), 0);
        // The template is read from the readable data folder, not the profile's.
        BaseUtils::setDataDir(place.filePath(QStringLiteral("data")));
        qputenv("HOME", QFile::encodeName(userHome));
        // The guard restores the profile's data folder and HOME for the tests after this one.
        const auto restoreProfile = qScopeGuard([this] {
            BaseUtils::setDataDir(scratch->scratch.dataDir());
            qputenv("HOME", QFile::encodeName(home.path()));
        });
        // Matches the 20,000 'x' bytes that prepareLockedExport wrote.
        const QByteArray older(20000, 'x');

        ModalBoxResponder boxes;
        // The save dialog's question whether to replace the file is answered "Yes".
        boxes.click(QStringLiteral("Yes"));
        // Built before the export, so its polling can answer the dialog the export opens.
        const SaveDialogAnswer answer(target);
        {
            // Only this thread runs as the user, for the length of this scope; the dialog and the
            // boxes run here too.
            const ThreadRunningAs asUser(user);
            QVERIFY(asUser.isApplied());
            // The probe checks the premise for this user: no file can be made in the folder.
            QVERIFY2(!QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly),
                     "a file could be made in the folder");
            // The expected warning differs: a write failure for a writable file, a refusal to open
            // for a read-only one.
            exportWithin(limited, false,
                         writable ? QStringLiteral("export file was not written")
                                  : QStringLiteral("cannot write the export file"));
        }

        // Every row is asked, so the dialog always shows.
        QVERIFY(answer.chosen);
        QVERIFY(!boxes.boxes.isEmpty());
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray page = written.readAll();
        if (!writable) {
            verifyFailureBox(boxes.boxes.constLast(), target,
                             QStringLiteral("Existing file %1 is not writable").arg(target));
            // The refused file keeps all its older bytes.
            QCOMPARE(page, older);
        } else if (limited) {
            verifyFailureBox(boxes.boxes.constLast(), target,
                             qt_error_string(EFBIG)
                                 + QStringLiteral(". Plik zawiera teraz niepełną stronę."));
            // Exactly 512 bytes were written, up to the limit.
            QCOMPARE(page.size(), 512);
            // The page began over the older content, with none of the older bytes left.
            QVERIFY(page.startsWith("<!DOCTYPE html>") && !page.contains(QByteArray(50, 'x')));
        } else {
            // The last box is the success box.
            QCOMPARE(boxes.boxes.constLast().text, QStringLiteral("Archiwum zostało zapisane."));
            // A whole page is written, with none of the older bytes left.
            QVERIFY(page.trimmed().endsWith("</html>") && !page.contains(QByteArray(50, 'x')));
        }
        // Only the target remains in the folder: no probe and no copy.
        QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                        | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("untitled.html")}));
    }

    // A caller's file that buffers what it is given: the failure shows only as the buffer
    // is flushed, and the page still never replaces the file.
    void bufferedExportFileThatCannotBeWrittenWhole()
    {
        QVERIFY(useExportTemplate());
        const QString target = home.path() + QStringLiteral("/buffered.html");
        const auto removeTarget = qScopeGuard([&target] { QFile::remove(target); });
        // The file is opened before the limit is set, so opening it is not limited.
        auto *file = new QSaveFile(target);
        QVERIFY(file->open(QIODevice::WriteOnly));
        QString error;
        {
            // The limit holds only for this scope and is lifted before the checks below.
            FileSizeLimit limit(512);
            QVERIFY(limit.isApplied());
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("export file was not written")));
            // The last argument receives the reason for the failure.
            QVERIFY(!Archiver::closeExportFile(file, QStringLiteral("title"), QStringLiteral("rows"),
                                               &error));
        }
        // The page never replaces the file, and nothing is left at the target.
        QVERIFY(!QFile::exists(target));
        // The failure's reason was reported.
        QVERIFY(!error.isEmpty());
    }
};

// Defines main for this test class.
HOLLET_TEST_MAIN_WITHOUT_DEBUG_LINES(TestArchiver)
#include "tst_archiver.moc"
