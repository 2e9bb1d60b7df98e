#ifndef HOLLET_CHECKTASKPAGESCRAPPER_H
#define HOLLET_CHECKTASKPAGESCRAPPER_H

// The check of community accounts whose news is read from the portal's pages: runs the
// portal's page processor on the locked off-screen page and reports the result once the page
// has been given back.

#include <pageprocessor.h>

#include "CheckTasks/checktaskwebpage.h"

class CheckTaskPageScrapper : public CheckTaskWebPage
{
    Q_OBJECT
public:
    explicit CheckTaskPageScrapper(QWeakPointer<TimeoutPlugin> plugin);
    ~CheckTaskPageScrapper() override;

    QString toString() const override;
    void init() override;
    void start() override;
    void abort() override;
    void cancel() override;

    // The portal's processor; the task owns it and reuses it until the next init().
    virtual PageProcessor *createPageProcessor() = 0;
    // The error text of a failed or aborted scrape.
    virtual QString getDefaultErrorMessage() const;

protected slots:
    void onStatusChanged(PageStatus status);
    void onProcessorFinished(PageProcessor::Status status);

private:
    void reportIfPageDropped();

    PageProcessor *processor = nullptr;
    bool resultReady = false;
    QString resultMessage;
};

#endif
