#ifndef TESTS_CHECKTASKFAKES_H
#define TESTS_CHECKTASKFAKES_H

// Accounts, a scripted page server and page processors for the check task tests.

#include <QSharedPointer>
#include <QStringList>

#include <fakewebpage.h>
#include <pageprocessor.h>
#include <pageserver.h>

#include "CheckTasks/checktaskpagescrapper.h"
#include "CheckTasks/checktaskwebpage.h"
#include "Community/retriever.h"
#include "ipluginhelper.h"
#include "Plugin/communityplugin.h"
#include "Plugin/pluginerror.h"

// A community account that writes its check signals into a list.
class TestCommunityPlugin : public CommunityPlugin
{
    Q_OBJECT
public:
    explicit TestCommunityPlugin(QPointer<IPluginHelper> helper = nullptr)
        : CommunityPlugin(helper)
    {
        connect(this, &TimeoutPlugin::checkStarted, this, [this] { log << QStringLiteral("checkStarted"); });
        connect(this, &TimeoutPlugin::checkFinished, this, [this] { log << QStringLiteral("checkFinished"); });
        connect(this, &TimeoutPlugin::checkCancelled, this, [this] { log << QStringLiteral("checkCancelled"); });
        connect(this, &Plugin::connectionOK, this, [this] { log << QStringLiteral("connectionOK"); });
        connect(this, &Plugin::connectionError, this,
                [this](QSharedPointer<Plugin>, QSharedPointer<PluginError> error) {
                    log << QStringLiteral("connectionError:") + error->getMessage();
                });
    }

    QString getLogin() const override { return QStringLiteral("tester"); }
    QString getDisplayName() const override { return QStringLiteral("Tester"); }
    QSharedPointer<CheckTask> getCheckTask() override { return checkTask; }
    QSharedPointer<CheckTask> getValidateTask() override { return checkTask; }

    QSharedPointer<CheckTask> checkTask;
    QStringList log;
};

// A page server in the test's thread whose answers the test scripts: each answer comes at
// once, inside the request, or is withheld until the test sends it.
class ScriptedPageServer : public PageServer
{
    Q_OBJECT
public:
    explicit ScriptedPageServer(const QString &name)
        : PageServer(name)
    {
    }

    void clientConnect(quint64 client, bool resetPage) override
    {
        log << QStringLiteral("connect");
        if (answerConnect)
            PageServer::clientConnect(client, resetPage);
    }
    void clientRequestLock(quint64 client) override
    {
        log << QStringLiteral("lock");
        if (answerLock)
            PageServer::clientRequestLock(client);
    }
    void clientRequestUnlock(quint64 client) override
    {
        log << QStringLiteral("unlock");
        if (answerUnlock)
            PageServer::clientRequestUnlock(client);
    }
    void clientDisconnect(quint64 client) override
    {
        log << QStringLiteral("disconnect");
        PageServer::clientDisconnect(client);
    }

    // Serves a lock request that was withheld.
    void grantLock(quint64 client) { PageServer::clientRequestLock(client); }
    // Answers nobody asked for.
    void sendConnected(quint64 client) { emit connected(client); }
    void sendLocked(quint64 client) { emit locked(client); }
    void sendUnlocked(quint64 client) { emit unlocked(client); }

    bool answerConnect = true;
    bool answerLock = true;
    bool answerUnlock = true;
    QStringList log;

protected:
    void setImagesEnabled(bool enable) override
    {
        log << (enable ? QStringLiteral("images:on") : QStringLiteral("images:off"));
    }
};

// A page processor the test ends by hand, or that ends at once with a preset status.
class ScriptedProcessor : public Community::Retriever
{
    Q_OBJECT
public:
    explicit ScriptedProcessor(QWeakPointer<CommunityPlugin> plugin)
        : Retriever(plugin)
    {
    }

    void start() override
    {
        Retriever::start();
        ++starts;
        if (endsAtOnce)
            finish(PageProcessor::Status(statusAtStart));
    }
    void abort() override
    {
        ++aborts;
        Retriever::abort();
    }
    // Reports whether or not the processor still runs, as a late processor would.
    void report(int status) { emit finished(PageProcessor::Status(status), this); }

    int starts = 0;
    int aborts = 0;
    bool endsAtOnce = false;
    int statusAtStart = 0;
};

// A scraper with the scripted processor; counts the processors it makes.
class TestScrapper : public CheckTaskPageScrapper
{
    Q_OBJECT
public:
    explicit TestScrapper(QWeakPointer<CommunityPlugin> plugin)
        : CheckTaskPageScrapper(QWeakPointer<TimeoutPlugin>(plugin))
        , account(plugin)
    {
    }

    PageProcessor *createPageProcessor() override
    {
        ++created;
        processor = new ScriptedProcessor(account);
        processor->endsAtOnce = endsAtOnce;
        processor->statusAtStart = statusAtStart;
        return processor;
    }

    using CheckTaskWebPage::requirePageLock;
    using CheckTaskWebPage::requirePageUnlock;

    QWeakPointer<CommunityPlugin> account;
    QPointer<ScriptedProcessor> processor;
    int created = 0;
    bool endsAtOnce = false;
    int statusAtStart = 0;
};

#endif
