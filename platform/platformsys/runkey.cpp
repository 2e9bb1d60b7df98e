/*
 * Keeps the log-in program list in a QSettings object: the registry key on Windows, elsewhere an
 * INI file whose path is a mutex-guarded global. Each RunKey opens the store once in its
 * constructor; read, write and remove refuse when it did not open, and each write or removal is
 * synced at once through commit.
 */
#include "runkey.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

struct StoreFileSetting
{
    QMutex mutex;
    QString path;
};
// An empty path means the default file in the application's configuration location.
Q_GLOBAL_STATIC(StoreFileSetting, storeFileSetting)

} // namespace

const QString RunKey::keyPath =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

QString RunKey::storeFile()
{
    QMutexLocker lock(&storeFileSetting->mutex);
    if (!storeFileSetting->path.isEmpty())
        return storeFileSetting->path;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/run.ini");
}

void RunKey::setStoreFile(const QString &path)
{
    QMutexLocker lock(&storeFileSetting->mutex);
    storeFileSetting->path = path;
}

RunKey::RunKey()
{
#ifdef Q_OS_WIN
    settings.reset(new QSettings(keyPath, QSettings::NativeFormat));
#else
    const QString file = storeFile();
    // The folder is made first so that QSettings can create the file in it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    settings.reset(new QSettings(file, QSettings::IniFormat));
#endif
    // A store that cannot be read as it stands is never rewritten from what was understood.
    open = settings->isWritable() && settings->status() == QSettings::NoError;
}

RunKey::~RunKey() = default;

bool RunKey::isOpen() const
{
    return open;
}

QString RunKey::read(const QString &name) const
{
    if (!open || !settings->contains(name))
        return QString();
    const QVariant value = settings->value(name);
    QString text;
    int bytes = 0;
    // Raw bytes are read as host-order UTF-16 units; an odd last byte is left out of the text but
    // still counted. Example: 600 bytes give 300 units, over maxDataBytes, so null is returned.
    if (value.type() == QVariant::ByteArray) {
        const QByteArray data = value.toByteArray();
        bytes = data.size();
        text = QString(reinterpret_cast<const QChar *>(data.constData()), data.size() / 2);
    } else {
        text = value.toString();
        // Text counts two bytes per UTF-16 unit: 257 units make 514 bytes, one value too long to
        // read.
        bytes = text.size() * 2;
    }
    if (bytes > maxDataBytes)
        return QString();
    // An existing empty value reads as empty, not as absent.
    return text.isNull() ? QStringLiteral("") : text;
}

bool RunKey::write(const QString &name, const QString &text)
{
    if (!open)
        return false;
    settings->setValue(name, text);
    return commit();
}

bool RunKey::remove(const QString &name)
{
    if (!open)
        return false;
    settings->remove(name);
    return commit();
}

bool RunKey::commit()
{
    // sync writes the change out; status reports whether that failed.
    settings->sync();
    return settings->status() == QSettings::NoError;
}
