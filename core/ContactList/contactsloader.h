#ifndef HOLLET_CONTACTSLOADER_H
#define HOLLET_CONTACTSLOADER_H

// Keeps the contact list on disk: reads "contacts.xml" (or its backup) at start-up and
// writes the controller's whole list back after changes, periodically and at shut-down.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

class AddressContactItem;
class Contact;
class ContactItem;
class ContactsController;
class Group;
class ImContactItem;
class QIODevice;
class MetaContact;
class PhoneContactItem;
class QXmlStreamReader;
class QXmlStreamWriter;
class RoomContactItem;
class RoomSingleContact;
class SingleContact;

class ContactsLoader : public QObject
{
    Q_OBJECT
public:
    // Works in the open profile's directory for the process-wide controller.
    explicit ContactsLoader(QObject *parent = nullptr);
    // Works in the given directory; without a controller, for the process-wide one.
    ContactsLoader(const QString &directory, ContactsController *controller,
                   QObject *parent = nullptr);
    ~ContactsLoader() override;

    static ContactsLoader *getInstance();
    static bool hasInstance();
    static void deleteInstance();

    QString getDirectory() const { return directory; }
    void createFile();
    // Replaces the box that tells the user that neither file could be read.
    void setLoadFailureNotice(std::function<void()> notice);

    // Brings the contacts read from a document of the given version up to the current one;
    // the version of an earlier load in this process counts instead, if there was one.
    void migrate(int documentVersion, const QList<QSharedPointer<Contact> > &contacts);
    // Reads one list file into the two lists and tells the document's version; false, with
    // a log line, when the file cannot be read or parsed.
    bool loadDocumentContentFromFile(const QString &path, QList<QSharedPointer<Group> > &groups,
                                     QList<QSharedPointer<Contact> > &contacts, int *version);
    // Fills the two lists from a whole document; false, with the lists empty and the
    // parser's message in *error, when the document is not well-formed.
    bool parseXML(QIODevice &document, QList<QSharedPointer<Group> > &groups,
                  QList<QSharedPointer<Contact> > &contacts, int *version, QString *error);
    // The document save() writes for these lists.
    QByteArray buildDocument(const QList<QSharedPointer<Group> > &groups,
                             const QList<QSharedPointer<Contact> > &contacts);
    // Replaces "contacts.xml" and its backup with the content, only once it parses.
    bool writeListFiles(const QByteArray &content);

    // The writers append one element at the writer's position. The readers start on the
    // element's start tag and read up to its end tag, whatever they make of it.
    void saveContact(QXmlStreamWriter &xml, QSharedPointer<Contact> contact);
    void saveContact(QXmlStreamWriter &xml, QSharedPointer<Group> group);
    void saveContact(QXmlStreamWriter &xml, QSharedPointer<MetaContact> contact);
    void saveContact(QXmlStreamWriter &xml, QSharedPointer<SingleContact> contact);
    void saveContact(QXmlStreamWriter &xml, QSharedPointer<RoomSingleContact> contact);

    void loadContact(QXmlStreamReader &xml, QSharedPointer<Contact> &contact,
                     QList<QSharedPointer<Group> > &groups);
    void loadContact(QXmlStreamReader &xml, QSharedPointer<Group> &group,
                     QList<QSharedPointer<Group> > &groups);
    void loadContact(QXmlStreamReader &xml, QSharedPointer<MetaContact> &contact,
                     QList<QSharedPointer<Group> > &groups);
    void loadContact(QXmlStreamReader &xml, QSharedPointer<SingleContact> &contact,
                     QList<QSharedPointer<Group> > &groups);
    void loadContact(QXmlStreamReader &xml, QSharedPointer<RoomSingleContact> &contact,
                     QList<QSharedPointer<Group> > &groups);

    void saveContactItem(QXmlStreamWriter &xml, QSharedPointer<ContactItem> item);
    void saveContactItem(QXmlStreamWriter &xml, QSharedPointer<RoomContactItem> item);
    void saveContactItem(QXmlStreamWriter &xml, QSharedPointer<PhoneContactItem> item);
    void saveContactItem(QXmlStreamWriter &xml, QSharedPointer<AddressContactItem> item);
    void saveContactItem(QXmlStreamWriter &xml, QSharedPointer<ImContactItem> item);

    void loadContactItem(QXmlStreamReader &xml, QSharedPointer<ContactItem> &item);
    void loadContactItem(QXmlStreamReader &xml, QSharedPointer<RoomContactItem> &item);
    void loadContactItem(QXmlStreamReader &xml, QSharedPointer<PhoneContactItem> &item);
    void loadContactItem(QXmlStreamReader &xml, QSharedPointer<AddressContactItem> &item);
    void loadContactItem(QXmlStreamReader &xml, QSharedPointer<ImContactItem> &item);

public slots:
    bool load();
    bool save();
    bool minorChanges();
    bool majorChanges();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    ContactsController *controller() const;
    template <class T>
    void loadSingle(QXmlStreamReader &xml, QSharedPointer<T> &contact,
                    QList<QSharedPointer<Group> > &groups);
    void saveSingle(QXmlStreamWriter &xml, const QString &tag,
                    const QSharedPointer<SingleContact> &contact);
    void saveCommon(QXmlStreamWriter &xml, const QString &tag,
                    const QSharedPointer<Contact> &contact);
    void loadContactsSection(QXmlStreamReader &xml, QList<QSharedPointer<Group> > &groups,
                             QList<QSharedPointer<Contact> > &contacts);

    QString directory;
    QString fileName;
    QString backupFileName;
    // The size of the list last read or written: the next document's buffer is made that
    // large at once.
    int lastDocumentSize = 0;
    bool dirty = false;
    int timerId = 0;
    // Saves wait until a list was loaded or the default list made.
    bool listReady = false;
    bool migratedSavePending = false;
    bool boundToController = false;
    QPointer<ContactsController> ownController;
    std::function<void()> loadFailureNotice;

    static QPointer<ContactsLoader> instance;
};

// Brings contacts read from a version-0 document up to version 1: the account domains in
// meta contacts and their messenger items, the chat server in room contacts.
void migrateFrom0(const QList<QSharedPointer<Contact> > &contacts);

#endif
