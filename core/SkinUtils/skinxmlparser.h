#ifndef HOLLET_SKINUTILS_SKINXMLPARSER_H
#define HOLLET_SKINUTILS_SKINXMLPARSER_H

// The skin reader, one per process: the current skin's directory, its XML file and the
// configuration window's file, what the windows ask of them, and the modules' icon lists.

#include <memory>

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include "SkinUtils/skindocument.h"

class AppButtons;
class AppElementSizes;
class AppImages;
class AppSizes;
class AppStatusButtons;
class AppTitleLabel;

class SkinXMLParser
{
public:
    using FilterIcons = QMap<QString, QPair<QString, QString>>;

    // The current reader, made (and "configwindow.xml" read) on the first call.
    static SkinXMLParser *getInstance();
    // Lets the current reader go without destroying it: pointers to it stay usable, and
    // the next getInstance() makes a fresh one.
    static void deleteInstance();

    SkinXMLParser();
    ~SkinXMLParser();
    SkinXMLParser(const SkinXMLParser &) = delete;
    SkinXMLParser &operator=(const SkinXMLParser &) = delete;

    // Skin files
    void loadConfigSkinFile();
    // Reads the skin file (from the language folder when there is one); fileName is the
    // file inside the skin directory, imagesDir the prefix of the skin's image names.
    void loadFile(const QString &fileName, const QString &imagesDir);
    bool languageDirExists() const;
    // The skin's "window_content.html" (from the language folder when there is one).
    QString getContent() const;
    QString getPath() const { return path; }
    void setPath(const QString &skinPath) { path = skinPath; }
    QString getLanguage() const { return language; }
    void setLanguage(const QString &code) { language = code; }
    // Whether the skin file has its root, both window sections and their frame elements.
    bool checkXML() const;

    // Element values, sizes and frame images
    QString getElementValue(const QString &window, const QString &element) const;
    int getLeftMargin(const QString &window) const;
    int getRightMargin(const QString &window) const;
    int getTopMargin(const QString &window) const;
    int getBottomMargin(const QString &window) const;
    int getShowValue(const QString &window) const;
    QPair<QString, QString> getMainMenuStyle() const;
    // New records that the caller owns.
    AppSizes *getAllSizes(const QString &window) const;
    AppSizes *getMainWindowAllSizes() const;
    AppSizes *getChatWindowAllSizes() const;
    AppSizes *getConfigWindowAllSizes() const;
    AppImages *getAllImages(const QString &window) const;
    AppImages *getMainWindowAllImages() const;
    AppImages *getChatWindowAllImages() const;
    AppImages *getConfigWindowAllImages() const;

    // Buttons, status buttons, titles, spinner and grips; records are new and the caller's.
    bool isButton(const QString &window, const QString &element) const;
    QString getButtonValues(const QString &window, const QString &element,
                            const QString &tag) const;
    QString getButtonValuesForTabChangeButton(const QString &element, const QString &tab,
                                              const QString &tag) const;
    AppButtons *getButtonProperties(const QString &window, const QString &element) const;
    AppButtons *getConfigWindowButtonProperties(const QString &element) const;
    AppButtons *getChatWindowButtonProperties(const QString &element) const;
    AppButtons *getMainWindowButtonProperties(const QString &element) const;
    AppButtons *getButtonPropertiesForTabChangeButton(const QString &element, const QString &tab,
                                                      bool readGeometry) const;
    AppStatusButtons *getStatusButton(const QString &element) const;
    AppTitleLabel *getTitleProperties(const QString &window, const QString &element) const;
    AppTitleLabel *getConfigWindowTitleProperties(const QString &element) const;
    AppTitleLabel *getChatWindowTitleProperties(const QString &element) const;
    AppTitleLabel *getMainWindowTitleProperties(const QString &element) const;
    AppElementSizes *getSpinnerSizes() const;
    QString getSpinnerImage() const;
    QString getGripFile(const QString &window) const;
    QString getGripPosition(const QString &window) const;
    QMap<QString, QString> getGripPositions(const QString &window) const;

    // Module icons. The maps belong to the reader and are refilled in place.
    FilterIcons *getCommunityFilterIcons() { return &communityFilterIcons; }
    FilterIcons *getMailFilterIcons() { return &mailFilterIcons; }
    FilterIcons *getRssFilterIcons() { return &rssFilterIcons; }
    FilterIcons *getBlogFilterIcons() { return &blogFilterIcons; }
    QMap<QString, QString> *getOverlayIcons() { return &overlayIcons; }
    QMap<QString, QString> *getBookmarkIcons() { return &bookmarkIcons; }
    QStringList getCommunityFilterIconNames() const { return communityFilterIcons.keys(); }
    QStringList getMailFilterIconNames() const { return mailFilterIcons.keys(); }
    QStringList getRssFilterIconNames() const { return rssFilterIcons.keys(); }
    QStringList getBlogFilterIconNames() const { return blogFilterIcons.keys(); }
    QMap<QString, int> getBookmarkIconsWidth() const;
    QString getPathStatusIcons() const;
    bool loadIcons(FilterIcons *icons, const QString &directory);
    // The overlay map and then the four filter lists, stopping at the first that fails.
    bool loadAllIcons();
    bool loadOverlayIcons(QMap<QString, QString> &icons);
    bool loadBookmarkIcons();

    // Writes the status images and chat icons of every protocol that ships only an icon
    // library into the profile's copy of the skin.
    void extractAllIcons();

private:
    struct Found
    {
        const SkinDocument *document = nullptr;
        int node = -1;
        explicit operator bool() const { return node >= 0; }
    };

    const SkinDocument &documentFor(const QString &window) const;
    QString imagePrefixFor(const QString &window) const;
    Found findWindow(const QString &window) const;
    Found findControl(const QString &window, const QString &element) const;
    static QString valueBelow(const Found &control, const QString &tag);
    static int intBelow(const Found &control, const QString &tag);
    static void readPlacement(const Found &control, AppElementSizes *sizes);
    int intValue(const QString &window, const QString &element) const;

    // The current reader; whatever it holds when the library goes is destroyed with it.
    static std::unique_ptr<SkinXMLParser> instance;

    SkinDocument skinDocument;
    QString path;
    QString skinFileName;
    QString imagesPath;
    QString configWindowPath;
    QString language;
    SkinDocument configWindowDocument;
    FilterIcons communityFilterIcons;
    FilterIcons mailFilterIcons;
    FilterIcons rssFilterIcons;
    FilterIcons blogFilterIcons;
    QMap<QString, QString> bookmarkIcons;
    QMap<QString, QString> overlayIcons;
};

#endif
