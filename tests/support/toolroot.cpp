/*
 * Builds scratch installation trees for tests and answers a few questions about the test machine.
 * installVostek mirrors the installed Vostek folder under a given root. It copies model folders
 * with copyTree, which never overwrites a file already present, and it links each file of EXE and
 * EXE32 instead of copying it. buildPath gives a backslash path under c:\Ladrix40\Vostek, and
 * crossToolsInstalled looks up four h8300-hms tools on the executable search path.
 */
#include "tests/support/toolroot.h"

#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace testsupport {
namespace {

// Recurses depth-first: the files of each level are placed before its subfolders are entered. The
// first file that cannot be copied stops the walk with std::runtime_error, and files already
// placed stay where they are.
void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files)) {
        // What the test wrote first wins over what a program run from the installed tree left
        // there (a project's own Utente.c, say).
        const QString target = QDir(to).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        if (!copyScratchFile(source.filePath(name), target))
            throw std::runtime_error("cannot copy " + source.filePath(name).toStdString());
    }
    // Subfolders are walked even when they already exist at the target, so a second install still
    // fills in any files that are missing.
    for (const QString& name : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copyTree(source.filePath(name), QDir(to).filePath(name));
}

} // namespace

void installVostek(const QString& root, const QStringList& models)
{
    const QDir installed(QDir(distDir()).filePath(QStringLiteral("Vostek")));
    const QString vostek = QDir(root).filePath(QStringLiteral("Vostek"));
    // Making Comm here leaves it empty, because the loop below skips the installed Comm folder.
    QDir().mkpath(QDir(vostek).filePath(QStringLiteral("Comm")));
    for (const QString& name : installed.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(vostek).filePath(name);
        if (name == QLatin1String("EXE") || name == QLatin1String("EXE32")) {
            // The tool folders hold links to the installed tools: the build writes its own files
            // (the message table) beside them.
            QDir().mkpath(target);
            const QDir tools(installed.filePath(name));
            // A file already present under the target is left alone, so calling this again does
            // not fail on links it made before.
            for (const QString& tool : tools.entryList(QDir::Files))
                if (!QFileInfo::exists(QDir(target).filePath(tool)) && !QFile::link(tools.filePath(tool), QDir(target).filePath(tool)))
                    throw std::runtime_error("cannot link " + tool.toStdString());
        } else if (name != QLatin1String("Comm") && (models.isEmpty() || models.contains(name))) {
            copyTree(installed.filePath(name), target);
        }
    }
}

QString buildPath(const QString& model, const QString& name)
{
    // For example, model "KR480" and name "Utente.c" give c:\Ladrix40\Vostek\KR480\Utente.c.
    return QStringLiteral("c:\\Ladrix40\\Vostek\\") + model + QLatin1Char('\\') + name;
}

bool crossToolsInstalled()
{
    // Stops at the first tool not found, so a single missing tool answers false.
    for (const char* tool : {"h8300-hms-gcc", "h8300-hms-as", "h8300-hms-ld", "h8300-hms-objcopy"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return true;
}

} // namespace testsupport
