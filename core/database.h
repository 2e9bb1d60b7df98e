#ifndef HOLLET_DATABASE_H
#define HOLLET_DATABASE_H

// The profile's SQLite store: the conversation archive, community events, mails, feed and
// blog entries, with per-component schema versions and a backup copy every 30 minutes.

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "Blog/bfeedevent.h"
#include "Feed/ffeedevent.h"
#include "Mailbox/mmessageevent.h"
#include "Protocol/pstatetransferevent.h"
#include "idatabase.h"
#include "statementcache.h"

class MailboxPlugin;

class Database : public IDatabase
{
    Q_OBJECT
public:
    // Opens (or creates) the profile's database, or a private one in memory, brings its
    // schema up to date and backs it up. Throws Exception* when that fails.
    explicit Database(bool inMemory);
    ~Database() override;

    static Database *instance;
    // Builds the new database first and only then replaces the current one.
    static Database *createInstance(bool inMemory);
    static Database *getInstance();
    static bool hasInstance();
    static void deleteInstance();
    static QString fileName();

    static QDateTime intToDateTime(unsigned int seconds);
    static QDate intToDate(unsigned int seconds);
    static unsigned int dateTimeToInt(const QDateTime &dateTime);
    static unsigned int dateTimeToInt(const QDate &date);

    // The connection's name in Qt's registry, unique per object.
    QString connectionName() const;
    QString getDriverName() const;

    // Runs a complete statement text as it stands; its rows are dropped.
    bool executeQuery(const QString &statement);
    // Runs a prepared, bound query; logs a failure.
    bool execute(QSqlQuery query);
    void setDatabaseVersion(const QString &component, int version);
    // 0 for a component without a row; ok is false when the version table cannot be read.
    int getDatabaseVersion(const QString &component, bool *ok = nullptr);
    // Copies the database file to the backup beside it.
    void doDbBackup();

    bool isOpen() override;

    // Conversation messages and threads.
    bool insertMessage(int threadId, int date, QString networkLogin, QString message,
                       bool temporary) override;
    QHash<int, QList<QStringList>> getMessagesFromUnreadThreads(QString networkLogin) override;
    QList<int> getUnreadThreads(QString networkLogin) override;
    bool setThreadsState(QList<int> threadIds, bool read) override;
    QList<QStringList> getMessagesFromThread(int threadId) override;
    QList<QStringList> getMessagesFromActualThread(QString networkLogin) override;
    bool deleteMessages(int threadId) override;
    int getMessageLatestDate(QString networkLogin) override;
    int insertThread(int date, QString networkLogin, bool read) override;
    bool deleteThread(QString networkLogin, int date) override;
    bool deleteThread(int threadId) override;
    QList<QStringList> getThreads(QString networkLogin) override;
    QList<QStringList> getThreads(int userId) override;
    QList<QStringList> getThreadsWithoutTemporaries(int userId) override;
    int getThreadLast(QString networkLogin) override;
    int getThreadId(QString networkLogin, int date) override;
    void stripNetworkLogin(QString *networkLogin) override;

    // Archive users and their network logins.
    int insertUser(QString name) override;
    int changeUserName(QString currentName, QString newName) override;
    bool deleteUser(int userId) override;
    QList<QStringList> getUsers(bool withThreadsOnly, bool countTemporaries) override;
    int getUserId(QString name) override;
    QString getUserName(QString networkLogin) override;
    QString getUserName(int userId) override;
    bool insertMessanger(int userId, QString networkLogin, QString networkType) override;
    int getMessangerId(QString networkLogin, QString networkType) override;
    bool deleteMessanger(QString networkLogin, QString networkType) override;
    QString getMessangerName(int userId, QString networkType) override;
    QList<QStringList> getMessangers(int userId) override;

    // SMS.
    bool insertSms(QString number, QString content, int date) override;
    QList<QStringList> getSms(QString numberOrName) override;
    QStringList getSmsNumbers() override;
    bool deleteSms(int smsId) override;

    // Conferences.
    int insertConference(QString name, QString protocol, int date, bool read) override;
    QList<QStringList> getConferences() override;
    bool insertConferenceUser(int conferenceId, int userId) override;
    QStringList getConferenceUsers(int conferenceId) override;
    bool insertConferenceMessage(int conferenceId, int userId, QString message, long time,
                                 bool temporary) override;
    QList<QStringList> getConferenceMessages(int conferenceId) override;
    QList<QStringList> getConferencesWithoutTemporaries() override;
    bool deleteConference(int conferenceId) override;
    bool setConferencesState(QList<int> conferenceIds, bool read) override;
    bool userHasConferences(QString networkLogin) override;
    bool userHasConferences(int userId) override;

    // Status descriptions and voice connections.
    bool insertDescription(QString description) override;
    QList<QStringList> getDescriptions(bool withDates, int limit) override;
    bool deleteDescription(int descriptionId) override;
    bool insertVoiceConnection(QString login, int date, int length) override;
    QList<QStringList> getVoiceConnection(QString login) override;
    bool deleteVoiceConnection(QString login) override;

    // File transfers. A transfer whose sender or sender's contact is unknown is skipped.
    bool insertFileTransfer(ProtocolEvent::StateTransferEvent event);
    QList<QStringList> getFileTransfersForUser(QString userName) override;
    QStringList getFileTransfersUser() override;
    bool deleteFileTransfer(int transferId) override;

    // Purging temporary records and clearing the archive.
    bool deleteAllFromMessages() override;
    bool deleteAllFromUsers() override;
    bool deleteAllFromConference() override;
    bool deleteAllFromMessangers() override;
    bool deleteAllFromThread() override;
    bool deleteAllFromConferenceUsers() override;
    bool deleteAllFromSms() override;
    bool deleteAllFromDescription() override;
    bool deleteAllFromFiles() override;
    bool deleteTemporaryMessages() override;

    // Community portals.
    bool insertIntoCommunityPortals(QString portalName) override;
    bool deleteCommunityPortal(QString portalName) override;
    QStringList listCommunityPortals() override;
    int getPortalId(QString portalName) override;
    QSharedPointer<CommunityEvent::Event>
    getLastEventForPortal(const QString &portalName,
                          CommunityEvent::Event::NotificationType type) override;
    QSharedPtrList<CommunityEvent::Event> getLastEvents(int count) override;
    QSharedPtrList<CommunityEvent::Event> getLastEventsForPortal(const QString &portalName,
                                                                 int count) override;
    QSharedPtrList<CommunityEvent::JubileeEvent> getLastJubileeEvents(int count) override;
    QSharedPtrList<CommunityEvent::JubileeEvent>
    getLastJubileeEventsForPortal(const QString &portalName, int count) override;
    QSharedPtrList<CommunityEvent::MediaEvent> getLastMediaEvents(int count) override;
    QSharedPtrList<CommunityEvent::MediaEvent>
    getLastMediaEventsForPortal(const QString &portalName, int count) override;
    QSharedPtrList<CommunityEvent::MessageEvent> getLastMessageEvents(int count) override;
    QSharedPtrList<CommunityEvent::MessageEvent>
    getLastMessageEventsForPortal(const QString &portalName, int count) override;
    void deleteOldEvents(const QString &portalName) override;
    void deleteOldEvents(const QString &portalName, CommunityEvent::Event::NotificationType type);

    // Stores one community event under its account's portal row (-1 when it has none).
    // Instantiated for the jubilee, media and message events.
    template <class T>
    bool addEvent(const T &event);
    // Builds an event of class T from the query's current row; the caller owns it.
    template <class T>
    T *makeEventFromRecord(QSqlQuery &query);
    template <class T>
    QSharedPtrList<T> makeEventsFromQuery(QSqlQuery &query);
    // A media event's URLs as stored: each followed by a line feed.
    static QString joinUrlList(const QList<QUrl> &urls);
    static QList<QUrl> urlsToList(const QString &text);

    // Mails.
    unsigned int getLastMailDate(QString login, QString provider, QString host,
                                 QString protocol) override;
    int getMailCountFromLoginProvider(QString login, QString provider) override;
    int getMailCountFromCustomProvider(QString login, QString host, QString protocol) override;
    bool insertMailsCount(QString login, QString provider, QString host, QString protocol,
                          int count) override;
    bool deleteMailboxFromMailCounter(QString login, QString provider, QString host,
                                      QString protocol) override;
    int deleteAllMailsFrom(QString login, QString provider, QString host,
                           QString protocol) override;
    bool hideMails(const QString &login, const QString &from, const QString &subject,
                   const QDateTime &time);
    // Stores a mail of its mailbox; false when the mailbox is gone.
    bool insertMail(MailboxEvent::MessageEvent &event);
    // A mailbox's newest listed mails, newest first.
    QList<MailboxEvent::MessageEvent> getLastFromLoginProvider(MailboxPlugin *mailbox, int count);
    QList<MailboxEvent::MessageEvent> getLastFromCustomProvider(MailboxPlugin *mailbox, int count);

    // Feeds and blogs.
    unsigned int getLastRssDate(QString url) override;
    QString getLastRssLink(QString url) override;
    int deleteAllRssFrom(QString url) override;
    int isInFeedBase(QString url, QString link) override;
    bool removeRssItem(QString url, QString link) override;
    bool changeRssUrl(QString oldUrl, QString newUrl) override;
    unsigned int getLastBlogElementDate(QString url) override;
    QString getLastBlogElementLink(QString url) override;
    int deleteAllBlogElementsFrom(QString url) override;
    bool changeBlogUrl(QString oldUrl, QString newUrl) override;
    bool insertFeed(FeedEvent::FeedEvent &event);
    bool insertBlogElement(BlogEvent::FeedEvent &event);
    // An address's newest entries; older ones beyond the count are removed.
    QList<FeedEvent::FeedEvent> getLastFeeds(QString url, int count);
    QList<BlogEvent::FeedEvent> getLastBlogElements(QString url, int count);

    // Properties and conditions.
    QVariant getProperty(QString name) override;
    bool setProperty(QString name, QVariant value) override;
    bool removeProperty(QString name) override;
    QVariant getCondition(int conditionId) override;
    bool setCondition(int conditionId, QVariant value) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // The text form in which the archive keeps a boolean flag.
    static QString flagText(bool value);
    static QByteArray encodeValue(const QVariant &value);
    static QVariant decodeValue(const QByteArray &bytes);

    QList<MailboxEvent::MessageEvent> lastMails(MailboxPlugin *mailbox, const QString &statement,
                                                const QStringList &values, int count,
                                                const char *errorLabel);
    // Every row of an executed query as the text of its columns.
    static QList<QStringList> readRows(QSqlQuery &query);

    // The statement prepared once on this connection, lent to the calling operation until the
    // query goes.
    CachedQuery prepared(const QString &statement);
    // The first column of the first row that the statement gives with the values bound; an
    // invalid QVariant when it fails or finds no row.
    QVariant selectValue(const QString &statement, const QVariantList &values);
    // Sets is_read of the rows with the ids; stops at the first failure, which it logs.
    bool setReadFlags(const QString &statement, const QList<int> &ids, bool read,
                      const char *errorLabel);
    // Runs one statement that carries no outside value; false on failure.
    bool executeStatement(const QString &statement);
    // Runs statements in one transaction, rolled back when one fails.
    bool clearTables(const QStringList &statements);
    int threadIdFor(const QString &networkLogin);

    // Sizes the connection's page cache and turns on its write-ahead log; a setting that is
    // not taken is logged.
    void tuneConnection();
    // Folds the write-ahead log into the file; false (and logged) when that was blocked.
    bool checkpoint();
    bool createTables();
    bool createCommunityTables();
    bool createMailTables();
    bool createFeedsTables();
    bool createBlogTables();
    // Runs one schema step and records its number in one transaction. With an error label
    // every statement must succeed; otherwise a failing statement is passed over.
    bool runStep(const QString &component, int step, const QStringList &statements,
                 const char *errorLabel = nullptr);
    bool normaliseFlags();
    bool createIndexes();
    void closeConnection();

    QSqlDatabase connection;
    QFile databaseFile;
    QString driverName;
    int backupTimerId = 0;
    QString m_connectionName;
    mutable QRecursiveMutex mutex;
    // Guarded by the mutex; cleared whenever the schema may have changed.
    StatementCache statementCache;
};

#endif
