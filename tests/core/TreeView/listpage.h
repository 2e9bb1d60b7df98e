#ifndef TESTS_LISTPAGE_H
#define TESTS_LISTPAGE_H

// Off-screen list pages for the tests: loading a page file into a web view, running
// script in it, and reading the record of the recording page.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWebView;

namespace ListPage {

// The page that records every CPlusPlus call; the project's own list page.
QString recordingPage();
QString treeViewPage();

// Loads the file and waits until the view reports the load finished.
bool load(QWebView &view, const QString &file);
QVariant run(QWebView &view, const QString &script);
// The calls the recording page received since the last read, oldest first: each one its
// name and its arguments as text ("<null>" for a null argument).
QList<QStringList> takeCalls(QWebView &view);

} // namespace ListPage

#endif
