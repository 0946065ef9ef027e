/*
 * Answers questions about the running machine from the locale, uname and the environment, converts
 * screen resolutions to twips, and sets the process to ignore the file-size-limit signal.
 */
#include "platform/shell/system.h"

#include <QLocale>
#include <csignal>
#include <sys/utsname.h>

namespace shell {

bool isItalianSystem()
{
    return QLocale::system().language() == QLocale::Italian;
}

QString processorIdentifier()
{
    struct utsname u {};
    if (uname(&u) != 0)
        return QString();
    return QString::fromLocal8Bit(u.machine);
}

bool isWin9xSystem()
{
    return qgetenv("LADRIX_WIN9X").trimmed() == "1";
}

double twipsPerPixel(double logicalDpi)
{
    // 1440 twips per inch divided by dots per inch gives 1440 / 96 = 15. A dpi of zero or below
    // returns 0 instead of dividing.
    return logicalDpi > 0 ? 1440.0 / logicalDpi : 0.0;
}

void keepRunningPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace shell
