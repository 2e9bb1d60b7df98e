#include "webtreeview.h"

#include <QDir>
#include <QUrl>

#include <baseutils.h>

WebTreeView::WebTreeView()
    : QWebView(nullptr)
    , treeView(this, QStringLiteral("treeview"))
{
    load(QUrl::fromLocalFile(QDir(BaseUtils::getDataDir()).absoluteFilePath(QStringLiteral("treeview.html"))));
}

WebTreeView::~WebTreeView() = default;
