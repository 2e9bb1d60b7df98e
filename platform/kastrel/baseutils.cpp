/*
 * Keeps two overridable directories in file-scope strings and escapes text for HTML markup and
 * JavaScript literals. Each setter stores an absolute, cleaned path, or clears the override when
 * given an empty one. Each getter returns the override whenever it is non-empty and otherwise a
 * computed location. escapeHtmlString relies on CharacterReference::length to keep references
 * already in the text. escapeHtmlDescription builds on it, and unescapeHtmlDescription undoes only
 * its line breaks. The rest report the executable's path and the build's strings.
 */
#include "baseutils.h"

#include "characterreference.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <algorithm>

namespace {
QString dataDirectory;
QString profilesDirectory;

// absolutePath resolves a relative path against the current directory, and cleanPath drops "." and
// ".." components and doubled separators.
QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}
} // namespace

QString BaseUtils::getDataDir()
{
    if (!dataDirectory.isEmpty())
        return dataDirectory;
    // Before the application object exists the path is computed on each call and not cached, so
    // the static below is only ever filled once the object is there.
    if (!QCoreApplication::instance())
        return absoluteClean(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
    // Asked for on every list row's render: the application's folder is looked up once.
    static const QString besideApplication =
        absoluteClean(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
    return besideApplication;
}

void BaseUtils::setDataDir(const QString &path)
{
    dataDirectory = path.isEmpty() ? QString() : absoluteClean(path);
}

QString BaseUtils::getProfilesDir()
{
    if (!profilesDirectory.isEmpty())
        return profilesDirectory;
    // The location depends on the application's name, which may be set late: it is looked
    // up again only when the name changed.
    static QMutex mutex;
    static QString forName;
    static QString location;
    // The mutex makes the check and the refresh of forName and location one step when several
    // threads ask at once.
    QMutexLocker locker(&mutex);
    const QString name = QCoreApplication::applicationName();
    // A first call made before the application's name is set caches a location for the old name;
    // once the name differs from forName, the location is computed again.
    if (location.isEmpty() || name != forName) {
        forName = name;
        location = absoluteClean(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                 + QStringLiteral("/profiles"));
    }
    return location;
}

void BaseUtils::setProfilesDir(const QString &path)
{
    profilesDirectory = path.isEmpty() ? QString() : absoluteClean(path);
}

QString BaseUtils::escapeHtmlString(const QString &text, bool)
{
    QString escaped;
    // An eighth extra is reserved for the escapes, e.g. 90 for 80 characters; more room is grown
    // as needed.
    escaped.reserve(text.size() + text.size() / 8);
    const QChar *const characters = text.constData();
    const int size = text.size();
    // Characters that need no escape are copied in runs.
    int run = 0;
    for (int i = 0; i < size; ++i) {
        // Stays empty for a character that needs no escape, which the test after the switch relies
        // on.
        QLatin1String escape;
        switch (characters[i].unicode()) {
        case '<':
            escape = QLatin1String("&lt;");
            break;
        case '>':
            escape = QLatin1String("&gt;");
            break;
        case '"':
            escape = QLatin1String("&quot;");
            break;
        case '\'':
            escape = QLatin1String("&#39;");
            break;
        case '&':
            // An "&" that starts a well-formed reference, such as "&amp;" or "&#39;", stays in the
            // run, so escaping twice gives the same text.
            if (CharacterReference::length(characters, size, i) == 0)
                escape = QLatin1String("&amp;");
            break;
        default:
            break;
        }
        if (escape.isEmpty())
            continue;
        // Flushes the unescaped run before this character: for "a<b" at i = 1 it appends "a", then
        // "&lt;", and the next run starts at 2.
        escaped.append(characters + run, i - run);
        escaped += escape;
        run = i + 1;
    }
    // The tail after the last escape; for text that needs none, this is the whole text in one
    // append.
    escaped.append(characters + run, size - run);
    return escaped;
}

QString BaseUtils::escapeHtmlDescription(const QString &text)
{
    // Escaping first makes the "<br/>" written below the only markup in the result.
    const QString escaped = escapeHtmlString(text);
    QString described;
    described.reserve(escaped.size());
    for (int i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == QLatin1Char('\r')) {
            // CR followed by LF is one break, so the LF is skipped: "a\r\nb" gives "a<br/>b", not
            // two breaks.
            if (i + 1 < escaped.size() && escaped.at(i + 1) == QLatin1Char('\n'))
                ++i;
            described += QLatin1String("<br/>");
        } else if (c == QLatin1Char('\n')) {
            described += QLatin1String("<br/>");
        } else {
            described += c;
        }
    }
    return described;
}

QString BaseUtils::unescapeHtmlDescription(const QString &text)
{
    // Linear, unlike QString::replace, which moves the rest of the text again every thousand
    // matches: one pass counts the line breaks, one writes the result at its size.
    const QLatin1String lineBreak("<br/>");
    const int breakSize = lineBreak.size();
    const QChar *const characters = text.constData();
    const int size = text.size();
    // Walks the text once per call; after a match it jumps past the break, so matches never
    // overlap, and the callback gets each break's start.
    const auto eachBreak = [&](auto found) {
        for (int at = 0; at + breakSize <= size; ++at) {
            if (characters[at] == QLatin1Char('<')
                && QStringView(characters + at, breakSize) == lineBreak) {
                found(at);
                at += breakSize - 1;
            }
        }
    };
    int breaks = 0;
    eachBreak([&breaks](int) { ++breaks; });
    if (breaks == 0)
        return text;
    // Each five-character break becomes one blank, shrinking the text by four per break: "a<br/>b"
    // (7) becomes "a b" (3).
    QString plain(size - breaks * (breakSize - 1), Qt::Uninitialized);
    QChar *written = plain.data();
    int from = 0;
    eachBreak([&](int at) {
        // Copies the text between the previous break and this one, then the blank; from then moves
        // past the break.
        written = std::copy(characters + from, characters + at, written);
        *written++ = QLatin1Char(' ');
        from = at + breakSize;
    });
    // The tail after the last break fills the string exactly to the size allocated above.
    std::copy(characters + from, characters + size, written);
    return plain;
}

QString BaseUtils::unescapeHtmlString(const QString &text)
{
    // Escaping limits decoding to the six names in CharacterReference::code; any other named
    // reference stays as written.
    return CharacterReference::decode(text, CharacterReference::Names::Escaping);
}

QString BaseUtils::escapeJsString(const QString &text)
{
    QString literal;
    // Room for the two quotes and about one escape per sixteen characters.
    literal.reserve(text.size() + text.size() / 16 + 2);
    literal += QLatin1Char('"');
    const QChar *const characters = text.constData();
    // Characters that need no escape are copied in runs.
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = characters[i].unicode();
        QLatin1String escape;
        switch (c) {
        case '\\':
            escape = QLatin1String("\\\\");
            break;
        case '"':
            escape = QLatin1String("\\\"");
            break;
        case '\'':
            escape = QLatin1String("\\'");
            break;
        case '\n':
            escape = QLatin1String("\\n");
            break;
        case '\r':
            escape = QLatin1String("\\r");
            break;
        case '\t':
            escape = QLatin1String("\\t");
            break;
        case '<':
            // Inside a page's script element no "</script" can end it and no "<!--" can
            // change how the rest of the page is read.
            escape = QLatin1String("\\u003c");
            break;
        default:
            break;
        }
        const bool numeric = escape.isEmpty()
            && (c < 0x20 || c == 0x2028 || c == 0x2029 || c == 0x7f);
        if (escape.isEmpty() && !numeric)
            continue;
        literal.append(characters + run, i - run);
        if (numeric)
            literal += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
        else
            literal += escape;
        run = i + 1;
    }
    literal.append(characters + run, text.size() - run);
    literal += QLatin1Char('"');
    return literal;
}

QString BaseUtils::getMonitorBinary()
{
    // Asked before the application object exists, too.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object, the path is read from the process's /proc link with links
    // resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString BaseUtils::convertToLongPath(const QString &path)
{
    return path;
}

const char *BaseUtils::getVersion()
{
    return KASTREL_VERSION;
}

const char *BaseUtils::getRevision()
{
    return KASTREL_REVISION;
}

const char *BaseUtils::getBuildDate()
{
    // The date this file was compiled, in the form "Mmm dd yyyy".
    return __DATE__;
}
