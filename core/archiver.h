#ifndef HOLLET_ARCHIVER_H
#define HOLLET_ARCHIVER_H

// Writes what the event hub relays into the profile's archive: one-to-one messages in
// conversation threads, conferences, SMS, descriptions and file transfers; exports the
// one-to-one conversations as one HTML page.

#include <QObject>
#include <QString>

#include "Protocol/pmessageevent.h"
#include "Protocol/pstatetransferevent.h"

class QSaveFile;

class Archiver : public QObject
{
    Q_OBJECT
public:
    Archiver();
    ~Archiver() override;

    // Null when the user chose no file; otherwise a file the caller owns, opened for
    // writing when that succeeded. The page replaces the file only once it is written whole,
    // except for a file in a folder where the user may make no new file: that one is written
    // in place.
    static QSaveFile *openExportFile(bool quiet);
    // Fills the page template with the title (plain text; null for the default one) and
    // the archive markup, writes it to the file and destroys the file object. False, logged
    // and with the reason in error when given, when the page could not be written whole: the
    // file then stays as it was, or absent, unless it was opened to be written in place; the
    // error then also says that the file now holds an incomplete page.
    static bool closeExportFile(QSaveFile *file, const QString &title, const QString &archive,
                                QString *error = nullptr);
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
    // The box that tells the user the export was not written, and why.
    static void showExportFailure(const QString &fileName, const QString &error);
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
