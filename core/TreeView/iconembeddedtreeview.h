#ifndef HOLLET_ICONEMBEDDEDTREEVIEW_H
#define HOLLET_ICONEMBEDDEDTREEVIEW_H

// A list view handed the icon-name handler: it sends each row's own markup and, while it has
// a handler, remembers per row the markup the row made and the markup sent for it.

#include <QHash>
#include <QString>

#include "TreeView/embeddedtreeview.h"

class IconHandler;

class IconEmbeddedTreeView : public EmbeddedTreeView
{
    Q_OBJECT
public:
    // The handler is borrowed and may be null.
    IconEmbeddedTreeView(QWebView *view, QString name, IconHandler *handler);
    // Frees the remembered texts; the handler stays.
    ~IconEmbeddedTreeView() override;

    QString toXml(WebTreeItem *item) override;

private:
    IconHandler *const iconHandler;
    // By row identity; entries stay until the view goes, also for rows removed or deleted.
    QHash<WebTreeItem *, QString> lastRowXml;
    QHash<WebTreeItem *, QString> sentRowXml;
};

#endif
