#ifndef SCRAVEL_PAGEPROCESSOR_H
#define SCRAVEL_PAGEPROCESSOR_H

// The base of the processors that do one check's work on a locked off-screen page: they
// drive the page, read its answers in the four handlers and end with finish(status).

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>

class FakeWebPage;

class PageProcessor : public QObject
{
    Q_OBJECT
public:
    enum Status { StatusOK = 0, StatusError = 1, StatusLoginError = 2 };
    Q_ENUM(Status)

    PageProcessor();
    ~PageProcessor() override;

    // Binds the processor to its page. reportPage: the page's loads, script results and maps
    // reach the handlers; reportProgress: so does its load progress.
    void connectToWebPage(QObject &page, bool reportPage, bool reportProgress);

    // True from start() until finish() or abort().
    bool isRunning() const { return running; }

public slots:
    virtual void onPageLoaded(QUrl url);
    virtual void onJavaScriptResult(QVariant value);
    virtual void onMap(QHash<QString, QStringList> map);
    virtual void onLoadProgress(int percent);
    // Begins the work; a processor is started again for every check.
    virtual void start();
    // Stops the work without a finished() signal.
    virtual void abort();
    virtual void finish(PageProcessor::Status status);

signals:
    void finished(PageProcessor::Status status, PageProcessor *processor);

protected:
    // The bound page, or null before connectToWebPage or once the page is gone.
    FakeWebPage *page() const;
    // Page work helpers; without a page they log and do nothing.
    void load(const QUrl &url);
    void evaluateJavaScript(const QString &script);
    void requestMap(const QStringList &selectors);

private:
    QPointer<FakeWebPage> webPage;
    bool running = false;
};

Q_DECLARE_METATYPE(PageProcessor::Status)

#endif
