/*
 * Supplies data rows for Qt Test, so it must be called from a test's data function. The test
 * writes text into a profile, reads it back and compares the result with expected. In the first
 * seven rows each disallowed code unit comes back as one U+FFFD. The last six rows must come back
 * unchanged.
 */
#ifndef TESTS_PROFILETEXTS_H
#define TESTS_PROFILETEXTS_H

// Texts that profile files must survive: characters XML 1.0 does not allow (each read back
// as U+FFFD) and texts that must read back exactly as written.

#include <QtTest>

inline void addProfileTextRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The replacement character itself. The last row checks that one already present is kept as it
    // is and not doubled.
    const QString bad(QChar(0xFFFD));
    QTest::newRow("U+FFFE") << "a" + QString(QChar(0xFFFE)) + "b" << "a" + bad + "b";
    QTest::newRow("U+FFFF") << QString(QChar(0xFFFF)) << bad;
    QTest::newRow("U+0001 and U+001F")
        << QString(QChar(0x01)) + "x" + QChar(0x1F) << bad + "x" + bad;
    QTest::newRow("NUL") << "a" + QString(QChar(0)) + "b" << "a" + bad + "b";
    QTest::newRow("unpaired high surrogate")
        << "a" + QString(QChar(0xD83D)) + "b" << "a" + bad + "b";
    QTest::newRow("unpaired low surrogate") << QString(QChar(0xDE00)) + "z" << bad + "z";
    // A low surrogate before a high one pairs with nothing, so each is replaced on its own: two
    // code units in, two replacement characters out.
    QTest::newRow("surrogates in the wrong order")
        << QString(QChar(0xDE00)) + QChar(0xD83D) << bad + bad;
    QTest::newRow("one space") << " " << " ";
    QTest::newRow("whitespace only") << " \t\n  " << " \t\n  ";
    QTest::newRow("surrounding spaces") << "  Jan  " << "  Jan  ";
    // These must read back literally. "&amp;" stays five characters, and "&#1;" is never turned
    // into the disallowed U+0001.
    QTest::newRow("markup and entities") << "<b>&amp; \"q\" 'a' ]]> &#1;"
                                         << "<b>&amp; \"q\" 'a' ]]> &#1;";
    QTest::newRow("Polish letters and emoji") << "Zażółć gęślą jaźń ŁÓDŹ 😀"
                                              << "Zażółć gęślą jaźń ŁÓDŹ 😀";
    QTest::newRow("tab and U+FFFD kept") << "a\tb" + bad << "a\tb" + bad;
}

#endif
