#ifndef TESTS_SCRATCHDATABASE_H
#define TESTS_SCRATCHDATABASE_H

// A scratch profile with open settings, in which a test opens the profile's database; raw
// statements on a second connection let the test look at the file as it is.

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <scratchprofile.h>

class Database;

class ScratchDatabase
{
public:
    explicit ScratchDatabase(const QString &profile = QStringLiteral("dbtest"));
    ~ScratchDatabase();

    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    // The profile's database, made the current instance.
    Database *open();
    // The path the database file has in this profile.
    QString databasePath() const;

    // Runs a statement on a connection of the test's own and gives every row's columns.
    static QList<QVariantList> rows(const QString &file, const QString &statement);
    QList<QVariantList> rows(const QString &statement) const;
    // The first column of the first row, or an invalid value.
    QVariant value(const QString &statement) const;
    static bool run(const QString &file, const QStringList &statements);

    ScratchProfile scratch;
};

#endif
