// Oskern: writes one icon of a Windows program file as a PNG.
// Usage: Oskern <library> <index> <width> <height> <png file>
// Exit code 0 once the file is written; 1 with the reason on standard output otherwise.

#include <QCoreApplication>
#include <QTextStream>

#include "iconlibraryreader.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 5) {
        out << "usage: Oskern <library> <index> <width> <height> <png file>" << Qt::endl;
        return 1;
    }
    bool indexOk = false;
    bool widthOk = false;
    bool heightOk = false;
    const int index = arguments.at(1).toInt(&indexOk, 10);
    const QSize size(arguments.at(2).toInt(&widthOk, 10), arguments.at(3).toInt(&heightOk, 10));
    if (!indexOk || index < 0 || !widthOk || !heightOk || size.width() < 1 || size.height() < 1
        || size.width() > 256 || size.height() > 256) {
        out << "bad index or size: " << arguments.mid(1, 3).join(QLatin1Char(' ')) << Qt::endl;
        return 1;
    }
    QString error;
    if (!IconLibraryReader::extract(arguments.at(0), index, size, arguments.at(4), &error)) {
        out << error << Qt::endl;
        return 1;
    }
    return 0;
}
