/*
 * Registers the application to start at log-in on each platform, reads the countries list and
 * launches the updater. The Windows path goes through RunKey and writes one quoted command line.
 * The Mac path reads the login-window property list through LoginItems, edits its DOM and writes
 * it back, converting the list with plutil around the edit. Warnings from the updater launch go
 * through one replaceable presenter kept in a function-local static.
 */
#include "utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

#include <basesettings.h>
#include <baseutils.h>
#include <logline.h>
#include <runkey.h>

QString __VelmoraDesktop = QObject::tr("[Desktop Entry]\n"
                                       "Exec=velmora\n"
                                       "GenericName=Multikomunikator\n"
                                       "Icon=velmora\n"
                                       "Type=Application\n"
                                       "Name=velmora\n"
                                       "StartupNotify=false\n"
                                       "Terminal=false");

namespace {

const QString runValueName = QStringLiteral("velmora");
// The Run value holds at most this many UTF-16 code units.
constexpr int longestCommandLine = 512;

// A function-local static, built on first use, so setWarningPresenter and startUpdater share one
// presenter without any global initialisation order to mind.
Utils::WarningPresenter &warningPresenter()
{
    static Utils::WarningPresenter presenter;
    return presenter;
}

QString runCommandLine()
{
    QString command = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora.exe");
    command.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QLatin1Char('"') + command + QLatin1Char('"');
}

// The login-window list of the user's home directory and the bundle it starts.
class LoginItems
{
public:
    // The bundle is two levels above the binary's directory: for .../X.app/Contents/MacOS it is
    // .../X.app.
    LoginItems()
        : path(QDir::homePath() + QStringLiteral("/Library/Preferences/loginwindow.plist"))
        , bundle(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")))
    {
    }

    // Converts the list to XML in place and reads it; false when it is missing or does
    // not parse, and then it is left as it is.
    bool read()
    {
        // The list may be stored in binary form; converting it to XML first lets QDomDocument
        // parse it. The tool's own result is judged only by the open and parse below.
        convert(QStringLiteral("xml1"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            LOG_WARNING() << "!!! Cannot read the login items" << path << file.errorString();
            return false;
        }
        QString error;
        int line = 0;
        if (!document.setContent(file.readAll(), false, &error, &line)) {
            LOG_WARNING() << "!!! The login items" << path << "do not parse:" << error << "at line" << line;
            return false;
        }
        return true;
    }

    // Writes the list back as UTF-8 and converts it to binary again.
    bool write()
    {
        // Indents one space per level; QSaveFile replaces the file only on commit, so a failed
        // write leaves the old list in place.
        const QByteArray bytes = document.toByteArray(1);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            LOG_WARNING() << "!!! Cannot write the login items" << path << file.errorString();
            return false;
        }
        convert(QStringLiteral("binary1"));
        return true;
    }

    QDomElement firstElement(const QString &tag) const
    {
        return document.elementsByTagName(tag).item(0).toElement();
    }

    QDomElement newElement(const QString &tag, const QString &text = QString())
    {
        QDomElement element = document.createElement(tag);
        // A null text adds no child, while an empty but non-null text adds an empty text node.
        if (!text.isNull())
            element.appendChild(document.createTextNode(text));
        return element;
    }

    QDomDocument document;
    const QString path;
    const QString bundle;

private:
    void convert(const QString &format) const
    {
        QProcess plutil;
        plutil.setProcessChannelMode(QProcess::ForwardedChannels);
        plutil.start(QStringLiteral("plutil"), {QStringLiteral("-convert"), format, path});
        // Waits without a time limit, and the tool's output goes to this process's channels.
        plutil.waitForFinished(-1);
    }
};

QString firstChildText(const QDomNode &node)
{
    return node.firstChild().nodeValue();
}

} // namespace

bool Utils::setRunAtStartup(bool run)
{
    RunKey key;
    if (!key.isOpen())
        return false;
    const QString current = key.read(runValueName);
    // Removing when no value is set counts as success.
    if (!run)
        return current.isEmpty() || key.remove(runValueName);
    const QString command = runCommandLine();
    // A stored command identical to this one is left untouched, and nothing is written.
    if (!current.isEmpty() && current == command)
        return true;
    // The length includes the two quotes.
    if (command.size() > longestCommandLine) {
        LOG_WARNING() << "!!! The command line is too long for the Run value:" << command.size();
        return false;
    }
    return key.write(runValueName, command);
}

bool Utils::setMacStartup()
{
    LoginItems items;
    if (!items.read())
        return false;
    const QString listKey = QStringLiteral("AutoLaunchedApplicationDictionary");
    bool hasKey = false;
    const QDomNodeList keys = items.document.elementsByTagName(QStringLiteral("key"));
    // The list key is looked for among every key element of the document, not only those of the
    // top dictionary.
    for (int i = 0; i < keys.size() && !hasKey; ++i)
        hasKey = firstChildText(keys.item(i)) == listKey;
    if (!hasKey) {
        QDomElement top = items.firstElement(QStringLiteral("dict"));
        if (top.isNull()) {
            LOG_WARNING() << "!!! The login items" << items.path << "hold no dictionary";
            return false;
        }
        top.appendChild(items.newElement(QStringLiteral("key"), listKey));
        top.appendChild(items.newElement(QStringLiteral("array")));
    }
    // The first array anywhere in the document is taken as the list, also when the key was just
    // added above.
    QDomElement list = items.firstElement(QStringLiteral("array"));
    if (list.isNull()) {
        LOG_WARNING() << "!!! The login items" << items.path << "hold no list";
        return false;
    }
    // A new entry with Hide false and Path set to the bundle is appended on each call, even when
    // an entry for the bundle already exists.
    QDomElement item = items.newElement(QStringLiteral("dict"));
    item.appendChild(items.newElement(QStringLiteral("key"), QStringLiteral("Hide")));
    item.appendChild(items.newElement(QStringLiteral("false")));
    item.appendChild(items.newElement(QStringLiteral("key"), QStringLiteral("Path")));
    item.appendChild(items.newElement(QStringLiteral("string"), items.bundle));
    list.appendChild(item);
    return items.write();
}

bool Utils::unsetMacStartup()
{
    LoginItems items;
    if (!items.read())
        return false;
    QDomElement list = items.firstElement(QStringLiteral("array"));
    for (QDomNode item = list.firstChild(); !item.isNull(); item = item.nextSibling()) {
        QDomNode pathKey = item.firstChild();
        // Walks the entry's children to the key whose text is Path; the element after that key
        // holds the path.
        while (!pathKey.isNull() && firstChildText(pathKey) != QLatin1String("Path"))
            pathKey = pathKey.nextSibling();
        const QString itemPath = pathKey.isNull() ? QString() : firstChildText(pathKey.nextSibling());
        // Only the first matching entry is removed, and the walk ends at once, so the removed
        // node's sibling is never read.
        if (itemPath == items.bundle) {
            list.removeChild(item);
            break;
        }
    }
    // The list is written back even when no entry matched.
    return items.write();
}

QStringList Utils::getCountriesList(int column)
{
    // dataSubdirectory ends with a separator, so the file name follows directly; an unreadable
    // file gives an empty list.
    QFile file(dataSubdirectory(QStringLiteral("files")) + QStringLiteral("countries.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    const QStringList header = in.readLine().split(QLatin1Char('|'));
    // With the header "code|pl|en", column 1 matches no header cell, so index stays 1 and each
    // record's second field is taken; column -1 gives the last field of each record.
    int index = header.indexOf(QString::number(column));
    if (index < 0)
        index = column;
    QStringList countries;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('|'));
        // A negative index is resolved per record, since records may differ in length; fields that
        // are out of range or empty are skipped.
        const int at = index < 0 ? fields.size() + index : index;
        if (at >= 0 && at < fields.size() && !fields.at(at).isEmpty())
            countries << fields.at(at);
    }
    std::sort(countries.begin(), countries.end());
    return countries;
}

void Utils::startUpdater()
{
    const QString program = BaseSettings::file(QStringLiteral("Updater.exe"));
    // The updater runs with the application directory as its working directory; a successful start
    // returns at once.
    if (QProcess::startDetached(program, QStringList(), QCoreApplication::applicationDirPath()))
        return;
    const QString title = QStringLiteral("Warning");
    const QString text = QStringLiteral("Cannot start updater");
    // An empty presenter tests false, which leaves the message box as the default.
    if (warningPresenter())
        warningPresenter()(title, text);
    else
        QMessageBox(QMessageBox::Warning, title, text).exec();
}

void Utils::setWarningPresenter(WarningPresenter presenter)
{
    warningPresenter() = std::move(presenter);
}

QString Utils::dataSubdirectory(const QString &folder)
{
    const QChar separator = QDir::separator();
    QString directory = BaseUtils::getDataDir();
    // No second separator is added: "/d/" and "/d" both give "/d/files/" for the folder "files".
    if (!directory.endsWith(separator))
        directory += separator;
    return directory + folder + separator;
}
