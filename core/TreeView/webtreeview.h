#ifndef HOLLET_WEBTREEVIEW_H
#define HOLLET_WEBTREEVIEW_H

// The contact list's web view: loads "treeview.html" from the data directory and carries the
// list engine that drives it under the list name "treeview".

#include <QWebView>

#include "TreeView/embeddedtreeview.h"

class WebTreeView : public QWebView
{
public:
    WebTreeView();
    ~WebTreeView() override;

    EmbeddedTreeView treeView;
};

#endif
