// The network icon bar goes with the application object, not at process exit: its slots
// must not outlive the event loop's objects.

#include <QApplication>
#include <QPointer>
#include <QtCrypto>
#include <QtTest>

#include "TreeView/displayfilter.h"
#include "eventproxyfactory.h"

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
