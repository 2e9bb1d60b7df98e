/*
 * Base of page processors: it binds to a FakeWebPage, forwards the page's signals to virtual
 * handlers that subclasses override, and reports the outcome through finished. The running flag,
 * set by start and cleared by abort or finish, makes finish emit at most once per start.
 */
#include "pageprocessor.h"

#include <fakewebpage.h>
#include <logline.h>

PageProcessor::PageProcessor()
{
    // Registered by name so that Status can travel through queued connections.
    qRegisterMetaType<PageProcessor::Status>("PageProcessor::Status");
}

PageProcessor::~PageProcessor() = default;

void PageProcessor::connectToWebPage(QObject &page, bool reportPage, bool reportProgress)
{
    auto *fakePage = qobject_cast<FakeWebPage *>(&page);
    // A wrong object leaves any earlier binding in place.
    if (!fakePage) {
        LOG_WARNING() << "!!! Page processor bound to an object that is no off-screen page:" << &page;
        return;
    }
    // The old page's connections to this processor are cut first, so two pages never feed the same
    // handlers.
    if (webPage)
        disconnect(webPage, nullptr, this, nullptr);
    webPage = fakePage;
    if (reportPage) {
        connect(fakePage, &FakeWebPage::pageLoaded, this, &PageProcessor::onPageLoaded);
        connect(fakePage, &FakeWebPage::javaScriptResult, this, &PageProcessor::onJavaScriptResult);
        connect(fakePage, &FakeWebPage::mapReady, this, &PageProcessor::onMap);
    }
    if (reportProgress)
        connect(fakePage, &FakeWebPage::loadProgress, this, &PageProcessor::onLoadProgress);
}

// Empty defaults: a subclass overrides only the answers it needs.
void PageProcessor::onPageLoaded(QUrl)
{
}

void PageProcessor::onJavaScriptResult(QVariant)
{
}

void PageProcessor::onMap(QHash<QString, QStringList>)
{
}

void PageProcessor::onLoadProgress(int)
{
}

void PageProcessor::start()
{
    running = true;
}

void PageProcessor::abort()
{
    running = false;
}

void PageProcessor::finish(PageProcessor::Status status)
{
    // A second finish, or one after abort, emits nothing.
    if (!running)
        return;
    running = false;
    emit finished(status, this);
}

FakeWebPage *PageProcessor::page() const
{
    // The QPointer turns null when the page is destroyed, so the helpers below see null instead of
    // a dangling pointer.
    return webPage.data();
}

void PageProcessor::load(const QUrl &url)
{
    if (webPage)
        webPage->load(url);
    else
        LOG_WARNING() << "!!! Page processor without a page cannot load";
}

void PageProcessor::evaluateJavaScript(const QString &script)
{
    if (webPage)
        webPage->evaluateJavaScript(script);
    else
        LOG_WARNING() << "!!! Page processor without a page cannot run a script";
}

void PageProcessor::requestMap(const QStringList &selectors)
{
    if (webPage)
        webPage->requestMap(selectors);
    else
        LOG_WARNING() << "!!! Page processor without a page cannot read it";
}
