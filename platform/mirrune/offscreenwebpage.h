#ifndef MIRRUNE_OFFSCREENWEBPAGE_H
#define MIRRUNE_OFFSCREENWEBPAGE_H

// A web page nobody sees: its scripts may not open dialogs, which would block the GUI thread,
// and a script that runs too long is stopped.

#include <QWebPage>

class OffscreenWebPage : public QWebPage
{
    Q_OBJECT
public:
    explicit OffscreenWebPage(QObject *parent = nullptr);

protected:
    void javaScriptAlert(QWebFrame *frame, const QString &message) override;
    bool javaScriptConfirm(QWebFrame *frame, const QString &message) override;
    bool javaScriptPrompt(QWebFrame *frame, const QString &message, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(const QString &message, int lineNumber,
                                  const QString &sourceId) override;
    QWebPage *createWindow(WebWindowType type) override;

public slots:
    bool shouldInterruptJavaScript();
};

#endif
