/*
 * Declares the PageServer subclass that owns one off-screen web page and carries out the page work
 * that the base class passes on from the lock holder. Its protected overrides are called by
 * PageServer. getPage exposes the page itself, and two private slots turn the page's load events
 * into per-client signals.
 */
#ifndef MIRRUNE_OFFSCREENPAGESERVER_H
#define MIRRUNE_OFFSCREENPAGESERVER_H

// The page server with a real web page; made, used and deleted in the GUI thread.

#include "pageserver.h"

class OffscreenWebPage;

class OffscreenPageServer : public PageServer
{
    Q_OBJECT
public:
    explicit OffscreenPageServer(const QString &name, QObject *parent = nullptr);
    ~OffscreenPageServer() override;

    OffscreenWebPage *getPage() const;

protected:
    void preparePage(bool reset) override;
    void releasePage() override;
    void setImagesEnabled(bool enable) override;
    void load(const QUrl &url) override;
    void setHtml(const QString &html, const QUrl &baseUrl) override;
    QVariant evaluateJavaScript(const QString &script) override;
    PageMap collectMap(const QStringList &selectors) override;

private slots:
    void onLoadFinished(bool ok);
    void onLoadProgress(int percent);

private:
    void blank();

    OffscreenWebPage *page;
};

#endif
