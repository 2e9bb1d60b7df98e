/*
 * Checks the names a skin supplies before they are joined to a folder. Backslashes count as
 * slashes, and ".." steps are resolved as text with QDir::cleanPath, not against the file system,
 * so links and missing folders play no part.
 */
#include "skinpath.h"

#include <QDir>

namespace {

QString withSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A name counts as absolute when it has a leading slash or a letter-colon drive prefix.
bool isAbsolute(const QString &name)
{
    return name.startsWith(QLatin1Char('/'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter());
}

} // namespace

bool SkinPath::staysInside(const QString &directory, const QString &name, const QString &boundary)
{
    const QString relative = withSlashes(name);
    if (relative.isEmpty())
        return true;
    if (isAbsolute(relative) || relative.contains(QChar()))
        return false;
    // Without a ".." step a relative name cannot leave; that is nearly every name.
    if (!relative.contains(QLatin1String("..")))
        return true;
    // Relative folders are measured from a common root of their own.
    const auto rooted = [](const QString &path) {
        const QString clean = QDir::cleanPath(withSlashes(path));
        // A relative folder gets the prefix "/.root/" so that the directory and the name resolve
        // against one root. For example, directory "skins/a" with name "../../x" joins to
        // "/.root/x", which falls outside "/.root/skins/a/".
        return isAbsolute(clean) ? clean : QDir::cleanPath(QStringLiteral("/.root/") + clean);
    };
    const QString base = rooted(directory);
    QString limit = rooted(boundary.isNull() ? directory : boundary);
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + relative);
    // The trailing slash keeps "/.root/skins/ab" from passing as inside "/.root/skins/a".
    if (!limit.endsWith(QLatin1Char('/')))
        limit += QLatin1Char('/');
    // The second test accepts a name that resolves to the boundary itself. For example, "sub/.."
    // joins back to "/.root/skins/a".
    return joined.startsWith(limit) || joined + QLatin1Char('/') == limit;
}

bool SkinPath::isPlainName(const QString &name)
{
    return name != QLatin1String("..") && name != QLatin1String(".") && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar());
}
