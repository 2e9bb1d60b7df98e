#ifndef HOLLET_MENUACTION_H
#define HOLLET_MENUACTION_H

// A menu entry that stands for one contact item: choosing it hands the item on. It keeps
// the item alive as long as the entry lives.

#include <QAction>
#include <QSharedPointer>

class ContactItem;

class MenuAction : public QAction
{
    Q_OBJECT
public:
    MenuAction(const QString &text, const QSharedPointer<ContactItem> &item, QObject *parent);
    ~MenuAction() override;

    QSharedPointer<ContactItem> getItem() const;

signals:
    void triggered(QSharedPointer<ContactItem> item);

public slots:
    // Emits the item; connected to the entry's own triggered().
    void onTriggered();

private:
    QSharedPointer<ContactItem> item;
};

#endif
