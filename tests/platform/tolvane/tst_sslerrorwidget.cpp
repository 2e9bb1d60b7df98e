// The certificate warnings: the user's answer is what the caller gets.

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <sslerrorwidget.h>

#include "testmain.h"

namespace {

// Presses the button of the box that opens next; gives the box's text through text.
void answerNextBox(QMessageBox::StandardButton answer, QString *text)
{
    QTimer::singleShot(0, [answer, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        *text = box->text();
        box->button(answer)->click();
    });
}

} // namespace

class TestSslErrorWidget : public QObject
{
    Q_OBJECT

private slots:
    void nonCritical_data();
    void nonCritical();
    void critical();
};

void TestSslErrorWidget::nonCritical_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestSslErrorWidget::nonCritical()
{
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    QString text;
    answerNextBox(QMessageBox::StandardButton(answer), &text);
    QCOMPARE(SslErrorWidget::nonCritical(QString()), accepted);
    QVERIFY(text.contains(QStringLiteral("Certyfikat serwera")));
}

void TestSslErrorWidget::critical()
{
    QString text;
    answerNextBox(QMessageBox::Ok, &text);
    SslErrorWidget::critical(QString());
    QVERIFY(text.contains(QStringLiteral("Połączenie zostało przerwane")));
}

HOLLET_TEST_MAIN(TestSslErrorWidget)
#include "tst_sslerrorwidget.moc"
