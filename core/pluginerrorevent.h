#ifndef HOLLET_PLUGINERROREVENT_H
#define HOLLET_PLUGINERROREVENT_H

// An error that a checking account reports: its code and the user's text chosen from it.

#include <QDateTime>
#include <QString>

// The user's text for an error code: the code's remainder by 100 selects it.
QString pluginErrorMessage(int errorCode);

template <class Root>
class PluginErrorEvent : public Root
{
public:
    PluginErrorEvent() = default;
    PluginErrorEvent(typename Root::SourcePointer source, QDateTime time, int errorCode)
        : Root(std::move(source), std::move(time)),
          errorCode(errorCode),
          errorMessage(pluginErrorMessage(errorCode))
    {
    }

    int getErrorCode() const { return errorCode; }
    QString getErrorMessage() const { return errorMessage; }

private:
    int errorCode = 0;
    QString errorMessage;
};

#endif
