#ifndef KASTREL_LANGUAGEHELPER_H
#define KASTREL_LANGUAGEHELPER_H

// The language the application's texts are shown in, as a QLocale::Language code.

#include <QString>

class LanguageHelper
{
public:
    LanguageHelper() = delete;

    // Polish unless set otherwise.
    static int applicationLanguage();
    static void setApplicationLanguage(int language);

    // The translation file of the application's language, without its suffix:
    // "velmora_<code>" in "translation" beside the executable, or in "data/translation"
    // there when the first folder is missing.
    static QString languageDir();
};

#endif
