#ifndef TESTS_CONTROLLERTESTSUPPORT_H
#define TESTS_CONTROLLERTESTSUPPORT_H

// What the module controller tests share: a controller that records every script it runs,
// a scheduler stand-in that records download-now requests, the filter page and the
// fixture skin with the module icons.

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QSharedPointer>
#include <QWeakPointer>

#include "iworkerthread.h"

class FixtureRegistry;
class QWebView;
class TimeoutPlugin;

// A module controller whose scripts are recorded and, while a page is wanted, also run.
template <class Controller>
class Recording : public Controller
{
public:
    QStringList scripts;
    bool runOnPage = true;

    void setPlace(const QSharedPointer<TimeoutPlugin> &account, int place)
    {
        this->iconPositions.insert(account.data(), place);
    }

    QStringList takeScripts()
    {
        const QStringList taken = scripts;
        scripts.clear();
        return taken;
    }

protected:
    void evaluate(const QString &script) override
    {
        scripts << script;
        if (runOnPage)
            Controller::evaluate(script);
    }
};

// Records each urgent list; runs no check.
class RecordingScheduler : public IWorkerThread
{
    Q_OBJECT
public:
    QList<QList<QWeakPointer<TimeoutPlugin>>> requests;

    void enqueue(QWeakPointer<TimeoutPlugin> plugin) override { requests.append({plugin}); }
    void enqueue(QList<QWeakPointer<TimeoutPlugin>> plugins) override { requests.append(plugins); }
    void enqueue(QWeakPointer<CheckTask>, bool) override {}
    void enqueue(QList<QWeakPointer<CheckTask>>, bool) override {}
    void schedule(QWeakPointer<TimeoutPlugin>) override {}
    void schedule(QWeakPointer<CheckTask>, int, int, bool) override {}
    void unschedule(QWeakPointer<TimeoutPlugin>) override {}
    void unschedule(QWeakPointer<CheckTask>) override {}
};

namespace ControllerPages {

QString filterPage();
// The fixture skin's directory, with the separator at its end as skins are given.
QString skinDir();
// A module icon of the fixture skin as the skin reader names it.
QString skinIcon(const QString &directory, const QString &file);
// Points the skin reader at the fixture skin and reads its overlay and module icons.
bool loadSkin();
// The profile's settings with the fixture library, the fixture skin, a database in the
// scratch profile and the filter page in the view; false, with a warning, when one fails.
bool start(FixtureRegistry &fixtures, const QString &profile, QWebView &view);
// The database and the settings go.
void stop(FixtureRegistry &fixtures);
// A place's icon or overlay element as "src|title|display".
QString element(QWebView &view, const QString &id);

} // namespace ControllerPages

#endif
