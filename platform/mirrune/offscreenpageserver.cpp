/*
 * Backs a PageServer with one OffscreenWebPage whose load events are reported to the current lock
 * holder. The base class decides who holds the lock and calls the overrides here for page work.
 * releasePage, and preparePage when asked to reset, blank the page between holders. The blank load
 * that follows is filtered out in onLoadFinished, so no holder is told of it.
 */
#include "offscreenpageserver.h"

#include "offscreenwebpage.h"
#include "slicingnetworkaccessmanager.h"

#include <QWebElement>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebSettings>

#include <logline.h>

namespace {

// A page body reaches the parser in slices of this size, one per turn of the event loop.
constexpr int bodySlice = 16 * 1024;

QUrl blankUrl()
{
    return QUrl(QStringLiteral("about:blank"));
}

} // namespace

OffscreenPageServer::OffscreenPageServer(const QString &name, QObject *parent)
    : PageServer(name, parent)
    , page(new OffscreenWebPage(this))
{
    // Images start off. Windows, plugins, Java and access from local content to remote URLs are
    // disabled, while scripts stay on because evaluateJavaScript needs them.
    QWebSettings *settings = page->settings();
    settings->setAttribute(QWebSettings::AutoLoadImages, false);
    settings->setAttribute(QWebSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    page->setViewportSize(QSize(1024, 768));
    // Created with page as its parent; it feeds page bodies to the parser in bodySlice pieces.
    page->setNetworkAccessManager(new SlicingNetworkAccessManager(bodySlice, page));
    connect(page, &QWebPage::loadFinished, this, &OffscreenPageServer::onLoadFinished);
    connect(page, &QWebPage::loadProgress, this, &OffscreenPageServer::onLoadProgress);
}

OffscreenPageServer::~OffscreenPageServer() = default;

OffscreenWebPage *OffscreenPageServer::getPage() const
{
    return page;
}

void OffscreenPageServer::preparePage(bool reset)
{
    if (reset)
        blank();
}

void OffscreenPageServer::releasePage()
{
    // The next holder never sees a load or the content of the last one.
    page->triggerAction(QWebPage::Stop);
    blank();
}

void OffscreenPageServer::setImagesEnabled(bool enable)
{
    page->settings()->setAttribute(QWebSettings::AutoLoadImages, enable);
}

void OffscreenPageServer::load(const QUrl &url)
{
    page->mainFrame()->load(url);
}

void OffscreenPageServer::setHtml(const QString &html, const QUrl &baseUrl)
{
    page->mainFrame()->setHtml(html, baseUrl);
}

QVariant OffscreenPageServer::evaluateJavaScript(const QString &script)
{
    return page->mainFrame()->evaluateJavaScript(script);
}

PageMap OffscreenPageServer::collectMap(const QStringList &selectors)
{
    PageMap map;
    const QWebElement document = page->mainFrame()->documentElement();
    for (const QString &selector : selectors) {
        QStringList texts;
        // A selector that matches nothing still gets an entry, with an empty list.
        const QWebElementCollection elements = document.findAll(selector);
        for (const QWebElement &element : elements)
            texts.append(element.toPlainText());
        map.insert(selector, texts);
    }
    return map;
}

void OffscreenPageServer::onLoadFinished(bool ok)
{
    // 0 means no lock holder; load events then go to nobody.
    const quint64 client = getLockHolder();
    const QUrl url = page->mainFrame()->url();
    // The blank page between two holders is nobody's load.
    if (client == 0 || url == blankUrl())
        return;
    // A failed load is still reported as pageLoaded, with the frame's current URL.
    if (!ok)
        LOG_DEBUG() << "Page load failed for client" << client;
    emit pageLoaded(client, url);
}

void OffscreenPageServer::onLoadProgress(int percent)
{
    const quint64 client = getLockHolder();
    if (client != 0)
        emit loadProgress(client, percent);
}

void OffscreenPageServer::blank()
{
    page->mainFrame()->setHtml(QString(), blankUrl());
    // Clearing history keeps the next holder from going back to the previous holder's pages.
    page->history()->clear();
}
