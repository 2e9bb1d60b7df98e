#ifndef HOLLET_CONTACTSLOADER_H
#define HOLLET_CONTACTSLOADER_H

// Keeps the contact list on disk: reads "contacts.xml" (or its backup) at start-up and
// writes the controller's whole list back after changes, periodically and at shut-down.

#include <functional>

#include <QDomDocument>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

class AddressContactItem;
class Contact;
class ContactItem;
class ContactsController;
class Group;
class ImContactItem;
class MetaContact;
class PhoneContactItem;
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

    void migrate();
    bool loadDocumentContentFromFile(QString path);
    void parseXML(QList<QSharedPointer<Group> > &groups, QList<QSharedPointer<Contact> > &contacts);
    // The document save() writes for these lists.
    QDomDocument buildDocument(const QList<QSharedPointer<Group> > &groups,
                               const QList<QSharedPointer<Contact> > &contacts);

    void saveContact(QDomDocument &document, QDomElement &parent, QSharedPointer<Contact> contact);
    void saveContact(QDomDocument &document, QDomElement &parent, QSharedPointer<Group> group);
    void saveContact(QDomDocument &document, QDomElement &parent, QSharedPointer<MetaContact> contact);
    void saveContact(QDomDocument &document, QDomElement &parent, QSharedPointer<SingleContact> contact);
    void saveContact(QDomDocument &document, QDomElement &parent,
                     QSharedPointer<RoomSingleContact> contact);

    void loadContact(QDomElement &element, QSharedPointer<Contact> &contact,
                     QList<QSharedPointer<Group> > &groups);
    void loadContact(QDomElement &element, QSharedPointer<Group> &group,
                     QList<QSharedPointer<Group> > &groups);
    void loadContact(QDomElement &element, QSharedPointer<MetaContact> &contact,
                     QList<QSharedPointer<Group> > &groups);
    void loadContact(QDomElement &element, QSharedPointer<SingleContact> &contact,
                     QList<QSharedPointer<Group> > &groups);
    void loadContact(QDomElement &element, QSharedPointer<RoomSingleContact> &contact,
                     QList<QSharedPointer<Group> > &groups);

    void saveContactItem(QDomDocument &document, QDomElement &parent, QSharedPointer<ContactItem> item);
    void saveContactItem(QDomDocument &document, QDomElement &parent,
                         QSharedPointer<RoomContactItem> item);
    void saveContactItem(QDomDocument &document, QDomElement &parent,
                         QSharedPointer<PhoneContactItem> item);
    void saveContactItem(QDomDocument &document, QDomElement &parent,
                         QSharedPointer<AddressContactItem> item);
    void saveContactItem(QDomDocument &document, QDomElement &parent, QSharedPointer<ImContactItem> item);

    void loadContactItem(QDomElement &element, QSharedPointer<ContactItem> &item);
    void loadContactItem(QDomElement &element, QSharedPointer<RoomContactItem> &item);
    void loadContactItem(QDomElement &element, QSharedPointer<PhoneContactItem> &item);
    void loadContactItem(QDomElement &element, QSharedPointer<AddressContactItem> &item);
    void loadContactItem(QDomElement &element, QSharedPointer<ImContactItem> &item);

public slots:
    bool load();
    bool save();
    bool minorChanges();
    bool majorChanges();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    ContactsController *controller() const;
    bool writeListFiles(const QByteArray &content);
    template <class T>
    void loadSingle(QDomElement &element, QSharedPointer<T> &contact,
                    QList<QSharedPointer<Group> > &groups);
    void saveSingle(QDomDocument &document, QDomElement &parent, const QString &tag,
                    const QSharedPointer<SingleContact> &contact);
    QDomElement saveCommon(QDomDocument &document, const QString &tag,
                           const QSharedPointer<Contact> &contact);
    void loadCommon(QDomElement &element, const QSharedPointer<Contact> &contact,
                    const QList<QSharedPointer<Group> > &groups);

    QString directory;
    QString fileName;
    QString backupFileName;
    QDomDocument document;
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

// Brings a version-0 document up to version 1.
void migrateFrom0(QDomDocument &document);

#endif
