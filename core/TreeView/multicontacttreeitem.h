#ifndef HOLLET_MULTICONTACTTREEITEM_H
#define HOLLET_MULTICONTACTTREEITEM_H

// The row that stands for several contact rows selected together: no list shows it, the
// host owns it. Its menu deletes them together or starts one conference with them.

#include <QList>

#include "TreeView/webtreeitem.h"

class MultiContactTreeItem : public WebTreeItem
{
    Q_OBJECT
public:
    // Keeps the selected rows without owning or watching them.
    explicit MultiContactTreeItem(QList<WebTreeItem *> selection);
    ~MultiContactTreeItem() override;

    void doubleClick(WebTreeActionHelper *helper) override;
    void handleLink(WebTreeActionHelper *helper, QString action, QString argument) override;
    // A menu only for meta-contact rows alone or single rows alone without a room.
    void createContextMenu() override;
    // Empty: the row is never drawn.
    QString toXML() override;

    virtual void createContextMenuForAbstractContact();
    virtual void createContextMenuForMetaContact();
    virtual void createContextMenuForSingleContact();

public slots:
    // Starts one conference on an account every selected contact has an item on; asks which
    // when there are several, warns when there is none.
    void actionConference();
    // Hands every meta contact, or every single row's protocol item, to the helper.
    void actionDelete();

private:
    void buildSelectionMenu();

    const QList<WebTreeItem *> selection;
};

#endif
