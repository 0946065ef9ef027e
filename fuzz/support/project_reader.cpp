#include "fuzz/support/project_reader.h"

#include "core/modulo_fs.h"
#include "core/project_commands.h"
#include "core/state.h"
#include "fuzz/support/harness.h"

#include <QDir>

namespace fuzz {

namespace {

// Opens the file through command in a fresh program; true when a project came of it (a
// refusal puts the untitled project's empty name back).
bool open(const QString& path, const std::function<void()>& command)
{
    openAnswerSlot() = path;
    command();
    return !core::project().ProjectFile.isEmpty();
}

} // namespace

bool openAndRoundTrip(const QByteArray& bytes, const QString& fileName, const std::function<void()>& command,
                      const std::function<QByteArray()>& extraState)
{
    auto state = [&] { return projectDigest() + (extraState ? extraState() : QByteArray()); };
    freshProgram(true);
    const QByteArray before = state();
    const QString path = QDir(root()).filePath(fileName);
    writeFile(path, bytes);
    if (!open(path, command)) {
        require(state() == before, "a refused file changed the open project");
        return false;
    }
    const QByteArray taken = state();
    const QByteArray saved = ModuloFS::BuildProjectFile();

    freshProgram(true);
    const QString again = QDir(root()).filePath(QStringLiteral("again.lxp"));
    writeFile(again, saved);
    require(open(again, ProjectCommands::MenuLoadFileLxp_Click), "the saved project was refused");
    require(state() == taken, "the saved project opens differently");
    return true;
}

} // namespace fuzz
