#ifndef HOLLET_CHECKTASKWEBPAGE_H
#define HOLLET_CHECKTASKWEBPAGE_H

// The base of account checks that work on the shared off-screen page: connects the task's own
// page object to the page server, takes and gives back the page's lock, and reports every
// step as a page status.

#include <QUrl>
#include <QVariant>

#include "pluginchecktask.h"

class FakeWebPage;
class PageProcessor;

class CheckTaskWebPage : public PluginCheckTask
{
    Q_OBJECT
public:
    enum PageStatus {
        PageDisconnected = 0,
        PageConnecting = 1,
        PageConnected = 2,
        PageLocking = 3,
        PageLocked = 4,
        PageUnlocking = 5
    };

    // The page server every check task uses.
    static QString serverName();

    explicit CheckTaskWebPage(QWeakPointer<TimeoutPlugin> plugin);
    // Releases the page object; the server frees a lock it still holds.
    ~CheckTaskWebPage() override;

    void afterFinish() override;
    void afterAbort() override;

    virtual void setNeedImages(bool needImages);
    virtual bool getNeedImages() const;

    PageStatus getStatus() const;
    // The task's page object, null until first needed.
    FakeWebPage *getWebPage() const;

signals:
    // Never crosses threads: the status is not a registered type.
    void statusChanged(PageStatus status);
    void pageLoaded(QUrl url);
    void javaScriptResult(QVariant value);

protected slots:
    void requirePageLock();
    void requirePageUnlock();
    void connectPageProcessor(PageProcessor *processor);
    void onWebPageConnected();
    void onWebPageDisonnected();
    void onWebPageLocked();
    void onWebPageUnlocked();

protected:
    void setStatus(PageStatus status);
    void ensureWebPage();

private:
    FakeWebPage *page = nullptr;
    bool needImages = false;
    PageStatus status = PageDisconnected;
    // A lock asked for while the last unlock was still pending; asked again once it arrives.
    bool lockAfterUnlock = false;
};

#endif
