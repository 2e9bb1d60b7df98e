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

    // Prepares a list web view's page the one way every list web view has it, then starts
    // loading the page file of the data directory.
    static void loadListPage(QWebView *view, const QString &file);
};

#endif
