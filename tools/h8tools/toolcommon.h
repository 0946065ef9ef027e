#pragma once
// What the stand-in H8 tools share: their exit codes, the one-line failure, paths in the
// Windows form the build writes (resolved under LADRIX40_ROOT), command files, the Debian cross
// tools they drive, and output files written whole through a temporary file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace h8tools {

enum Exit : int {
    Done = 0,
    InputErrors = 1, // the input has errors; what the tool could say is in its output
    CannotWork = 2,  // a program, file or option is missing
};

// Ends the tool through main() with the code and one line on standard error.
struct Failure {
    int code;
    QString message;
};
[[noreturn]] void fail(int code, const QString& message);

// Runs body (without an application object): the installation root defaults to the tree two levels
// above the tool (Vostek/EXE), and a Failure becomes its exit code and one line on stderr.
int toolMain(int argc, char** argv, const char* name, int (*body)(const QStringList& args));

// A path as the build writes it ("c:\Ladrix40\Vostek\X\Ladder.c"), made native.
QString nativePath(const QString& windowsPath);

// The words of a command file: blanks separate them, double quotes keep blanks inside one, and a
// line whose first word starts with "//" is a comment. A missing file is CannotWork.
QStringList readCommandFile(const QString& windowsPath);

// A program of the Debian H8 cross toolchain found on PATH; CannotWork when it is missing.
QString crossTool(const QString& name);

struct RunResult {
    int exitCode = 0;
    QByteArray output; // standard output and standard error together
};
// Runs a program to its end in workDir (empty: the current folder); CannotWork when it cannot
// start or crashes.
RunResult run(const QString& program, const QStringList& args, const QString& workDir = QString());

// A program run as run() ran it.
struct LoggedCommand {
    QString workDir;
    QString program;
    QStringList args;
};
// Set to a file, every run() appends its command to it and the tools keep their work folders,
// so the commands can be run again as they stand (the build benchmark times them bare).
inline constexpr char kCommandLogSetting[] = "LADRIX_H8TOOLS_LOG";
// The commands of a log in the order they ran; CannotWork when it cannot be read.
std::vector<LoggedCommand> readCommandLog(const QString& path);

// A temporary folder for a tool's intermediate files; kept when commands are logged.
// CannotWork when none can be made.
std::unique_ptr<QTemporaryDir> workFolder();

// Writes the file whole (temporary file and rename); CannotWork when it cannot be written.
void writeOutput(const QString& path, const QByteArray& bytes);
// Removes the file and any other spelling of its name in its folder.
void removeAnyCase(const QString& path);

// Lines of text joined with CR LF, as the build's readers take them; LF line ends become CR LF.
QByteArray crlfLines(const QByteArray& text);

} // namespace h8tools
