/*
 * Builds the contact list's web view with its list engine and loads the page file, resolved to an
 * absolute path under the data directory.
 */
#include "webtreeview.h"

#include <QDir>
#include <QUrl>

#include <baseutils.h>

WebTreeView::WebTreeView()
    : QWebView(nullptr)
    , treeView(this, QStringLiteral("treeview"))
{
    loadListPage(this, QStringLiteral("treeview.html"));
}

WebTreeView::~WebTreeView() = default;

void WebTreeView::loadListPage(QWebView *view, const QString &file)
{
    view->load(QUrl::fromLocalFile(QDir(BaseUtils::getDataDir()).absoluteFilePath(file)));
}
