// The network icon bar with 49 placed fixture accounts on the chat filter page, off screen.
// (1) One account's status change reaching its icon (the one-account setNetworkStatus);
//     floor: the same script text sent by one bare evaluateJavaScript. Goal: within 2x the
//     floor and under 2 ms.
// (2) refreshNetworkIcons for all 49; floor: the 49 scripts it sends, each by one bare
//     evaluateJavaScript. Goal: within 2x the floor.
// (3) The median of 5 loads of a local page with 300 images through WebPage against a plain
//     QWebPage. Goal: within 1.1x.
// Each figure is the median of several runs; the floors run interleaved with the steps.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWebFrame>
#include <QWebView>
#include <QtCrypto>

#include <algorithm>

#include <baseutils.h>

#include "AccountState/accountstatecontroller.h"
#include "CommonGui/webpage.h"
#include "Plugin/pluginloader.h"
#include "Plugin/protocolplugin.h"
#include "SkinUtils/skinxmlparser.h"
#include "TreeView/displayfilter.h"
#include "aessettingsdriver.h"
#include "eventproxy.h"
#include "eventproxyfactory.h"
#include "productinfo.h"
#include "settings.h"
#include "workerthread.h"

namespace {

constexpr int accountCount = 49;
constexpr int repeats = 41;
constexpr int loads = 5;
constexpr int images = 300;

// Log lines go nowhere.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Takes its own copy, sorts it and returns the element at size / 2. With an odd count this is the
// true middle: 41 values give index 20, and 5 give index 2.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

QString ms(double value)
{
    // Formats with three decimals, so 0.5 becomes "0.500 ms".
    return QString::number(value, 'f', 3) + QStringLiteral(" ms");
}

bool load(QWebPage &page, const QUrl &url)
{
    // Only the arrival of the signal counts as success, not its ok argument. A signal recorded
    // before the wait also counts, once the wait has returned.
    QSignalSpy finished(&page, &QWebPage::loadFinished);
    page.mainFrame()->load(url);
    return finished.wait(60000) || !finished.isEmpty();
}

bool touch(const QString &file)
{
    // Creates the parent directories first. It returns true only if the file opened and all three
    // bytes were written.
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write("png") == 3;
}

// The page with 300 small images, all files beside it.
QString imagePage(const QString &dir)
{
    QString body;
    // Writes i0.xpm through i299.xpm, each holding the same 2x2 image, and refers to each by bare
    // name so it resolves beside images.html. Files that fail to open are skipped without notice.
    for (int i = 0; i < images; ++i) {
        const QString name = QStringLiteral("i%1.xpm").arg(i);
        QFile image(dir + QLatin1Char('/') + name);
        if (image.open(QIODevice::WriteOnly))
            image.write("/* XPM */\nstatic char *i[] = {\"2 2 1 1\", \"a c #ff0000\", \"aa\", \"aa\"};\n");
        body += QStringLiteral("<img src=\"%1\" alt=\"%2\">").arg(name).arg(i);
    }
    const QString file = dir + QStringLiteral("/images.html");
    QFile page(file);
    if (page.open(QIODevice::WriteOnly))
        page.write(QStringLiteral("<!DOCTYPE html><html><body>%1</body></html>").arg(body).toUtf8());
    return file;
}

template <class Page>
double timedLoad(const QUrl &url)
{
    // A fresh page is made for every load and built before the timer starts, so construction is
    // not counted. A load that never finishes yields -1.
    Page page;
    QElapsedTimer timer;
    timer.start();
    return load(page, url) ? msSince(timer) : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Held for the whole of main, so the QCA library stays initialised while the settings driver
    // and the plugins below are created and destroyed.
    QCA::Initializer qcaInit;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    qInstallMessageHandler(quiet);
    QTemporaryDir dir;
    BaseUtils::setProfilesDir(dir.path() + QStringLiteral("/profiles"));
    BaseUtils::setDataDir(dir.path() + QStringLiteral("/data"));
    // The two touched files sit where the skin keeps its network icons, under
    // css/img/protocols/velmora, so both the online and the offline icon paths exist on disk.
    const QString skin = BaseUtils::getDataDir() + QStringLiteral("/skins/Prosty");
    touch(skin + QStringLiteral("/css/img/protocols/velmora/chat_velmora_online.png"));
    touch(skin + QStringLiteral("/css/img/protocols/velmora/chat_velmora_offline.png"));

    // The settings are deleted only at the end of main, after the plugin loader that read the
    // account entries from them.
    Settings *settings = Settings::createInstance(
        QSharedPointer<SettingsDriver>(new AesSettingsDriver(QString(), QString())),
        QStringLiteral("bench"));
    const QString imPlugin = ProductInfo::protocolPluginName();
    EventProxy *hub = EventProxyFactory::getInstance();
    PluginLoader::setWarningPresenter([](const QString &) {});
    PluginLoader *loader = PluginLoader::getInstance();
    QList<QSharedPointer<ProtocolPlugin>> accounts;
    for (int i = 0; i < accountCount; ++i) {
        const QString root = QStringLiteral("plugins.%1.im%2").arg(imPlugin).arg(i);
        SettingsEntry entry = (*settings)[root];
        entry[QStringLiteral("login")] = QStringLiteral("konto%1/dom").arg(i);
        entry[QStringLiteral("protocol")] = ProductInfo::imProtocol();
        entry[QStringLiteral("id")] = QStringLiteral("velmora://konto%1/dom").arg(i);
        entry[QStringLiteral("displayName")] = QStringLiteral("Konto numer %1").arg(i);
        accounts << loader->load(imPlugin, root, true).objectCast<ProtocolPlugin>();
    }
    // A failed load or a failed cast to ProtocolPlugin leaves a null pointer in the list. Any such
    // null ends the bench with exit code 1.
    if (accounts.contains(QSharedPointer<ProtocolPlugin>())) {
        out << "the fixture accounts did not load" << Qt::endl;
        return 1;
    }
    SkinXMLParser::getInstance()->setPath(skin);
    SkinXMLParser::getInstance()->getOverlayIcons()->insert(QStringLiteral("error"),
                                                            skin + QStringLiteral("/error.png"));
    // The returned instance is discarded. The call only makes sure the controller exists before
    // accounts reach the hub.
    AccountStateController::getInstance();
    DisplayFilter *filter = DisplayFilter::getInstance();

    QWebView view;
    view.setPage(new WebPage(&view));
    {
        QSignalSpy finished(&view, &QWebView::loadFinished);
        view.load(QUrl::fromLocalFile(QStringLiteral(FIXTURES_DIR "/pages/chatfilter.html")));
        // The bench fails only when no loadFinished arrived at all, either before the wait or
        // within the 60 seconds.
        if (!finished.wait(60000) && finished.isEmpty())
            return 1;
    }
    QWebFrame *frame = view.page()->currentFrame();
    // The icon bar is bound to the view before the hub announces the accounts, so each
    // onAccountImAdded can place that account's icon on the loaded page.
    filter->initNetworkIcons(&view);
    for (const QSharedPointer<ProtocolPlugin> &account : accounts)
        hub->onAccountImAdded(account);
    // Runs the page's takeCalls() and throws away its result. It is called once before timing
    // starts and after every repeat, so each repeat begins from the same point.
    const auto clearRecord = [frame] { frame->evaluateJavaScript(QStringLiteral("takeCalls()")); };
    clearRecord();

    // (1) One account's status change against the same script sent bare.
    const QSharedPointer<ProtocolPlugin> one = accounts.at(accountCount / 2);
    // The timed account is accounts.at(24), the middle one of the 49.
    const QString oneId = one->getId();
    const QString oneElement = filter->getIconPosByPlugin(one);
    // The floor's script is built outside the timing from the same icon, element and display name
    // that the timed status change uses.
    const QString oneScript = DisplayFilter::networkStatusIconScript(
        filter->getProtocolIcon(ProductInfo::imProtocol(), Protocol::StateAvailable), oneElement,
        one->getDisplayName(), QString());
    QList<double> change;
    QList<double> changeFloor;
    // In each repeat the real call and its bare script run back to back, so both meet the same
    // machine conditions. Over 41 repeats, the median is the 21st value in sorted order.
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        filter->setNetworkStatus(&view, Protocol::StateAvailable, oneId, oneElement);
        change << msSince(timer);
        timer.restart();
        frame->evaluateJavaScript(oneScript);
        changeFloor << msSince(timer);
        clearRecord();
    }

    // (2) Every placed account against their 49 scripts sent bare.
    QStringList refreshScripts;
    for (const QSharedPointer<ProtocolPlugin> &account : accounts) {
        // These scripts use the offline icon, the state resetNetworkSet and refreshNetworkIcons
        // are compared against in this bench.
        refreshScripts << DisplayFilter::networkStatusIconScript(
            filter->getProtocolIcon(ProductInfo::imProtocol(), Protocol::StateOffline),
            filter->getIconPosByPlugin(account), account->getDisplayName(), QString());
    }
    QList<double> refresh;
    QList<double> refreshFloor;
    for (int i = 0; i < repeats; ++i) {
        // The reset runs before the timer starts, so its cost is left out of the refresh figure.
        filter->resetNetworkSet();
        QElapsedTimer timer;
        timer.start();
        filter->refreshNetworkIcons();
        refresh << msSince(timer);
        timer.restart();
        for (const QString &script : qAsConst(refreshScripts))
            frame->evaluateJavaScript(script);
        refreshFloor << msSince(timer);
        clearRecord();
    }

    // (3) Page loads.
    const QUrl imagesUrl = QUrl::fromLocalFile(imagePage(dir.path()));
    // One load first so that both kinds find the files in the same caches; then in turns.
    timedLoad<QWebPage>(imagesUrl);
    QList<double> plainLoads;
    QList<double> webPageLoads;
    // Each round loads through a plain QWebPage first and then through WebPage.
    for (int i = 0; i < loads; ++i) {
        plainLoads << timedLoad<QWebPage>(imagesUrl);
        webPageLoads << timedLoad<WebPage>(imagesUrl);
    }
    const double plainLoad = median(plainLoads);
    const double webPageLoad = median(webPageLoads);

    // The ratio is took / floor, and "met" means the ratio is at most the goal. For example, 1.6
    // ms against a 0.9 ms floor gives 1.78, which meets a 2x goal.
    const auto report = [&out](const QString &name, double took, double floor, double goal) {
        const double ratio = took / floor;
        out << name << ": " << ms(took) << " against a floor of " << ms(floor) << ", ratio "
            << QString::number(ratio, 'f', 2) << " (goal " << goal << "x): "
            << (ratio <= goal ? "met" : "missed") << Qt::endl;
    };
    out << "network icon bar, " << accountCount << " placed accounts, medians of " << repeats
        << " runs" << Qt::endl;
    report(QStringLiteral("one account's status change"), median(change), median(changeFloor), 2.0);
    // The 2 ms limit is checked apart from the ratio, on the median of the real call alone.
    out << "  under 2 ms: " << (median(change) < 2.0 ? "met" : "missed") << Qt::endl;
    report(QStringLiteral("refresh of all icons"), median(refresh), median(refreshFloor), 2.0);
    out << "page with " << images << " images, median of " << loads << " loads" << Qt::endl;
    report(QStringLiteral("load through WebPage"), webPageLoad, plainLoad, 1.1);

    WorkerThread::deleteInstance();
    PluginLoader::deleteInstance();
    delete settings;
    return 0;
}
