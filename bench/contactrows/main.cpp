// Contact row figures in the real list page: building a list of meta-contact rows under
// group headers against one load of the same markup, the sorted placement per row, redrawing
// one row after a presence change, re-sorting after 1,000 changes, and memory per row. The
// sizes are 1,000, 5,000 and 10,000 rows, or those given on the command line.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QWebView>
#include <QtCrypto>

#include <algorithm>

#include <baseutils.h>
#include <ContactList/avatarinfo.h>
#include <ContactList/group.h>
#include <ContactList/imcontactitem.h>
#include <ContactList/metacontact.h>
#include <TreeView/contactsgrouptreeitem.h>
#include <TreeView/embeddedtreeview.h>
#include <TreeView/metacontacttreeitem.h>

#include "contactbuilders.h"
#include "listpage.h"
#include "scratchprofile.h"
#include "testaccount.h"
#include "testskin.h"

namespace {

const int groupCount = 50;
const int avatarCount = 500;
const char *const firstNames[] = {"Łukasz", "Małgorzata", "Źdźisław", "Żaneta", "Grzegorz",
                                  "Agnieszka", "Bożena", "Ścibor", "Jędrzej", "Urszula"};
const char *const lastNames[] = {"Wróbel", "Sędzia", "Kowalczyk", "Żółtowska", "Nowak",
                                 "Dąbrowski", "Łęcka", "Ślusarz", "Gąsior", "Zięba"};

// The contact model of a list: meta contacts with 1 to 3 IM items on three accounts.
struct Model
{
    // Builds three scripted accounts, 50 groups and `contacts` meta contacts. Contact c gets c % 3
    // + 1 items, and item i sits on account i, so contact 4 has two items on the first two
    // accounts. The generator is seeded with 7, so every run draws the same states and colours.
    explicit Model(int contacts)
    {
        // The order of this list matters: items take accounts.at(i) with i from 0 to 2, so the
        // first account carries an item of every contact and the third only of every third
        // contact.
        for (const char *protocol : {"velmora", "jabber", "gadu"}) {
            const auto account = TestAccount::makeScripted(QLatin1String(protocol) + QLatin1String("-konto"),
                                                           QLatin1String(protocol));
            account->setLabel(QString::fromLatin1(protocol).toUpper());
            account->sendsFiles = true;
            accounts << account;
        }
        // fill() puts one header per group in this order, so row c lands under the header of group
        // c % 50.
        for (int g = 0; g < groupCount; ++g)
            groups << makeGroup(QStringLiteral("Grupa %1").arg(g));
        QImage picture(96, 96, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int c = 0; c < contacts; ++c) {
            // Names pair firstNames[c % 10] with lastNames[(c / 10) % 10], which gives 100
            // distinct pairs. The appended index keeps every name unique, e.g. contact 123 pairs
            // first name 3 with last name 2 and ends in " 123". The names hold non-ASCII letters,
            // so they are read with fromUtf8.
            const QString name = QStringLiteral("%1 %2 %3")
                                     .arg(QString::fromUtf8(firstNames[c % 10]),
                                          QString::fromUtf8(lastNames[(c / 10) % 10]))
                                     .arg(c);
            QList<QSharedPointer<ContactItem>> items;
            // i runs from 0 to c % 3: contact 0 gets one item, contact 1 two, contact 2 three, and
            // contact 3 one again.
            for (int i = 0; i <= c % 3; ++i) {
                const auto item = makeImItem(QStringLiteral("u%1_%2").arg(c).arg(i), accounts.at(i));
                item->setState(Protocol::State(random.bounded(10)));
                // Every fifth contact's items carry a description, which adds text to their
                // markup.
                if (c % 5 == 0)
                    item->setDescription(QStringLiteral("Jestem w pracy do 16:00, potem dzwoń"));
                // Only contacts below avatarCount get pictures, whatever the size, so at 10,000
                // rows 9,500 contacts have none.
                if (c < avatarCount) {
                    // The one QImage is refilled with a new random colour before each item gets
                    // its own AvatarInfo.
                    picture.fill(QColor::fromRgb(random.generate()));
                    item->setAvatar(QSharedPointer<AvatarInfo>(new AvatarInfo(picture, QByteArray())));
                    // Kept so that renewAvatars() can find and replace these pictures before each
                    // timed build.
                    withAvatar << item;
                }
                items << item;
            }
            contactsList << makeMetaContact(name, items);
        }
    }

    // Every picture anew, as if it had just arrived, not yet encoded for a page: a timed build
    // pays what the first build of a session pays.
    void renewAvatars() const
    {
        for (const auto &item : withAvatar) {
            // The image is read from the item's current avatar before setAvatar replaces that
            // avatar.
            const QImage picture = *item->getAvatar()->getImage();
            item->setAvatar(QSharedPointer<AvatarInfo>(new AvatarInfo(picture, QByteArray())));
        }
    }

    QList<QSharedPointer<TestAccount>> accounts;
    QList<QSharedPointer<Group>> groups;
    // fill() takes only the first `contacts` entries, so a model built for the largest size serves
    // every smaller size.
    QList<QSharedPointer<MetaContact>> contactsList;
    // Items that carry a picture: every item of the first 500 contacts.
    QList<QSharedPointer<ImContactItem>> withAvatar;
};

// One view over its own freshly loaded page.
struct Page
{
    // The view is bound to the element id chatlist on this struct's own QWebView, and then the
    // tree-view page is loaded. Each measurement therefore starts on a page that no earlier run
    // has filled.
    Page()
        : view(&webView, QStringLiteral("chatlist"))
    {
        ListPage::load(webView, ListPage::treeViewPage());
    }

    QString listMarkup()
    {
        // Reads the list's markup back as the page holds it, so that loadFloor() can time loading
        // exactly the same content.
        return ListPage::run(webView, QStringLiteral("document.getElementById('chatlist').innerHTML"))
            .toString();
    }

    // webView is declared before view, so it is constructed first and view receives a pointer to a
    // constructed widget. Swapping the two fields would hand view a widget that does not exist
    // yet.
    QWebView webView;
    EmbeddedTreeView view;
};

double elapsedMs(const QElapsedTimer &timer)
{
    // Uses nanoseconds divided by 1e6 to keep fractions of a millisecond, which elapsed() would
    // round away.
    return timer.nsecsElapsed() / 1e6;
}

// Takes its argument by value, so sorting leaves the caller's vector untouched. Returns the upper
// middle: for 200 values that is index 100, the 101st smallest. An empty vector gives 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

long residentKb()
{
    // Reads the resident set size from the process status file. Where that file cannot be opened,
    // every memory figure comes out as 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line reads like "VmRSS:   123456 kB". After the six-character prefix, trimming and
        // taking the first space-separated word leaves the number in kilobytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Headers and rows appended as the host appends them; the rows it made.
QList<MetaContactTreeItem *> fill(EmbeddedTreeView &view, const Model &model, int contacts)
{
    // orderGroups is a static of EmbeddedTreeView, shared by every view. It is cleared on each
    // fill so that nothing an earlier fill left in it carries over to this view.
    EmbeddedTreeView::orderGroups.clear();
    QList<ContactsGroupTreeItem *> headers;
    for (const QSharedPointer<Group> &group : model.groups) {
        headers << new ContactsGroupTreeItem(group, group->getName(), QStringLiteral("chatlist"));
        // Headers are appended with a null parent, at the top level.
        view.appendItem(headers.last(), nullptr);
    }
    QList<MetaContactTreeItem *> rows;
    for (int c = 0; c < contacts; ++c) {
        rows << new MetaContactTreeItem(model.contactsList.at(c));
        // Row c goes under header c % groupCount, so 1,000 rows give each of the 50 headers 20
        // rows. The returned list lets callers reach the rows again after handing them to the
        // view.
        view.appendItem(rows.last(), headers.at(c % groupCount));
    }
    return rows;
}

// Loads the markup on a fresh page in one call; milliseconds.
double loadFloor(const QString &markup)
{
    Page floor;
    QElapsedTimer timer;
    timer.start();
    // The markup is escaped into a JS string literal and loaded with one loadXML call. This is the
    // cost of putting the finished list into a page once, the floor the build is compared with.
    ListPage::run(floor.webView, QStringLiteral("CPlusPlus.loadXML('chatlist', %1);")
                                     .arg(BaseUtils::escapeJsString(markup)));
    return elapsedMs(timer);
}

// Milliseconds the sorted insertion took per row.
double build(const Model &model, int contacts)
{
    Page page;
    // The pictures are renewed before the timer starts, so the timed build pays for them as a
    // session's first build does.
    model.renewAvatars();
    QElapsedTimer timer;
    timer.start();
    const QList<MetaContactTreeItem *> rows = fill(page.view, model, contacts);
    // Both figures run from the same start: inserted covers only the appendItem calls, and built
    // also covers buildTree().
    const double inserted = elapsedMs(timer);
    page.view.buildTree();
    const double built = elapsedMs(timer);
    // Measured after the build, so the floor loads exactly the markup this build produced.
    const double floor = loadFloor(page.listMarkup());
    // The rows' own share of the build: their markup alone, measured apart, the pictures
    // anew as in the build.
    model.renewAvatars();
    timer.restart();
    for (MetaContactTreeItem *row : rows)
        row->toXML();
    const double markup = elapsedMs(timer);
    // The whole-list call is what remains of the build after insertion and the rows' markup. For
    // example, built 900, inserted 100 and markup 600 leave 200 ms.
    printf("build %5d rows: %8.1f ms (sorted insertion %7.1f ms, rows' markup %7.1f ms, "
           "whole-list call %7.1f ms); floor one loadXML %7.1f ms; ratio %.2f (goal <= 3)\n",
           contacts, built, inserted, markup, built - inserted - markup, floor, built / floor);
    // Milliseconds per row. main multiplies this by 1000, so 50 ms over 1,000 rows (0.05 ms)
    // prints as 50.00 us.
    return inserted / contacts;
}

double presenceMedian(const Model &model, int contacts)
{
    Page page;
    const QList<MetaContactTreeItem *> rows = fill(page.view, model, contacts);
    page.view.buildTree();
    // The fixed seed repeats the picks from run to run. Because bounded() takes the list size,
    // different sizes pick different rows.
    QRandomGenerator random(11);
    QVector<double> times;
    for (int n = 0; n < 200; ++n) {
        MetaContactTreeItem *row = rows.at(random.bounded(rows.size()));
        // Only the first IM item changes. Toggling between available and away changes the state on
        // every pick, even when the same row comes up twice.
        const QSharedPointer<ImContactItem> item = row->getFirstImContactItem();
        item->setState(item->getState() == Protocol::StateAvailable ? Protocol::StateAway
                                                                    : Protocol::StateAvailable);
        QElapsedTimer timer;
        // Only updateItem is timed; setState stays outside the timer.
        timer.start();
        page.view.updateItem(row);
        times << elapsedMs(timer);
    }
    return median(times);
}

void resort(const Model &model, int contacts)
{
    Page page;
    const QList<MetaContactTreeItem *> rows = fill(page.view, model, contacts);
    page.view.buildTree();
    QRandomGenerator random(13);
    QElapsedTimer timer;
    timer.start();
    // placing sums only the remove/appendSorted pairs. total also counts the state changes and the
    // final buildTree().
    double placing = 0;
    for (int n = 0; n < 1000; ++n) {
        MetaContactTreeItem *row = rows.at(random.bounded(rows.size()));
        const QSharedPointer<ImContactItem> item = row->getFirstImContactItem();
        // A random state, unlike presenceMedian's toggle, can equal the current one, so some picks
        // re-place a row whose state did not change.
        item->setState(Protocol::State(random.bounded(10)));
        QElapsedTimer place;
        place.start();
        page.view.remove(row);
        // Removing and then appending sorted puts the row back where its new state places it.
        page.view.appendSorted(row);
        placing += elapsedMs(place);
    }
    page.view.buildTree();
    const double total = elapsedMs(timer);
    const double floor = loadFloor(page.listMarkup());
    printf("re-sort after 1000 changes at %5d rows: %8.1f ms (re-placing %7.1f ms); floor one "
           "loadXML %7.1f ms; ratio %.2f (goal <= 3)\n",
           contacts, total, placing, floor, total / floor);
}

void memory(const Model &model, int contacts)
{
    {
        // A view with no web view measures the rows and headers alone. The scope ends before the
        // second measurement, which destroys this view first.
        EmbeddedTreeView bare(nullptr, QStringLiteral("chatlist"));
        const long before = residentKb();
        fill(bare, model, contacts);
        // Growth in kilobytes times 1024 over the row count gives bytes per row. For example,
        // 5,000 KB over 10,000 rows prints 512. The 50 headers are counted in too.
        const long after = residentKb();
        printf("memory per row without a page: %.0f bytes (goal < 1024; no menu made)\n",
               (after - before) * 1024.0 / contacts);
    }
    // Taken before Page is constructed, so the page's own memory enters the per-row figure, as the
    // printed note says.
    const long before = residentKb();
    Page page;
    fill(page.view, model, contacts);
    page.view.buildTree();
    const long after = residentKb();
    printf("memory per row with the page: %.0f bytes (page included)\n",
           (after - before) * 1024.0 / contacts);
}

// Drops debug messages and passes every other kind to stderr.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    // Must stay alive for all of main, so it is a named local.
    QCA::Initializer qcaInit;
    // Set before QApplication is constructed, because the platform plugin is chosen at
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    ScratchProfile scratch;
    // The skin covers the three protocol names that Model uses for its accounts.
    const TestSkin skin(scratch.dataDir(), {QStringLiteral("velmora"), QStringLiteral("jabber"),
                                            QStringLiteral("gadu")});
    QVector<int> sizes;
    for (const QString &argument : app.arguments().mid(1)) {
        bool ok = false;
        const int contacts = argument.toInt(&ok);
        // Each argument must be a positive integer. Anything else prints the usage line and exits
        // with 2.
        if (!ok || contacts < 1) {
            fprintf(stderr, "usage: bench-contactrows [rows ...]\n");
            return 2;
        }
        sizes << contacts;
    }
    if (sizes.isEmpty())
        sizes = {1000, 5000, 10000};
    // After sorting, the first entry is the smallest size and the last the largest. Duplicates
    // stay and are measured twice.
    std::sort(sizes.begin(), sizes.end());
    const int largest = sizes.last();
    // One model of the largest size; every smaller run uses a prefix of its contacts.
    const Model model(largest);

    memory(model, largest);
    QVector<double> placement;
    for (int contacts : qAsConst(sizes))
        placement << build(model, contacts);
    // Compares per-row placement at the largest size with the smallest: 40 us against 20 us gives
    // 2.00. With a single size, first and last coincide and the ratio is 1.
    printf("sorted placement per row: %.2f us at %d rows, %.2f us at %d rows; ratio %.2f "
           "(goal <= 2)\n",
           placement.first() * 1000, sizes.first(), placement.last() * 1000, largest,
           placement.last() / placement.first());
    // The small list has at most 100 rows. If the largest size is below 100, both medians are
    // taken at the same size.
    const int few = qMin(100, largest);
    const double small = presenceMedian(model, few);
    const double large = presenceMedian(model, largest);
    printf("presence change redrawn: median %.3f ms at %d rows, %.3f ms at %d rows "
           "(goal < 5 ms); ratio %.2f (goal <= 1.5)\n",
           small, few, large, largest, large / small);
    for (int contacts : qAsConst(sizes))
        resort(model, contacts);
    return 0;
}
