// The skin reader's controls: buttons, tab buttons, the status button, titles, the spinner
// and the resize grips, found at any depth below their window.

#include "skinxmlparser.h"

#include <logline.h>

#include "SkinUtils/appbuttons.h"
#include "SkinUtils/appstatusbuttons.h"
#include "SkinUtils/apptitlelabel.h"
#include "SkinUtils/skinpath.h"

namespace {

const QString configWindow = QStringLiteral("configwindow");
const QString mainWindow = QStringLiteral("mainwindow");
const QString chatWindow = QStringLiteral("chatwindow");
// Tag of the grip control, which is looked up at any depth below each window.
const QString resizeGrip = QStringLiteral("resizegrip");

// The prefix joined with the skin's file name; a name that would leave the prefix's folder
// counts as missing and gives the fallback.
QString imageOr(const QString &prefix, const QString &name, const QString &fallback)
{
    // An empty or absent name gives the fallback. Callers choose the prefix, the button's main
    // file or an empty string as that fallback.
    if (name.isEmpty())
        return fallback;
    if (!SkinPath::staysInside(prefix, name)) {
        LOG_DEBUG() << "Skin image outside its folder ignored:" << name;
        return fallback;
    }
    return prefix + name;
}

} // namespace

// Controls, unlike element values, are searched at any depth below the window section, so when a
// tag repeats the first match in document order wins.
SkinXMLParser::Found SkinXMLParser::findControl(const QString &window,
                                                const QString &element) const
{
    const Found found = findWindow(window);
    if (!found)
        return found;
    return Found{found.document, found.document->firstDescendant(found.node, element)};
}

// The tag is also searched at any depth, so a tag inside a nested element can be taken if it comes
// first in document order. A missing control or tag gives a null string.
QString SkinXMLParser::valueBelow(const Found &control, const QString &tag)
{
    if (!control)
        return QString();
    const int value = control.document->firstDescendant(control.node, tag);
    return value < 0 ? QString() : control.document->firstChildValue(value);
}

int SkinXMLParser::intBelow(const Found &control, const QString &tag)
{
    // Missing or non-numeric text reads as 0.
    return valueBelow(control, tag).toInt(nullptr, 10);
}

void SkinXMLParser::readPlacement(const Found &control, AppElementSizes *sizes)
{
    // With a missing control every field gets a null string or 0, because valueBelow checks the
    // Found first.
    sizes->setRelativeTo(valueBelow(control, QStringLiteral("relativeto")));
    sizes->setWidth(intBelow(control, QStringLiteral("width")));
    sizes->setHeight(intBelow(control, QStringLiteral("height")));
    sizes->setXPosition(intBelow(control, QStringLiteral("xposition")));
    sizes->setYPosition(intBelow(control, QStringLiteral("yposition")));
}

bool SkinXMLParser::isButton(const QString &window, const QString &element) const
{
    // True when the tag exists anywhere below the window, whatever the element turns out to be.
    return bool(findControl(window, element));
}

QString SkinXMLParser::getButtonValues(const QString &window, const QString &element,
                                       const QString &tag) const
{
    return valueBelow(findControl(window, element), tag);
}

QString SkinXMLParser::getButtonValuesForTabChangeButton(const QString &element,
                                                         const QString &tab,
                                                         const QString &tag) const
{
    // Tab-change buttons are looked up only in the main window. The tab is searched below the
    // control, and the tag below the tab.
    const Found control = findControl(mainWindow, element);
    if (!control)
        return QString();
    // When the tab is missing, its Found holds node -1, so valueBelow returns a null string.
    return valueBelow(Found{control.document, control.document->firstDescendant(control.node, tab)},
                      tag);
}

AppButtons *SkinXMLParser::getButtonProperties(const QString &window,
                                               const QString &element) const
{
    const Found control = findControl(window, element);
    if (!control)
        return nullptr;
    // The prefix is switched to forward slashes before any name is joined to it or checked against
    // it.
    const QString prefix = QString(imagePrefixFor(window)).replace(QLatin1Char('\\'),
                                                                  QLatin1Char('/'));
    auto *button = new AppButtons();
    button->setRelativeTo(valueBelow(control, QStringLiteral("relativeto")));
    // A missing or escaping file falls back to the bare prefix, which is the folder path itself.
    const QString file = imageOr(prefix, valueBelow(control, QStringLiteral("file")), prefix);
    button->setFile(file);
    button->setWidth(intBelow(control, QStringLiteral("width")));
    button->setHeight(intBelow(control, QStringLiteral("height")));
    button->setXPosition(intBelow(control, QStringLiteral("xposition")));
    button->setYPosition(intBelow(control, QStringLiteral("yposition")));
    // The state images fall back to the main file, so a button with only "file" uses that file for
    // its hover, pressed and alternative states.
    const auto image = [&](const char *tag) {
        return imageOr(prefix, valueBelow(control, QLatin1String(tag)), file);
    };
    button->setOverFile(image("mouseoverfile"));
    button->setAlternativeFile(image("alternativefile"));
    button->setMousePressedFile(image("mousepressedfile"));
    button->setAlternativeOverFile(image("alternativeoverfile"));
    button->setAlternativePressedFile(image("alternativepressedfile"));
    return button;
}

AppButtons *SkinXMLParser::getConfigWindowButtonProperties(const QString &element) const
{
    return getButtonProperties(configWindow, element);
}

AppButtons *SkinXMLParser::getChatWindowButtonProperties(const QString &element) const
{
    return getButtonProperties(chatWindow, element);
}

AppButtons *SkinXMLParser::getMainWindowButtonProperties(const QString &element) const
{
    return getButtonProperties(mainWindow, element);
}

AppButtons *SkinXMLParser::getButtonPropertiesForTabChangeButton(const QString &element,
                                                                 const QString &tab,
                                                                 bool readGeometry) const
{
    // Placement is read only when asked for; otherwise width, height and position keep the
    // record's own defaults.
    const Found control = findControl(mainWindow, element);
    if (!control)
        return nullptr;
    auto *button = new AppButtons();
    if (readGeometry)
        readPlacement(control, button);
    const Found tabElement{control.document, control.document->firstDescendant(control.node, tab)};
    // Tab images always use the skin's images prefix, and a missing file gives an empty string,
    // which the hover and pressed images then inherit.
    const QString file = imageOr(imagesPath, valueBelow(tabElement, QStringLiteral("file")),
                                 QStringLiteral(""));
    button->setFile(file);
    button->setOverFile(
        imageOr(imagesPath, valueBelow(tabElement, QStringLiteral("mouseoverfile")), file));
    button->setMousePressedFile(
        imageOr(imagesPath, valueBelow(tabElement, QStringLiteral("mousepressedfile")), file));
    return button;
}

AppStatusButtons *SkinXMLParser::getStatusButton(const QString &element) const
{
    // The status button is looked up only in the main window, and each state image falls back to
    // the images folder path when absent.
    const Found control = findControl(mainWindow, element);
    if (!control)
        return nullptr;
    auto *button = new AppStatusButtons();
    readPlacement(control, button);
    const auto image = [&](const char *tag) {
        return imageOr(imagesPath, valueBelow(control, QLatin1String(tag)), imagesPath);
    };
    button->setAvailableImage(image("available"));
    button->setAwayImage(image("away"));
    button->setInvisibleImage(image("invisible"));
    button->setOfflineImage(image("offline"));
    return button;
}

AppTitleLabel *SkinXMLParser::getTitleProperties(const QString &window,
                                                 const QString &element) const
{
    const Found control = findControl(window, element);
    if (!control)
        return nullptr;
    auto *title = new AppTitleLabel();
    readPlacement(control, title);
    title->setColor(valueBelow(control, QStringLiteral("color")));
    title->setFont(valueBelow(control, QStringLiteral("font")));
    // The font size comes from the "size" tag, read as an integer.
    title->setFontSize(intBelow(control, QStringLiteral("size")));
    return title;
}

AppTitleLabel *SkinXMLParser::getConfigWindowTitleProperties(const QString &element) const
{
    return getTitleProperties(configWindow, element);
}

AppTitleLabel *SkinXMLParser::getChatWindowTitleProperties(const QString &element) const
{
    return getTitleProperties(chatWindow, element);
}

AppTitleLabel *SkinXMLParser::getMainWindowTitleProperties(const QString &element) const
{
    return getTitleProperties(mainWindow, element);
}

AppElementSizes *SkinXMLParser::getSpinnerSizes() const
{
    // Unlike the other record getters, this one always returns a record even without a spinner;
    // its fields then hold empty or zero values.
    auto *sizes = new AppElementSizes();
    readPlacement(findControl(mainWindow, QStringLiteral("spinner")), sizes);
    return sizes;
}

QString SkinXMLParser::getSpinnerImage() const
{
    // The spinner image is relative to the skin directory, not the images prefix. An absent or
    // escaping name gives an empty string.
    const QString directory = getPath() + QLatin1Char('/');
    return imageOr(directory,
                   valueBelow(findControl(mainWindow, QStringLiteral("spinner")),
                              QStringLiteral("image")),
                   QStringLiteral(""));
}

QString SkinXMLParser::getGripFile(const QString &window) const
{
    // The grip image falls back to the window's image prefix.
    const QString prefix = imagePrefixFor(window);
    return imageOr(prefix, valueBelow(findControl(window, resizeGrip), QStringLiteral("file")),
                   prefix);
}

QString SkinXMLParser::getGripPosition(const QString &window) const
{
    // Reads only the right-bottom corner; getGripPositions reads all four corners.
    return getButtonValues(window, resizeGrip, QStringLiteral("positionrightbottom"));
}

QMap<QString, QString> SkinXMLParser::getGripPositions(const QString &window) const
{
    // Each pair maps a tag below the grip to the key it gets in the returned map.
    static const QPair<const char *, const char *> corners[] = {
        {"positionrightbottom", "rightbottom"},
        {"positionleftbottom", "leftbottom"},
        {"positionlefttop", "lefttop"},
        {"positionrighttop", "righttop"},
    };
    const Found grip = findControl(window, resizeGrip);
    QMap<QString, QString> positions;
    for (const auto &corner : corners) {
        const QString value = valueBelow(grip, QLatin1String(corner.first));
        // Corners without a value are left out, so a window with no grip gives an empty map. For
        // example, setting only positionlefttop gives the single key "lefttop".
        if (!value.isEmpty())
            positions.insert(QLatin1String(corner.second), value);
    }
    return positions;
}
