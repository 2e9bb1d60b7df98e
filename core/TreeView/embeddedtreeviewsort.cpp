// Sorted insertion: every row joins the row list at the place its class's pass finds.

#include "embeddedtreeview.h"

#include <iterator>

#include "TreeView/communityitem.h"
#include "TreeView/grouptreeitem.h"
#include "TreeView/messagegroup.h"
#include "TreeView/messageitem.h"
#include "TreeView/webtreeitem.h"

namespace {

enum class PassKind {
    // Compares with every listed child row of the class, whatever its parent.
    Rows,
    // Moves within the leading run of root rows of the class.
    Groups,
};

struct SortPass
{
    const QMetaObject *rowClass;
    PassKind kind;
    // Whether the added row (left) goes before the listed one.
    bool (*before)(const WebTreeItem &added, const WebTreeItem &listed);
};

template <class Row>
bool ordersBefore(const WebTreeItem &added, const WebTreeItem &listed)
{
    return static_cast<const Row &>(added) < static_cast<const Row &>(listed);
}

// A row goes through the passes of the classes it belongs to, in this order; the first pass
// that finds a place ends the insertion. The order of the passes:
//   1 single-contact rows, 2 contact rows, 3 community rows, 4 mail rows,
//   5 feed entry rows, 6 blog entry rows, 7 contact group rows, 8 account headers.
const SortPass sortPasses[] = {
    // 1, 2: the contact rows' own passes.
    {&CommunityItem::staticMetaObject, PassKind::Rows, &ordersBefore<CommunityItem>},
    {&MessageItem::staticMetaObject, PassKind::Rows, &ordersBefore<MessageItem>},
    // 5, 6: the entry rows' passes.
    {&GroupTreeItem::staticMetaObject, PassKind::Groups, &ordersBefore<GroupTreeItem>},
    {&MessageGroup::staticMetaObject, PassKind::Groups, &ordersBefore<MessageGroup>},
};

bool belongsTo(const WebTreeItem &item, const SortPass &pass)
{
    return item.metaObject()->inherits(pass.rowClass);
}

} // namespace

void EmbeddedTreeView::appendSorted(WebTreeItem *item)
{
    if (!item || rows.contains(item))
        return;
    for (int pass = 0; pass < int(std::size(sortPasses)); ++pass) {
        if (!belongsTo(*item, sortPasses[pass]))
            continue;
        const int place = sortPasses[pass].kind == PassKind::Rows ? rowPassPlace(pass, item)
                                                                  : groupPassPlace(pass, item);
        if (place >= 0) {
            insertRow(place, item);
            return;
        }
    }
    insertRow(rows.size(), item);
}

int EmbeddedTreeView::rowPassPlace(int pass, WebTreeItem *item)
{
    const SortPass &sortPass = sortPasses[pass];
    for (int i = 0; i < rows.size(); ++i) {
        const WebTreeItem &listed = *rows.at(i);
        if (listed.hasParents() && belongsTo(listed, sortPass) && sortPass.before(*item, listed))
            return i;
    }
    return -1;
}

int EmbeddedTreeView::groupPassPlace(int pass, WebTreeItem *item) const
{
    const SortPass &sortPass = sortPasses[pass];
    for (int i = 0; i < rows.size(); ++i) {
        const WebTreeItem &listed = *rows.at(i);
        if (listed.hasParents() || !belongsTo(listed, sortPass) || sortPass.before(*item, listed))
            return i;
    }
    return -1;
}
