// How the contact list's view orders its contact rows: meta-contact rows before single rows,
// each kind by its own order, ties by arrival, rows of other kinds last.

#include <ContactList/metacontact.h>
#include <TreeView/embeddedtreeview.h>
#include <TreeView/metacontacttreeitem.h>
#include <TreeView/multicontacttreeitem.h>
#include <TreeView/othergrouptreeitem.h>
#include <TreeView/singlecontacttreeitem.h>

#include "contactrowtools.h"
#include "testaccount.h"
#include "testmain.h"
#include "testrow.h"

class TestContactListOrder : public QObject
{
    Q_OBJECT

private slots:
    void init() { EmbeddedTreeView::orderGroups.clear(); }

    void contactRowsFollowTheirKindsOrder()
    {
        EmbeddedTreeView view(nullptr, QStringLiteral("chatlist"));
        auto *group = new OtherGroupTreeItem(QStringLiteral("Inni"), QStringLiteral("chatlist"));
        view.appendItem(group, nullptr);
        const auto account = TestAccount::makeScripted(QStringLiteral("acc"));
        QList<QSharedPointer<MetaContact>> owners;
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

        QCOMPARE(idsOf(view),
                 (QStringList{"Inni", "m:Ewa", "m:adam", "m:Zenon", "m:ZENON", "s:Bartek",
                              "s:Celina", "s:Ala", "s:ala", "orphan", "multi"}));
    }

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
