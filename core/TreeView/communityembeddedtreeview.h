#ifndef HOLLET_COMMUNITYEMBEDDEDTREEVIEW_H
#define HOLLET_COMMUNITYEMBEDDEDTREEVIEW_H

// The community list's view: rows carry the portals' text escaped, and a few escaped
// formatting tags (b, i, em, html, br) and web images in it are turned back into markup.

#include "TreeView/embeddedtreeview.h"

class CommunityEmbeddedTreeView : public EmbeddedTreeView
{
    Q_OBJECT
public:
    CommunityEmbeddedTreeView(QWebView *view, QString name);
    ~CommunityEmbeddedTreeView() override;

    QString toXml(WebTreeItem *item) override;

    // The markup with the allowed escaped tags restored: bare tags only, and an image only
    // when its source is an http or https address that holds no markup or quotes.
    static QString restoreTags(const QString &markup);
};

#endif
