// Messages in a shared segment: what a read gives back, and what is refused.

#include <QSharedMemory>
#include <QUuid>

#include <sharedmemoryutils.h>

#include "testmain.h"

class TestSharedMemoryUtils : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messageSizes_data();
    void messageSizes();
    void shorterMessageAfterLonger();
    void clearEmpties();
    void replaceOnlyWhatIsExpected();
    void detachedSegment();

private:
    // The message as a reader takes it: the bytes up to the first zero.
    QByteArray message();

    std::unique_ptr<QSharedMemory> segment;
};

void TestSharedMemoryUtils::init()
{
    segment = std::make_unique<QSharedMemory>(QUuid::createUuid().toString());
    QVERIFY(segment->create(4096));
    QVERIFY(SharedMemoryUtils::clear(*segment));
}

void TestSharedMemoryUtils::cleanup()
{
    segment.reset();
}

QByteArray TestSharedMemoryUtils::message()
{
    const QByteArray content = SharedMemoryUtils::memget(*segment);
    return content.left(content.indexOf('\0'));
}

void TestSharedMemoryUtils::messageSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("written");
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("short") << 12 << true;
    QTest::newRow("largest") << 2047 << true;
    QTest::newRow("too long") << 2048 << false;
    QTest::newRow("far too long") << 4000 << false;
}

void TestSharedMemoryUtils::messageSizes()
{
    QFETCH(int, size);
    QFETCH(bool, written);
    QVERIFY(SharedMemoryUtils::memset(*segment, "before"));
    const QByteArray data(size, 'x');
    QSharedMemory::SharedMemoryError error = QSharedMemory::UnknownError;
    QCOMPARE(SharedMemoryUtils::memset(*segment, data, &error), written);
    QCOMPARE(error, written ? QSharedMemory::NoError : QSharedMemory::InvalidSize);
    QCOMPARE(message(), written ? data : QByteArray("before"));
}

void TestSharedMemoryUtils::shorterMessageAfterLonger()
{
    QVERIFY(SharedMemoryUtils::memset(*segment, "COPY;/a/long/path;/another/long/path"));
    QVERIFY(SharedMemoryUtils::memset(*segment, "DONE"));
    QCOMPARE(message(), QByteArray("DONE"));
    QCOMPARE(SharedMemoryUtils::memget(*segment).size(), segment->size());
}

void TestSharedMemoryUtils::clearEmpties()
{
    QVERIFY(SharedMemoryUtils::memset(*segment, "EXIT"));
    QVERIFY(SharedMemoryUtils::clear(*segment));
    QCOMPARE(SharedMemoryUtils::memget(*segment), QByteArray(segment->size(), '\0'));
}

void TestSharedMemoryUtils::replaceOnlyWhatIsExpected()
{
    QVERIFY(SharedMemoryUtils::memset(*segment, "CHECK;/a;/b"));
    QVERIFY(!SharedMemoryUtils::memreplace(*segment, "CHECK;/a", "DONE"));
    QCOMPARE(message(), QByteArray("CHECK;/a;/b"));
    QVERIFY(SharedMemoryUtils::memreplace(*segment, "CHECK;/a;/b", "DONE"));
    QCOMPARE(message(), QByteArray("DONE"));
}

void TestSharedMemoryUtils::detachedSegment()
{
    QSharedMemory detached(QUuid::createUuid().toString());
    QSharedMemory::SharedMemoryError error = QSharedMemory::NoError;
    QVERIFY(!SharedMemoryUtils::memset(detached, "EXIT", &error));
    QCOMPARE(error, QSharedMemory::NotFound);
    QVERIFY(SharedMemoryUtils::memget(detached, &error).isEmpty());
    QCOMPARE(error, QSharedMemory::NotFound);
}

HOLLET_TEST_MAIN(TestSharedMemoryUtils)
#include "tst_sharedmemoryutils.moc"
