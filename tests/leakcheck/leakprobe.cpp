// Leaks one block from a slot that a page's script calls and one from a window's expose
// event, then quits: under LeakSanitizer both must be reported, however the allocation was
// reached through the web engine or the platform plugin.

#include <QApplication>
#include <QElapsedTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWindow>

#include <cstdio>

// The proof needs allocation stacks that go on through libraries built without frame
// pointers, as "./scripts/test asan" asks for; its own options still come first.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=15";
}

namespace {

// Holds the last block leaked, only until the next statement drops it: the allocation cannot
// be left out, and nothing refers to the block once it is dropped.
int *volatile lastLeaked = nullptr;

void leakFourInts()
{
    lastLeaked = new int[4];
    lastLeaked = nullptr;
}

} // namespace

class LeakProbe : public QObject
{
    Q_OBJECT
public:
    bool called = false;

public slots:
    void leakFromScript()
    {
        leakFourInts();
        called = true;
    }
};

class ExposedWindow : public QWindow
{
public:
    bool exposed = false;

protected:
    void exposeEvent(QExposeEvent *) override
    {
        if (exposed || !isExposed())
            return;
        leakFourInts();
        exposed = true;
    }
};

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);

    LeakProbe probe;
    QWebPage page;
    page.mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
    page.mainFrame()->addToJavaScriptWindowObject(QStringLiteral("probe"), &probe);
    page.mainFrame()->evaluateJavaScript(QStringLiteral("probe.leakFromScript()"));

    ExposedWindow window;
    window.resize(64, 64);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.exposed && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);

    std::printf("slot called from the page's script: %s; window exposed: %s\n",
                probe.called ? "yes" : "no", window.exposed ? "yes" : "no");
    return probe.called && window.exposed ? 0 : 1;
}

#include "leakprobe.moc"
