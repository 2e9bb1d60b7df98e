#include "profilexml.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include "logline.h"

namespace {

const QChar replacement(0xFFFD);
const char replacementUtf8[] = "\xef\xbf\xbd";
const int replacementUtf8Length = 3;

// The length of the character at i, and its code point in *codePoint; 0 for a surrogate
// without its partner.
int characterAt(const QString &text, int i, uint *codePoint)
{
    const QChar c = text.at(i);
    if (!c.isSurrogate()) {
        *codePoint = c.unicode();
        return 1;
    }
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *codePoint = QChar::surrogateToUcs4(c, text.at(i + 1));
        return 2;
    }
    return 0;
}

// The length of the UTF-8 sequence at i, and its code point in *codePoint; 0 when the
// bytes there are no complete sequence.
int sequenceAt(const QByteArray &bytes, int i, uint *codePoint)
{
    const uchar lead = uchar(bytes.at(i));
    int length = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        *codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        *codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        *codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar next = uchar(bytes.at(i + k));
        if ((next & 0xC0) != 0x80)
            return 0;
        *codePoint = (*codePoint << 6) | (next & 0x3F);
    }
    return length;
}

// The text with each character that span() marks replaced by the replacement (length
// units). span(i, &replace) gives the length of the character at i and whether it is to be
// replaced. A text with nothing to replace comes back shared.
template <class Text, class Unit, class Span>
Text replaced(const Text &text, const Unit *replacement, int length, Span span)
{
    Text result;
    int copiedUpTo = 0;
    for (int i = 0; i < text.size();) {
        bool replace = false;
        const int units = span(i, &replace);
        if (replace) {
            if (result.isNull())
                result.reserve(text.size());
            result.append(text.constData() + copiedUpTo, i - copiedUpTo);
            result.append(replacement, length);
            copiedUpTo = i + units;
        }
        i += units;
    }
    if (result.isNull())
        return text;
    return result.append(text.constData() + copiedUpTo, text.size() - copiedUpTo);
}

} // namespace

bool ProfileXml::isAllowed(uint codePoint)
{
    if (codePoint < 0x20)
        return codePoint == 0x09 || codePoint == 0x0A || codePoint == 0x0D;
    if (codePoint <= 0xD7FF)
        return true;
    if (codePoint < 0xE000)
        return false;
    return codePoint <= 0xFFFD || (codePoint >= 0x10000 && codePoint <= 0x10FFFF);
}

QString ProfileXml::cleaned(const QString &text)
{
    return replaced(text, &replacement, 1, [&](int i, bool *replace) {
        uint codePoint = 0;
        const int length = characterAt(text, i, &codePoint);
        *replace = length == 0 || !isAllowed(codePoint);
        return qMax(length, 1);
    });
}

QByteArray ProfileXml::cleanedUtf8(const QByteArray &bytes)
{
    return replaced(bytes, replacementUtf8, replacementUtf8Length, [&](int i, bool *replace) {
        uint codePoint = 0;
        const int length = sequenceAt(bytes, i, &codePoint);
        *replace = length > 0 && !isAllowed(codePoint);
        return qMax(length, 1);
    });
}

bool ProfileXml::parses(const QByteArray &bytes, const QString &fileName)
{
    // Read through a device, in blocks, rather than decoded whole in memory.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return true;
    LOG_WARNING() << "!!!" << fileName << "not replaced: the new content does not parse:"
                  << reader.errorString() << "at line" << reader.lineNumber() << "column"
                  << reader.columnNumber();
    return false;
}
