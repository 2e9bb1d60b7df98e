/*
 * Builds the fixture paths under FIXTURES_DIR and brackets each controller test case. start opens
 * the named profile's fixtures, then loads the skin, creates the database and loads the filter
 * page into the view. stop deletes the database and then closes the fixtures. element asks the
 * loaded page for an element's state through a script call, so it only works after start has
 * loaded the page.
 */
#include "controllertestsupport.h"

#include <QDebug>
#include <QDir>
#include <QWebView>

#include "SkinUtils/skinxmlparser.h"
#include "database.h"
#include "fixtureregistry.h"
#include "listpage.h"

namespace ControllerPages {

QString filterPage()
{
    return QStringLiteral(FIXTURES_DIR "/pages/filter.html");
}

QString skinDir()
{
    return QStringLiteral(FIXTURES_DIR "/filterskin/");
}

QString skinIcon(const QString &directory, const QString &file)
{
    return skinDir() + QDir::separator() + directory + QDir::separator() + file;
}

bool loadSkin()
{
    SkinXMLParser *skin = SkinXMLParser::getInstance();
    skin->setPath(skinDir());
    return skin->loadAllIcons();
}

bool start(FixtureRegistry &fixtures, const QString &profile, QWebView &view)
{
    if (!fixtures.open(profile)) {
        qWarning() << "fixtures:" << fixtures.errorString();
        return false;
    }
    // Each step runs only if the one before it returned true.
    return loadSkin() && Database::createInstance(false) && ListPage::load(view, filterPage());
}

void stop(FixtureRegistry &fixtures)
{
    Database::deleteInstance();
    fixtures.close();
}

QString element(QWebView &view, const QString &id)
{
    // The id is spliced into the script inside single quotes, so an id containing a quote would
    // break the call.
    return ListPage::run(view, QStringLiteral("element('%1')").arg(id)).toString();
}

} // namespace ControllerPages
