#ifndef HOLLET_GGCONTACTLISTPARSER_H
#define HOLLET_GGCONTACTLISTPARSER_H

// Imports a Gadu-Gadu contact-list export (text or XML form) on a thread of its own. The
// import thread reads the file and makes the new contacts; every step that reads or changes
// the contact list runs in the controller's (GUI) thread, in the order of the file.

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QThread>
#include <QWeakPointer>

#include "tripqueue.h"

class ContactsController;
class Group;
class MetaContact;
class QFile;

class GGContactListParser : public QThread
{
    Q_OBJECT
public:
    // Without a controller the process-wide one is used; either way it is obtained here,
    // in the creating (GUI) thread.
    GGContactListParser(const QString &fileName, const QString &accountId,
                        ContactsController *controller = nullptr);
    ~GGContactListParser() override;

    int getContactCount() const { return contactCount; }
    int getGroupCount() const { return groupCount; }

    bool getTxtVersion();
    bool getXmlVersion();
    bool addGroup(const QString &name);
    bool addItem(const QString &displayName, const QString &number, const QString &firstName,
                 const QString &lastName, const QStringList &groups, const QString &avatarUrl);

signals:
    void finished(bool ok);

protected:
    void run() override;

private:
    // What the import knows of the listed contacts: read once from the controller, then
    // kept up to date with the import's own contacts by the import thread alone, so that no
    // step walks the whole list.
    struct ContactIndex
    {
        bool built = false;
        QSet<QString> names;
        // Per display name: the next counter worth trying for "name (counter)"; every lower
        // one is taken.
        QHash<QString, int> nextCounter;
        // Per login: whether the first listed meta contact with that login is internal.
        QHash<QString, bool> loginInternal;
    };

    bool openFile(QFile &file) const;
    template <class F>
    bool inControllerThread(F step);

    // The contact step in two halves. The first runs in the import's thread: it checks the
    // number, picks the name and makes the new objects, which nobody sees yet (null when the
    // step refuses the contact). The second runs in the controller's thread and lists them.
    QSharedPointer<MetaContact> makeContact(const QString &displayName, const QString &number,
                                            const QString &firstName, const QString &lastName);
    bool listContact(const QSharedPointer<MetaContact> &meta, const QStringList &groupNames);
    // Reads the listed contacts, with room for the given number of new ones.
    void buildContactIndex(int newContacts);
    // The first free name for the display name, taken at once for the new contact.
    QString uniqueName(const QString &displayName);

    // These run in the controller's thread.
    bool groupStep(const QString &name);
    void buildGroupIndex();

    QString fileName;
    QString accountId;
    QPointer<ContactsController> controller;
    int contactCount = 0;
    int groupCount = 0;
    ContactIndex contactIndex;
    // Per name: the first listed group of that name; the controller's thread alone uses it.
    bool groupsIndexed = false;
    QHash<QString, QWeakPointer<Group>> groups;
    // Steps for the controller's thread, run there in file order while the import reads on.
    TripQueue steps;
};

#endif
