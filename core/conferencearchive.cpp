// The archiver's conference part: conferences per alias, their participants and messages.

#include "archiver.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QRegExp>
#include <QStringList>

#include <logline.h>

#include "ContactList/contact.h"
#include "ContactList/imcontactitem.h"
#include "Plugin/protocolplugin.h"
#include "database.h"
#include "settings.h"

namespace {

// Per alias: the conference row being filled (0 until the next participant makes one) and
// the logins already recorded in it. Shared by every archiver; the ids belong to the one
// database they were made in.
struct ConferenceTables
{
    QHash<QString, int> ids;
    QHash<QString, QStringList> logins;
    QPointer<Database> database;

    void clear()
    {
        ids.clear();
        logins.clear();
    }
};

ConferenceTables &conferenceTables()
{
    static ConferenceTables tables;
    return tables;
}

} // namespace

void Archiver::forgetConferences()
{
    conferenceTables().clear();
}

void Archiver::archiveConference(ProtocolEvent::MessageEvent event)
{
    if (event.isChat() || event.isRemoveUser())
        return;

    // Ids of another database (or of an archive cleared since) would file messages into
    // whichever conference gets that id next.
    ConferenceTables &tables = conferenceTables();
    if (tables.database != Database::getInstance()) {
        tables.clear();
        tables.database = Database::getInstance();
    }
    QHash<QString, int> &conferenceIds = tables.ids;
    QHash<QString, QStringList> &conferenceLogins = tables.logins;

    const QSharedPointer<ProtocolPlugin> account = event.getSource().toStrongRef();
    if (!account) {
        LOG_WARNING() << "!!! conference message of an account that is gone not archived";
        return;
    }
    const QString protocol = account->getProtocol();
    const QString lowered = protocol.toLower();
    if (lowered == QLatin1String("voradavazi") || lowered == QLatin1String("irc"))
        return;

    const QString alias = event.getAlias();
    if (event.isConference() && event.isBeginConversation()) {
        conferenceIds[alias] = 0;
        conferenceLogins[alias].clear();
    }

    const QSharedPointer<ImContactItem> sender = event.getSender();
    const QSharedPointer<Contact> contact = sender ? sender->getContact() : nullptr;
    if (sender && !contact && event.isConference()) {
        LOG_WARNING() << "!!! conference participant without a contact not archived";
        return;
    }

    if (event.isSystem() && event.isConference() && sender) {
        const int now = int(QDateTime::currentSecsSinceEpoch());
        QString login = sender->getId();
        QString name = contact->getName();
        QRegExp resource(QStringLiteral("(.+@.+)/.+$"));
        if (resource.indexIn(login) == 0)
            login = resource.cap(1);
        // The account id starting with the login means the participant is the user; the
        // login is compared as text, never read as a pattern.
        if (event.getAccountId().startsWith(login)) {
            name = Settings::getInstance()->getProfile();
            login = event.getAccountId();
        }

        if (conferenceIds[alias] == 0)
            conferenceIds[alias] =
                Database::getInstance()->insertConference(alias, protocol, now, false);
        const int conferenceId = conferenceIds[alias];

        int userId = Database::getInstance()->getMessangerId(login, protocol);
        if (userId == -2) {
            int user = Database::getInstance()->getUserId(name);
            if (user == -2)
                user = Database::getInstance()->insertUser(name);
            Database::getInstance()->insertMessanger(user, login, protocol);
            userId = Database::getInstance()->getMessangerId(login, protocol);
        }

        QStringList &logins = conferenceLogins[alias];
        if (!logins.contains(login)) {
            Database::getInstance()->insertConferenceUser(conferenceId, userId);
            logins << login;
        }
    }

    if (!event.isSystem() && event.isConference() && sender && !event.getContent().isEmpty()) {
        const int senderId =
            event.isIncoming() ? Database::getInstance()->getUserId(contact->getName()) : -1;
        const bool temporary = !(enabled && conferenceEnabled);
        Database::getInstance()->insertConferenceMessage(
            conferenceIds[alias], senderId, event.getContent(),
            long(Database::dateTimeToInt(event.getTime())), temporary);
    }
}
