#ifndef KASTREL_BASEUTILS_H
#define KASTREL_BASEUTILS_H

// Where the application keeps its data and its profiles, text escaping for pages and
// scripts, and the build's version.

#include <QString>

class BaseUtils
{
public:
    BaseUtils() = delete;

    // The data directory (skins, sounds, page templates): absolute, "/" separators, no
    // trailing separator. "data" beside the executable unless set.
    static QString getDataDir();
    static void setDataDir(const QString &path);

    // The directory that holds one folder per profile. The user's application data
    // location unless set.
    static QString getProfilesDir();
    static void setProfilesDir(const QString &path);

    // The text as HTML element content or attribute value: < > " ' are always escaped, and
    // & unless it starts a well-formed character reference, so escaping twice changes
    // nothing and entities already in the text (such as "&nbsp;") keep their meaning.
    // "<" becomes exactly "&lt;" and ">" exactly "&gt;". The flag is accepted for callers
    // that escape text already holding markup entities; both forms escape alike.
    static QString escapeHtmlString(const QString &text, bool keepEntities = false);
    // A status description as element content: escaped as above, each line break (CRLF, LF
    // or CR) written as "<br/>"; no links are made.
    static QString escapeHtmlDescription(const QString &text);
    // escapeHtmlDescription's result as plain text for a tooltip: each "<br/>" becomes one
    // blank. Entities stay, so the result stays safe in a double-quoted attribute.
    static QString unescapeHtmlDescription(const QString &text);
    // Undoes HTML escaping: named references for & < > " ' and non-breaking space, and
    // numeric references.
    static QString unescapeHtmlString(const QString &text);
    // A complete JavaScript string literal, quotes included, whose value is exactly text;
    // it holds no "<", so it can stand inside a page's script element.
    static QString escapeJsString(const QString &text);

    // The program that the process check is given beside the running one: this one.
    static QString getMonitorBinary();
    // The path with every component in its long form; paths have but one form here.
    static QString convertToLongPath(const QString &path);

    static const char *getVersion();
    static const char *getRevision();
    static const char *getBuildDate();
};

#endif
