/*
 * Builds a parentless web view whose list view is bound to it under "treeview". The list page
 * loads only after that member exists, so the list view's page-load connection is in place to
 * embed the list.
 */
#include "conferencewebtreeview.h"

#include "TreeView/webtreeview.h"

ConferenceWebTreeView::ConferenceWebTreeView()
    : QWebView(nullptr)
    , treeView(this, QStringLiteral("treeview"))
{
    WebTreeView::loadListPage(this, QStringLiteral("conftreeview.html"));
}

ConferenceWebTreeView::~ConferenceWebTreeView() = default;
