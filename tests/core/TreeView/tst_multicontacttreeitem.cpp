// The row of a multi-selection: which selections get its menu, deleting them together, and
// starting one conference on an account that every selected contact has.

#include <ContactList/metacontact.h>
#include <ContactList/roomcontactitem.h>
#include <ContactList/singlecontact.h>
#include <TreeView/metacontacttreeitem.h>
#include <TreeView/multicontacttreeitem.h>
#include <TreeView/othergrouptreeitem.h>
#include <TreeView/singlecontacttreeitem.h>

#include "contactrowtools.h"
#include "modalboxresponder.h"
#include "recordingactionhelper.h"
#include "testaccount.h"
#include "testmain.h"

namespace {

// Warning texts compared verbatim with the recorded box. noSelection comes when a selected row
// cannot take part; noSharedAccount comes when no account is shared by all contacts, which also
// covers empty and phone-only selections.
const QString noSelection = QStringLiteral("Nie można rozpocząć konferencji dla wybranych kontaktów.");
const QString noSharedAccount =
    QStringLiteral("Nie można rozpocząć konferencji dla wybranych kontaktów ponieważ nie posiadają "
                   "one kompatybilnych protokołów.");

// Selected rows of several kinds, made from short descriptions and owned here:
// "meta:<name>", "single:<login>", "phone", "room", "group", "loose" (an IM item owned by no
// meta contact).
class Selection
{
public:
    // The destructor body runs before the members are destroyed, so each row is deleted while the
    // contacts held in owners and plain still exist.
    ~Selection() { qDeleteAll(rows); }

    // The kind is the text before the first ':' and the name is everything after it. A description
    // without ':', such as "phone", gets the whole text as kind and an empty name. Each row made
    // is also appended to rows.
    WebTreeItem *add(const QString &description)
    {
        const QString kind = description.section(QLatin1Char(':'), 0, 0);
        const QString name = description.section(QLatin1Char(':'), 1);
        WebTreeItem *row = nullptr;
        if (kind == QLatin1String("meta")) {
            // A meta row's single item takes the lower-cased name as its login, so "meta:A" shows
            // contact "A" with login "a".
            owners << makeMetaContact(name, {makeImItem(name.toLower(), account)});
            row = new MetaContactTreeItem(owners.last());
        } else if (kind == QLatin1String("single")) {
            const auto item = makeImItem(name, account);
            // A single row's owning meta contact takes the upper-cased login as its name, so
            // recorded calls show whether a login or a contact name was used.
            owners << makeMetaContact(name.toUpper(), {item});
            row = new SingleContactTreeItem(item);
        } else if (kind == QLatin1String("phone")) {
            const auto item = makePhoneItem(QStringLiteral("600"));
            owners << makeMetaContact(QStringLiteral("Tel"), {item});
            row = new SingleContactTreeItem(item);
        } else if (kind == QLatin1String("room")) {
            const auto item = makeRoomItem(QStringLiteral("Pokój"), QStringLiteral("#p"), account);
            owners << makeMetaContact(QStringLiteral("Pokój"), {item});
            row = new SingleContactTreeItem(item);
        } else if (kind == QLatin1String("loose")) {
            const auto item = makeImItem(QStringLiteral("loose"), account);
            // The loose item belongs to a single contact rather than a meta contact; the
            // conference warning test puts this row first.
            plain << makeSingleContact(QStringLiteral("Luźny"), item);
            row = new SingleContactTreeItem(item);
        } else {
            // Any other kind, "group" included, yields a group header row.
            row = new OtherGroupTreeItem(QStringLiteral("Inni"), QStringLiteral("multitest"));
        }
        rows << row;
        return row;
    }

    // Returns the whole rows list, so a second call would return the rows from both calls.
    QList<WebTreeItem *> make(const QStringList &descriptions)
    {
        for (const QString &description : descriptions)
            add(description);
        return rows;
    }

    // One scripted account is shared by every item that has an account, so the conference tests
    // can check that it received no calls.
    QSharedPointer<TestAccount> account = TestAccount::makeScripted(QStringLiteral("acc"));
    QList<QSharedPointer<MetaContact>> owners;
    QList<QSharedPointer<Contact>> plain;
    QList<WebTreeItem *> rows;
};

// A meta contact's row with IM items on the given accounts, logins "<name><n>".
MetaContactTreeItem *metaOn(const QString &name, const QList<QSharedPointer<TestAccount>> &accounts,
                            QList<QSharedPointer<MetaContact>> &owners)
{
    QList<QSharedPointer<ContactItem>> items;
    // Logins count from 1, so contact p with items on accounts a then b gets logins p1 and p2.
    for (int i = 0; i < accounts.size(); ++i)
        items << makeImItem(name + QString::number(i + 1), accounts.at(i));
    owners << makeMetaContact(name, items);
    return new MetaContactTreeItem(owners.last());
}

// The label, not the id, is what the conference question shows on its buttons and sorts them by.
QSharedPointer<TestAccount> labelled(const QString &id, const QString &label)
{
    const auto account = TestAccount::makeScripted(id);
    account->setLabel(label);
    return account;
}

} // namespace

class TestMultiContactTreeItem : public QObject
{
    Q_OBJECT

private slots:
    // Only uniform selections get the two-entry menu: all meta rows, or all single rows, where a
    // phone row counts as single but a room row does not. An empty selection qualifies too.
    void whichSelectionsGetTheMenu_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("menu");
        QTest::newRow("empty") << QStringList{} << true;
        QTest::newRow("meta contacts") << QStringList{"meta:A", "meta:B", "meta:C"} << true;
        QTest::newRow("single rows") << QStringList{"single:a", "single:b"} << true;
        QTest::newRow("a phone among single rows") << QStringList{"phone", "single:b"} << true;
        QTest::newRow("a room among single rows") << QStringList{"single:a", "room"} << false;
        QTest::newRow("meta and single mixed") << QStringList{"meta:A", "single:b"} << false;
        QTest::newRow("a group header") << QStringList{"meta:A", "group"} << false;
    }

    void whichSelectionsGetTheMenu()
    {
        QFETCH(QStringList, selection);
        QFETCH(bool, menu);
        Selection rows;
        MultiContactTreeItem multi(rows.make(selection));
        RecordingActionHelper helper;
        multi.requestContextMenu(&helper);
        QMenu *shown = shownMenu();
        const QStringList entries{QStringLiteral("Konferencja"), QStringLiteral("Usuń")};
        QCOMPARE(describeMenu(shown), menu ? entries : QStringList());
        if (shown) {
            QCOMPARE(menuEntry(shown, QStringLiteral("actionConference"))->text(),
                     QStringLiteral("Konferencja"));
            // A second request reuses the shown menu without adding entries to it.
            multi.requestContextMenu(&helper);
            QCOMPARE(shownMenu(), shown);
            QCOMPARE(shown->actions().size(), 2);
        }
        multi.hideContextMenu();
        // The multi-selection row produces no XML.
        QCOMPARE(multi.toXML(), QString());
    }

    // Deleting hands all selected rows to the helper in one call, in selection order: meta rows by
    // contact name, single rows by login, and "null" for a row without an IM item. Mixed and empty
    // selections produce nothing.
    void deletingHandsEveryRowOnInOrder_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("call");
        QTest::newRow("meta contacts") << QStringList{"meta:A", "meta:B", "meta:C"}
                                       << "deleteContacts | A | B | C";
        QTest::newRow("single rows") << QStringList{"single:b", "single:a"}
                                     << "deleteContactItems | b | a";
        QTest::newRow("a phone row gives null") << QStringList{"phone", "single:jan"}
                                                << "deleteContactItems | null | jan";
        QTest::newRow("mixed") << QStringList{"meta:A", "single:b"} << "";
        QTest::newRow("empty") << QStringList{} << "";
    }

    void deletingHandsEveryRowOnInOrder()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, call);
        Selection rows;
        MultiContactTreeItem multi(rows.make(selection));
        RecordingActionHelper helper;
        // Only the call made while the menu is shown reaches the helper; before requestContextMenu
        // and after hideContextMenu, actionDelete records nothing.
        multi.actionDelete();
        QVERIFY(helper.calls.isEmpty());
        multi.requestContextMenu(&helper);
        multi.actionDelete();
        multi.hideContextMenu();
        multi.actionDelete();
        QCOMPARE(helper.calls, call.isEmpty() ? QStringList() : QStringList{call});
        // The selected rows are left as they were.
        QCOMPARE(rows.rows.size(), selection.size());
    }

    // A selection starting with a row that has no meta contact, or one containing a group header,
    // gets noSelection. Empty and phone-only selections get noSharedAccount.
    void conferenceWarnings_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty selection") << QStringList{} << noSharedAccount;
        QTest::newRow("a row without meta contact first") << QStringList{"loose", "meta:A"}
                                                          << noSelection;
        QTest::newRow("a group header") << QStringList{"meta:A", "group"} << noSelection;
        QTest::newRow("phones only") << QStringList{"phone"} << noSharedAccount;
    }

    void conferenceWarnings()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, warning);
        Selection rows;
        MultiContactTreeItem multi(rows.make(selection));
        // Boxes raised by actionConference are recorded here, and the checks below inspect them.
        ModalBoxResponder responder;
        multi.actionConference();
        QCOMPARE(responder.boxes.size(), 1);
        const ModalBoxResponder::Box &box = responder.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Nie można rozpocząć konferencji"));
        QCOMPARE(box.text, warning);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(box.parent, nullptr);
        QVERIFY(!box.quitOnClose);
        QVERIFY(rows.account->calls.isEmpty());
    }

    void conferenceOnTheSharedAccount_data()
    {
        // Accounts a, b, c; each contact's items listed by account; "-" an item without one.
        QTest::addColumn<QStringList>("contacts"); // "<name>=<accounts>"
        QTest::addColumn<QString>("answer");        // a button to click, "" for Escape
        QTest::addColumn<QStringList>("buttons");   // the question's buttons; empty: no question
        QTest::addColumn<QString>("started");       // "<account>: logins"; empty: none
        // p has items on a and b, q only on b. So b is the only shared account, and the conference
        // starts there without a question, with p's p2 and q's q1.
        QTest::newRow("one shared account: no question")
            << QStringList{"p=ab", "q=b"} << "" << QStringList{} << "b: p2, q1";
        // Both contacts share a and b. The buttons follow label order, Alfa (b) before Gadu (a),
        // then the cancel button; clicking Gadu picks a, with p1 and q2.
        QTest::newRow("two shared accounts, in label order")
            << QStringList{"p=ab", "q=ba"} << "Gadu" << QStringList{"Alfa", "Gadu", "Anuluj"}
            << "a: p1, q2";
        QTest::newRow("cancel") << QStringList{"p=ab", "q=ab"} << "Anuluj"
                                << QStringList{"Alfa", "Gadu", "Anuluj"} << "";
        QTest::newRow("escape") << QStringList{"p=ab", "q=ab"} << ""
                                << QStringList{"Alfa", "Gadu", "Anuluj"} << "";
        // Both of p's items are on a and q's only item is on b, so no account is shared by all
        // contacts and the warning box appears.
        QTest::newRow("two items of one contact cannot stand in for another")
            << QStringList{"p=aa", "q=b"} << "" << QStringList{} << "";
        // Every item of a contact on the chosen account joins, so p contributes both p1 and p2.
        QTest::newRow("two items of one contact both join")
            << QStringList{"p=aa", "q=a"} << "" << QStringList{} << "a: p1, p2, q1";
        // The same meta contact in two rows counts once, so only p2, its item on c, joins. The
        // shared accounts a and c are offered as Celta and Gadu.
        QTest::newRow("one contact selected twice counts once")
            << QStringList{"p=ac", "p=ac"} << "Celta" << QStringList{"Celta", "Gadu", "Anuluj"}
            << "c: p2";
        QTest::newRow("items without account never qualify")
            << QStringList{"p=-", "q=-"} << "" << QStringList{} << "";
        // p1 and q2 have no account and are skipped, which leaves c shared through p2 and q1.
        QTest::newRow("an item without account beside a shared one")
            << QStringList{"p=-c", "q=c-"} << "" << QStringList{} << "c: p2, q1";
    }

    void conferenceOnTheSharedAccount()
    {
        QFETCH(QStringList, contacts);
        QFETCH(QString, answer);
        QFETCH(QStringList, buttons);
        QFETCH(QString, started);
        const QHash<QChar, QSharedPointer<TestAccount>> accounts{
            {QLatin1Char('a'), labelled(QStringLiteral("a"), QStringLiteral("Gadu"))},
            {QLatin1Char('b'), labelled(QStringLiteral("b"), QStringLiteral("Alfa"))},
            {QLatin1Char('c'), labelled(QStringLiteral("c"), QStringLiteral("Celta"))}};
        accounts.value(QLatin1Char('a'))->connected = false;
        QList<QSharedPointer<MetaContact>> owners;
        QList<WebTreeItem *> selection;
        QHash<QString, MetaContactTreeItem *> made;
        for (const QString &contact : contacts) {
            const QString name = contact.section(QLatin1Char('='), 0, 0);
            QList<QSharedPointer<TestAccount>> on;
            // '-' is not a key of accounts, so value() returns a null pointer and the item gets no
            // account.
            for (const QChar key : contact.section(QLatin1Char('='), 1))
                on << accounts.value(key);
            // A contact selected again is the same meta contact in another row.
            auto *row = made.contains(name) ? new MetaContactTreeItem(made.value(name)->getMetaContact())
                                            : metaOn(name, on, owners);
            // made keeps only the latest row for each name; either row gives the same meta
            // contact.
            made.insert(name, row);
            selection << row;
        }
        MultiContactTreeItem multi(selection);
        ModalBoxResponder responder;
        // An empty answer leaves the responder without a click, which the data rows treat as
        // escape; when no question box is raised, it has no effect.
        if (!answer.isEmpty())
            responder.click(answer);
        multi.actionConference();

        // When no question is expected, a box appears only if no conference starts, and then it is
        // the noSharedAccount warning.
        if (buttons.isEmpty()) {
            QCOMPARE(responder.boxes.size(), started.isEmpty() ? 1 : 0);
            if (!responder.boxes.isEmpty())
                QCOMPARE(responder.boxes.first().text, noSharedAccount);
        } else {
            QCOMPARE(responder.boxes.size(), 1);
            const ModalBoxResponder::Box &box = responder.boxes.first();
            const QString question =
                QStringLiteral("Wybierz protokół na którym chcesz utworzyć konferencję.");
            QCOMPARE(box.icon, QMessageBox::Question);
            QCOMPARE(box.title, question);
            QCOMPARE(box.text, question);
            QCOMPARE(box.buttons, buttons);
            QCOMPARE(box.parent, nullptr);
            QVERIFY(!box.quitOnClose);
        }
        QStringList conferences;
        // Accounts are read in a, b, c order, and each recorded call keeps only what follows the
        // first " | ", so one started conference gives one line such as "b: p2, q1".
        for (const QChar key : {QLatin1Char('a'), QLatin1Char('b'), QLatin1Char('c')}) {
            for (const QString &call : accounts.value(key)->calls)
                conferences << QString(key) + QStringLiteral(": ") + call.section(QStringLiteral(" | "), 1);
        }
        QCOMPARE(conferences, started.isEmpty() ? QStringList() : QStringList{started});
        // The rows made here with new are deleted here; owners keeps their contacts alive until
        // then.
        qDeleteAll(selection);
    }
};

HOLLET_TEST_MAIN(TestMultiContactTreeItem)
#include "tst_multicontacttreeitem.moc"
