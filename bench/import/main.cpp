// Gadu-Gadu import figures: the worst cases of each form at 1 MB and 5 MB. The text form
// gives every contact the same display name, the XML form holds nothing but groups, and in
// the one-group case of either form every contact joins the same group. Each import runs
// on its own thread against a controller in this (GUI) thread, as the application runs it,
// and is set against a bare read of the same file. "listed" is the moment the import
// finishes with every contact in the list and every change handled by the controller;
// "announced" is the moment the last batch left the controller, which waits 1000 ms after
// the last change.
// Usage: bench-import [--case name] [megabytes...] (default 1 5; at most 5); the names of the
// cases are text-name, text-group, xml-groups and xml-group.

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

#include <ctime>

#include "testaccount.h"

namespace {

const QString accountId = QStringLiteral("gg:bench");

// Lines built by the generator, up to the size.
template <class Line>
QByteArray lines(QByteArray text, qint64 size, Line line)
{
    for (int n = 0;; ++n) {
        const QByteArray next = line(n);
        if (text.size() + next.size() > size)
            return text;
        text += next;
    }
}

// Elements built by the generator between head and tail, up to the size.
template <class Element>
QByteArray document(const QByteArray &head, const QByteArray &tail, qint64 size, Element element)
{
    QByteArray xml = head;
    for (int n = 0;; ++n) {
        const QByteArray next = element(n);
        if (xml.size() + next.size() + tail.size() > size)
            return xml + tail;
        xml += next;
    }
}

const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ContactBook>";

// Lines of one display name and distinct numbers.
QByteArray textOneName(qint64 size)
{
    return lines("GG70ExportString,;\n", size, [](int n) -> QByteArray {
        return ";;;Ala K.;;;;" + QByteArray::number(1000000 + n) + ";;;;;;;\n";
    });
}

// Lines of distinct display names and numbers, all in one group.
QByteArray textOneGroup(qint64 size)
{
    return lines("GG70ExportString,;\n", size, [](int n) -> QByteArray {
        return ";;;K" + QByteArray::number(n) + ";;Wszyscy;" + QByteArray::number(1000000 + n)
            + ";;;;;;;\n";
    });
}

// Groups of distinct names and ids, and an empty contact list.
QByteArray xmlGroupsOnly(qint64 size)
{
    return document(xmlHead + "<Groups>\n", "</Groups><Contacts/></ContactBook>\n", size,
                    [](int n) -> QByteArray {
                        const QByteArray id = QByteArray::number(n + 1);
                        return "<Group><Id>" + id + "</Id><Name>Grupa " + id + "</Name></Group>\n";
                    });
}

// Contacts of distinct display names and numbers, all in the one group.
QByteArray xmlOneGroup(qint64 size)
{
    return document(xmlHead
                        + "<Groups><Group><Id>1</Id><Name>Wszyscy</Name></Group></Groups>"
                          "<Contacts>\n",
                    "</Contacts></ContactBook>\n", size, [](int n) -> QByteArray {
                        return "<Contact><ShowName>K" + QByteArray::number(n)
                            + "</ShowName><GGNumber>" + QByteArray::number(1000000 + n)
                            + "</GGNumber><Groups><GroupId>1</GroupId></Groups></Contact>\n";
                    });
}

struct Case
{
    const char *name;
    const char *form;
    const char *shape;
    bool xml;
    QByteArray (*make)(qint64 size);
};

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

qint64 cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct Outcome
{
    qint64 listedMs = 0;
    qint64 listedCpuMs = 0;
    qint64 announcedMs = 0;
    int contacts = 0;
    int groups = 0;
    bool ok = false;
};

Outcome import(const QString &path)
{
    ContactsController controller(nullptr, nullptr);
    GGContactListParser parser(path, accountId, &controller);
    Outcome outcome;
    QElapsedTimer timer;
    QEventLoop loop;
    // The batches that an import adds to: each is announced once, after the import.
    int expectedBatches = 0;
    int batches = 0;
    const auto batch = [&] {
        outcome.announcedMs = timer.elapsed();
        if (++batches == expectedBatches)
            loop.quit();
    };
    QObject::connect(&controller, &ContactsController::contactsAdded, &loop, batch);
    QObject::connect(&controller, &ContactsController::contactsChanged, &loop, batch);
    QObject::connect(&controller, &ContactsController::contactItemsAdded, &loop, batch);
    QObject::connect(&controller, &ContactsController::groupsAdded, &loop, batch);
    QObject::connect(&controller, &ContactsController::groupsChanged, &loop, batch);
    qint64 cpuStart = 0;
    QObject::connect(&parser, &GGContactListParser::finished, &loop,
                     [&](bool ok) {
                         outcome.listedMs = timer.elapsed();
                         outcome.listedCpuMs = cpuMilliseconds() - cpuStart;
                         outcome.ok = ok;
                         outcome.contacts = parser.getContactCount();
                         outcome.groups = parser.getGroupCount();
                         expectedBatches = (outcome.contacts ? 2 : 0) + (outcome.groups ? 1 : 0)
                             + (outcome.contacts && outcome.groups ? 1 : 0);
                         if (batches >= expectedBatches)
                             loop.quit();
                     },
                     Qt::QueuedConnection);
    timer.start();
    cpuStart = cpuMilliseconds();
    parser.start();
    loop.exec();
    parser.wait();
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
    QString only;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--case") && i + 1 < arguments.size())
            only = arguments.at(++i);
        else
            sizes << arguments.at(i).toDouble();
    }
    if (sizes.isEmpty())
        sizes = {1, 5};

    const Case cases[] = {
        {"text-name", "text form", "one display name", false, textOneName},
        {"text-group", "text form", "one group", false, textOneGroup},
        {"xml-groups", "XML form", "distinct groups only", true, xmlGroupsOnly},
        {"xml-group", "XML form", "one group", true, xmlOneGroup},
    };
    printf("TZ %s\n", qEnvironmentVariableIsSet("TZ") ? qPrintable(qEnvironmentVariable("TZ"))
                                                      : "unset");
    QTemporaryDir dir;
    for (const double megabytes : qAsConst(sizes)) {
        const qint64 size = qMin<qint64>(qint64(megabytes * 1000000), 5000000);
        for (const Case &shape : cases) {
            if (!only.isEmpty() && only != QLatin1String(shape.name))
                continue;
            const QString path = dir.path() + (shape.xml ? QStringLiteral("/list.xml")
                                                         : QStringLiteral("/list.txt"));
            const QByteArray content = shape.make(size);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(content);
            file.close();

            const qint64 bare = bareRead(path, shape.xml);
            const Outcome outcome = import(path);
            printf("%s, %lld bytes (%s): %d contacts, %d groups, ok %d\n", shape.form,
                   qint64(content.size()), shape.shape, outcome.contacts, outcome.groups,
                   int(outcome.ok));
            printf("  listed %lld ms (cpu %lld ms), bare read %lld ms, ratio %.1f; announced at "
                   "%lld ms (goal for 5 MB: listed under 2000 ms)\n",
                   outcome.listedMs, outcome.listedCpuMs, bare,
                   bare ? double(outcome.listedMs) / bare : 0.0, outcome.announcedMs);
            fflush(stdout);
        }
    }
    return 0;
}
