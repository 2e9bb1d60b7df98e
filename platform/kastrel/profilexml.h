#ifndef KASTREL_PROFILEXML_H
#define KASTREL_PROFILEXML_H

// The rules every XML file of a profile is written under: only characters XML 1.0 allows
// reach the file, and new bytes replace a file only once they parse.

#include <QByteArray>
#include <QString>

class ProfileXml
{
public:
    ProfileXml() = delete;

    // Whether XML 1.0 allows the character: tab, line feed, carriage return, U+0020 to
    // U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF.
    static bool isAllowed(uint codePoint);
    // The text with each character XML 1.0 does not allow, unpaired surrogates included,
    // as U+FFFD. A text without such characters comes back shared, not copied.
    static QString cleaned(const QString &text);
    // The same rule over UTF-8 bytes, for files that earlier versions wrote unchecked;
    // bytes that are no UTF-8 stay as they are.
    static QByteArray cleanedUtf8(const QByteArray &bytes);
    // Whether the bytes form one well-formed document. When they do not, logs that the
    // file they were meant for is not replaced, and why.
    static bool parses(const QByteArray &bytes, const QString &fileName);
};

#endif
