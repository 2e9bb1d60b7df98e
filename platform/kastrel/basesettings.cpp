/*
 * Keeps one settings file as an in-memory DOM document addressed by dotted keys such as
 * "list.item[2].name". parse reads the file, and decipherAll then runs every element marked
 * encrypted="true" through the driver, so memory holds plaintext. serialise re-enciphers secrets
 * only in a deep copy, which saveXml checks and writes through QSaveFile. Lookups go through find,
 * which caches key-to-element results in m_cache; anything that removes, renames or replaces
 * elements must clear that cache. The recursive mutex lets locked methods call each other. The
 * driver must be prepared before decipherAll, and teardown runs only once it was prepared.
 */
#include "basesettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopedPointer>

#include "basesettingshelper.h"
#include "baseutils.h"
#include "exception.h"
#include "logline.h"
#include "profilexml.h"

namespace {

const QString rootTag = QStringLiteral("settings");
const QString encryptedAttribute = QStringLiteral("encrypted");
// Marks, in memory only, a secret the driver could not decipher: it is written back as read.
const QString sealedAttribute = QStringLiteral("kastrel-sealed");

const QString globalFile = QStringLiteral("global.xml");

// The global store has no key: values pass as they are.
class KeylessDriver : public SettingsDriver
{
public:
    void prepare(BaseSettings *) override {}
    void teardown(BaseSettings *) override {}
    QVariant encrypt(QVariant value, SettingsEntry *) override { return value; }
    QVariant decrypt(QVariant value, SettingsEntry *) override { return value; }
};

// Only the exact text "true" marks a secret; "True" or "1" does not.
bool isSecret(const QDomElement &element)
{
    return element.attribute(encryptedAttribute) == QLatin1String("true");
}

// An empty string also counts as whitespace here, so prepareForFile tests isEmpty separately.
bool isXmlWhitespace(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// Makes a copy of the document fit for the file: every text and attribute value holds only
// characters XML allows, and a value of nothing but whitespace goes into a CDATA section,
// which the reader keeps (it drops whitespace-only text as indentation).
void prepareForFile(QDomElement element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        QDomAttr attribute = attributes.item(i).toAttr();
        attribute.setValue(ProfileXml::cleaned(attribute.value()));
    }
    // Comments and processing instructions are cleaned as well, but only text and CDATA count
    // towards the element's value.
    QString text;
    bool hasChildElements = false;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement()) {
            hasChildElements = true;
            prepareForFile(node.toElement());
        } else if (node.isCharacterData()) {
            node.setNodeValue(ProfileXml::cleaned(node.nodeValue()));
            if (node.isText() || node.isCDATASection())
                text += node.nodeValue();
        }
    }
    // For example, <a>  </a> becomes <a><![CDATA[  ]]></a>, while <a> x </a> and elements with
    // child elements stay as they are.
    if (hasChildElements || text.isEmpty() || !isXmlWhitespace(text))
        return;
    // Every child is dropped, comments included, so the single CDATA section is the element's
    // whole content.
    while (!element.firstChild().isNull())
        element.removeChild(element.firstChild());
    element.appendChild(element.ownerDocument().createCDATASection(text));
}

} // namespace

// QPointer becomes null by itself when the object is deleted, which deleteGlobalInstance relies
// on.
QPointer<BaseSettings> BaseSettings::instance;
QPointer<BaseSettings> BaseSettings::globalInstance;

BaseSettings::BaseSettings(QSharedPointer<SettingsDriver> driver, const QString &profile,
                           bool loadNow)
    : m_driver(std::move(driver)), m_profile(profile)
{
    // Every path of the store is made from the name: a name that cannot be a folder of
    // its own leaves here, before anything is read or written.
    BaseSettingsHelper::checkName(profile);
    // An empty root is created at once, so documentElement is never null, even before parse.
    m_document.appendChild(m_document.createElement(rootTag));
    // m_prepared is set before prepare, so the destructor's teardown matches this prepare.
    if (loadNow) {
        parse();
        m_prepared = true;
        m_driver->prepare(this);
        decipherAll();
    }
}

// This constructor does not call checkName, and fileName returns m_file because m_file is not
// empty.
BaseSettings::BaseSettings(QSharedPointer<SettingsDriver> driver, const QString &file)
    : m_driver(std::move(driver)), m_file(file)
{
    m_document.appendChild(m_document.createElement(rootTag));
}

BaseSettings::~BaseSettings()
{
    if (m_prepared && m_driver)
        m_driver->teardown(this);
}

// The lock is held for the whole sequence. migrate and setDefaults run after deciphering, so they
// see plaintext values.
void BaseSettings::init()
{
    QMutexLocker locker(&m_mutex);
    parse();
    m_prepared = true;
    m_driver->prepare(this);
    decipherAll();
    migrate();
    setDefaults();
}

// The new document replaces m_document only at the end, so a thrown Exception* leaves the old
// contents and cache in place. A missing file is not an error; it gives an empty root.
void BaseSettings::parse()
{
    QMutexLocker locker(&m_mutex);
    const QString path = fileName();
    QFile file(path);
    QDomDocument document;
    if (!file.exists()) {
        document.appendChild(document.createElement(rootTag));
    } else {
        if (!file.open(QIODevice::ReadOnly))
            throw new Exception(QStringLiteral("basesettings"), __LINE__,
                                tr("Nie można odczytać pliku ustawień %1: %2")
                                    .arg(path, file.errorString()));
        const QByteArray bytes = file.readAll();
        QString error;
        int line = 0;
        int column = 0;
        bool parsed = document.setContent(bytes, &error, &line, &column);
        if (!parsed) {
            // Earlier versions wrote characters that XML does not allow as they stood.
            const QByteArray cleaned = ProfileXml::cleanedUtf8(bytes);
            // The retry happens only when cleaning changed the bytes. On failure, the error, line
            // and column logged are still those of the first attempt.
            if (cleaned != bytes && document.setContent(cleaned)) {
                LOG_WARNING() << "!!! Settings file" << path
                              << "held characters XML does not allow; read as U+FFFD";
                parsed = true;
            }
        }
        // A document that parses but has no root element is treated as damaged.
        if (!parsed || document.documentElement().isNull()) {
            LOG_WARNING() << "!!! Settings file" << path << "is damaged:" << error << "at"
                          << line << column;
            throw new Exception(QStringLiteral("basesettings"), __LINE__,
                                tr("Plik ustawień %1 jest uszkodzony (wiersz %2): %3")
                                    .arg(path)
                                    .arg(line)
                                    .arg(error));
        }
    }
    m_document = document;
    // Cached elements belong to the replaced document, so the whole cache is dropped.
    m_cache.clear();
    m_changed = false;
}

// Empty hook that runs after decipherAll in init.
void BaseSettings::migrate()
{
}

// Empty hook that runs last in init.
void BaseSettings::setDefaults()
{
}

// Secrets are collected first and changed afterwards, so tree changes do not disturb the walk. If
// deciphering fails, the text keeps the stored ciphertext and the element gets the sealed mark.
void BaseSettings::decipherAll()
{
    QList<QDomElement> secrets;
    collectSecrets(m_document.documentElement(), &secrets);
    for (QDomElement element : secrets) {
        SettingsEntry entry(this, keyOf(element));
        const QVariant plain = m_driver->decrypt(QVariant(textOf(element)), &entry);
        if (plain.isValid())
            setTextOf(element, plain.toString());
        else
            element.setAttribute(sealedAttribute, QStringLiteral("1"));
    }
}

QByteArray BaseSettings::serialise(bool compact, bool *ok) const
{
    QMutexLocker locker(&m_mutex);
    *ok = true;
    // Work happens on a deep copy, so the plaintext in memory is never replaced by ciphertext.
    QDomDocument copy = m_document.cloneNode(true).toDocument();
    QList<QDomElement> live;
    QList<QDomElement> copied;
    collectSecrets(m_document.documentElement(), &live);
    // collectSecrets walks both trees in the same pre-order, so live[i] and copied[i] are the same
    // entry.
    collectSecrets(copy.documentElement(), &copied);
    Q_ASSERT(live.size() == copied.size());
    for (int i = 0; i < copied.size(); ++i) {
        QDomElement target = copied[i];
        // A sealed entry still holds the ciphertext that was read, so only the mark is removed and
        // the text is written back unchanged.
        if (target.hasAttribute(sealedAttribute)) {
            target.removeAttribute(sealedAttribute);
            continue;
        }
        SettingsEntry entry(const_cast<BaseSettings *>(this), keyOf(live[i]));
        const QVariant sealed = m_driver->encrypt(QVariant(textOf(live[i])), &entry);
        // One failing secret aborts the whole result, so a file is never written with a plaintext
        // secret in it.
        if (!sealed.isValid()) {
            LOG_WARNING() << "!!! Cannot encipher the settings entry" << entry.key();
            *ok = false;
            return QByteArray();
        }
        setTextOf(target, sealed.toString());
    }
    prepareForFile(copy.documentElement());
    // An indent of -1 gives compact output with no line breaks; 1 indents each level by one space.
    return copy.toByteArray(compact ? -1 : 1);
}

bool BaseSettings::saveXml()
{
    QMutexLocker locker(&m_mutex);
    bool ok = false;
    const QByteArray bytes = serialise(false, &ok);
    if (!ok) {
        LOG_WARNING() << "!!! Settings not saved: a secret entry could not be enciphered";
        return false;
    }
    const QString path = fileName();
    // The bytes are parsed again before the disk is touched, so a document that would not read
    // back is never saved.
    if (!ProfileXml::parses(bytes, path))
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        LOG_WARNING() << "!!! Cannot create the profile directory of" << path;
        return false;
    }
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file in place.
    // m_changed is cleared only on success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        LOG_WARNING() << "!!! Cannot write the settings file" << path << file.errorString();
        return false;
    }
    m_changed = false;
    return true;
}

QByteArray BaseSettings::exportXml(bool compact) const
{
    bool ok = false;
    const QByteArray bytes = serialise(compact, &ok);
    return ok ? bytes : QByteArray();
}

// A missing attribute gives a null string, which toInt turns into 0.
int BaseSettings::version() const
{
    return attribute(QStringLiteral("version")).toInt();
}

// A null string means the attribute is absent; a present but empty attribute comes back as a
// non-null "".
QString BaseSettings::attribute(const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    const QDomElement root = m_document.documentElement();
    if (!root.hasAttribute(name))
        return QString();
    const QString value = root.attribute(name);
    return value.isNull() ? QStringLiteral("") : value;
}

void BaseSettings::setAttribute(const QString &name, const QString &value)
{
    QMutexLocker locker(&m_mutex);
    m_document.documentElement().setAttribute(name, value);
    m_changed = true;
}

// With a parent, the key is resolved relative to that element and the cache is bypassed.
bool BaseSettings::contains(const QString &key, const QDomElement &parent) const
{
    QMutexLocker locker(&m_mutex);
    if (parent.isNull())
        return !find(key, false).isNull();
    QList<KeyPart> parts;
    return splitKey(key, &parts) && !walk(parent, parts, false).isNull();
}

SettingsEntry BaseSettings::operator[](const QString &key)
{
    return SettingsEntry(this, key);
}

bool BaseSettings::remove(const QString &key, const QDomElement &parent, bool deep)
{
    QMutexLocker locker(&m_mutex);
    QDomElement element;
    if (parent.isNull()) {
        element = find(key, false);
    } else {
        QList<KeyPart> parts;
        if (splitKey(key, &parts))
            element = walk(parent, parts, false);
    }
    // The root element is never removed.
    if (element.isNull() || element == m_document.documentElement())
        return false;
    if (!deep && !element.firstChildElement().isNull())
        return false;
    element.parentNode().removeChild(element);
    // Cached descendants of the removed element would still resolve, so the whole cache goes.
    m_cache.clear();
    m_changed = true;
    return true;
}

QString BaseSettings::getProfile() const
{
    return m_profile;
}

void BaseSettings::clearCache(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    if (key.isNull()) {
        m_cache.clear();
        return;
    }
    // The dot keeps "ab" from being dropped when key is "a", while "a" and "a.b" are both dropped.
    const QString below = key + QLatin1Char('.');
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it.key() == key || it.key().startsWith(below))
            it = m_cache.erase(it);
        else
            ++it;
    }
}

void BaseSettings::setChanged(bool changed)
{
    QMutexLocker locker(&m_mutex);
    m_changed = changed;
}

bool BaseSettings::isChanged() const
{
    QMutexLocker locker(&m_mutex);
    return m_changed;
}

QString BaseSettings::fileName() const
{
    if (!m_file.isEmpty())
        return m_file;
    return BaseSettingsHelper::profilePath(m_profile) + QLatin1Char('/')
        + QLatin1String(BaseSettingsHelper::defaultSettingsFile);
}

QSharedPointer<SettingsDriver> BaseSettings::driver() const
{
    return m_driver;
}

bool BaseSettings::hasInstance()
{
    return !instance.isNull();
}

QString BaseSettings::dir()
{
    if (instance.isNull())
        return QString();
    return BaseSettingsHelper::profilePath(instance->getProfile());
}

QString BaseSettings::file(const QString &name)
{
    // The application directory wins when the file exists there. When no profile is open, that
    // path is returned even if the file is missing.
    const QString inApplication = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (instance.isNull() || QFileInfo(inApplication).isFile())
        return inApplication;
    return dir() + QLatin1Char('/') + name;
}

BaseSettings *BaseSettings::createGlobalInstance()
{
    // Any previous global store is deleted first. If init throws, QScopedPointer deletes the new
    // store and globalInstance stays null.
    deleteGlobalInstance();
    QScopedPointer<BaseSettings> made(
        new BaseSettings(QSharedPointer<SettingsDriver>(new KeylessDriver),
                         BaseUtils::getProfilesDir() + QLatin1Char('/') + globalFile));
    made->init();
    globalInstance = made.take();
    return globalInstance;
}

bool BaseSettings::hasGlobalInstance()
{
    return !globalInstance.isNull();
}

BaseSettings *BaseSettings::getGlobalInstance()
{
    return globalInstance;
}

void BaseSettings::deleteGlobalInstance()
{
    // Deleting a null pointer does nothing; the QPointer clears itself after a real delete.
    delete globalInstance.data();
}

bool BaseSettings::isValidName(const QString &name)
{
    // For example, "item-2" and "_x" are valid, while "2item", "a.b" and "" are not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_\\-]*$"));
    return pattern.match(name).hasMatch();
}

// For example, "list.item[3].name" gives {list,-1}, {item,3}, {name,-1}. An empty segment, as in
// "a..b", fails isValidName and rejects the whole key.
bool BaseSettings::splitKey(const QString &key, QList<KeyPart> *parts)
{
    static const QRegularExpression indexed(QStringLiteral("^(.+)\\[(\\d+)\\]$"));
    parts->clear();
    if (key.isEmpty())
        return false;
    const QStringList names = key.split(QLatin1Char('.'));
    for (const QString &name : names) {
        KeyPart part;
        const QRegularExpressionMatch match = indexed.match(name);
        if (match.hasMatch()) {
            part.name = match.captured(1);
            part.position = match.captured(2).toInt();
        } else {
            part.name = name;
        }
        if (!isValidName(part.name))
            return false;
        parts->append(part);
    }
    return true;
}

// A position counts all child elements whatever their names, and the element there must also have
// the part's name. With <a/><b/><a/>, "a[2]" is the second a, and "a[1]" fails. Creation appends
// at the end and never fills an indexed part.
QDomElement BaseSettings::walk(QDomElement from, const QList<KeyPart> &parts, bool create) const
{
    QDomElement current = from;
    for (const KeyPart &part : parts) {
        QDomElement next;
        if (part.position >= 0) {
            QDomElement child = current.firstChildElement();
            for (int i = 0; i < part.position && !child.isNull(); ++i)
                child = child.nextSiblingElement();
            if (!child.isNull() && child.tagName() == part.name)
                next = child;
        } else {
            next = current.firstChildElement(part.name);
        }
        if (next.isNull()) {
            if (!create || part.position >= 0)
                return QDomElement();
            next = m_document.createElement(part.name);
            current.appendChild(next);
        }
        current = next;
    }
    return current;
}

// The cache is checked before the key is parsed, and only found elements are cached. A bad key is
// logged only when creating.
QDomElement BaseSettings::find(const QString &key, bool create) const
{
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd())
        return cached.value();
    QList<KeyPart> parts;
    if (!splitKey(key, &parts)) {
        if (create)
            LOG_WARNING() << "!!! Not a valid settings key:" << key;
        return QDomElement();
    }
    const QDomElement element = walk(m_document.documentElement(), parts, create);
    if (!element.isNull())
        m_cache.insert(key, element);
    return element;
}

// Only direct text and CDATA children count; text inside child elements is ignored.
QString BaseSettings::textOf(const QDomElement &element)
{
    QString text;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isText() || node.isCDATASection())
            text += node.nodeValue();
    }
    return text;
}

// All direct text and CDATA children are replaced by one text node placed first, and child
// elements are kept. Empty text leaves no text node.
void BaseSettings::setTextOf(QDomElement element, const QString &text)
{
    QDomNode node = element.firstChild();
    while (!node.isNull()) {
        const QDomNode next = node.nextSibling();
        if (node.isText() || node.isCDATASection())
            element.removeChild(node);
        node = next;
    }
    if (!text.isEmpty())
        element.insertBefore(element.ownerDocument().createTextNode(text), element.firstChild());
}

// Builds the key that walk resolves back to this element. The root's tag is left out because its
// parent is the document, not an element. An index is added only when siblings share the tag, and
// it counts all element siblings. For example, the second a in <r><x/><a/><a/></r> gives "a[2]".
QString BaseSettings::keyOf(const QDomElement &element)
{
    QStringList parts;
    QDomElement current = element;
    while (!current.parentNode().isNull() && current.parentNode().isElement()) {
        const QDomElement parent = current.parentNode().toElement();
        int position = 0;
        int sameName = 0;
        int index = 0;
        for (QDomElement child = parent.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement(), ++index) {
            if (child == current)
                position = index;
            if (child.tagName() == current.tagName())
                ++sameName;
        }
        parts.prepend(sameName > 1 ? QStringLiteral("%1[%2]").arg(current.tagName()).arg(position)
                                   : current.tagName());
        current = parent;
    }
    return parts.join(QLatin1Char('.'));
}

// Pre-order and depth-first; secrets nested inside secrets are collected too.
void BaseSettings::collectSecrets(const QDomElement &element, QList<QDomElement> *into)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (isSecret(child))
            into->append(child);
        collectSecrets(child, into);
    }
}

QVariant BaseSettings::valueAt(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    const QDomElement element = find(key, false);
    if (element.isNull())
        return QVariant();
    return QVariant(textOf(element));
}

void BaseSettings::setValueAt(const QString &key, const QVariant &value)
{
    QMutexLocker locker(&m_mutex);
    // The path is created as needed; an invalid key does nothing.
    QDomElement element = find(key, true);
    if (element.isNull())
        return;
    setTextOf(element, value.toString());
    // New plaintext clears the sealed mark, so the value is enciphered on the next save instead of
    // being written back as it was read.
    element.removeAttribute(sealedAttribute);
    m_changed = true;
}

QString BaseSettings::attributeAt(const QString &key, const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    const QDomElement element = find(key, false);
    // The in-memory sealed mark is never exposed and can never be set or removed by callers.
    if (element.isNull() || !element.hasAttribute(name) || name == sealedAttribute)
        return QString();
    const QString text = element.attribute(name);
    return text.isNull() ? QStringLiteral("") : text;
}

void BaseSettings::setAttributeAt(const QString &key, const QString &name, const QString &value)
{
    QMutexLocker locker(&m_mutex);
    if (name == sealedAttribute)
        return;
    QDomElement element = find(key, true);
    if (element.isNull())
        return;
    element.setAttribute(name, value);
    m_changed = true;
}

void BaseSettings::removeAttributeAt(const QString &key, const QString &name)
{
    QMutexLocker locker(&m_mutex);
    QDomElement element = find(key, false);
    if (element.isNull() || !element.hasAttribute(name) || name == sealedAttribute)
        return;
    element.removeAttribute(name);
    // No longer a secret: the mark of an unread secret must not reach the file.
    if (name == encryptedAttribute)
        element.removeAttribute(sealedAttribute);
    m_changed = true;
}

void BaseSettings::clearChildrenAt(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    QDomElement element = find(key, false);
    if (element.isNull())
        return;
    // Only child elements are removed; the element's own text stays.
    QDomElement child = element.firstChildElement();
    while (!child.isNull()) {
        const QDomElement next = child.nextSiblingElement();
        element.removeChild(child);
        child = next;
    }
    m_cache.clear();
    m_changed = true;
}

QStringList BaseSettings::keysAt(const QString &key, bool indexed) const
{
    QMutexLocker locker(&m_mutex);
    const QDomElement element = find(key, false);
    QStringList names;
    if (element.isNull())
        return names;
    // The first pass counts tag names, so the second pass can index only repeated ones. For
    // example, <a/><b/><a/> gives "a[0]", "b", "a[2]".
    QHash<QString, int> counts;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        ++counts[child.tagName()];
    int position = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement(), ++position) {
        if (indexed && counts.value(child.tagName()) > 1)
            names.append(QStringLiteral("%1[%2]").arg(child.tagName()).arg(position));
        else
            names.append(child.tagName());
    }
    return names;
}

bool BaseSettings::renameAt(const QString &key, const QString &newName)
{
    QMutexLocker locker(&m_mutex);
    if (!isValidName(newName)) {
        LOG_WARNING() << "!!! Not a valid settings key part:" << newName;
        return false;
    }
    QDomElement element = find(key, false);
    if (element.isNull() || element == m_document.documentElement())
        return false;
    element.setTagName(newName);
    // Cached keys that use the old name would still reach the renamed element, so the whole cache
    // is dropped.
    m_cache.clear();
    m_changed = true;
    return true;
}
