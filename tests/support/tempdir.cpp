/*
 * TempDir owns a QTemporaryDir, removed with the object, and resolves relative names inside it for
 * file, write and read. copyScratchFile and copyInstalledFileInc fill scratch folders from the
 * installed tree, and distDir and sourceDir return paths fixed at build time.
 */
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    // Throwing here means a test never writes through an empty path.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::file(const QString& relative) const
{
    return QDir(dir_.path()).filePath(relative);
}

void TempDir::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = file(relative);
    // Parent folders are created first, so "a/b/c.txt" also makes a/b.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + target.toStdString());
}

QByteArray TempDir::read(const QString& relative) const
{
    QFile f(file(relative));
    // A missing file reads as empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool copyScratchFile(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // A size mismatch means the read came up short.
    if (bytes.size() != in.size())
        return false;
    QFile out(to);
    // NewOnly makes the copy fail when the target already exists.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    // A partly written copy, or one without the source's permissions, is removed.
    if (!written || !out.setPermissions(in.permissions())) {
        out.remove();
        return false;
    }
    return true;
}

QString distDir()
{
    return QStringLiteral(LADRIX_DIST_DIR);
}

QString sourceDir()
{
    return QStringLiteral(LADRIX_SOURCE_DIR);
}

QString installedFileInc()
{
    return QDir(distDir()).filePath(QStringLiteral("FileInc"));
}

QString copyInstalledFileInc(const QString& target, const QStringList& patterns)
{
    const QDir installed(installedFileInc());
    QDir().mkpath(target);
    for (const QString& name : installed.entryList(patterns, QDir::Files)) {
        // DBswap-prefixed names are skipped regardless of case.
        if (name.startsWith(QLatin1String("DBswap"), Qt::CaseInsensitive))
            continue;
        // Stops at the first failure and returns its name; files copied before it stay in place.
        if (!copyScratchFile(installed.filePath(name), QDir(target).filePath(name)))
            return name;
    }
    return QString();
}

} // namespace testsupport
