#include "languagehelper.h"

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
