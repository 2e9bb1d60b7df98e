#include "baseutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
QString dataDirectory;
QString profilesDirectory;

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}
} // namespace

QString BaseUtils::getDataDir()
{
    if (!dataDirectory.isEmpty())
        return dataDirectory;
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
    QMutexLocker locker(&mutex);
    const QString name = QCoreApplication::applicationName();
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
    static const QRegularExpression reference(
        QStringLiteral("&(?:[A-Za-z][A-Za-z0-9]{1,31}|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});"));
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        case '\'':
            escaped += QLatin1String("&#39;");
            break;
        case '&':
            if (reference.match(text, i, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchoredMatchOption)
                    .hasMatch())
                escaped += c;
            else
                escaped += QLatin1String("&amp;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString BaseUtils::escapeHtmlDescription(const QString &text)
{
    const QString escaped = escapeHtmlString(text);
    QString described;
    described.reserve(escaped.size());
    for (int i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == QLatin1Char('\r')) {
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
    QString plain = text;
    return plain.replace(QLatin1String("<br/>"), QLatin1String(" "));
}

QString BaseUtils::unescapeHtmlString(const QString &text)
{
    static const QRegularExpression reference(
        QStringLiteral("&(?:(amp|lt|gt|quot|apos|nbsp)|#([0-9]{1,7})|#[xX]([0-9A-Fa-f]{1,6}));"));
    QString plain;
    int from = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        plain += text.midRef(from, match.capturedStart() - from);
        from = match.capturedEnd();
        uint code = 0;
        const QString name = match.captured(1);
        if (name == QLatin1String("amp"))
            code = '&';
        else if (name == QLatin1String("lt"))
            code = '<';
        else if (name == QLatin1String("gt"))
            code = '>';
        else if (name == QLatin1String("quot"))
            code = '"';
        else if (name == QLatin1String("apos"))
            code = '\'';
        else if (name == QLatin1String("nbsp"))
            code = 0xa0;
        else if (!match.captured(2).isEmpty())
            code = match.captured(2).toUInt();
        else
            code = match.captured(3).toUInt(nullptr, 16);
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            plain += match.capturedRef(0);
        else
            plain += QString::fromUcs4(&code, 1);
    }
    plain += text.midRef(from);
    return plain;
}

QString BaseUtils::escapeJsString(const QString &text)
{
    QString literal;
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
        case '/':
            // "</script>" inside a page's script must not end it.
            if (i > 0 && characters[i - 1] == QLatin1Char('<'))
                escape = QLatin1String("\\/");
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
    return __DATE__;
}
