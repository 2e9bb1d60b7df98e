#include "characterreference.h"

#include <QLatin1String>

#include <libxml/HTMLparser.h>

namespace {

bool isAsciiLetter(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(ushort c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(ushort c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The end of the run of characters of the kind from the position, looking at no more than
// most + 1 of them.
template <typename Kind>
int runEnd(const QChar *text, int size, int from, int most, Kind kind)
{
    const int limit = qMin(size, from + most + 1);
    int at = from;
    while (at < limit && kind(text[at].unicode()))
        ++at;
    return at;
}

} // namespace

int CharacterReference::length(const QChar *text, int size, int at)
{
    if (at + 2 >= size || text[at] != QLatin1Char('&'))
        return 0;
    int from = at + 1;
    int most = 0;
    bool (*kind)(ushort) = nullptr;
    if (isAsciiLetter(text[from].unicode())) {
        ++from;
        most = 31;
        kind = [](ushort c) { return isAsciiLetter(c) || isAsciiDigit(c); };
    } else if (text[from] != QLatin1Char('#')) {
        return 0;
    } else if (text[from + 1] == QLatin1Char('x') || text[from + 1] == QLatin1Char('X')) {
        from += 2;
        most = 6;
        kind = isHexDigit;
    } else {
        ++from;
        most = 7;
        kind = isAsciiDigit;
    }
    const int end = runEnd(text, size, from, most, kind);
    if (end == from || end - from > most || end >= size || text[end] != QLatin1Char(';'))
        return 0;
    return end + 1 - at;
}

uint CharacterReference::code(const QChar *reference, int length, Names names)
{
    if (reference[1] != QLatin1Char('#')) {
        struct Named
        {
            QLatin1String name;
            uint code;
        };
        static const Named named[] = {
            {QLatin1String("amp"), '&'},   {QLatin1String("lt"), '<'},
            {QLatin1String("gt"), '>'},    {QLatin1String("quot"), '"'},
            {QLatin1String("apos"), '\''}, {QLatin1String("nbsp"), 0xa0},
        };
        const QStringView name(reference + 1, length - 2);
        for (const Named &one : named) {
            if (name == one.name)
                return one.code;
        }
        if (names == Names::Escaping)
            return 0;
        // A name is at most 32 ASCII letters and digits (see length()).
        xmlChar ascii[33];
        for (int i = 0; i < name.size(); ++i)
            ascii[i] = xmlChar(name.at(i).unicode());
        ascii[name.size()] = 0;
        const htmlEntityDesc *const entity = htmlEntityLookup(ascii);
        return entity ? entity->value : 0;
    }
    const bool hex = reference[2] == QLatin1Char('x') || reference[2] == QLatin1Char('X');
    uint code = 0;
    // At most seven decimal or six hex digits: the value cannot overflow.
    for (int i = hex ? 3 : 2; i < length - 1; ++i) {
        const ushort c = reference[i].unicode();
        const uint digit = isAsciiDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        code = code * (hex ? 16 : 10) + digit;
    }
    if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return code;
}

QString CharacterReference::decode(const QString &text, Names names)
{
    QString plain;
    plain.reserve(text.size());
    const QChar *const characters = text.constData();
    const int size = text.size();
    int from = 0;
    for (int at = text.indexOf(QLatin1Char('&')); at >= 0; at = text.indexOf(QLatin1Char('&'), at)) {
        const int referenceLength = length(characters, size, at);
        if (referenceLength == 0) {
            ++at;
            continue;
        }
        const uint character = code(characters + at, referenceLength, names);
        if (character != 0) {
            plain.append(characters + from, at - from);
            plain += QString::fromUcs4(&character, 1);
            from = at + referenceLength;
        }
        at += referenceLength;
    }
    plain.append(characters + from, size - from);
    return plain;
}
