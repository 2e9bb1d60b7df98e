#ifndef HOLLET_ETVEVENTLISTENER_H
#define HOLLET_ETVEVENTLISTENER_H

// The object a list page calls when something happens in it; each call comes out as the
// list view's signal of the same name.

#include <QObject>
#include <QString>

class EmbeddedTreeView;

class ETVEventListener : public QObject
{
    Q_OBJECT
public:
    explicit ETVEventListener(EmbeddedTreeView &view);

    // Every slot that takes an id emits nothing for an empty one.
public slots:
    void doubleClickHandler();
    void contextMenuHandler();
    // The page's single click is not reported.
    void singleClickHandler();
    void mouseOver(QString id);
    void mouseOut(QString id);
    void rowCollapsed(QString id);
    void rowExpanded(QString id);
    void barDrag(QString id);
    void imagesProtocolsDrag(QString id);
    void bookmarkDrag(QString id);
    void filterDrag(QString id);
    void accountImagesDrag(QString id);
    void nodeSelected(QString id);

private:
    EmbeddedTreeView &view;
};

#endif
