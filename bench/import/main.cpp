// Gadu-Gadu import figures: the worst case of each form at 1 MB and 5 MB. The text form
// gives every contact the same display name; the XML form holds nothing but groups. Each
// import runs on its own thread against a controller in this (GUI) thread, as the
// application runs it, and is set against a bare read of the same file.
// Usage: bench-import [megabytes...] (default 1 5; at most 5)

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>

#include <ContactList/contactscontroller.h>
#include <ggcontactlistparser.h>

#include "testaccount.h"

namespace {

const QString accountId = QStringLiteral("gg:bench");

// Lines of one display name and distinct numbers, up to the size.
QByteArray textWorstCase(qint64 size)
{
    QByteArray text = "GG70ExportString,;\n";
    for (int number = 1000000;; ++number) {
        const QByteArray line = ";;;Ala K.;;;;" + QByteArray::number(number) + ";;;;;;;\n";
        if (text.size() + line.size() > size)
            return text;
        text += line;
    }
}

// Groups of distinct names and ids, up to the size, and an empty contact list.
QByteArray xmlWorstCase(qint64 size)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ContactBook><Groups>\n";
    const QByteArray tail = "</Groups><Contacts/></ContactBook>\n";
    QByteArray xml = head;
    for (int id = 1;; ++id) {
        const QByteArray group = "<Group><Id>" + QByteArray::number(id) + "</Id><Name>Grupa "
            + QByteArray::number(id) + "</Name></Group>\n";
        if (xml.size() + group.size() + tail.size() > size)
            return xml + tail;
        xml += group;
    }
}

// What every import of the file does at least: read it whole into lines or a DOM tree.
qint64 bareRead(const QString &path, bool xml)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (xml) {
        QDomDocument document;
        document.setContent(&file);
    } else {
        QTextStream stream(&file);
        stream.setCodec(QTextCodec::codecForLocale());
        QStringList lines;
        while (!stream.atEnd())
            lines << stream.readLine();
    }
    return timer.elapsed();
}

struct Outcome
{
    qint64 ms = 0;
    int contacts = 0;
    int groups = 0;
    bool ok = false;
};

Outcome import(const QString &path)
{
    ContactsController controller(nullptr, nullptr);
    GGContactListParser parser(path, accountId, &controller);
    Outcome outcome;
    QEventLoop loop;
    QObject::connect(&parser, &GGContactListParser::finished, &loop,
                     [&outcome, &loop](bool ok) {
                         outcome.ok = ok;
                         loop.quit();
                     },
                     Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    parser.start();
    loop.exec();
    outcome.ms = timer.elapsed();
    parser.wait();
    outcome.contacts = parser.getContactCount();
    outcome.groups = parser.getGroupCount();
    return outcome;
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QSharedPointer<ProtocolPlugin> account = TestAccount::make(accountId, QStringLiteral("gg"));

    QList<double> sizes;
    for (const QString &argument : app.arguments().mid(1))
        sizes << argument.toDouble();
    if (sizes.isEmpty())
        sizes = {1, 5};

    QTemporaryDir dir;
    for (const double megabytes : qAsConst(sizes)) {
        const qint64 size = qMin<qint64>(qint64(megabytes * 1000000), 5000000);
        for (const bool xml : {false, true}) {
            const QString path = dir.path() + (xml ? QStringLiteral("/list.xml")
                                                   : QStringLiteral("/list.txt"));
            const QByteArray content = xml ? xmlWorstCase(size) : textWorstCase(size);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(content);
            file.close();

            const qint64 bare = bareRead(path, xml);
            const Outcome outcome = import(path);
            printf("%s, %lld bytes (%s): %d contacts, %d groups, ok %d\n",
                   xml ? "XML form" : "text form", qint64(content.size()),
                   xml ? "distinct groups only" : "one display name", outcome.contacts,
                   outcome.groups, int(outcome.ok));
            printf("  import %lld ms, bare read %lld ms, ratio %.1f (goal for 5 MB: under "
                   "2000 ms)\n",
                   outcome.ms, bare, bare ? double(outcome.ms) / bare : 0.0);
            fflush(stdout);
        }
    }
    return 0;
}
