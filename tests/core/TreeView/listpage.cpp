/*
 * Drives off-screen web views for the list tests: each function takes the view by reference and
 * loads a local file, evaluates script in its main frame, or reads the recording page's log
 * through its takeCalls() script. The JSON text that script returns becomes one string list per
 * call.
 */
#include "listpage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebFrame>
#include <QWebView>

namespace ListPage {

QString recordingPage()
{
    return QStringLiteral(FIXTURES_DIR "/pages/recording.html");
}

QString treeViewPage()
{
    return QStringLiteral(DATA_DIR "/treeview.html");
}

bool load(QWebView &view, const QString &file)
{
    QSignalSpy finished(&view, &QWebView::loadFinished);
    view.load(QUrl::fromLocalFile(file));
    // wait() reports false when loadFinished was already emitted before waiting began, so a spy
    // that caught the signal still counts as a finished load.
    return finished.wait(20000) || !finished.isEmpty();
}

QVariant run(QWebView &view, const QString &script)
{
    return view.page()->mainFrame()->evaluateJavaScript(script);
}

QList<QStringList> takeCalls(QWebView &view)
{
    const QJsonArray calls =
        QJsonDocument::fromJson(run(view, QStringLiteral("takeCalls()")).toString().toUtf8()).array();
    QList<QStringList> taken;
    for (const QJsonValue &call : calls) {
        QStringList parts;
        for (const QJsonValue &part : call.toArray()) {
            if (part.isNull())
                parts << QStringLiteral("<null>");
            else if (part.isBool())
                parts << (part.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            else
                parts << part.toString();
        }
        taken << parts;
    }
    return taken;
}

} // namespace ListPage
