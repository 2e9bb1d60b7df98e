/*
 * Strips a row's first description span before the conference view shows its markup, and returns
 * the markup untouched when either tag is missing.
 */
#include "conferenceembeddedtreeview.h"

#include "TreeView/webtreeitem.h"

ConferenceEmbeddedTreeView::ConferenceEmbeddedTreeView(QWebView *view, QString name)
    : EmbeddedTreeView(view, std::move(name))
{
}

ConferenceEmbeddedTreeView::~ConferenceEmbeddedTreeView() = default;

QString ConferenceEmbeddedTreeView::toXml(WebTreeItem *item)
{
    return withoutDescription(item->toXML());
}

QString ConferenceEmbeddedTreeView::withoutDescription(const QString &markup)
{
    static const QLatin1String opening("<span class='Description'>");
    static const QLatin1String closing("</span>");
    const int start = markup.indexOf(opening);
    if (start < 0)
        return markup;
    const int end = markup.indexOf(closing, start);
    if (end < 0)
        return markup;
    QString cut = markup;
    // Removes from the opening tag through the end of the closing tag. For example, with start 10
    // and the closing tag at 40, it removes 40 + 7 - 10 = 37 characters.
    cut.remove(start, end + closing.size() - start);
    return cut;
}
