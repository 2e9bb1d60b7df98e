// Archives many messages over many contacts through the database's own operations. At
// 10,000, 100,000 and 1,000,000 messages it prints what one more archived message costs
// against a bare prepared INSERT into the same table on the same file: each in its own
// transaction (the disk sync included) and inside an open transaction (the statements
// alone). At the end: the fill time, a 1000-message thread read and one community check's
// stored-event reads.
// Usage: bench-database [messages] [contacts]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtCrypto>

#include <algorithm>

#include <baseutils.h>
#include <settingsdriver.h>

#include "database.h"
#include "settings.h"

namespace {

class PlainSettingsDriver : public SettingsDriver
{
public:
    void prepare(BaseSettings *) override {}
    void teardown(BaseSettings *) override {}
    QVariant encrypt(QVariant value, SettingsEntry *) override { return value; }
    QVariant decrypt(QVariant value, SettingsEntry *) override { return value; }
};

constexpr int samples = 200;
constexpr int threadLength = 1000;
constexpr int base = 1000000000;
const QString network = QStringLiteral("gg");

QString loginOf(int contact)
{
    return QStringLiteral("gg://%1").arg(100000 + contact);
}

// What archiving one message asks of the database: its author, the thread it continues
// (or a new one after the time-out) and the message itself.
void archive(Database *db, const QString &login, int time, const QString &text)
{
    if (db->getMessangerId(login, network) == -2) {
        int user = db->getUserId(login);
        if (user == -2)
            user = db->insertUser(login);
        db->insertMessanger(user, login, network);
    }
    const int latest = db->getMessageLatestDate(login);
    int thread = db->getThreadLast(login);
    if (thread <= 0 || time > latest + 3600)
        thread = db->insertThread(time, login, false);
    db->insertMessage(thread, time, login, text, false);
}

double medianMs(QList<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.at(nanoseconds.size() / 2) / 1e6;
}

template <class Step>
qint64 nanosecondsOf(Step step, int i)
{
    QElapsedTimer timer;
    timer.start();
    step(i);
    return timer.nsecsElapsed();
}

template <class Step>
double timeIt(Step step)
{
    QList<qint64> times;
    for (int i = 0; i < samples; ++i)
        times << nanosecondsOf(step, i);
    return medianMs(times);
}

// The medians of two steps timed in turns of a few samples each, so that both see the same
// moments of a machine whose speed drifts.
template <class First, class Second>
QPair<double, double> timeInTurns(First first, Second second)
{
    constexpr int turn = 10;
    QList<qint64> firstTimes;
    QList<qint64> secondTimes;
    for (int i = 0; i < samples; i += turn) {
        for (int j = i; j < i + turn; ++j)
            firstTimes << nanosecondsOf(first, j);
        for (int j = i; j < i + turn; ++j)
            secondTimes << nanosecondsOf(second, j);
    }
    return {medianMs(firstTimes), medianMs(secondTimes)};
}

// A prepared INSERT of the archive's own statement on a connection of its own: the floor
// that one archived message is measured against.
class BareInsert
{
public:
    BareInsert()
    {
        QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        bare.setDatabaseName(Database::fileName());
        bare.open();
        insert.reset(new QSqlQuery(bare));
        insert->prepare(QStringLiteral("INSERT INTO messages(date, message, network_login, "
                                       "thread_id, is_temporary) values(?,?,?,?,?)"));
    }
    ~BareInsert()
    {
        insert.reset();
        QSqlDatabase::database(name(), false).close();
        QSqlDatabase::removeDatabase(name());
    }

    void run(int time)
    {
        insert->addBindValue(time);
        insert->addBindValue(QStringLiteral("bare"));
        insert->addBindValue(loginOf(1));
        insert->addBindValue(2);
        insert->addBindValue(QStringLiteral("false"));
        insert->exec();
    }
    QSqlDatabase connection() const { return QSqlDatabase::database(name(), false); }

private:
    static QString name() { return QStringLiteral("bench-bare"); }
    QScopedPointer<QSqlQuery> insert;
};

struct Figures
{
    double archiveMs = 0;
    double bareMs = 0;
    double archiveInTransactionMs = 0;
    double bareInTransactionMs = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int messageCount = args.size() > 1 ? args.at(1).toInt() : 1000000;
    const int contactCount = args.size() > 2 ? args.at(2).toInt() : 2000;

    QTemporaryDir dir;
    BaseUtils::setProfilesDir(dir.path());
    QDir().mkpath(dir.path() + QStringLiteral("/bench"));
    Settings::createInstance(QSharedPointer<SettingsDriver>(new PlainSettingsDriver),
                             QStringLiteral("bench"));
    Database *db = Database::createInstance(false);
    BareInsert bare;

    QList<int> checkpoints;
    for (int checkpoint : {10000, 100000, 1000000}) {
        if (checkpoint < messageCount)
            checkpoints << checkpoint;
    }
    checkpoints << messageCount;

    // Every timed message goes to a later second, so the archive only ever grows forward.
    int clock = base;
    int filled = 0;
    qint64 fillMs = 0;
    QList<Figures> figures;
    const auto contactAt = [contactCount](int i) {
        return i < threadLength ? 0 : 1 + i % (contactCount - 1);
    };
    for (const int checkpoint : qAsConst(checkpoints)) {
        QElapsedTimer fill;
        fill.start();
        const int batch = 5000;
        for (; filled < checkpoint; ++filled) {
            if (filled % batch == 0)
                db->executeQuery(QStringLiteral("BEGIN"));
            // One long thread for the read below, the rest spread over the contacts.
            archive(db, loginOf(contactAt(filled)), ++clock, QStringLiteral("message %1").arg(filled));
            if (filled % batch == batch - 1 || filled == checkpoint - 1)
                db->executeQuery(QStringLiteral("COMMIT"));
        }
        fillMs += fill.elapsed();

        Figures figure;
        const auto one = [&](int i) {
            archive(db, loginOf(1 + i % (contactCount - 1)), ++clock, QStringLiteral("one more"));
        };
        const auto bareOne = [&](int) { bare.run(++clock); };
        // Inside a transaction the archive is measured first, on the pages the fill left in its
        // cache: a write on another connection makes SQLite drop a connection's page cache,
        // which a profile, with one connection to its file, never sees.
        db->executeQuery(QStringLiteral("BEGIN"));
        figure.archiveInTransactionMs = timeIt(one);
        db->executeQuery(QStringLiteral("COMMIT"));
        // In its own transaction a message costs mostly the disk's sync, whose time drifts on a
        // busy machine from one moment to the next: the archive and the floor take turns, so
        // that both see the same disk. Each turn of the archive follows a write of the floor
        // and reads again from the system the pages it needs, which only raises its figure.
        const QPair<double, double> own = timeInTurns(one, bareOne);
        figure.archiveMs = own.first;
        figure.bareMs = own.second;
        bare.connection().transaction();
        figure.bareInTransactionMs = timeIt(bareOne);
        bare.connection().commit();
        figures << figure;

        out << "at " << checkpoint << " messages (filled in " << fillMs / 1000.0 << " s):\n"
            << "  archive one message, own transaction: " << figure.archiveMs << " ms, bare INSERT "
            << figure.bareMs << " ms, ratio " << figure.archiveMs / figure.bareMs << "\n"
            << "  archive one message, in a transaction: "
            << figure.archiveInTransactionMs * 1000 << " us, bare INSERT "
            << figure.bareInTransactionMs * 1000 << " us, ratio "
            << figure.archiveInTransactionMs / figure.bareInTransactionMs << "\n";
        out.flush();
    }

    const Figures &first = figures.first();
    const Figures &last = figures.last();
    out << "archived " << messageCount << " messages over " << contactCount << " contacts in "
        << fillMs / 1000.0 << " s (goal for 1,000,000: < 120 s)\n"
        << "one archived message at " << checkpoints.last() << " against " << checkpoints.first()
        << ": " << last.archiveMs / first.archiveMs << "x own transaction, "
        << last.archiveInTransactionMs / first.archiveInTransactionMs
        << "x in a transaction (goal < 1.3x); against the bare INSERT: "
        << last.archiveMs / last.bareMs << "x (goal < 1.5x)\n"
        // The machine's speed drifts between the sizes; the floor, measured beside each
        // figure, takes the drift out.
        << "the same, each figure over its own bare INSERT: "
        << (last.archiveMs / last.bareMs) / (first.archiveMs / first.bareMs)
        << "x own transaction, "
        << (last.archiveInTransactionMs / last.bareInTransactionMs)
               / (first.archiveInTransactionMs / first.bareInTransactionMs)
        << "x in a transaction\n";

    const QString portal = QStringLiteral("portal::bench");
    db->insertIntoCommunityPortals(portal);
    for (int i = 0; i < 3 * 12 * 10; ++i) {
        CommunityEvent::MessageEvent event(portal, CommunityEvent::Event::NotificationType(i % 12));
        event.setDownloadTime(QDateTime::fromSecsSinceEpoch(base + i));
        db->addEvent(event);
    }
    const double threadMs = timeIt([&](int) { db->getMessagesFromThread(1); });
    const int kept = CommunityEvent::Event::getNumberOfEventsToDisplay();
    const double communityMs = timeIt([&](int) { db->getLastEventsForPortal(portal, kept); });
    out << "read a " << threadLength << "-message thread: " << threadMs << " ms (goal < 10 ms)\n";
    out << "community check reads:    " << communityMs << " ms\n";

    Database::deleteInstance();
    delete BaseSettings::instance.data();
    return 0;
}
