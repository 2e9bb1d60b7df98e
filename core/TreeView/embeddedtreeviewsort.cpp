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
#include "TreeView/metacontacttreeitem.h"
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
    // Whether the added row (left) goes before the listed one.
    bool (*before)(const WebTreeItem &added, const WebTreeItem &listed);
    // Null for a pass that always walks the row list. Otherwise whether a listed row standing
    // right behind another breaks the order: while no neighbouring pair of the pass's run
    // breaks it, the listed rows that an added row orders before all stand behind those it
    // does not, for every added row that bisects, so the pass may bisect the run.
    bool (*breaksOrder)(const WebTreeItem &ahead, const WebTreeItem &behind);
    bool (*bisects)(const WebTreeItem &added);
};

template <class Row>
bool ordersBefore(const WebTreeItem &added, const WebTreeItem &listed)
{
    return static_cast<const Row &>(added) < static_cast<const Row &>(listed);
}

// For a strict weak order: a row that orders before the one ahead of it.
template <class Row>
bool ordersBeforeAhead(const WebTreeItem &ahead, const WebTreeItem &behind)
{
    return ordersBefore<Row>(behind, ahead);
}

bool anyRow(const WebTreeItem &)
{
    return true;
}

bool isMetaContactRow(const WebTreeItem &item)
{
    return item.metaObject()->inherits(&MetaContactTreeItem::staticMetaObject);
}

// The contact rows' order is a strict weak order among meta-contact rows, and a meta-contact
// row goes before every other contact row; the other rows' own order is none. So a new
// meta-contact row bisects while the meta-contact rows stand in their order ahead of all
// the others, whatever the order of these.
bool breaksMetaContactOrder(const WebTreeItem &ahead, const WebTreeItem &behind)
{
    if (!isMetaContactRow(behind))
        return false;
    return !isMetaContactRow(ahead)
        || static_cast<const MetaContactTreeItem &>(behind)
        < static_cast<const MetaContactTreeItem &>(ahead);
}

// A row goes through the passes of the classes it belongs to, in this order; the first pass
// that finds a place ends the insertion. The order of the passes:
//   1 single-contact rows, 2 contact rows, 3 community rows, 4 mail rows,
//   5 feed entry rows, 6 blog entry rows, 7 contact group rows, 8 account headers.
const SortPass sortPasses[] = {
    // 1: the single-contact rows' order is no strict weak order; their rows always walk.
    {&SingleContactTreeItem::staticMetaObject, PassKind::Rows,
     &ordersBefore<SingleContactTreeItem>, nullptr, nullptr},
    {&AbstractContactTreeItem::staticMetaObject, PassKind::Rows,
     &ordersBefore<AbstractContactTreeItem>, &breaksMetaContactOrder, &isMetaContactRow},
    {&CommunityItem::staticMetaObject, PassKind::Rows, &ordersBefore<CommunityItem>,
     &ordersBeforeAhead<CommunityItem>, &anyRow},
    {&MessageItem::staticMetaObject, PassKind::Rows, &ordersBefore<MessageItem>,
     &ordersBeforeAhead<MessageItem>, &anyRow},
    // 5, 6: the entry rows' passes.
    {&RssItem::staticMetaObject, PassKind::Rows, &ordersBefore<RssItem>,
     &ordersBeforeAhead<RssItem>, &anyRow},
    {&BlogItem::staticMetaObject, PassKind::Rows, &ordersBefore<BlogItem>,
     &ordersBeforeAhead<BlogItem>, &anyRow},
    {&GroupTreeItem::staticMetaObject, PassKind::Groups, &ordersBefore<GroupTreeItem>, nullptr,
     nullptr},
    {&MessageGroup::staticMetaObject, PassKind::Groups, &ordersBefore<MessageGroup>, nullptr,
     nullptr},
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
        if (!sortPass.bisects || !sortPass.bisects(*item) || sortedRun(pass).breaks > 0) {
            const int place = rowPassPlace(pass, item);
            if (place >= 0) {
                insertRow(place, item);
                return;
            }
            continue;
        }
        // The first listed row of the class before which the new row orders: those it orders
        // before all stand behind those it does not.
        const QVector<WebTreeItem *> &members = sortedRuns.at(pass).members;
        const auto found = std::partition_point(members.cbegin(), members.cend(), [&](WebTreeItem *listed) {
            return !sortPass.before(*item, *listed);
        });
        if (found != members.cend()) {
            const int memberIndex = int(found - members.cbegin());
            // The run's rows keep their order in the row list; where the rows of other
            // classes stand ahead of them all, each stands that many places further back.
            const int guess = memberIndex + rows.size() - members.size();
            insertRow(rowIndexNear(*found, guess), item, pass, memberIndex);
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

int EmbeddedTreeView::rowIndexNear(const WebTreeItem *item, int guess) const
{
    const int size = rows.size();
    guess = qBound(0, guess, size);
    for (int distance = 0; guess - distance >= 0 || guess + distance < size; ++distance) {
        if (guess + distance < size && rows.at(guess + distance) == item)
            return guess + distance;
        if (distance > 0 && guess - distance >= 0 && rows.at(guess - distance) == item)
            return guess - distance;
    }
    return -1;
}

EmbeddedTreeView::SortedRun &EmbeddedTreeView::sortedRun(int pass)
{
    if (isKept(pass))
        return sortedRuns[pass];
    SortedRun &run = sortedRuns[pass];
    const SortPass &sortPass = sortPasses[pass];
    run.members.clear();
    run.breaks = 0;
    for (WebTreeItem *listed : qAsConst(rows)) {
        if (!isCompared(*listed, sortPass))
            continue;
        if (!run.members.isEmpty() && sortPass.breaksOrder(*run.members.last(), *listed))
            ++run.breaks;
        run.members.append(listed);
    }
    run.valid = true;
    run.parentsRevision = WebTreeItem::listedParentsRevision();
    return run;
}

bool EmbeddedTreeView::isKept(int pass)
{
    if (sortedRuns.isEmpty())
        sortedRuns.resize(passCount);
    SortedRun &run = sortedRuns[pass];
    if (run.valid && run.parentsRevision != WebTreeItem::listedParentsRevision())
        run.valid = false;
    return run.valid;
}

void EmbeddedTreeView::countBreaksAround(int pass, int index, int sign)
{
    SortedRun &run = sortedRuns[pass];
    const SortPass &sortPass = sortPasses[pass];
    const int size = run.members.size();
    if (index > 0 && sortPass.breaksOrder(*run.members.at(index - 1), *run.members.at(index)))
        run.breaks += sign;
    if (index + 1 < size && sortPass.breaksOrder(*run.members.at(index), *run.members.at(index + 1)))
        run.breaks += sign;
}

void EmbeddedTreeView::insertRow(int index, WebTreeItem *item, int pass, int memberIndex)
{
    rows.insert(index, item);
    item->listedIn.append(this);
    for (int p = 0; p < sortedRuns.size(); ++p) {
        if (!isCompared(*item, sortPasses[p]) || !isKept(p))
            continue;
        SortedRun &run = sortedRuns[p];
        int at = memberIndex;
        if (p != pass) {
            // The first member behind the new row, or the end of the run.
            int next = index + 1;
            while (next < rows.size() && !isCompared(*rows.at(next), sortPasses[p]))
                ++next;
            at = next < rows.size() ? run.members.indexOf(rows.at(next)) : run.members.size();
            if (at < 0) {
                run.valid = false;
                continue;
            }
        }
        // The members on either side stop being neighbours.
        if (at > 0 && at < run.members.size())
            run.breaks -= sortPasses[p].breaksOrder(*run.members.at(at - 1), *run.members.at(at));
        run.members.insert(at, item);
        countBreaksAround(p, at, 1);
    }
}

int EmbeddedTreeView::takeRow(WebTreeItem *item)
{
    const int taken = rows.removeAll(item);
    if (taken == 0)
        return 0;
    item->listedIn.removeAll(this);
    for (int p = 0; p < sortedRuns.size(); ++p) {
        if (!isCompared(*item, sortPasses[p]) || !isKept(p))
            continue;
        SortedRun &run = sortedRuns[p];
        const int at = run.members.indexOf(item);
        if (at < 0) {
            run.valid = false;
            continue;
        }
        countBreaksAround(p, at, -1);
        run.members.remove(at);
        // The members on either side become neighbours.
        if (at > 0 && at < run.members.size())
            run.breaks += sortPasses[p].breaksOrder(*run.members.at(at - 1), *run.members.at(at));
    }
    return taken;
}

void EmbeddedTreeView::countRowBreaks(WebTreeItem *item, int sign)
{
    for (int p = 0; p < sortedRuns.size(); ++p) {
        if (!isCompared(*item, sortPasses[p]) || !isKept(p))
            continue;
        const int at = sortedRuns.at(p).members.indexOf(item);
        if (at < 0)
            sortedRuns[p].valid = false;
        else
            countBreaksAround(p, at, sign);
    }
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
