// Contact list figures: loading and saving a large "contacts.xml" against a bare XML pass
// over the same file, and a burst of presence changes through the controller.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QtCrypto>

#include <ContactList/contactscontroller.h>
#include <ContactList/contactsloader.h>
#include <ContactList/imcontactitem.h>
#include <ContactList/metacontact.h>

#include "testaccount.h"

namespace {

const int groupCount = 50;
const int contactCount = 5000;
const int itemCount = 8000;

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
    QFile file(dir.path() + QStringLiteral("/contacts.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(xml);
    file.close();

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
    timer.restart();
    loader.load();
    const qint64 load = timer.elapsed();

    loader.createFile();
    timer.restart();
    loader.save();
    const qint64 save = timer.elapsed();

    QCoreApplication::processEvents();
    QList<QSharedPointer<ImContactItem> > items;
    for (const QSharedPointer<Contact> &contact : controller.getContacts()) {
        items.append(contact.staticCast<MetaContact>()->getItems<ImContactItem>().first());
        if (items.size() == 5000)
            break;
    }
    QEventLoop loop;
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
    printf("load:                      %lld ms (%.1fx the bare pass; goal 3x)\n", load,
           bareParse ? double(load) / bareParse : 0.0);
    printf("save:                      %lld ms (goal under 200 ms)\n", save);
    printf("5000 state events to batch: %lld ms, of which 1000 ms flush delay (goal under "
           "500 ms besides it)\n",
           burst);
    return 0;
}
