#ifndef HOLLET_ARCHIVER_H
#define HOLLET_ARCHIVER_H

// Writes what the event hub relays into the profile's archive: one-to-one messages in
// conversation threads, conferences, SMS, descriptions and file transfers; exports the
// one-to-one conversations as one HTML page.

#include <QObject>
#include <QString>

#include "Protocol/pmessageevent.h"
#include "Protocol/pstatetransferevent.h"

class QFile;

class Archiver : public QObject
{
    Q_OBJECT
public:
    Archiver();
    ~Archiver() override;

    // Null when the user chose no file; otherwise a file the caller owns, opened for
    // writing when that succeeded.
    static QFile *openExportFile(bool quiet);
    // Fills the page template with the title (plain text; null for the default one) and
    // the archive markup, writes it to the file and destroys the file object. False, and
    // logged, when the page could not be written whole.
    static bool closeExportFile(QFile *file, const QString &title, const QString &archive);
    // The heading and table head for a title given as plain text.
    static QString prepareExportHeader(const QString &title);

signals:
    void insertMessage(int threadId, ProtocolEvent::MessageEvent event);

public slots:
    void exportFullArchive(bool quiet);
    void exportFullArchive();

private slots:
    void archiveMessage(ProtocolEvent::MessageEvent event);
    void archiveConference(ProtocolEvent::MessageEvent event);
    void archiveSms(QString number, QString body);
    void archiveFile(ProtocolEvent::StateTransferEvent event);
    void archiveDescription(QString desc);
    void clearArchive();
    void onArchiveSettingsChanged();

private:
    int createArchiveThread(QString networkLogin, long time);
    // Drops the conference ids and participants kept per alias.
    static void forgetConferences();

    int lastMessageDate = 0;
    bool enabled = false;
    bool conversationEnabled = false;
    bool conferenceEnabled = false;
    bool smsEnabled = false;
    bool descriptionEnabled = false;
    bool fileEnabled = false;
};

#endif
