// Archives many messages over many contacts through the database's own operations, then
// prints how long one more archived message, a 1000-message thread read, one community
// check's stored-event reads and a bare prepared INSERT on the same file take.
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
double timeIt(Step step)
{
    QList<qint64> times;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        times << timer.nsecsElapsed();
    }
    return medianMs(times);
}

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

    QElapsedTimer fill;
    fill.start();
    const int base = 1000000000;
    const int batch = 5000;
    for (int i = 0; i < messageCount; ++i) {
        if (i % batch == 0)
            db->executeQuery(QStringLiteral("BEGIN"));
        // One long thread for the read below, the rest spread over the contacts.
        const int contact = i < threadLength ? 0 : 1 + i % (contactCount - 1);
        archive(db, loginOf(contact), base + i, QStringLiteral("message %1").arg(i));
        if (i % batch == batch - 1 || i == messageCount - 1)
            db->executeQuery(QStringLiteral("COMMIT"));
    }
    out << "archived " << messageCount << " messages over " << contactCount << " contacts in "
        << fill.elapsed() / 1000.0 << " s\n";

    const QString portal = QStringLiteral("portal::bench");
    db->insertIntoCommunityPortals(portal);
    for (int i = 0; i < 3 * 12 * 10; ++i) {
        CommunityEvent::MessageEvent event(portal, CommunityEvent::Event::NotificationType(i % 12));
        event.setDownloadTime(QDateTime::fromSecsSinceEpoch(base + i));
        db->addEvent(event);
    }

    const double archiveMs = timeIt([&](int i) {
        archive(db, loginOf(1 + i % (contactCount - 1)), base + messageCount + i,
                QStringLiteral("one more"));
    });
    const double threadMs = timeIt([&](int) { db->getMessagesFromThread(1); });
    const int kept = CommunityEvent::Event::getNumberOfEventsToDisplay();
    const double communityMs = timeIt([&](int) { db->getLastEventsForPortal(portal, kept); });

    double bareMs = 0;
    {
        QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                      QStringLiteral("bench-bare"));
        bare.setDatabaseName(Database::fileName());
        bare.open();
        {
            QSqlQuery insert(bare);
            insert.prepare(QStringLiteral("INSERT INTO messages(date, message, network_login, "
                                          "thread_id, is_temporary) values(?,?,?,?,?)"));
            bareMs = timeIt([&](int i) {
                insert.addBindValue(base + messageCount + samples + i);
                insert.addBindValue(QStringLiteral("bare"));
                insert.addBindValue(loginOf(1));
                insert.addBindValue(2);
                insert.addBindValue(QStringLiteral("false"));
                insert.exec();
            });
        }
        bare.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-bare"));

    out << "archive one message:      " << archiveMs << " ms (goal < 1 ms and < 3x bare)\n";
    out << "bare prepared INSERT:     " << bareMs << " ms (ratio " << archiveMs / bareMs << ")\n";
    out << "read a " << threadLength << "-message thread: " << threadMs << " ms (goal < 10 ms)\n";
    out << "community check reads:    " << communityMs << " ms\n";

    Database::deleteInstance();
    delete BaseSettings::instance.data();
    return 0;
}
