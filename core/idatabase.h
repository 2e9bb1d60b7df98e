/*
 * Declares, as pure virtual methods on a QObject subclass, every database operation a plugin may
 * call. The operations are grouped by what they store: messages and threads, users, messenger
 * accounts, SMS, conferences, descriptions, voice connections, file transfers, wholesale clears,
 * community portals and their events, mail counts, feed and blog items, and named properties and
 * numbered conditions. Plugins reach the single implementer through IPluginHelper::database().
 * Many queries hand back rows as QList<QStringList>, one string list per row with every column as
 * text, so callers convert numbers themselves.
 */
#ifndef HOLLET_IDATABASE_H
#define HOLLET_IDATABASE_H

// What plugins may call on the profile database; it has one implementer.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Community/cevent.h"
#include "Community/cjubileeevent.h"
#include "Community/cmediaevent.h"
#include "Community/cmessageevent.h"
#include "qsharedptrlist.h"

// Being a QObject lets IPluginHelper::database() hand it out as a QPointer, which reads as null
// once the implementing object has been destroyed, so a plugin can test it before each call
// instead of keeping a raw pointer.
class IDatabase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Virtual, so destroying the object through an IDatabase pointer also runs the implementer's
    // destructor.
    ~IDatabase() override = default;

    // The order of these operations is the interface plugins are built against.
    virtual bool isOpen() = 0;

    // The date is a plain int here, as for threads, SMS and conferences, while conference messages
    // take a long and the mail, feed and blog dates come back as unsigned int.
    virtual bool insertMessage(int threadId, int date, QString networkLogin, QString message,
                               bool temporary) = 0;
    // Message rows are grouped under int keys in a QHash, whose iteration order is unspecified, so
    // a caller needing a fixed order must sort the keys itself.
    virtual QHash<int, QList<QStringList>> getMessagesFromUnreadThreads(QString networkLogin) = 0;
    virtual QList<int> getUnreadThreads(QString networkLogin) = 0;
    virtual bool setThreadsState(QList<int> threadIds, bool read) = 0;
    virtual QList<QStringList> getMessagesFromThread(int threadId) = 0;
    virtual QList<QStringList> getMessagesFromActualThread(QString networkLogin) = 0;
    virtual bool deleteMessages(int threadId) = 0;
    virtual int getMessageLatestDate(QString networkLogin) = 0;

    virtual int insertUser(QString name) = 0;
    // Works from the current name rather than an id, and answers with an int where changeRssUrl()
    // and changeBlogUrl() answer with a bool.
    virtual int changeUserName(QString currentName, QString newName) = 0;
    virtual bool deleteUser(int userId) = 0;
    virtual QList<QStringList> getUsers(bool withThreadsOnly, bool countTemporaries) = 0;
    virtual int getUserId(QString name) = 0;
    // Two overloads: one looks the name up from a network login, the other from a user id;
    // getUserId() goes from name to id.
    virtual QString getUserName(QString networkLogin) = 0;
    virtual QString getUserName(int userId) = 0;

    virtual int insertThread(int date, QString networkLogin, bool read) = 0;
    // Threads can be deleted by login and date or by id; getThreadId() takes the same login and
    // date pair and answers with an int id.
    virtual bool deleteThread(QString networkLogin, int date) = 0;
    virtual bool deleteThread(int threadId) = 0;
    virtual QList<QStringList> getThreads(QString networkLogin) = 0;
    virtual QList<QStringList> getThreads(int userId) = 0;
    virtual QList<QStringList> getThreadsWithoutTemporaries(int userId) = 0;
    virtual int getThreadLast(QString networkLogin) = 0;
    virtual int getThreadId(QString networkLogin, int date) = 0;
    // Takes a pointer and returns nothing, so it rewrites the caller's string in place.
    virtual void stripNetworkLogin(QString *networkLogin) = 0;

    virtual bool insertMessanger(int userId, QString networkLogin, QString networkType) = 0;
    virtual int getMessangerId(QString networkLogin, QString networkType) = 0;
    virtual bool deleteMessanger(QString networkLogin, QString networkType) = 0;
    virtual QString getMessangerName(int userId, QString networkType) = 0;
    virtual QList<QStringList> getMessangers(int userId) = 0;

    virtual bool insertSms(QString number, QString content, int date) = 0;
    virtual QList<QStringList> getSms(QString numberOrName) = 0;
    virtual QStringList getSmsNumbers() = 0;
    virtual bool deleteSms(int smsId) = 0;

    virtual int insertConference(QString name, QString protocol, int date, bool read) = 0;
    virtual QList<QStringList> getConferences() = 0;
    virtual bool insertConferenceUser(int conferenceId, int userId) = 0;
    virtual QStringList getConferenceUsers(int conferenceId) = 0;
    virtual bool insertConferenceMessage(int conferenceId, int userId, QString message, long time,
                                         bool temporary) = 0;
    virtual QList<QStringList> getConferenceMessages(int conferenceId) = 0;
    virtual QList<QStringList> getConferencesWithoutTemporaries() = 0;
    virtual bool deleteConference(int conferenceId) = 0;
    virtual bool setConferencesState(QList<int> conferenceIds, bool read) = 0;
    virtual bool userHasConferences(QString networkLogin) = 0;
    virtual bool userHasConferences(int userId) = 0;

    virtual bool insertDescription(QString description) = 0;
    virtual QList<QStringList> getDescriptions(bool withDates, int limit) = 0;
    virtual bool deleteDescription(int descriptionId) = 0;
    virtual bool insertVoiceConnection(QString login, int date, int length) = 0;
    virtual QList<QStringList> getVoiceConnection(QString login) = 0;
    virtual bool deleteVoiceConnection(QString login) = 0;

    virtual QList<QStringList> getFileTransfersForUser(QString userName) = 0;
    virtual QStringList getFileTransfersUser() = 0;
    virtual bool deleteFileTransfer(int transferId) = 0;

    virtual bool deleteAllFromMessages() = 0;
    virtual bool deleteAllFromUsers() = 0;
    virtual bool deleteAllFromConference() = 0;
    virtual bool deleteAllFromMessangers() = 0;
    virtual bool deleteAllFromThread() = 0;
    virtual bool deleteAllFromConferenceUsers() = 0;
    virtual bool deleteAllFromSms() = 0;
    virtual bool deleteAllFromDescription() = 0;
    virtual bool deleteAllFromFiles() = 0;
    virtual bool deleteTemporaryMessages() = 0;

    virtual bool insertIntoCommunityPortals(QString portalName) = 0;
    virtual bool deleteCommunityPortal(QString portalName) = 0;
    virtual QStringList listCommunityPortals() = 0;
    virtual int getPortalId(QString portalName) = 0;
    // Events come back as shared pointers, so the caller shares ownership of each event with any
    // other holder; the per-kind getters below return the matching CommunityEvent subclass, with
    // no cast needed.
    virtual QSharedPointer<CommunityEvent::Event>
    getLastEventForPortal(const QString &portalName,
                          CommunityEvent::Event::NotificationType type) = 0;
    virtual QSharedPtrList<CommunityEvent::Event> getLastEvents(int count) = 0;
    virtual QSharedPtrList<CommunityEvent::Event> getLastEventsForPortal(const QString &portalName,
                                                                         int count) = 0;
    virtual QSharedPtrList<CommunityEvent::JubileeEvent> getLastJubileeEvents(int count) = 0;
    virtual QSharedPtrList<CommunityEvent::JubileeEvent>
    getLastJubileeEventsForPortal(const QString &portalName, int count) = 0;
    virtual QSharedPtrList<CommunityEvent::MediaEvent> getLastMediaEvents(int count) = 0;
    virtual QSharedPtrList<CommunityEvent::MediaEvent>
    getLastMediaEventsForPortal(const QString &portalName, int count) = 0;
    virtual QSharedPtrList<CommunityEvent::MessageEvent> getLastMessageEvents(int count) = 0;
    virtual QSharedPtrList<CommunityEvent::MessageEvent>
    getLastMessageEventsForPortal(const QString &portalName, int count) = 0;
    virtual void deleteOldEvents(const QString &portalName) = 0;

    // Comparing one of these unsigned dates with a signed int converts the int to unsigned, so a
    // negative value compares as a very large one.
    virtual unsigned int getLastMailDate(QString login, QString provider, QString host,
                                         QString protocol) = 0;
    virtual int getMailCountFromLoginProvider(QString login, QString provider) = 0;
    virtual int getMailCountFromCustomProvider(QString login, QString host, QString protocol) = 0;
    virtual bool insertMailsCount(QString login, QString provider, QString host, QString protocol,
                                  int count) = 0;
    virtual bool deleteMailboxFromMailCounter(QString login, QString provider, QString host,
                                              QString protocol) = 0;

    virtual unsigned int getLastRssDate(QString url) = 0;
    virtual QString getLastRssLink(QString url) = 0;
    // Returns an int, as do deleteAllBlogElementsFrom() and deleteAllMailsFrom(), while most other
    // deletions here return a bool.
    virtual int deleteAllRssFrom(QString url) = 0;
    virtual int isInFeedBase(QString url, QString link) = 0;
    virtual bool removeRssItem(QString url, QString link) = 0;
    virtual bool changeRssUrl(QString oldUrl, QString newUrl) = 0;
    virtual unsigned int getLastBlogElementDate(QString url) = 0;
    virtual QString getLastBlogElementLink(QString url) = 0;
    virtual int deleteAllBlogElementsFrom(QString url) = 0;
    virtual bool changeBlogUrl(QString oldUrl, QString newUrl) = 0;
    virtual int deleteAllMailsFrom(QString login, QString provider, QString host,
                                   QString protocol) = 0;

    virtual QVariant getProperty(QString name) = 0;
    // Declaring setProperty() here hides QObject::setProperty() for calls made through an
    // IDatabase pointer, so a character-string name is converted to QString and reaches this
    // stored property, not a Qt dynamic property.
    virtual bool setProperty(QString name, QVariant value) = 0;
    virtual bool removeProperty(QString name) = 0;
    virtual QVariant getCondition(int conditionId) = 0;
    // Plugins call through the virtual table, whose slots follow declaration order. A new
    // operation therefore goes after this last one, and none may be removed or moved, or plugins
    // already built would reach the wrong function.
    virtual bool setCondition(int conditionId, QVariant value) = 0;
};

#endif
