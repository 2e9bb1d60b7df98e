#ifndef HOLLET_GGCONTACTLISTPARSER_H
#define HOLLET_GGCONTACTLISTPARSER_H

// Imports a Gadu-Gadu contact-list export (text or XML form) on a thread of its own. Every
// step that reads or changes the contact list runs in the controller's (GUI) thread, in
// the order of the file, while the import thread waits for it.

#include <QPointer>
#include <QStringList>
#include <QThread>

class ContactsController;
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
    bool openFile(QFile &file) const;
    template <class F>
    bool inControllerThread(F step);

    QString fileName;
    QString accountId;
    QPointer<ContactsController> controller;
    int contactCount = 0;
    int groupCount = 0;
};

#endif
