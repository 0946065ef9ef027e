#include "platform/shell/paths.h"

#include "platform/vb/programstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace shell {
namespace {
struct ExeDirOverride {
    QString dir;
};
QString& exeDirOverride()
{
    return vb::programWide<ExeDirOverride>(vb::ResetStage::Platform).dir;
}

// The one folder entry named like name regardless of case, or name itself.
QString matchEntry(const QString& dir, const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    const QString exact = dir + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return name;
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return name;
}
} // namespace

QString exeDir()
{
    if (!exeDirOverride().isEmpty())
        return exeDirOverride();
    return QCoreApplication::applicationDirPath();
}

void setExeDirForTests(const QString& dir)
{
    exeDirOverride() = dir;
}

QString installRoot()
{
    const QByteArray env = qgetenv("LADRIX40_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(env));
    return QDir::cleanPath(exeDir());
}

QString resolvePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QString kRoot = QStringLiteral("c:/Ladrix40");
    if (p.startsWith(kRoot, Qt::CaseInsensitive) && (p.size() == kRoot.size() || p[kRoot.size()] == QLatin1Char('/')))
        p = installRoot() + p.mid(kRoot.size());

    const bool absolute = p.startsWith(QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("") : QStringLiteral(".");
    QString out = absolute ? QStringLiteral("") : QString();
    for (const QString& part : parts) {
        const QString dir = current.isEmpty() ? QStringLiteral("/") : current;
        const QString name = matchEntry(dir, part);
        current = current + QLatin1Char('/') + name;
        out = out.isNull() ? name : out + QLatin1Char('/') + name;
    }
    if (absolute)
        return out.isEmpty() ? QStringLiteral("/") : out;
    return out.isNull() ? QString() : out;
}

QString joinPath(const QString& base, const QString& relative)
{
    QString b = base;
    b.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    if (b.isEmpty())
        return resolvePath(r);
    if (!b.endsWith(QLatin1Char('/')))
        b += QLatin1Char('/');
    return resolvePath(b + r);
}

} // namespace shell
