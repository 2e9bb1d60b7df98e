/*
 * Writes, reads and undoes the installation's record. open builds a header, one line per entry
 * ("existed name madeFolders") and a footer, saves it in the update folder, then has CopyHelper
 * install it under folder(). repair reads an open record, puts every entry back from newest to
 * oldest and then calls close. close removes the record first, then the leftovers. All file
 * changes inside the installation go through the CopyHelper passed in, and a single process-wide
 * observer hears each step.
 */
#include "installjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <fileaccess.h>
#include <logline.h>

#include "copyhelper.h"

namespace {

const QByteArray Header("velmora-update-journal 1");
const QByteArray Footer("end");

// A function-local static, so one observer serves every journal; this is why its setter is static.
std::function<void(const QString &)> &observer()
{
    static std::function<void(const QString &)> current;
    return current;
}

bool present(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; isSymLink still counts that link as
    // present.
    return info.exists() || info.isSymLink();
}

} // namespace

InstallJournal::InstallJournal(const QString &installation, const QString &updateFolder, CopyHelper &operations)
    : installation(QDir(installation).absolutePath())
    , updateFolder(QDir(updateFolder).absolutePath())
    , operations(operations)
{
}

QString InstallJournal::folderName()
{
    return QStringLiteral("velmora-update");
}

QString InstallJournal::folder() const
{
    return installation + QLatin1Char('/') + folderName();
}

QString InstallJournal::backupOf(int index) const
{
    return folder() + QStringLiteral("/%1.bak").arg(index);
}

QString InstallJournal::journalPath() const
{
    return folder() + QLatin1String("/journal");
}

void InstallJournal::setStepObserver(const std::function<void(const QString &)> &newObserver)
{
    observer() = newObserver;
}

void InstallJournal::stepDone(const QString &step)
{
    if (observer())
        observer()(step);
}

bool InstallJournal::open(const QList<Entry> &entries)
{
    // A record left open by an earlier run is undone first; if that fails, no new record is
    // written.
    if (present(folder()) && !repair())
        return false;
    QByteArray text = Header + '\n';
    for (const Entry &entry : entries)
        text += (entry.existed ? "1 " : "0 ") + QUrl::toPercentEncoding(entry.name) + ' '
            + QByteArray::number(entry.madeFolders) + '\n';
    text += Footer + '\n';

    // The draft is written with the program's own rights, and operations.install then copies it
    // beside the installation.
    QDir().mkpath(updateFolder);
    const QString draft = updateFolder + QLatin1String("/journal");
    QSaveFile file(draft);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        LOG_WARNING() << "!!! Cannot write the installation's journal" << draft;
        return false;
    }
    QDir().mkpath(folder());
    // The record is placed only when folder() lies within the installation according to
    // FileAccess::liesWithin.
    const bool placed = FileAccess::liesWithin(installation, folder()) && operations.install(draft, journalPath());
    // The draft goes whether or not it was placed.
    QFile::remove(draft);
    if (!placed) {
        LOG_WARNING() << "!!! Cannot put the journal beside the installation" << journalPath();
        // repair clears a half-made folder; its result is ignored because open fails anyway.
        repair();
        return false;
    }
    stepDone(QStringLiteral("journal"));
    return true;
}

bool InstallJournal::read(QList<Entry> &entries) const
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The header, the entries, the footer and the empty piece after the last line break.
    if (lines.size() < 3 || lines.first() != Header || lines.at(lines.size() - 2) != Footer || !lines.last().isEmpty())
        return false;
    for (int i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        bool number = false;
        // value(2) gives an empty field for a short line, so the number check fails instead of
        // reading out of range.
        const int madeFolders = fields.value(2).toInt(&number);
        if (fields.size() != 3 || (fields.first() != "0" && fields.first() != "1") || !number || madeFolders < 0)
            return false;
        const QString name = QUrl::fromPercentEncoding(fields.at(1));
        // putBack climbs madeFolders levels above the file, so "a/b.dll" allows at most 1; a name
        // that leaves the installation, such as "../x", is refused too.
        if (name.count(QLatin1Char('/')) < madeFolders
            || !FileAccess::liesWithin(installation, installation + QLatin1Char('/') + name))
            return false;
        entries.append({name, fields.first() == "1", madeFolders});
    }
    return true;
}

bool InstallJournal::repair()
{
    if (!present(folder()))
        return true;
    // Nothing is read or removed through a link someone put in the folder's place.
    if (QFileInfo(folder()).isSymLink())
        return operations.remove(folder());
    if (present(journalPath())) {
        QList<Entry> entries;
        if (!read(entries)) {
            LOG_WARNING() << "!!! The installation's journal cannot be read; nothing is changed:" << journalPath();
            return false;
        }
        LOG_WARNING() << "!!! An update was not finished; the old version is put back in" << installation;
        // Undoing newest first reverses the order in which the installation applied the entries.
        for (int i = entries.size() - 1; i >= 0; --i) {
            // Each try looks afresh at what stands: a second one after a lost installer
            // finds what the first did.
            if (!putBack(entries.at(i), i) && !putBack(entries.at(i), i)) {
                LOG_WARNING() << "!!! Cannot put back" << entries.at(i).name << "- the journal stays";
                return false;
            }
            stepDone(QStringLiteral("restore %1").arg(i));
        }
    }
    // close runs even without a record, so leftovers of a finished update are cleared.
    return close();
}

bool InstallJournal::putBack(const Entry &entry, int index)
{
    const QString target = installation + QLatin1Char('/') + entry.name;
    const QString part = target + QLatin1String(".part");
    // An unfinished copy beside the target goes first.
    if (present(part) && !operations.remove(part))
        return false;
    if (entry.existed)
        return !present(backupOf(index)) || operations.restore(backupOf(index), target);
    if (present(target) && !operations.remove(target))
        return false;
    // The folders made for the new file go too, once nothing else is in them.
    QString folder = QFileInfo(target).absolutePath();
    // For "plugins/x/y.dll" with madeFolders 2, this removes plugins/x and then plugins, each only
    // if empty.
    for (int made = 0; made < entry.madeFolders; ++made) {
        // The first folder that still holds something ends the climb, since every folder around it
        // then holds something too.
        if (present(folder) && !QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            break;
        if (present(folder) && !operations.remove(folder))
            return false;
        folder = QFileInfo(folder).absolutePath();
    }
    return true;
}

bool InstallJournal::close()
{
    const auto removeJournal = [this] { return !present(journalPath()) || operations.remove(journalPath()); };
    // The record gets two tries; while it stays, a later repair undoes the update.
    if (!removeJournal() && !removeJournal()) {
        LOG_WARNING() << "!!! Cannot close the installation's journal" << journalPath();
        return false;
    }
    // No record names what is left: old versions of a finished update, unfinished copies.
    bool cleared = true;
    const QDir leftovers(folder());
    const QStringList names = leftovers.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        cleared = operations.remove(leftovers.filePath(name)) && cleared;
    cleared = operations.remove(folder()) && cleared;
    if (!cleared)
        LOG_WARNING() << "!!! Old versions are left in" << folder();
    // True even when leftovers stay: with the record gone, the installation counts as complete.
    return true;
}
