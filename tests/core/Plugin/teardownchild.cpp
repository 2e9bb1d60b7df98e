// Ends the application while a queued signal still holds an account's last owner, as a main
// program does when it quits with checks' signals pending. Prints a line once the
// application object is gone.

#include <QCoreApplication>
#include <QSharedPointer>

#include <cstdio>

#include "Plugin/plugin.h"
#include "testaccount.h"

int main(int argc, char *argv[])
{
    {
        QCoreApplication app(argc, argv);
        qRegisterMetaType<QSharedPointer<Plugin>>();
        // A process-wide listener, like the event hub, outlives the application.
        auto *listener = new QObject();
        {
            const QSharedPointer<ProtocolPlugin> account =
                TestAccount::make(QStringLiteral("ala@velmora.pl"), QStringLiteral("velmora"));
            QObject::connect(account.data(), &Plugin::connectionOK, listener,
                             [](QSharedPointer<Plugin>) {}, Qt::QueuedConnection);
            emit account->connectionOK(account);
        }
    }
    std::puts("application gone");
    return 0;
}
