#ifndef HOLLET_CONFERENCEWEBTREEVIEW_H
#define HOLLET_CONFERENCEWEBTREEVIEW_H

// The conference list's web view: loads "conftreeview.html" from the data directory and
// carries the conference list view that drives it under the list name "treeview".

#include <QWebView>

#include "TreeView/conferenceembeddedtreeview.h"

// No meta-object of its own: it reports itself as a QWebView.
class ConferenceWebTreeView : public QWebView
{
public:
    ConferenceWebTreeView();
    // The list view, and with it every row it holds, goes before the web view.
    ~ConferenceWebTreeView() override;

    ConferenceEmbeddedTreeView treeView;
};

#endif
