#ifndef TESTS_TESTMAIN_H
#define TESTS_TESTMAIN_H

// A Qt Test main that initialises QCA first, as the application does.

#include <QApplication>
#include <QtCrypto>
#include <QtTest>

#define HOLLET_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                          \
    {                                                                                         \
        QCA::Initializer qcaInit;                                                             \
        QApplication app(argc, argv);                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                              \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&tc, argc, argv);                                                 \
    }

#endif
