// Sorted insertion: every row joins the row list at the place its class's pass finds.

#include "embeddedtreeview.h"

#include <algorithm>
#include <iterator>

#include "TreeView/abstractcontacttreeitem.h"
#include "TreeView/blogitem.h"
#include "TreeView/communityitem.h"
#include "TreeView/grouptreeitem.h"
#include "TreeView/messagegroup.h"
#include "TreeView/messageitem.h"
#include "TreeView/rssitem.h"
#include "TreeView/singlecontacttreeitem.h"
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
    // Whether the comparison reads only values a row keeps for its whole life: then the
    // listed rows of the class stay in order and the pass may bisect them.
    bool fixedOrder;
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
    // 1, 2: the contact rows' order reads presence states, which change under the rows.
    {&SingleContactTreeItem::staticMetaObject, PassKind::Rows, false,
     &ordersBefore<SingleContactTreeItem>},
    {&AbstractContactTreeItem::staticMetaObject, PassKind::Rows, false,
     &ordersBefore<AbstractContactTreeItem>},
    {&CommunityItem::staticMetaObject, PassKind::Rows, true, &ordersBefore<CommunityItem>},
    {&MessageItem::staticMetaObject, PassKind::Rows, true, &ordersBefore<MessageItem>},
    // 5, 6: the entry rows' passes.
    {&RssItem::staticMetaObject, PassKind::Rows, true, &ordersBefore<RssItem>},
    {&BlogItem::staticMetaObject, PassKind::Rows, true, &ordersBefore<BlogItem>},
    {&GroupTreeItem::staticMetaObject, PassKind::Groups, false, &ordersBefore<GroupTreeItem>},
    {&MessageGroup::staticMetaObject, PassKind::Groups, false, &ordersBefore<MessageGroup>},
};
constexpr int passCount = int(std::size(sortPasses));

bool belongsTo(const WebTreeItem &item, const SortPass &pass)
{
    return item.metaObject()->inherits(pass.rowClass);
}

// The rows a row pass compares with.
bool isCompared(const WebTreeItem &item, const SortPass &pass)
{
    return item.hasParents() && belongsTo(item, pass);
}

} // namespace

void EmbeddedTreeView::appendSorted(WebTreeItem *item)
{
    if (!item || item->listedIn.contains(this))
        return;
    for (int pass = 0; pass < passCount; ++pass) {
        const SortPass &sortPass = sortPasses[pass];
        if (!belongsTo(*item, sortPass))
            continue;
        if (sortPass.kind == PassKind::Groups) {
            const int place = groupPassPlace(pass, item);
            if (place >= 0) {
                insertRow(place, item);
                return;
            }
            continue;
        }
        if (!sortPass.fixedOrder || !sortedRun(pass).sorted) {
            const int place = rowPassPlace(pass, item);
            if (place >= 0) {
                insertRow(place, item);
                return;
            }
            continue;
        }
        // The first listed row of the class before which the new row orders: the run is
        // sorted, so the rows it orders before all stand behind those it does not.
        const QVector<WebTreeItem *> &members = sortedRuns.at(pass).members;
        const auto found = std::partition_point(members.cbegin(), members.cend(), [&](WebTreeItem *listed) {
            return !sortPass.before(*item, *listed);
        });
        if (found != members.cend()) {
            insertRow(rows.indexOf(*found), item, pass, int(found - members.cbegin()));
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
        if (isCompared(listed, sortPass) && sortPass.before(*item, listed))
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

EmbeddedTreeView::SortedRun &EmbeddedTreeView::sortedRun(int pass)
{
    if (sortedRuns.isEmpty())
        sortedRuns.resize(passCount);
    SortedRun &run = sortedRuns[pass];
    if (run.valid && run.parentsRevision == WebTreeItem::listedParentsRevision())
        return run;
    const SortPass &sortPass = sortPasses[pass];
    run.members.clear();
    run.sorted = true;
    for (WebTreeItem *listed : qAsConst(rows)) {
        if (!isCompared(*listed, sortPass))
            continue;
        if (!run.members.isEmpty() && sortPass.before(*listed, *run.members.last()))
            run.sorted = false;
        run.members.append(listed);
    }
    run.valid = true;
    run.parentsRevision = WebTreeItem::listedParentsRevision();
    return run;
}

void EmbeddedTreeView::insertRow(int index, WebTreeItem *item, int pass, int memberIndex)
{
    WebTreeItem *const next = index < rows.size() ? rows.at(index) : nullptr;
    rows.insert(index, item);
    item->listedIn.append(this);
    for (int p = 0; p < sortedRuns.size(); ++p) {
        SortedRun &run = sortedRuns[p];
        if (!run.valid || !isCompared(*item, sortPasses[p]))
            continue;
        int at = p == pass ? memberIndex : next ? run.members.indexOf(next) : run.members.size();
        if (at < 0) {
            // Placed beside a row the run does not hold: its place among the members is
            // not known without a walk.
            run.valid = false;
            continue;
        }
        const SortPass &sortPass = sortPasses[p];
        if ((at > 0 && sortPass.before(*item, *run.members.at(at - 1)))
            || (at < run.members.size() && sortPass.before(*run.members.at(at), *item)))
            run.sorted = false;
        run.members.insert(at, item);
    }
}

int EmbeddedTreeView::takeRow(WebTreeItem *item)
{
    const int taken = rows.removeAll(item);
    if (taken == 0)
        return 0;
    item->listedIn.removeAll(this);
    for (int p = 0; p < sortedRuns.size(); ++p) {
        SortedRun &run = sortedRuns[p];
        if (run.valid && isCompared(*item, sortPasses[p]))
            run.members.removeOne(item);
    }
    return taken;
}

void EmbeddedTreeView::takeAllRows()
{
    for (WebTreeItem *item : qAsConst(rows))
        item->listedIn.removeOne(this);
    rows.clear();
    for (SortedRun &run : sortedRuns)
        run.valid = false;
}

void EmbeddedTreeView::forgetDeletedRow(WebTreeItem *item)
{
    // The row is half destroyed: its class no longer tells which runs held it.
    rows.removeAll(item);
    for (SortedRun &run : sortedRuns)
        run.valid = false;
    forgetNodes(item);
    for (WebTreeItem *listed : qAsConst(rows))
        listed->removeParent(item);
}
