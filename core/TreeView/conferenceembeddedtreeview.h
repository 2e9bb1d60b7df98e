#ifndef HOLLET_CONFERENCEEMBEDDEDTREEVIEW_H
#define HOLLET_CONFERENCEEMBEDDEDTREEVIEW_H

// The conference list's view: a row's markup reaches the page without its first
// description element.

#include "TreeView/embeddedtreeview.h"

// No meta-object of its own: it reports itself as an EmbeddedTreeView.
class ConferenceEmbeddedTreeView : public EmbeddedTreeView
{
public:
    ConferenceEmbeddedTreeView(QWebView *view, QString name);
    ~ConferenceEmbeddedTreeView() override;

    QString toXml(WebTreeItem *item) override;

    // The markup without its first "<span class='Description'>" element, up to the first
    // "</span>" behind it; an element without one is left as it is.
    static QString withoutDescription(const QString &markup);
};

#endif
