#ifndef KASTREL_LANGUAGEHELPER_H
#define KASTREL_LANGUAGEHELPER_H

// The language the application's texts are shown in, as a QLocale::Language code.

class LanguageHelper
{
public:
    LanguageHelper() = delete;

    // Polish unless set otherwise.
    static int applicationLanguage();
    static void setApplicationLanguage(int language);
};

#endif
