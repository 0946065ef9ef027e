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

// The components of a Windows-form path, each matched without regard to case under start
// (a folder of this system, or "" for a relative path).
QString mapComponents(const QString& start, const QString& windowsPath)
{
    QString p = windowsPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const bool relative = start.isEmpty();
    QString out = relative ? QString() : start;
    for (const QString& part : parts) {
        const QString dir = relative ? (out.isNull() ? QStringLiteral(".") : out) : (out.isEmpty() ? QStringLiteral("/") : out);
        const QString name = matchEntry(dir, part);
        if (out.isNull())
            out = name;
        else if (out.endsWith(QLatin1Char('/')))
            out += name;
        else
            out += QLatin1Char('/') + name;
    }
    return out;
}

// A path of this system: one the user gave (a dialog, the command line, a project opened from
// them) or one made from such. A Windows-form value never starts with a slash.
bool isNativePath(const QString& path)
{
    return path.startsWith(QLatin1Char('/'));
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
    if (isNativePath(path))
        return path;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QString kRoot = QStringLiteral("c:/Ladrix40");
    if (p.startsWith(kRoot, Qt::CaseInsensitive) && (p.size() == kRoot.size() || p[kRoot.size()] == QLatin1Char('/')))
        return joinPath(installRoot(), p.mid(kRoot.size()));
    if (p.startsWith(QLatin1Char('/'))) // "\folder": from the root of this system
        return mapComponents(QStringLiteral("/"), p);
    return mapComponents(QString(), p);
}

QString joinPath(const QString& base, const QString& relative)
{
    if (base.isEmpty())
        return mapComponents(QString(), relative);
    return mapComponents(resolvePath(base), relative);
}

} // namespace shell
