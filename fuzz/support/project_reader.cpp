#include "fuzz/support/project_reader.h"

#include "core/modulo_fs.h"
#include "core/project_commands.h"
#include "core/sheet.h"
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
    freshProgram(Fresh::Model);
    const QByteArray before = state();
    // Copies of the sheet only to say where a failure lies (LADRIX_FUZZ_EXPLAIN=1 on a kept input).
    const bool explain = qEnvironmentVariableIsSet("LADRIX_FUZZ_EXPLAIN");
    core::Sheet beforeSheet;
    if (explain)
        beforeSheet = core::sheet();
    const QString path = QDir(root()).filePath(fileName);
    writeFile(path, bytes);
    if (!open(path, command)) {
        if (state() != before)
            fail("a refused file changed the open project", explain ? differenceFrom(beforeSheet) : QString());
        return false;
    }
    const QByteArray taken = state();
    core::Sheet takenSheet;
    if (explain)
        takenSheet = core::sheet();
    const QByteArray saved = ModuloFS::BuildProjectFile();

    // Opened again as the user would, in the same program: the reader replaces what is open.
    const QString again = QDir(root()).filePath(QStringLiteral("again.lxp"));
    writeFile(again, saved);
    require(open(again, ProjectCommands::MenuLoadFileLxp_Click), "the saved project was refused");
    const QByteArray reread = state();
    if (reread != taken) {
        // Past the sheet the digest is text.
        auto tail = [](const QByteArray& d) { return QString::fromUtf8(d.mid(d.lastIndexOf("\nmodel ") + 1)); };
        fail("the saved project opens differently",
             (explain ? differenceFrom(takenSheet) : QString()) + QStringLiteral("\n") + tail(taken) + QStringLiteral("---\n")
                 + tail(reread));
    }
    return true;
}

} // namespace fuzz
