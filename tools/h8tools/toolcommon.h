#pragma once
// What the stand-in H8 tools share: their exit codes, the one-line failure, paths in the
// Windows form the build writes (resolved under LADRIX40_ROOT), command files, the Debian cross
// tools they drive, and output files written whole through a temporary file.
//
// Standard C++ and POSIX only: a build starts these tools a dozen times, and loading a GUI
// toolkit's core library (with its Unicode and event libraries) cost each start more than the
// tool's own work.
#include <string>
#include <vector>

namespace h8tools {

using Args = std::vector<std::string>;

enum Exit : int {
    Done = 0,
    InputErrors = 1, // the input has errors; what the tool could say is in its output
    CannotWork = 2,  // a program, file or option is missing
};

// Ends the tool through main() with the code and one line on standard error.
struct Failure {
    int code;
    std::string message;
};
[[noreturn]] void fail(int code, std::string message);

// Runs body: the installation root defaults to the tree two levels above the tool (Vostek/EXE),
// and a Failure becomes its exit code and one line on stderr.
int toolMain(int argc, char** argv, const char* name, int (*body)(const Args& args));

// --- Text (the build's names and the tools' options are ASCII) ---

// A blank as C sees one: space, tab, CR, LF, VT, FF.
bool isBlank(char c);
// Letters, digits and '_'.
bool isWordChar(char c);
// The value of a hexadecimal digit; -1 for any other character.
int hexDigit(char c);
std::string toLowerAscii(std::string text);
bool equalsIgnoringCase(const std::string& a, const std::string& b);
bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);
// Without the blanks at either end.
std::string trimmed(const std::string& text, bool (*blank)(char) = isBlank);
// The parts between the separators; empty parts kept unless skipEmpty.
std::vector<std::string> split(const std::string& text, char separator, bool skipEmpty = false);
std::string join(const std::vector<std::string>& parts, const std::string& separator);
// A number written in hexadecimal as the build writes addresses: blanks around it, a '+' and a
// "0x" allowed; false when it is none or does not fit 32 bits.
bool parseHex32(const std::string& text, unsigned& value);

// --- Files ---

// Without ".", "..", doubled and trailing slashes ("" stays "", "a/.." is ".").
std::string cleanPath(const std::string& path);
// The path made absolute against the current folder, cleaned.
std::string absoluteFilePath(const std::string& path);
// The folder of absoluteFilePath(path).
std::string absoluteDir(const std::string& path);
// The part after the last '/'.
std::string fileName(const std::string& path);
// The file name up to its last '.'.
std::string completeBaseName(const std::string& path);
bool isFile(const std::string& path); // a regular file, links followed
bool isDir(const std::string& path);
bool exists(const std::string& path);
// The whole file; false when it cannot be opened or read (a folder cannot).
bool readFile(const std::string& path, std::string& bytes);
// The folder and the ones above it as needed; false when it is not there afterwards.
bool makePath(const std::string& path);

// A path as the build writes it ("c:\Ladrix40\Vostek\X\Ladder.c"), made native.
std::string nativePath(const std::string& windowsPath);
// A name relative to a folder (either may use '\'), resolved like nativePath.
std::string joinPath(const std::string& base, const std::string& relative);

// The words of a command file: blanks separate them, double quotes keep blanks inside one, and a
// line whose first word starts with "//" is a comment. A missing file is CannotWork.
Args readCommandFile(const std::string& windowsPath);

// A program found on PATH, as the path it was found at; empty when there is none.
std::string findExecutable(const std::string& name);
// A program of the Debian H8 cross toolchain found on PATH; CannotWork when it is missing.
std::string crossTool(const std::string& name);

struct RunResult {
    int exitCode = 0;
    std::string output; // standard output and standard error together
};
// Runs a program to its end in workDir (empty: the current folder); CannotWork when it cannot
// start or crashes.
RunResult run(const std::string& program, const Args& args, const std::string& workDir = std::string());

// How a program run by spawn() ended: its exit code, or the signal that ended it.
struct Ended {
    bool normal = true;
    int code = 0;
};
// Starts a program (no shell) with standard input from /dev/null and waits for it. With
// output, its standard output and error go there together; without, they are the tool's own.
// extraEnvironment adds NAME=VALUE settings. CannotWork "cannot start ..." when it cannot start.
Ended spawn(const std::string& program, const Args& args, const std::string& workDir, std::string* output,
            const std::vector<std::string>& extraEnvironment = {});

// A program run as run() ran it.
struct LoggedCommand {
    std::string workDir;
    std::string program;
    Args args;
};
// Set to a file, every run() appends its command to it and the tools keep their work folders,
// so the commands can be run again as they stand (the build benchmark times them bare).
inline constexpr char kCommandLogSetting[] = "LADRIX_H8TOOLS_LOG";
// The commands of a log in the order they ran; CannotWork when it cannot be read.
std::vector<LoggedCommand> readCommandLog(const std::string& path);

// A temporary folder for a tool's intermediate files (<tool>-XXXXXX in the temporary folder),
// removed with everything in it unless commands are logged. CannotWork when none can be made.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string filePath(const std::string& name) const { return path_ + '/' + name; }

private:
    std::string path_;
    bool keep_ = false;
};

// Writes the file whole (temporary file beside it, synced, renamed over the old one); CannotWork
// when it cannot be written, the old file then left as it was.
void writeOutput(const std::string& path, const std::string& bytes);
// Removes the file and any other spelling of its name in its folder.
void removeAnyCase(const std::string& path);

// Lines of text joined with CR LF, as the build's readers take them; LF line ends become CR LF.
std::string crlfLines(const std::string& text);

} // namespace h8tools
