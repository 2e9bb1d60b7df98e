// A program whose one function passes while it writes more messages than Qt Test counts: the
// way tests are registered must still fail it.

#include <QtTest>

class TestMessageLimit : public QObject
{
    Q_OBJECT

private slots:
    void passesPastTheLimit()
    {
        // Qt Test counts debug lines and warnings alike, and stops past 2000 by default.
        for (int line = 0; line < 2500; ++line)
            qDebug("line %d", line);
    }
};

QTEST_GUILESS_MAIN(TestMessageLimit)
#include "tst_messagelimit.moc"
