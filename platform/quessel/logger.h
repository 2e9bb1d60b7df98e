#ifndef QUESSEL_LOGGER_H
#define QUESSEL_LOGGER_H

// Routes the program's messages to the outputs that a configuration file names: the console,
// the debugger, and a log file in the save directory, kept to a number of files.

#include <QString>

class Logger
{
public:
    Logger() = delete;

    // Where the log files go; before createInstance.
    static bool setSaveDir(const QString &directory);
    // Reads the configuration (a file or a resource path) and installs the message handler.
    // False when the configuration cannot be read; the messages then go where they went.
    static bool createInstance(const QString &configuration);
    // Takes the handler away and closes the files.
    static void deleteInstance();
    static bool hasInstance();
};

#endif
