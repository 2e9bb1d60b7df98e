/*
 * Passes events from a list page to the EmbeddedTreeView it was built with, each as that view's
 * signal. Mouse over and out wrap the id in a WebNodeIter, while the other id slots pass the
 * string on. Filter and account image drags log the id before anything else.
 */
#include "etveventlistener.h"

#include <logline.h>

#include "TreeView/embeddedtreeview.h"

// The view is held by reference, so it has to outlive this listener.
ETVEventListener::ETVEventListener(EmbeddedTreeView &view)
    : view(view)
{
}

void ETVEventListener::doubleClickHandler()
{
    emit view.doubleClicked();
}

void ETVEventListener::contextMenuHandler()
{
    emit view.contextMenu();
}

void ETVEventListener::singleClickHandler()
{
}

void ETVEventListener::mouseOver(QString id)
{
    // The page's id string becomes a WebNodeIter for the view's signal.
    if (!id.isEmpty())
        emit view.mouseOver(WebNodeIter(id));
}

void ETVEventListener::mouseOut(QString id)
{
    if (!id.isEmpty())
        emit view.mouseOut(WebNodeIter(id));
}

void ETVEventListener::rowCollapsed(QString id)
{
    if (!id.isEmpty())
        emit view.rowCollapsed(id);
}

void ETVEventListener::rowExpanded(QString id)
{
    if (!id.isEmpty())
        emit view.rowExpanded(id);
}

void ETVEventListener::barDrag(QString id)
{
    if (!id.isEmpty())
        emit view.barDrag(id);
}

void ETVEventListener::imagesProtocolsDrag(QString id)
{
    if (!id.isEmpty())
        emit view.imagesProtocolsDrag(id);
}

void ETVEventListener::bookmarkDrag(QString id)
{
    if (!id.isEmpty())
        emit view.bookmarkDrag(id);
}

void ETVEventListener::filterDrag(QString id)
{
    // Logged before the empty check, so an empty id is logged too, though no signal follows.
    LOG_DEBUG() << "filter drag:" << id;
    if (!id.isEmpty())
        emit view.filterDrag(id);
}

void ETVEventListener::accountImagesDrag(QString id)
{
    LOG_DEBUG() << "account images drag:" << id;
    if (!id.isEmpty())
        emit view.accountImagesDrag(id);
}

void ETVEventListener::nodeSelected(QString id)
{
    if (!id.isEmpty())
        emit view.nodeSelected(id);
}
