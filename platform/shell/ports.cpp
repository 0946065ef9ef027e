#include "platform/shell/ports.h"

#include "platform/shell/paths.h"

#include <QFile>
#include <QtGlobal>

namespace shell {
namespace {

// The path that ports.ini maps COM n to; empty when the file or the line is missing.
// A malformed line is reported and skipped, so one bad entry does not hide the others.
QString mappedInIni(int n)
{
    // The installation's own file, also for the programs installed inside FileInc/.
    const QString path = joinPath(installRoot(), QStringLiteral("FileInc/ports.ini"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString wanted = QStringLiteral("COM%1").arg(n);
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        const QString line = QString::fromLocal8Bit(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))
            || line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
        const QString value = eq > 0 ? line.mid(eq + 1).trimmed() : QString();
        bool ok = false;
        const int num = key.mid(3).toInt(&ok);
        if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) || !ok || num < 1 || value.isEmpty()) {
            qWarning("%s:%d: expected COM<n>=<device path>, got \"%s\"", qPrintable(path), lineNo, qPrintable(line));
            continue;
        }
        if (key.compare(wanted, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

} // namespace

QString comPortPath(int n)
{
    if (n < 1)
        return QString();
    const QByteArray env = qgetenv(QStringLiteral("LADRIX_COM%1").arg(n).toLatin1().constData());
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString mapped = mappedInIni(n);
    if (!mapped.isEmpty())
        return mapped;
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

} // namespace shell
