/*
 * Recognises and decodes HTML character references without a parser. length checks a reference's
 * shape from its "&" with bounded look-ahead. code turns a reference already measured by length
 * into a character, using a sorted table gathered from libxml2 for the full set of names. decode
 * walks the text from one "&" to the next using both. The table is a function-local static, built
 * on the first Html lookup.
 */
#include "characterreference.h"

#include <QLatin1String>

#include <algorithm>
#include <cstring>
#include <vector>

#include <libxml/HTMLparser.h>

namespace {

struct NamedCharacter
{
    const char *name;
    uint code;
};

// Compares a name of ASCII letters and digits with a known one, as strcmp would.
int compareName(QStringView name, const char *known)
{
    // Stops at the end of either string; the checks after the loop then order a prefix first, e.g.
    // "am" before "amp".
    int at = 0;
    for (; at < name.size() && known[at] != '\0'; ++at) {
        const ushort mine = name.at(at).unicode();
        const uchar theirs = uchar(known[at]);
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    if (at < name.size())
        return 1;
    return known[at] == '\0' ? 0 : -1;
}

// HTML's named characters, sorted by name: libxml2's table, which it lets be read only one
// entry at a time, gathered once by looking up every character of the Basic Multilingual
// Plane (HTML 4 names none outside it).
const std::vector<NamedCharacter> &htmlNames()
{
    static const std::vector<NamedCharacter> names = [] {
        std::vector<NamedCharacter> table;
        // One libxml2 lookup for each code point from 1 to 0xffff, done only when the static is
        // first initialised.
        for (uint value = 1; value <= 0xffff; ++value) {
            if (const htmlEntityDesc *const entity = htmlEntityValueLookup(value))
                table.push_back({entity->name, entity->value});
        }
        // HTML 4 gave these two the angle brackets U+2329 and U+232A; pages read them as the
        // mathematical angle brackets.
        for (NamedCharacter &one : table) {
            if (std::strcmp(one.name, "lang") == 0)
                one.code = 0x27e8;
            else if (std::strcmp(one.name, "rang") == 0)
                one.code = 0x27e9;
        }
        // Sorted with strcmp, whose order compareName follows for ASCII names, so the lower_bound
        // in htmlCharacter can search it.
        std::sort(table.begin(), table.end(), [](const NamedCharacter &a, const NamedCharacter &b) {
            return std::strcmp(a.name, b.name) < 0;
        });
        return table;
    }();
    return names;
}

uint htmlCharacter(QStringView name)
{
    const std::vector<NamedCharacter> &names = htmlNames();
    const auto found = std::lower_bound(
        names.cbegin(), names.cend(), name,
        [](const NamedCharacter &one, QStringView wanted) { return compareName(wanted, one.name) > 0; });
    // lower_bound gives the first entry not below the name; only an exact match returns its code,
    // otherwise 0, which decode treats as unknown.
    return found != names.cend() && compareName(name, found->name) == 0 ? found->code : 0;
}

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
    // Reading up to most + 1 characters lets the caller see a run that is too long: with most = 7,
    // eight digits give end - from = 8, which length rejects.
    const int limit = qMin(size, from + most + 1);
    int at = from;
    while (at < limit && kind(text[at].unicode()))
        ++at;
    return at;
}

} // namespace

int CharacterReference::length(const QChar *text, int size, int at)
{
    // A reference needs at least "&", one character and ";", so at + 2 must lie inside the text;
    // this also makes text[from + 1] below readable.
    if (at + 2 >= size || text[at] != QLatin1Char('&'))
        return 0;
    int from = at + 1;
    int most = 0;
    bool (*kind)(ushort) = nullptr;
    if (isAsciiLetter(text[from].unicode())) {
        // The first letter is taken here, so the run allows 31 more letters or digits, 32 in all.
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
    // The run must be non-empty and within its limit, and must be followed at once by ";". "&lt;"
    // at 0 gives from = 2, end = 3 and a length of 4; "&lt x" gives 0.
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
        // The name without "&" and ";": for "&nbsp;" (length 6) the view is "nbsp".
        const QStringView name(reference + 1, length - 2);
        for (const Named &one : named) {
            if (name == one.name)
                return one.code;
        }
        // An Escaping decode knows only the six names above; a 0 here leaves the reference as
        // written in decode.
        return names == Names::Escaping ? 0 : htmlCharacter(name);
    }
    const bool hex = reference[2] == QLatin1Char('x') || reference[2] == QLatin1Char('X');
    uint code = 0;
    // At most seven decimal or six hex digits: the value cannot overflow.
    for (int i = hex ? 3 : 2; i < length - 1; ++i) {
        const ushort c = reference[i].unicode();
        // (c | 0x20) lowercases a hex letter, so 'B' and 'b' both give 11; length has already
        // ensured that only digits of the right kind appear.
        const uint digit = isAsciiDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        code = code * (hex ? 16 : 10) + digit;
    }
    // Values beyond Unicode and surrogate code points give 0, and so does "&#0;"; all of these
    // stay as written.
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
    // Each search resumes at at, which has been moved past the "&" or past the whole reference, so
    // no character is scanned twice.
    for (int at = text.indexOf(QLatin1Char('&')); at >= 0; at = text.indexOf(QLatin1Char('&'), at)) {
        const int referenceLength = length(characters, size, at);
        if (referenceLength == 0) {
            ++at;
            continue;
        }
        const uint character = code(characters + at, referenceLength, names);
        // A reference that code rejects is stepped over but not copied here; it stays in the
        // pending run from from, so it appears as written.
        if (character != 0) {
            plain.append(characters + from, at - from);
            // Code points above 0xFFFF need two UTF-16 units: "&#x1F600;" becomes a high and a low
            // surrogate.
            if (QChar::requiresSurrogates(character)) {
                plain += QChar(QChar::highSurrogate(character));
                plain += QChar(QChar::lowSurrogate(character));
            } else {
                plain += QChar(character);
            }
            from = at + referenceLength;
        }
        at += referenceLength;
    }
    plain.append(characters + from, size - from);
    return plain;
}
