/*
 * Runs a portal's page processor over the shared off-screen page. start() asks for the page lock;
 * on PageLocked the processor is created or reused and started. Its finish stores the outcome in
 * resultMessage and resultReady and releases the page. The PageDisconnected that follows ends the
 * run: an empty message means success, anything else is the error text. abort and cancel stop the
 * processor and release the page, and reportIfPageDropped ends runs whose page was already gone.
 */
#include "CheckTasks/checktaskpagescrapper.h"

#include <QCoreApplication>

#include <logline.h>

CheckTaskPageScrapper::CheckTaskPageScrapper(QWeakPointer<TimeoutPlugin> plugin)
    : CheckTaskWebPage(plugin)
{
    connect(this, SIGNAL(statusChanged(PageStatus)), this, SLOT(onStatusChanged(PageStatus)));
}

CheckTaskPageScrapper::~CheckTaskPageScrapper()
{
    delete processor;
}

QString CheckTaskPageScrapper::toString() const
{
    return QStringLiteral("CommunityTaskPageScrapper");
}

QString CheckTaskPageScrapper::getDefaultErrorMessage() const
{
    return QCoreApplication::translate("QObject", "Błąd połączenia");
}

void CheckTaskPageScrapper::init()
{
    LOG_DEBUG() << "CommunityTaskPageScrapper::init()";
    // Dropping the processor means the next lock creates a fresh one. A run still going is ended
    // without a status and its page released.
    delete processor;
    processor = nullptr;
    if (isRunning()) {
        finishWithoutStatus();
        resultReady = false;
        requirePageUnlock();
    }
}

void CheckTaskPageScrapper::start()
{
    resultMessage = QLatin1String("");
    // A result belongs to its own run: a page dropped before this run's processor reported
    // must not pass for a success left over from an earlier run.
    resultReady = false;
    markAsStarted();
    requirePageLock();
}

void CheckTaskPageScrapper::abort()
{
    LOG_DEBUG() << "CommunityTaskPageScrapper::abort()";
    if (!isRunning())
        return;
    // The default error is stored as a ready result, so the PageDisconnected that follows the
    // unlock ends the run with it; if the page is already gone, the run ends at once.
    resultMessage = getDefaultErrorMessage();
    if (processor && processor->isRunning())
        processor->abort();
    resultReady = true;
    requirePageUnlock();
    reportIfPageDropped();
}

void CheckTaskPageScrapper::cancel()
{
    LOG_DEBUG() << "CommunityTaskPageScrapper::cancel()";
    if (!isRunning())
        return;
    // The run is finished first, so the later PageDisconnected finds it stopped and reports
    // nothing.
    finishWithoutStatus();
    resultMessage = QString();
    resultReady = false;
    if (processor && processor->isRunning())
        processor->abort();
    requirePageUnlock();
}

void CheckTaskPageScrapper::onStatusChanged(PageStatus status)
{
    if (!isRunning())
        return;
    switch (status) {
    case PageLocked:
        // Created on the first lock only and moved to the task's thread. Without a processor the
        // default error becomes the result and the page is released.
        if (!processor) {
            processor = createPageProcessor();
            if (!processor) {
                LOG_WARNING() << "!!!" << toString() << "has no page processor";
                resultMessage = getDefaultErrorMessage();
                resultReady = true;
                requirePageUnlock();
                return;
            }
            connectPageProcessor(processor);
            connect(processor, SIGNAL(finished(PageProcessor::Status,PageProcessor*)), this,
                    SLOT(onProcessorFinished(PageProcessor::Status)));
            processor->moveToThread(thread());
        }
        processor->start();
        break;
    case PageDisconnected:
        // A disconnect before any result is ready ends nothing.
        if (!resultReady)
            break;
        if (resultMessage.isEmpty())
            finishOK();
        else
            finishError(resultMessage);
        break;
    default:
        break;
    }
}

void CheckTaskPageScrapper::onProcessorFinished(PageProcessor::Status status)
{
    if (!isRunning())
        return;
    switch (status) {
    case PageProcessor::StatusOK:
        resultMessage = QLatin1String("");
        break;
    case PageProcessor::StatusError:
    case PageProcessor::StatusLoginError:
        resultMessage = getDefaultErrorMessage();
        break;
    // Any other status leaves resultMessage as it was but still marks the result ready.
    default:
        break;
    }
    resultReady = true;
    requirePageUnlock();
    reportIfPageDropped();
}

void CheckTaskPageScrapper::reportIfPageDropped()
{
    // The page was taken away while the run worked on it: no unlock will come to end the run,
    // and work done on a page the task no longer held is no success.
    if (!isRunning() || getStatus() != PageDisconnected)
        return;
    LOG_DEBUG() << "CommunityTaskPageScrapper: the page was dropped during the run";
    finishError(getDefaultErrorMessage());
}
