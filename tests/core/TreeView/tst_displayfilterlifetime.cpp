// The network icon bar goes with the application object, not at process exit: its slots
// must not outlive the event loop's objects. Without an open profile its icons are looked
// for in the skin alone.

#include <QApplication>
#include <QPointer>
#include <QtCrypto>
#include <QtTest>

#include "SkinUtils/skinxmlparser.h"
#include "TreeView/displayfilter.h"
#include "eventproxyfactory.h"

namespace {

bool touch(const QString &file)
{
    QFile made(file);
    return QDir().mkpath(QFileInfo(file).absolutePath()) && made.open(QIODevice::WriteOnly);
}

} // namespace

class TestDisplayFilterLifetime : public QObject
{
    Q_OBJECT

public:
    QPointer<DisplayFilter> filter;

private slots:
    void isMadeOnce()
    {
        EventProxyFactory::getInstance();
        filter = DisplayFilter::getInstance();
        QVERIFY(filter);
        QCOMPARE(DisplayFilter::getInstance(), filter.data());
    }

    // With no profile open, what a profile copy would be is a folder below "/data" at the
    // filesystem root: an icon placed there is never taken.
    void noProfileCopyWithoutAProfile()
    {
        const QFileInfo root(QStringLiteral("/data"));
        const bool rootFolderWasThere = root.exists();
        if (!rootFolderWasThere && !QFileInfo(QStringLiteral("/")).isWritable())
            QSKIP("a folder at the filesystem root cannot be made here");
        QTemporaryDir outside;
        const QString skin = outside.path() + QStringLiteral("/Obcy");
        const QString icons = QStringLiteral("/css/img/protocols/velmora/");
        QVERIFY(touch(skin + icons + QStringLiteral("chat_velmora_online.png")));
        const QString atRoot = QStringLiteral("/data") + skin + icons + QStringLiteral("chat_velmora_busy.png");
        const bool placed = touch(atRoot);
        SkinXMLParser::getInstance()->setPath(skin);
        const QString available = filter->getProtocolIcon(QStringLiteral("velmora"), Protocol::StateAvailable);
        const QString away = filter->getProtocolIcon(QStringLiteral("velmora"), Protocol::StateAway);
        if (rootFolderWasThere)
            QDir(QStringLiteral("/data") + outside.path()).removeRecursively();
        else
            QDir(QStringLiteral("/data")).removeRecursively();
        QVERIFY(placed);
        QCOMPARE(available, skin + icons + QStringLiteral("chat_velmora_online.png"));
        QCOMPARE(away, skin + QStringLiteral("/css/img/protocols/default/chat_default_busy.png"));
    }
};

int main(int argc, char *argv[])
{
    QCA::Initializer qcaInit;
    TestDisplayFilterLifetime test;
    int result = 0;
    {
        QApplication app(argc, argv);
        result = QTest::qExec(&test, argc, argv);
        if (!test.filter)
            return 1;
    }
    // The application object is gone: so is the filter.
    if (test.filter) {
        fprintf(stderr, "FAIL: the network icon bar outlived the application object\n");
        return 1;
    }
    return result;
}

#include "tst_displayfilterlifetime.moc"
