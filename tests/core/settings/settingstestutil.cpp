/*
 * Helpers for settings tests: they build AesSettingsDriver instances, open a profile through the
 * local settings key, and turn a QDomElement into a string. In that string, attribute order and
 * random "instance-<uuid>" tag names do not matter. canonical and canonicalChildren call each
 * other to walk the whole element tree.
 */
#include "settingstestutil.h"

#include <QRegularExpression>
#include <QStringList>

#include "aessettingsdriver.h"
#include "settings.h"
#include "settingshelper.h"

namespace SettingsTest {

QSharedPointer<SettingsDriver> offlineDriver()
{
    return QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString()));
}

Settings *openProfile(const QString &profile, const QString &password)
{
    QString keyHex;
    // A nonzero result means the key check failed; null is returned and no Settings instance is
    // created.
    if (SettingsHelper::getLocalSettingsKey(profile, password, keyHex) != 0)
        return nullptr;
    return Settings::createInstance(
        QSharedPointer<SettingsDriver>(new AesSettingsDriver(password, keyHex)), profile);
}

bool isUuidKey(const QString &name)
{
    // Only lowercase hex in the 8-4-4-4-12 form after "instance-" matches; uppercase digits leave
    // the tag unchanged.
    static const QRegularExpression pattern(QStringLiteral(
        "^instance-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return pattern.match(name).hasMatch();
}

bool isLowerHex(const QString &text, int length)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]*$"));
    // The pattern also matches an empty string, so the length test decides that case.
    return text.length() == length && pattern.match(text).hasMatch();
}

QString canonicalChildren(const QDomElement &element)
{
    QString out;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Only element and text children are kept; comments and other node kinds add nothing.
        if (node.isElement())
            out += canonical(node.toElement());
        else if (node.isText())
            out += node.nodeValue().toHtmlEscaped();
    }
    return out;
}

QString canonical(const QDomElement &element)
{
    const QString tag = isUuidKey(element.tagName()) ? QStringLiteral("instance-UUID")
                                                     : element.tagName();
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes << QStringLiteral("%1=\"%2\"").arg(attribute.name(), attribute.value());
    }
    // Whole name="value" strings are sorted, so <b y="2" x="1">t</b> becomes <b x="1" y="2">t</b>.
    attributes.sort();
    QString open = tag;
    if (!attributes.isEmpty())
        open += QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    // The closing tag uses the bare tag, without attributes.
    return QStringLiteral("<%1>%2</%3>").arg(open, canonicalChildren(element), tag);
}

} // namespace SettingsTest
