// How the contact list's view orders its contact rows: meta-contact rows before single rows,
// each kind by its own order, ties by arrival, rows of other kinds last; and the same places
// whether a row is placed by bisection or by walking the row list.

#include <QRandomGenerator>

#include <cmath>
#include <functional>
#include <iterator>

#include <ContactList/metacontact.h>
#include <ContactList/singlecontact.h>
#include <TreeView/embeddedtreeview.h>
#include <TreeView/metacontacttreeitem.h>
#include <TreeView/multicontacttreeitem.h>
#include <TreeView/othergrouptreeitem.h>
#include <TreeView/singlecontacttreeitem.h>

#include "contactrowtools.h"
#include "testaccount.h"
#include "testmain.h"
#include "testrow.h"

namespace {

// A meta-contact row that counts the comparisons of meta-contact rows it is asked.
class CountingMetaRow : public MetaContactTreeItem
{
public:
    using MetaContactTreeItem::MetaContactTreeItem;
    using MetaContactTreeItem::operator<;
    bool operator<(const MetaContactTreeItem &other) const override
    {
        // The counter is static, so it adds up the calls on every CountingMetaRow. A test resets
        // it to zero just before the step it measures.
        ++comparisons;
        return MetaContactTreeItem::operator<(other);
    }
    static int comparisons;
};

int CountingMetaRow::comparisons = 0;

bool isMetaRow(const WebTreeItem *row)
{
    // inherits() matches by class name through the Qt meta-object system, so subclasses of
    // MetaContactTreeItem, such as CountingMetaRow, also count as meta rows.
    return row->inherits("MetaContactTreeItem");
}

bool isSingleRow(const WebTreeItem *row)
{
    return row->inherits("SingleContactTreeItem");
}

// The order of two meta-contact rows read afresh from their contacts.
bool metaBefore(const MetaContactTreeItem &a, const MetaContactTreeItem &b)
{
    // A row whose contact has at least one item comes before a row whose contact has none,
    // whatever their states or names.
    const bool imA = a.getItemsCount() > 0;
    const bool imB = b.getItemsCount() > 0;
    if (imA != imB)
        return imA;
    // A positive StateCompare result puts a first. When the states are equal, the lowercased names
    // decide by locale, so "Ala", "ala" and "ALA" tie and none of them comes before another.
    const int rank = Protocol::StateCompare(a.getTopState(), b.getTopState());
    if (rank != 0)
        return rank > 0;
    // This is a strict less-than: a tie returns false, so a tied row ends up after the rows it
    // ties with, which keeps the order of arrival.
    return a.getMetaContact()->getName().toLower().localeAwareCompare(
               b.getMetaContact()->getName().toLower())
        < 0;
}

// Answers whether the added row goes before the listed row. Two meta rows compare through
// metaBefore, and two single rows through the single rows' own operator<. In any other pair the
// answer is simply whether the added row is a meta row.
bool contactBefore(const WebTreeItem *added, const WebTreeItem *listed)
{
    if (isMetaRow(added) && isMetaRow(listed))
        return metaBefore(*static_cast<const MetaContactTreeItem *>(added),
                          *static_cast<const MetaContactTreeItem *>(listed));
    if (isSingleRow(added) && isSingleRow(listed))
        return *static_cast<const SingleContactTreeItem *>(added)
            < *static_cast<const SingleContactTreeItem *>(listed);
    return isMetaRow(added);
}

// The place the documented walk gives a contact row: the single-contact pass, then the
// contact rows' pass, each over the listed child rows of its class; the end otherwise.
int walkedPlace(const QList<WebTreeItem *> &rows, const WebTreeItem *row)
{
    // Returns the index, in the full list with group rows included, of the first listed child row
    // of the given class that the new row goes before, or -1 if there is none.
    const auto firstBefore = [&](const std::function<bool(const WebTreeItem *)> &compared) {
        for (int i = 0; i < rows.size(); ++i) {
            // hasParents() skips the top-level group rows, so the new row is never compared with
            // them.
            if (rows.at(i)->hasParents() && compared(rows.at(i)) && contactBefore(row, rows.at(i)))
                return i;
        }
        return -1;
    };
    // Example: a single row that goes before none of the listed single rows gets -1 from the first
    // pass and is then tried against every contact row. If it goes before none of them, it lands
    // at the end, as in aSingleRowAfterAllGoesLast.
    int place = isSingleRow(row) ? firstBefore(isSingleRow) : -1;
    if (place < 0)
        place = firstBefore([](const WebTreeItem *listed) { return listed->inherits("AbstractContactTreeItem"); });
    // Placing the row at rows.size() puts it after every row, including rows of other kinds.
    return place < 0 ? rows.size() : place;
}

// Names that tie, differ in case only, need the locale, or are empty.
const char *const names[] = {"Ala", "ala", "ALA", "Łukasz", "łukasz", "Lukasz", "Zenon", "Ćma",
                             "ćma", "Bartek", "", "Ewa", "Żaneta", "ewa"};

} // namespace

// Each test builds its own EmbeddedTreeView named "chatlist" with a null first argument, then
// compares getAllItems or idsOf with the order it expects.
class TestContactListOrder : public QObject
{
    Q_OBJECT

private slots:
    // orderGroups is a static member shared by every EmbeddedTreeView, so it is emptied before
    // each test and nothing one test left behind reaches the next.
    void init() { EmbeddedTreeView::orderGroups.clear(); }

    // Random fills, renames, state changes, items added and removed, rows re-placed or left
    // where they stand, and removals: after each step the view's rows stand exactly where the
    // documented walk puts them.
    void placementMatchesTheWalk_data()
    {
        // Eight fixed seeds give eight repeatable random runs. A failing run names its seed and
        // step in the message.
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void placementMatchesTheWalk()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        EmbeddedTreeView view(nullptr, QStringLiteral("chatlist"));
        QList<WebTreeItem *> groups;
        for (const QString &name : {QStringLiteral("Inni"), QStringLiteral("Praca")}) {
            groups << new OtherGroupTreeItem(name, QStringLiteral("chatlist"));
            view.appendItem(groups.last(), nullptr);
        }
        // The two group rows are top level, appended with a null parent. expected starts as a copy
        // of them, so every later place() counts them in its indexes.
        QList<WebTreeItem *> expected = view.getAllItems();
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        // Holds a shared reference to every contact made, so each contact stays alive for the
        // whole run.
        QList<QSharedPointer<Contact>> owners;
        QList<MetaContactTreeItem *> metaRows;
        // A counter that gives every item a distinct login: u0, u1 and so on for IM items, and 0,
        // 1 and so on for phone items.
        int logins = 0;
        const auto randomName = [&] { return QString::fromUtf8(names[random.bounded(int(std::size(names)))]); };
        const auto randomState = [&] { return Protocol::State(random.bounded(10)); };
        // One time in four this makes a phone item. Otherwise it makes an IM item on the scripted
        // account with a random Protocol::State value from 0 to 9.
        const auto randomItem = [&]() -> QSharedPointer<ContactItem> {
            if (random.bounded(4) == 0)
                return makePhoneItem(QString::number(logins++));
            return makeImItem(QStringLiteral("u%1").arg(logins++), account, randomState());
        };
        // The walk's place is computed on expected before the row is added to it, so the walk sees
        // only the rows already listed.
        const auto place = [&](WebTreeItem *row) {
            expected.insert(walkedPlace(expected, row), row);
        };
        // Half of the time the changed row is left where it stands and expected is not touched, so
        // the view must not move a row by itself when the row's contact changes. The other half,
        // the row is taken out of both lists and put back by appendSorted and by the walk.
        const auto replace = [&](WebTreeItem *row) {
            if (random.bounded(2) == 0)
                return;
            view.remove(row);
            expected.removeAll(row);
            view.appendSorted(row);
            place(row);
        };

        // The action is drawn out of 100. Below 40, or whenever no meta row exists, a meta row is
        // added to a random group. From 40 to 47 a single IM row is added to the first group. From
        // 48 up, a random meta row is changed.
        for (int step = 0; step < 1500; ++step) {
            const int action = random.bounded(100);
            QString done;
            if (action < 40 || metaRows.isEmpty()) {
                QList<QSharedPointer<ContactItem>> items;
                // random.bounded(4) gives 0 to 3 items, so meta rows with no item are made too,
                // and those sort after every row that has an item.
                for (int i = random.bounded(4); i > 0; --i)
                    items << randomItem();
                const auto contact = makeMetaContact(randomName(), items);
                owners << contact;
                auto *row = new MetaContactTreeItem(contact);
                metaRows << row;
                place(row);
                view.appendItem(row, groups.at(random.bounded(groups.size())));
                done = QStringLiteral("meta row added");
            } else if (action < 48) {
                const auto item = makeImItem(QStringLiteral("u%1").arg(logins++), account, randomState());
                owners << makeSingleContact(randomName(), item);
                auto *row = new SingleContactTreeItem(item);
                place(row);
                view.appendItem(row, groups.first());
                done = QStringLiteral("single row added");
            } else {
                MetaContactTreeItem *row = metaRows.at(random.bounded(metaRows.size()));
                const QSharedPointer<MetaContact> contact = row->getMetaContact();
                const QList<QSharedPointer<ImContactItem>> ims = contact->getItems<ImContactItem>();
                // The branches fall through. A state change chosen for a contact with no IM items
                // becomes a rename, and an item removal chosen for a contact with no items becomes
                // a row removal.
                if (action < 68 && !ims.isEmpty()) {
                    ims.at(random.bounded(ims.size()))->setState(randomState());
                    done = QStringLiteral("state changed");
                } else if (action < 78) {
                    contact->setName(randomName());
                    done = QStringLiteral("renamed");
                } else if (action < 84) {
                    contact->addItem(randomItem());
                    done = QStringLiteral("item added");
                } else if (action < 90 && !contact->getItems().isEmpty()) {
                    contact->removeItem(contact->getItem(random.bounded(contact->getItems().size())));
                    done = QStringLiteral("item removed");
                } else {
                    // The row leaves the view, all three lists and memory. Setting it to null
                    // skips replace() below.
                    view.remove(row);
                    expected.removeAll(row);
                    metaRows.removeAll(row);
                    delete row;
                    done = QStringLiteral("row removed");
                    row = nullptr;
                }
                if (row)
                    replace(row);
            }
            // After every step the full row list, groups included, must equal the walk's list. A
            // mismatch names the seed, the step and the action.
            QVERIFY2(view.getAllItems() == expected,
                     qPrintable(QStringLiteral("seed %1, step %2 (%3): the rows differ from the walk")
                                    .arg(seed)
                                    .arg(step)
                                    .arg(done)));
        }
    }

    // A meta-contact row placed among rows that stand in order asks a number of comparisons
    // that grows with the logarithm of the rows, also right after a changed row was put back.
    void aMetaRowAmongOrderedRowsIsPlacedByBisection()
    {
        EmbeddedTreeView view(nullptr, QStringLiteral("chatlist"));
        auto *group = new OtherGroupTreeItem(QStringLiteral("Inni"), QStringLiteral("chatlist"));
        view.appendItem(group, nullptr);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        QRandomGenerator random(17);
        QList<QSharedPointer<MetaContact>> owners;
        // Names "Kontakt N" draw N from 0 to 4095 with repeats, so equal names occur among the
        // rows.
        const int count = 4096;
        const auto addRow = [&] {
            const auto item = makeImItem(QStringLiteral("u%1").arg(owners.size()), account,
                                         Protocol::State(random.bounded(10)));
            owners << makeMetaContact(QStringLiteral("Kontakt %1").arg(random.bounded(count)), {item});
            auto *row = new CountingMetaRow(owners.last());
            view.appendItem(row, group);
            return row;
        };
        QList<CountingMetaRow *> rows;
        for (int i = 0; i < count; ++i)
            rows << addRow();
        // With 4096 rows, bound = 2 * ceil(log2(4096)) + 4 = 2 * 12 + 4 = 28 comparisons. A walk
        // over every row could need up to 4096.
        const int bound = 2 * int(std::ceil(std::log2(count))) + 4;

        // The counter is reset only now, so the comparisons made while the 4096 rows were added
        // are not counted.
        CountingMetaRow::comparisons = 0;
        addRow();
        QVERIFY2(CountingMetaRow::comparisons <= bound, qPrintable(QString::number(CountingMetaRow::comparisons)));

        // The middle row is made available and renamed "Aaa", then taken out and put back with
        // appendSorted, and that re-placement is measured against the same bound.
        CountingMetaRow *changed = rows.at(count / 2);
        changed->getFirstImContactItem()->setState(Protocol::StateAvailable);
        changed->getMetaContact()->setName(QStringLiteral("Aaa"));
        CountingMetaRow::comparisons = 0;
        view.remove(changed);
        view.appendSorted(changed);
        QVERIFY2(CountingMetaRow::comparisons <= bound, qPrintable(QString::number(CountingMetaRow::comparisons)));
        // Index 0 is the group row, so the test expects the changed row to be the first contact
        // row, right under the group.
        QCOMPARE(view.getAllItems().at(1), static_cast<WebTreeItem *>(changed));
    }

    void contactRowsFollowTheirKindsOrder()
    {
        EmbeddedTreeView view(nullptr, QStringLiteral("chatlist"));
        auto *group = new OtherGroupTreeItem(QStringLiteral("Inni"), QStringLiteral("chatlist"));
        view.appendItem(group, nullptr);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        QList<QSharedPointer<MetaContact>> owners;
        // The item gets a meta-contact owner made from the name, but the row itself is a
        // SingleContactTreeItem. The ids carry "s:" or "m:" so that idsOf shows each row's kind.
        const auto single = [&](const QString &name, Protocol::State state) {
            const auto item = makeImItem(name.toLower(), account, state);
            owners << makeMetaContact(name, {item});
            auto *row = new SingleContactTreeItem(item);
            row->setId(QStringLiteral("s:") + name);
            return row;
        };
        const auto meta = [&](const QString &name, Protocol::State state) {
            owners << makeMetaContact(name, {makeImItem(name.toLower(), account, state)});
            auto *row = new MetaContactTreeItem(owners.last());
            row->setId(QStringLiteral("m:") + name);
            return row;
        };
        view.appendItem(single(QStringLiteral("Ala"), Protocol::StateOffline), group);
        view.appendItem(meta(QStringLiteral("Zenon"), Protocol::StateOffline), group);
        view.appendItem(single(QStringLiteral("Bartek"), Protocol::StateAvailable), group);
        view.appendItem(meta(QStringLiteral("Ewa"), Protocol::StateAway), group);
        view.appendItem(meta(QStringLiteral("adam"), Protocol::StateOffline), group);
        // Ties keep their order of arrival.
        view.appendItem(single(QStringLiteral("ala"), Protocol::StateOffline), group);
        view.appendItem(meta(QStringLiteral("ZENON"), Protocol::StateOffline), group);
        // An ownerless single row sorts after every owned one.
        auto *orphan = new SingleContactTreeItem(makeImItem(QStringLiteral("x"), account));
        orphan->setId(QStringLiteral("orphan"));
        view.appendItem(orphan, group);
        view.appendItem(single(QStringLiteral("Celina"), Protocol::StateInvisible), group);
        auto *multi = new MultiContactTreeItem({});
        multi->setId(QStringLiteral("multi"));
        view.appendSorted(multi);

        // Meta rows come first. Ewa is away and goes before the offline rows, which sort by
        // lowercased name: adam, then Zenon, with Zenon and ZENON tied and kept in arrival order.
        // Single rows follow by state: Bartek (available), then Celina (invisible), then the tied
        // Ala and ala in arrival order. The ownerless row comes after them, and the multi-contact
        // row, of neither kind and put in with appendSorted, ends the list.
        QCOMPARE(idsOf(view),
                 (QStringList{"Inni", "m:Ewa", "m:adam", "m:Zenon", "m:ZENON", "s:Bartek",
                              "s:Celina", "s:Ala", "s:ala", "orphan", "multi"}));
    }

    // A single row that sorts after the only other single row lands at the very end, after a
    // TestRow that is not a contact row, rather than directly after row "a".
    void aSingleRowAfterAllGoesLast()
    {
        EmbeddedTreeView view(nullptr, QStringLiteral("chatlist"));
        auto *group = new OtherGroupTreeItem(QStringLiteral("Inni"), QStringLiteral("chatlist"));
        view.appendItem(group, nullptr);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        const auto first = makeImItem(QStringLiteral("a"), account, Protocol::StateAvailable);
        const auto last = makeImItem(QStringLiteral("b"), account, Protocol::StateOffline);
        const QList<QSharedPointer<MetaContact>> owners{
            makeMetaContact(QStringLiteral("A"), {first}), makeMetaContact(QStringLiteral("B"), {last})};
        auto *firstRow = new SingleContactTreeItem(first);
        firstRow->setId(QStringLiteral("a"));
        view.appendItem(firstRow, group);
        auto *other = new TestRow(QStringLiteral("other"));
        view.appendItem(other, group);
        auto *lastRow = new SingleContactTreeItem(last);
        lastRow->setId(QStringLiteral("b"));
        view.appendItem(lastRow, group);
        QCOMPARE(idsOf(view), (QStringList{"Inni", "a", "other", "b"}));
    }

};

HOLLET_TEST_MAIN(TestContactListOrder)
#include "tst_contactlistorder.moc"
