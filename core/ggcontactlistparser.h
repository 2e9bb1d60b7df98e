#ifndef HOLLET_GGCONTACTLISTPARSER_H
#define HOLLET_GGCONTACTLISTPARSER_H

// Imports a Gadu-Gadu contact-list export (text or XML form) on a thread of its own. Every
// step that reads or changes the contact list runs in the controller's (GUI) thread, in
// the order of the file, while the import thread waits for it.

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QWeakPointer>

#include <functional>

class ContactsController;
class Group;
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
    // What the import needs to know of the list, read once from the controller and kept up
    // to date with the import's own additions, so that no step walks the whole list.
    struct Index
    {
        bool built = false;
        QSet<QString> contactNames;
        // Per display name: the next counter worth trying for "name (counter)"; every lower
        // one is taken.
        QHash<QString, int> nextCounter;
        // Per login: whether the first listed meta contact with that login is internal.
        QHash<QString, bool> loginInternal;
        // Per name: the first listed group of that name.
        QHash<QString, QWeakPointer<Group>> groups;
    };

    bool openFile(QFile &file) const;
    template <class F>
    bool inControllerThread(F step);
    // Steps wait here and go to the controller's thread together, in file order, while
    // the import waits for them.
    void queueStep(std::function<void()> step);
    void runQueuedSteps();

    // These run in the controller's thread.
    bool groupStep(const QString &name);
    bool contactStep(const QString &displayName, const QString &number,
                     const QString &firstName, const QString &lastName,
                     const QStringList &groups);
    void buildIndex();
    QString uniqueName(const QString &displayName);

    QString fileName;
    QString accountId;
    QPointer<ContactsController> controller;
    int contactCount = 0;
    int groupCount = 0;
    Index index;
    QList<std::function<void()>> queuedSteps;
};

#endif
