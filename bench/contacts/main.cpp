// Contact list figures: loading and saving a large "contacts.xml" against a bare XML pass
// over the same file, and a burst of presence changes through the controller. Pages touched
// for the first time are counted too: where that is slow (some virtual machines), it weighs
// on building the list more than the XML does.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QtCrypto>

#include <sys/mman.h>
#include <sys/resource.h>

#include <ContactList/contactscontroller.h>
#include <ContactList/contactsloader.h>
#include <ContactList/imcontactitem.h>
#include <ContactList/metacontact.h>

#include "testaccount.h"

namespace {

// Metacontact c is listed in group c % 50.
const int groupCount = 50;
const int contactCount = 5000;
// The total number of IM items. The first itemCount - contactCount = 3,000 contacts get two items
// and the other 2,000 get one: 3,000 × 2 + 2,000 = 8,000.
const int itemCount = 8000;

// Writes the whole file into memory through a QTextStream over a QByteArray. The stream buffers
// its output, so without the final flush the tail of the list would be missing from xml.
QByteArray generateList()
{
    QByteArray xml;
    QTextStream out(&xml);
    out << "<list version=\"1\">\n  <groups>\n";
    for (int g = 0; g < groupCount; ++g)
        out << "    <group>Grupa " << g << "</group>\n";
    out << "  </groups>\n  <contacts>\n";
    for (int c = 0; c < contactCount; ++c) {
        out << "    <metacontact>\n      <name>Kontakt " << c << "</name>\n"
            << "      <hidden>false</hidden>\n      <groups>\n        <group>Grupa "
            << c % groupCount << "</group>\n      </groups>\n      <items>\n";
        const int items = c < itemCount - contactCount ? 2 : 1;
        for (int i = 0; i < items; ++i)
            out << "        <im id=\"velmora://u" << c << '_' << i << "\">\n"
                << "          <avatar/>\n          <description>opis</description>\n"
                << "          <login>u" << c << '_' << i << "</login>\n"
                << "          <plugin>bench@velmora.pl</plugin>\n          <resource/>\n"
                << "        </im>\n";
        out << "      </items>\n    </metacontact>\n";
    }
    out << "  </contacts>\n</list>\n";
    out.flush();
    return xml;
}

// ru_minflt counts minor page faults, faults served without disk reads. The difference taken
// around a step counts the fresh pages that step touched.
long pageFaults()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Microseconds to touch one fresh page of anonymous memory, over 16 MB.
double freshPageCost()
{
    // 16 MB is written one byte every 4096 bytes, 4,096 writes in all. The cost is the total in
    // microseconds divided by 4,096. The volatile cast keeps the compiler from dropping the
    // writes. If mmap fails, the function returns 0.
    const size_t size = 16 << 20;
    void *memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 0;
    QElapsedTimer timer;
    timer.start();
    for (size_t offset = 0; offset < size; offset += 4096)
        static_cast<volatile char *>(memory)[offset] = 1;
    const double cost = timer.nsecsElapsed() / 1000.0 / (size / 4096);
    munmap(memory, size);
    return cost;
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QSharedPointer<ProtocolPlugin> account =
        TestAccount::make(QStringLiteral("bench@velmora.pl"), QStringLiteral("velmora"));

    QTemporaryDir dir;
    const QByteArray xml = generateList();
    // ContactsLoader is later given this directory, where it finds the file under this name.
    QFile file(dir.path() + QStringLiteral("/contacts.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(xml);
    file.close();

    // The floor pass reads every token and counts it without looking at any content. load is
    // compared with this figure.
    QElapsedTimer timer;
    timer.start();
    QFile input(file.fileName());
    input.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&input);
    int tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    const qint64 bareParse = timer.elapsed();

    ContactsController controller(nullptr, nullptr);
    ContactsLoader loader(dir.path(), &controller);
    // The fault counter is read just before the load, so loadFaults counts only pages first
    // touched while loading.
    long faults = pageFaults();
    timer.restart();
    loader.load();
    const qint64 load = timer.elapsed();
    const long loadFaults = pageFaults() - faults;

    // createFile() runs before faults are read and the timer restarts, so its cost stays out of
    // the save figure.
    loader.createFile();
    faults = pageFaults();
    timer.restart();
    loader.save();
    const qint64 save = timer.elapsed();
    const long saveFaults = pageFaults() - faults;
    const double pageCost = freshPageCost();

    // Runs the events already posted, so the burst below does not also carry work queued during
    // load and save.
    QCoreApplication::processEvents();
    QList<QSharedPointer<ImContactItem> > items;
    // Takes the first IM item of up to 5,000 contacts, which with 5,000 contacts means every one.
    for (const QSharedPointer<Contact> &contact : controller.getContacts()) {
        items.append(contact.staticCast<MetaContact>()->getItems<ImContactItem>().first());
        if (items.size() == 5000)
            break;
    }
    QEventLoop loop;
    // The loop quits on the first contactItemsChanged. burst therefore runs from the first
    // setState to the controller's first batched signal, which the printed line says includes a
    // 1000 ms flush delay.
    QObject::connect(&controller, &ContactsController::contactItemsChanged, &loop,
                     &QEventLoop::quit);
    timer.restart();
    for (const QSharedPointer<ImContactItem> &item : qAsConst(items))
        item->setState(Protocol::StateAvailable);
    loop.exec();
    const qint64 burst = timer.elapsed();

    printf("file: %d bytes, %d tokens, %d groups, %d contacts\n", int(xml.size()), tokens,
           int(controller.getGroups().size()), int(controller.getContacts().size()));
    printf("bare QXmlStreamReader pass: %lld ms\n", bareParse);
    printf("load:                      %lld ms (%.1fx the bare pass; goal 3x), %ld fresh pages\n",
           load, bareParse ? double(load) / bareParse : 0.0, loadFaults);
    printf("save:                      %lld ms (goal under 150 ms), %ld fresh pages\n", save,
           saveFaults);
    printf("first touch of a fresh page: %.1f us\n", pageCost);
    printf("5000 state events to batch: %lld ms, of which 1000 ms flush delay (goal under "
           "500 ms besides it)\n",
           burst);
    return 0;
}
