#ifndef TESTS_TESTMAIN_H
#define TESTS_TESTMAIN_H

// A Qt Test main that initialises QCA first, as the application does.

#include <QApplication>
#include <QLoggingCategory>
#include <QtCrypto>
#include <QtTest>

#define HOLLET_TEST_MAIN_PREPARED_(TestObject, prepare)                                       \
    int main(int argc, char *argv[])                                                          \
    {                                                                                         \
        QCA::Initializer qcaInit;                                                             \
        QApplication app(argc, argv);                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                              \
        prepare;                                                                              \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&tc, argc, argv);                                                 \
    }

#define HOLLET_TEST_MAIN(TestObject) HOLLET_TEST_MAIN_PREPARED_(TestObject, (void)0)

// For a program whose subject traces every step in debug lines: they are switched off (the
// variable QT_LOGGING_RULES turns them on again), so that they neither bury the program's
// own output nor use up Qt Test's count of messages, past which a failure no longer names
// its function.
#define HOLLET_TEST_MAIN_WITHOUT_DEBUG_LINES(TestObject)                                      \
    HOLLET_TEST_MAIN_PREPARED_(TestObject,                                                    \
                               QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")))

#endif
