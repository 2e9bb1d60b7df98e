/*
 * Keeps the application language as a QLocale::Language value in one file-level variable, and
 * turns it into the path of its translation file.
 */
#include "languagehelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace {
int language = QLocale::Polish;
}

int LanguageHelper::applicationLanguage()
{
    return language;
}

void LanguageHelper::setApplicationLanguage(int value)
{
    language = value;
}

QString LanguageHelper::languageDir()
{
    const QDir application(QCoreApplication::applicationDirPath());
    const QString folder = application.exists(QStringLiteral("translation"))
        ? QStringLiteral("translation")
        : QStringLiteral("data/translation");
    // Polish gives the locale name "pl_PL", which is cut at "_" to "pl", so the result is "<app
    // dir>/translation/velmora_pl".
    const QString code = QLocale(QLocale::Language(language)).name().section(QLatin1Char('_'), 0, 0);
    return application.absoluteFilePath(folder + QLatin1String("/velmora_") + code);
}
