// Named time spans: a stop logs its label with the span in ms; an unknown label logs nothing.

#include <QRegularExpression>
#include <QtTest>

#include <profiler.h>

#include "testmain.h"

namespace {

QStringList lines;

void capture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        lines << message;
}

} // namespace

class TestProfiler : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        lines.clear();
        qInstallMessageHandler(capture);
    }

    void cleanup() { qInstallMessageHandler(nullptr); }

    void aSpanIsLoggedInMilliseconds()
    {
        Profiler::start(QStringLiteral("outer"));
        Profiler::start(QStringLiteral("inner"));
        Profiler::stop(QStringLiteral("inner"));
        Profiler::stop(QStringLiteral("outer"));
        QCOMPARE(lines.size(), 2);
        const QRegularExpression shape(QStringLiteral("Profiler: \"(\\w+)\" \"(\\d+\\.\\d{3}) ms\"$"));
        const QRegularExpressionMatch inner = shape.match(lines.at(0));
        const QRegularExpressionMatch outer = shape.match(lines.at(1));
        QVERIFY2(inner.hasMatch(), qPrintable(lines.at(0)));
        QVERIFY2(outer.hasMatch(), qPrintable(lines.at(1)));
        QCOMPARE(inner.captured(1), QStringLiteral("inner"));
        QCOMPARE(outer.captured(1), QStringLiteral("outer"));
        QVERIFY(outer.captured(2).toDouble() >= inner.captured(2).toDouble());
    }

    void aStopWithoutItsStartLogsNothing()
    {
        Profiler::stop(QStringLiteral("never started"));
        Profiler::start(QStringLiteral("once"));
        Profiler::stop(QStringLiteral("once"));
        Profiler::stop(QStringLiteral("once"));
        QCOMPARE(lines.size(), 1);
    }
};

HOLLET_TEST_MAIN(TestProfiler)
#include "tst_profiler.moc"
