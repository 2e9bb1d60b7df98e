/*
 * Sets up a profile directory whose settings are stored unenciphered, lets the test open that
 * profile's Database, and inspects the same file through separate raw connections. The constructor
 * creates the settings instance. The destructor deletes the Database instance before the settings.
 */
#include "scratchdatabase.h"

#include <QDebug>
#include <QDir>
#include <QSharedPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <settingsdriver.h>

#include "database.h"
#include "settings.h"

namespace {

// Settings without enciphering: the tests only need the entries.
class PlainSettingsDriver : public SettingsDriver
{
public:
    void prepare(BaseSettings *) override {}
    void teardown(BaseSettings *) override {}
    QVariant encrypt(QVariant value, SettingsEntry *) override { return value; }
    QVariant decrypt(QVariant value, SettingsEntry *) override { return value; }
};

// A connection of the test's own, removed again when the scope ends.
class RawConnection
{
public:
    // A fresh UUID name keeps this connection apart from the Database's own connection and from
    // any other raw connection open at the same time.
    explicit RawConnection(const QString &file)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.open();
    }
    ~RawConnection() { QSqlDatabase::removeDatabase(m_name); }
    // The false argument fetches the existing connection without trying to open it again.
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace

ScratchDatabase::ScratchDatabase(const QString &profile)
{
    // Creates the profile's directory under the scratch profiles directory before settings are
    // created for that profile.
    QDir().mkpath(scratch.profilesDir() + QLatin1Char('/') + profile);
    Settings::createInstance(QSharedPointer<SettingsDriver>(new PlainSettingsDriver), profile);
}

ScratchDatabase::~ScratchDatabase()
{
    // The Database goes first, then the settings instance it was created under.
    Database::deleteInstance();
    delete BaseSettings::instance.data();
}

Database *ScratchDatabase::open()
{
    return Database::createInstance(false);
}

QString ScratchDatabase::databasePath() const
{
    return Database::fileName();
}

QList<QVariantList> ScratchDatabase::rows(const QString &file, const QString &statement)
{
    QList<QVariantList> result;
    const RawConnection raw(file);
    {
        QSqlQuery query(raw.database());
        // A failed statement is only logged, and the result is then an empty list.
        if (!query.exec(statement))
            qWarning() << "test statement failed:" << statement << query.lastError().text();
        while (query.next()) {
            QVariantList row;
            for (int column = 0; column < query.record().count(); ++column)
                row << query.value(column);
            result << row;
        }
    }
    return result;
}

QList<QVariantList> ScratchDatabase::rows(const QString &statement) const
{
    return rows(databasePath(), statement);
}

QVariant ScratchDatabase::value(const QString &statement) const
{
    const QList<QVariantList> all = rows(statement);
    // Gives an invalid QVariant both when no row comes back and when the first row has no columns.
    return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
}

bool ScratchDatabase::run(const QString &file, const QStringList &statements)
{
    const RawConnection raw(file);
    bool ok = true;
    {
        QSqlQuery query(raw.database());
        for (const QString &statement : statements) {
            if (!query.exec(statement)) {
                qWarning() << "test statement failed:" << statement << query.lastError().text();
                ok = false;
            }
        }
    }
    return ok;
}
