/*
 * Keeps the message archive. Signals from the event hub arrive as archive calls, each checked
 * against flags that are reread from "userconfig.archive" whenever those settings change, and then
 * written to the shared Database. Private messages go into threads that a time gap splits. When
 * conversation archiving is off, messages are stored as temporary and removed when the archiver is
 * made or destroyed. The export walks every user's logins and threads, renders them as HTML table
 * rows in the data directory's page template, and writes the page through a QSaveFile.
 */
#include "archiver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>

#include <baseutils.h>
#include <htmlsanitizer.h>
#include <logline.h>

#include "ContactList/contact.h"
#include "ContactList/imcontactitem.h"
#include "Plugin/protocolplugin.h"
#include "database.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "settings.h"

namespace {

// The form of a contact item's id under which threads and logins are filed: scheme and
// address without a resource.
QString networkLoginOf(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("([^:]+://[^/]+)/?"));
    const QRegularExpressionMatch match = pattern.match(id);
    return match.hasMatch() ? match.captured(1) : id;
}

int secondsOf(const QDateTime &time)
{
    return int(Database::dateTimeToInt(time));
}

// The page template with every "{TITLE}" and "{ARCHIVE}" replaced in one pass: what is put
// in is never searched for a marker.
QString filledPage(const QString &page, const QString &title, const QString &archive)
{
    const QLatin1String titleMarker("{TITLE}");
    const QLatin1String archiveMarker("{ARCHIVE}");
    QString filled;
    filled.reserve(page.size() + title.size() + archive.size());
    int from = 0;
    // Only the template's '{' positions are searched. After a marker the search resumes right
    // after it in the template, never in the text that was put in.
    int at = page.indexOf(QLatin1Char('{'));
    while (at >= 0) {
        const QStringRef rest = page.midRef(at);
        const bool isTitle = rest.startsWith(titleMarker);
        // For "<h1>{TITLE}</h1>{X}{ARCHIVE}", the title goes in at 4 and copying resumes at 11.
        // "{X}" stays as text, and the archive goes in at 19, with copying resuming at 28.
        if (isTitle || rest.startsWith(archiveMarker)) {
            filled.append(page.midRef(from, at - from));
            filled += isTitle ? title : archive;
            from = at + (isTitle ? titleMarker.size() : archiveMarker.size());
            at = from;
        } else {
            // A '{' that begins no marker is copied later along with the text around it.
            ++at;
        }
        at = page.indexOf(QLatin1Char('{'), at);
    }
    // The text after the last marker, or the whole template when it has no marker.
    filled.append(page.midRef(from));
    return filled;
}

// Whether the file is written in place: what it has open is the file under its name itself,
// not a copy beside it that replaces the file once written whole.
bool writesInPlace(const QSaveFile *file)
{
    struct stat opened;
    struct stat named;
    // The same device and inode means the open handle is the named file; a failing stat call
    // counts as not in place.
    return fstat(file->handle(), &opened) == 0
        && stat(QFile::encodeName(file->fileName()).constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

Archiver::Archiver()
{
    // The flags are read before any signal is connected.
    onArchiveSettingsChanged();

    EventProxy *hub = EventProxyFactory::getInstance();
    connect(hub, &EventProxy::protocolMessage, this, &Archiver::archiveMessage);
    // Both message handlers take the same signal; archiveMessage leaves conference events to the
    // other handler.
    connect(hub, &EventProxy::protocolMessage, this, &Archiver::archiveConference);
    connect(hub, &EventProxy::sendSmsSignal, this, &Archiver::archiveSms);
    connect(hub, &EventProxy::clearArchive, this, &Archiver::clearArchive);
    connect(hub, &EventProxy::exportArchive, this,
            static_cast<void (Archiver::*)()>(&Archiver::exportFullArchive));
    connect(hub, &EventProxy::archiveSettingsChanged, this, &Archiver::onArchiveSettingsChanged);
    connect(hub, &EventProxy::protocolTransferStateChanged, this, &Archiver::archiveFile);
    connect(this, &Archiver::insertMessage, hub, &EventProxy::onInsertMessage);

    // Temporary messages left over from an earlier run are removed at start.
    if (Database::hasInstance())
        Database::getInstance()->deleteTemporaryMessages();
}

Archiver::~Archiver()
{
    LOG_DEBUG() << "~Archiver()";
    if (Database::hasInstance())
        Database::getInstance()->deleteTemporaryMessages();
    EventProxyFactory::getInstance()->disconnect(this);
}

void Archiver::onArchiveSettingsChanged()
{
    SettingsEntry archive = (*Settings::getInstance())[QStringLiteral("userconfig.archive")];
    enabled = archive[QStringLiteral("on")]->toBool();
    conversationEnabled = archive[QStringLiteral("conversation")]->toBool();
    conferenceEnabled = archive[QStringLiteral("conference")]->toBool();
    smsEnabled = archive[QStringLiteral("sms")]->toBool();
    descriptionEnabled = archive[QStringLiteral("description")]->toBool();
    fileEnabled = archive[QStringLiteral("file")]->toBool();
}

void Archiver::archiveMessage(ProtocolEvent::MessageEvent event)
{
    if (event.isSystem() || event.isConference())
        return;

    const QSharedPointer<ProtocolPlugin> source = event.getSource().toStrongRef();
    const QList<QSharedPointer<ImContactItem>> items =
        source ? source->findContactItemsByAlias(event.getAlias())
               : QList<QSharedPointer<ImContactItem>>();
    // Only the first contact item that matches the alias is used, and its plugin, not the event's
    // source, gives the protocol.
    const QSharedPointer<ImContactItem> item = items.value(0);
    const QSharedPointer<ProtocolPlugin> account = item ? item->getPlugin() : nullptr;
    const QSharedPointer<ImContactItem> sender = event.getSender();
    if (!account || !sender) {
        LOG_WARNING() << "!!! message of an unknown account or contact not archived"
                      << !source.isNull() << items.size() << !account.isNull() << !sender.isNull();
        return;
    }

    Database *database = Database::getInstance();
    const QString login = networkLoginOf(item->getId());
    const QString protocol = account->getProtocol();
    // A login for which getMessangerId answers -2 is first registered under the user named like
    // the contact. When getUserId also answers -2, that user is inserted first.
    if (database->getMessangerId(login, protocol) == -2) {
        const QSharedPointer<Contact> contact = item->getContact();
        if (!contact) {
            LOG_WARNING() << "!!! message of a contact item without a contact not archived";
            return;
        }
        int userId = database->getUserId(contact->getName());
        if (userId == -2)
            userId = database->insertUser(contact->getName());
        database->insertMessanger(userId, login, protocol);
    }

    // Read before the thread is chosen, because createArchiveThread compares the new message's
    // time with it.
    lastMessageDate = database->getMessageLatestDate(login);
    const int time = secondsOf(event.getTime());
    const int threadId = createArchiveThread(login, time);
    // With conversations or the whole archive switched off, the message is still stored, as
    // temporary, and insertMessage still fires.
    const bool temporary = !(conversationEnabled && enabled);
    database->insertMessage(threadId, time, sender->getId(), event.getContent(), temporary);
    emit insertMessage(threadId, event);
}

int Archiver::createArchiveThread(QString networkLogin, long time)
{
    const int timeout =
        (*Settings::getInstance())[QStringLiteral("userconfig.threadTimeOut.value")]->toInt();
    Database *database = Database::getInstance();
    // With a timeout of 600, a last message at 1000 and a new one at 1700, a new thread starts
    // (1600 < 1700); a message at 1500 goes into the login's last thread. The sum is taken in 64
    // bits, so a large timeout cannot overflow int.
    if (qint64(timeout) + lastMessageDate < qint64(time))
        return database->insertThread(int(time), networkLogin, true);
    return database->getThreadLast(networkLogin);
}

void Archiver::archiveSms(QString number, QString body)
{
    // Stored with the current time in seconds, not with a time taken from the message.
    if (smsEnabled && enabled)
        Database::getInstance()->insertSms(number, body,
                                           int(QDateTime::currentSecsSinceEpoch()));
}

void Archiver::archiveDescription(QString desc)
{
    if (descriptionEnabled && enabled)
        Database::getInstance()->insertDescription(desc);
}

void Archiver::archiveFile(ProtocolEvent::StateTransferEvent event)
{
    // Only the archived transfer state is recorded; every other state change of a transfer is
    // ignored.
    if (fileEnabled && enabled
        && event.getState() == ProtocolEvent::StateTransferEvent::TransferStateArchived)
        Database::getInstance()->insertFileTransfer(event);
}

void Archiver::clearArchive()
{
    Database *database = Database::getInstance();
    database->deleteAllFromConference();
    database->deleteAllFromUsers();
    database->deleteAllFromConferenceUsers();
    database->deleteAllFromMessages();
    database->deleteAllFromMessangers();
    database->deleteAllFromThread();
    database->deleteAllFromSms();
    database->deleteAllFromDescription();
    // The ids kept for running conferences are handed out again by the emptied table.
    forgetConferences();
}

// Export

void Archiver::exportFullArchive()
{
    exportFullArchive(false);
}

void Archiver::exportFullArchive(bool quiet)
{
    const QString profile = Settings::getInstance()->getProfile();
    // Null when the user cancels the file dialog. The file may also come back unopened, which is
    // checked next.
    QSaveFile *file = openExportFile(quiet);
    if (!file)
        return;
    if (!file->isOpen() || !file->isWritable()) {
        const QString fileName = file->fileName();
        const QString error = file->errorString();
        LOG_WARNING() << "!!! cannot write the export file" << fileName << error;
        delete file;
        // Deleted without commit, so nothing replaces the old file; a quiet export only logs the
        // failure.
        if (!quiet)
            showExportFailure(fileName, error);
        return;
    }

    Database *database = Database::getInstance();
    QList<QStringList> threads;
    const QList<QStringList> users = database->getUsers(false, true);
    for (const QStringList &user : users) {
        const QList<QStringList> messangers = database->getMessangers(user.value(0).toInt());
        for (const QStringList &messanger : messangers) {
            const QString login = messanger.value(1);
            // An empty login would read every thread of the archive.
            if (login.isEmpty())
                continue;
            const QList<QStringList> found = database->getThreads(login);
            for (QStringList thread : found) {
                // The login is appended to each thread row, and the section title takes its user
                // name from the row's third field.
                thread << login;
                threads << thread;
            }
        }
    }

    const QLocale locale = QLocale::system();
    const QString dateFormat = QStringLiteral("ddd dd MMM yyyy HH:mm:ss");
    const QString row = QStringLiteral("\t\t\t<tr class=\"%1\"><td>%2</td><td>%3</td><td>%4</td></tr>\n");
    QString body;
    for (const QStringList &thread : qAsConst(threads)) {
        const QList<QStringList> messages = database->getMessagesFromThread(thread.value(0).toInt());
        QString rows;
        for (const QStringList &message : messages) {
            // Rows whose fourth field reads "true" are left out of the export.
            if (message.value(3) == QLatin1String("true"))
                continue;
            const QDateTime date =
                QDateTime::fromSecsSinceEpoch(message.value(0).toLongLong(), Qt::LocalTime);
            // The sender is filed under its address without the resource.
            QString name = database->getUserName(networkLoginOf(message.value(2)));
            // A sender with no archived user name is shown as the profile.
            if (name.isEmpty())
                name = profile;
            // Rows of the profile get the class "in", and all others get "out".
            const QString rowClass = name == profile ? QStringLiteral("in") : QStringLiteral("out");
            // The name is escaped and the message body is sanitised, because both go into the page
            // as markup.
            rows += row.arg(rowClass, locale.toString(date, dateFormat),
                            BaseUtils::escapeHtmlString(name),
                            HtmlSanitizer::sanitize(message.value(1)));
        }
        // A thread with no rows left gets no section at all, not even a header.
        if (rows.isEmpty())
            continue;
        body += prepareExportHeader(tr("Rozmowa z %1").arg(database->getUserName(thread.value(2))));
        body += rows;
        body += QStringLiteral("\t\t</tbody></table>\n\n");
    }

    const QString fileName = file->fileName();
    QString error;
    // A null title makes closeExportFile use the default page title and take the body as it
    // stands.
    const bool written = closeExportFile(file, QString(), body, &error);
    // A quiet export tells the user neither of success nor of failure.
    if (quiet)
        return;
    if (written) {
        QMessageBox::information(nullptr, tr("Zakończono"), tr("Archiwum zostało zapisane."),
                                 QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    showExportFailure(fileName, error);
}

void Archiver::showExportFailure(const QString &fileName, const QString &error)
{
    // The file's name and the system's reason are shown as they are, never as markup.
    QMessageBox failed(QMessageBox::Warning, tr("Błąd"),
                       tr("Archiwum nie zostało zapisane do pliku %1: %2")
                           .arg(QDir::toNativeSeparators(fileName), error),
                       QMessageBox::Ok);
    failed.setTextFormat(Qt::PlainText);
    failed.exec();
}

QSaveFile *Archiver::openExportFile(bool quiet)
{
    // A quiet export writes untitled.html in the home directory without asking.
    QString name = QDir::homePath() + QStringLiteral("/untitled.html");
    if (!quiet) {
        name = QFileDialog::getSaveFileName(nullptr, tr("Zapisz archiwum"), name,
                                            tr("HTML (*.html)"));
        if (name.isEmpty())
            return nullptr;
    }
    auto *file = new QSaveFile(name);
    // A file the user may write in a folder where no new file may be made is written in
    // place; elsewhere the page replaces the file only once it is written whole.
    file->setDirectWriteFallback(true);
    // Unbuffered: a write that fails tells why at once, not only when the file is committed.
    file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Returned even when opening failed; the caller checks isOpen and owns the file.
    return file;
}

QString Archiver::prepareExportHeader(const QString &title)
{
    // Each thread section starts with this header and is closed by the caller with the table's
    // closing tags.
    return QStringLiteral("\t\t<h1>%1</h1>\n\n").arg(BaseUtils::escapeHtmlString(title))
        + QStringLiteral("\t\t<table><thead><tr><th>%1</th><th>%2</th><th width=\"70%\">%3</th>"
                         "</tr></thead>\n")
              .arg(tr("Data"), tr("Od"), tr("Treść"))
        + QStringLiteral("\t\t<tbody>\n");
}

bool Archiver::closeExportFile(QSaveFile *file, const QString &title, const QString &archive,
                               QString *error)
{
    QString pageTitle = title;
    QString content = archive;
    // Null and empty titles differ. Null gives the default title and no header, while an empty
    // title still adds a header section.
    if (title.isNull())
        pageTitle = tr("Eksport z archiwum");
    else
        content = prepareExportHeader(title) + archive;

    QFile templateFile(BaseUtils::getDataDir() + QStringLiteral("/export.html"));
    QString page;
    if (templateFile.open(QIODevice::ReadOnly)) {
        QByteArray bytes = templateFile.readAll();
        // Only the bytes before the first zero byte are taken as the template.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        page = QString::fromUtf8(bytes);
    } else {
        LOG_WARNING() << "!!! export template missing:" << templateFile.fileName();
    }
    templateFile.close();

    // Only the page title is escaped here; the content goes in unchanged.
    const QByteArray bytes =
        filledPage(page, BaseUtils::escapeHtmlString(pageTitle), content).toUtf8();
    // Written in place, the older file has already been cut short when it was opened.
    const bool inPlace = writesInPlace(file);
    // A short write is followed by one for the rest, which then fails with the reason. The
    // buffer is flushed here: commit() would not notice a flush that fails. A page not
    // written whole never replaces the file: without commit() the copy goes.
    qint64 done = 0;
    while (done < bytes.size()) {
        // A 10000-byte page written 4096 bytes at a time loops three times. A write that returns 0
        // or -1 stops the loop with done short of the size.
        const qint64 step = file->write(bytes.constData() + done, bytes.size() - done);
        if (step <= 0)
            break;
        done += step;
    }
    // Once a step fails, the && chain skips the steps after it, so commit never runs for a page
    // that was not written and flushed whole.
    const bool written = done == bytes.size() && file->flush() && file->commit();
    if (!written) {
        LOG_WARNING() << "!!! the export file was not written:" << file->fileName()
                      << file->errorString();
        if (error) {
            *error = file->errorString();
            // The user is also told that the file now holds an incomplete page, after a full stop
            // is added if the reason lacks one.
            if (inPlace) {
                if (!error->endsWith(QLatin1Char('.')))
                    *error += QLatin1Char('.');
                *error += QLatin1Char(' ') + tr("Plik zawiera teraz niepełną stronę.");
            }
        }
    }
    // The file is deleted on every path, whether committed or not.
    delete file;
    return written;
}
