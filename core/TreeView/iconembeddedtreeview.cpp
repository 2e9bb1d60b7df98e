/*
 * Sends each row's own markup. With a handler, it caches the row's last markup and the sent markup
 * by row pointer, and answers unchanged markup from the cache.
 */
#include "iconembeddedtreeview.h"

#include "TreeView/webtreeitem.h"

IconEmbeddedTreeView::IconEmbeddedTreeView(QWebView *view, QString name, IconHandler *handler)
    : EmbeddedTreeView(view, std::move(name))
    , iconHandler(handler)
{
}

IconEmbeddedTreeView::~IconEmbeddedTreeView() = default;

QString IconEmbeddedTreeView::toXml(WebTreeItem *item)
{
    const QString markup = item->toXML();
    // Without a handler nothing is cached.
    if (!iconHandler)
        return markup;
    const auto last = lastRowXml.constFind(item);
    if (last != lastRowXml.cend() && *last == markup)
        return sentRowXml.value(item);
    lastRowXml.insert(item, markup);
    sentRowXml.insert(item, markup);
    return markup;
}
