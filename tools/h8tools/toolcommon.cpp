/*
 * Shared helpers for the h8tools programs. toolMain runs a tool's body, turning a thrown Failure
 * or std::exception into a message on standard error and an exit code, and sets LADRIX40_ROOT
 * first, which resolvePath relies on to map "c:\Ladrix40" paths onto the installation with each
 * part matched by case. run and spawn start programs with output captured; when the command-log
 * setting names a file, run also appends each command as a one-line JSON array, and readCommandLog
 * parses those lines back with JsonLine. writeOutput replaces files through a synced temporary
 * file and a rename, and WorkFolder's temporary folder is kept whenever a log is being written.
 */
#include "tools/h8tools/toolcommon.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, copied entry by entry by spawn when it builds the child's environment.
extern char** environ;

namespace h8tools {

namespace {
// WorkFolder names its temporary folder after this, so a WorkFolder made before toolMain runs gets
// this default prefix.
const char* g_toolName = "h8tools"; // set by toolMain

std::string systemError(int error)
{
    return std::strerror(error);
}

// Doubles the buffer while getcwd reports ERANGE; any other error gives an empty string.
std::string currentFolder()
{
    std::string buffer(PATH_MAX, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    // getcwd leaves NULs after the path in the PATH_MAX-sized buffer; cutting at strlen leaves
    // only the path.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// toolMain sets LADRIX40_ROOT before any tool body runs, so this is normally the cleaned
// installation folder.
std::string installRoot()
{
    return cleanPath(environmentValue("LADRIX40_ROOT"));
}

// The folder of a path as written ("." when it names none).
std::string folderOf(const std::string& path)
{
    // Examples: "a/b" gives "a", "/a" gives "/", "a" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string inFolder(const std::string& dir, const std::string& name)
{
    return endsWith(dir, "/") ? dir + name : dir + '/' + name;
}

// The entries of a folder but "." and ".."; none when it cannot be read.
std::vector<std::string> entriesOf(const std::string& dir)
{
    // Sorted so that when several entries differ only in case, matchEntry's pick is the first in
    // byte order, the same on every run.
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// The one folder entry named like name regardless of case, or name itself.
std::string matchEntry(const std::string& dir, const std::string& name)
{
    // "." and ".." pass through unchanged. An exact entry wins before the case-folded search; with
    // no match at all the name is kept as written, so the path still builds and simply does not
    // exist.
    if (name.empty() || name == "." || name == "..")
        return name;
    if (exists(dir + '/' + name))
        return name;
    for (const std::string& e : entriesOf(dir))
        if (equalsIgnoringCase(e, name))
            return e;
    return name;
}

// Turns a Windows-style path into a native one. Example: with the root /opt/l,
// "C:\LADRIX40\vostek" becomes "/opt/l/vostek", then "/opt/l/Vostek" if that folder exists under
// that spelling.
std::string resolvePath(std::string p)
{
    std::replace(p.begin(), p.end(), '\\', '/');
    static const std::string kRoot = "c:/Ladrix40";
    // The prefix must end the path or be followed by '/', so "c:/Ladrix400" is not taken for the
    // root.
    if (p.size() >= kRoot.size() && equalsIgnoringCase(p.substr(0, kRoot.size()), kRoot)
        && (p.size() == kRoot.size() || p[kRoot.size()] == '/'))
        p = installRoot() + p.substr(kRoot.size());

    const bool absolute = startsWith(p, "/");
    // A relative path is matched against the current folder ("."), but the result carries no "./"
    // prefix.
    std::string current = absolute ? "" : ".";
    std::string out;
    // Empty parts are skipped, so "a//b" comes out as "a/b".
    for (const std::string& part : split(p, '/', true)) {
        const std::string name = matchEntry(current.empty() ? "/" : current, part);
        current += '/' + name;
        out = (out.empty() && !absolute) ? name : out + '/' + name;
    }
    // A path of slashes only has no parts to join.
    if (absolute && out.empty())
        return "/";
    return out;
}

// --- The command log: one compact JSON array of strings a line ---

void appendJsonString(std::string& out, const std::string& text)
{
    // Quotes, backslashes and control characters are escaped; bytes from 0x80 up are copied as
    // they are, so UTF-8 text passes through unchanged.
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += kHex[u >> 4];
                out += kHex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Encodes one code point as UTF-8. Example: 0xE9 gives 0xC3 0xA9 (0xC0 | 0xE9 >> 6, 0x80 | 0xE9 &
// 0x3F).
void appendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Parses the lines logCommand writes. It holds a reference to the text, which must outlive the
// parser.
class JsonLine {
public:
    explicit JsonLine(const std::string& text) : s_(text) {}

    // The strings of a line that is one array of strings and nothing else.
    bool strings(std::vector<std::string>& out)
    {
        // An empty array "[]" is accepted; anything but blanks after the closing bracket makes the
        // line fail.
        blanks();
        if (!take('['))
            return false;
        blanks();
        if (!take(']')) {
            for (;;) {
                std::string item;
                blanks();
                if (!string(item))
                    return false;
                out.push_back(std::move(item));
                blanks();
                if (take(']'))
                    break;
                if (!take(','))
                    return false;
            }
        }
        blanks();
        return i_ == s_.size();
    }

private:
    bool take(char c)
    {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void blanks()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
            ++i_;
    }
    // Consumes exactly four hex digits; the size check comes first, so a short escape fails
    // without reading past the end.
    bool hex4(unsigned& v)
    {
        if (s_.size() - i_ < 4)
            return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = hexDigit(s_[i_++]);
            if (d < 0)
                return false;
            v = v * 16 + unsigned(d);
        }
        return true;
    }
    bool string(std::string& out)
    {
        if (!take('"'))
            return false;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size())
                return false;
            switch (s_[i_++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code))
                    return false;
                if (code >= 0xD800 && code < 0xDC00) {
                    unsigned low = 0;
                    if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low >= 0xE000)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    return false;
                }
                appendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    const std::string& s_;
    size_t i_ = 0;
};

// An empty value means no command is logged.
std::string commandLog()
{
    return environmentValue(kCommandLogSetting);
}

// One JSON array a line: the folder, the program, its arguments. The tools run one after another.
void logCommand(const std::string& program, const Args& args, const std::string& workDir)
{
    const std::string log = commandLog();
    if (log.empty())
        return;
    std::string line = "[";
    // The first element is always an absolute folder: the given work folder, or the current one
    // when none is given.
    appendJsonString(line, absoluteFilePath(workDir.empty() ? currentFolder() : workDir));
    line += ',';
    appendJsonString(line, program);
    for (const std::string& a : args) {
        line += ',';
        appendJsonString(line, a);
    }
    line += "]\n";
    std::string text;
    if (exists(log) && !readFile(log, text))
        fail(CannotWork, "cannot read the command log " + log);
    writeOutput(log, text + line);
}

// Callback for nftw: returning 0 lets the walk go on past entries that could not be removed.
int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    // What cannot be removed stays in the temporary folder; the tool's result does not depend on it.
    ::remove(path);
    return 0;
}

} // namespace

void fail(int code, std::string message)
{
    throw Failure{code, std::move(message)};
}

// Runs one tool: sets its name, supplies LADRIX40_ROOT when unset, and passes the arguments
// without argv[0] (none when argc is 0). A Failure returns its own code; any other std::exception
// returns CannotWork.
int toolMain(int argc, char** argv, const char* name, int (*body)(const Args& args))
{
    g_toolName = name;
    if (environmentValue("LADRIX40_ROOT").empty()) {
        // Installed in <root>/Vostek/EXE or EXE32.
        char* self = ::realpath("/proc/self/exe", nullptr);
        // realpath resolves the links of /proc/self/exe. Example: /opt/l/Vostek/EXE/icch83 gives
        // the root /opt/l.
        const std::string exe = self ? self : "";
        std::free(self);
        ::setenv("LADRIX40_ROOT", cleanPath(absoluteDir(exe) + "/../..").c_str(), 1);
    }
    const Args args(argv + std::min(argc, 1), argv + argc);
    try {
        return body(args);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s: %s\n", name, f.message.c_str());
        return f.code;
    } catch (const std::exception& e) {
        // Out of memory, most likely: the tool cannot work, and says so rather than aborting.
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return CannotWork;
    }
}

// --- Text ---

bool isBlank(char c)
{
    // Space and the characters from '\t' to '\r': tab, line feed, vertical tab, form feed,
    // carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// -1 for anything that is not a hex digit, so callers test for a negative value.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string toLowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Strings of different length are rejected before either is copied and lowered.
bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // ASCII folding is enough: the names compared are the build's own file names and options.
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string trimmed(const std::string& text, bool (*blank)(char))
{
    size_t from = 0;
    size_t to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

// Every separator splits: "a::b" gives "a", "", "b", or "a", "b" with skipEmpty. Empty text gives
// one empty part, or none with skipEmpty.
std::vector<std::string> split(const std::string& text, char separator, bool skipEmpty)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t to = text.find(separator, from);
        const std::string part = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!skipEmpty || !part.empty())
            parts.push_back(part);
        if (to == std::string::npos)
            return parts;
        from = to + 1;
    }
}

std::string join(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

// Accepts blanks around, an optional '+', an optional "0x" and one to eight significant digits.
// "0x" alone is not taken as a prefix (the length check needs a digit after it) and then fails on
// the 'x'.
bool parseHex32(const std::string& text, unsigned& value)
{
    const std::string t = trimmed(text);
    size_t i = 0;
    if (i < t.size() && t[i] == '+')
        ++i;
    if (t.size() - i > 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X'))
        i += 2;
    if (i >= t.size())
        return false;
    unsigned long long v = 0;
    for (; i < t.size(); ++i) {
        const int d = hexDigit(t[i]);
        if (d < 0)
            return false;
        v = v * 16 + unsigned(d);
        // Checked after each digit, so "100000000" fails and v never grows past 36 bits.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    value = unsigned(v);
    return true;
}

// --- Files ---

std::string cleanPath(const std::string& path)
{
    // Textual only, no links followed. Example: "a/../../b" gives "../b", "/../x" gives "/x", and
    // "a/.." gives ".". An empty path stays empty.
    if (path.empty())
        return path;
    const bool absolute = path[0] == '/';
    std::vector<std::string> parts;
    for (const std::string& part : split(path, '/', true)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    const std::string joined = join(parts, "/");
    if (absolute)
        return '/' + joined;
    return joined.empty() ? "." : joined;
}

// Joins a relative path to the current folder and cleans it textually; links are not resolved.
std::string absoluteFilePath(const std::string& path)
{
    if (path.empty())
        return path;
    return cleanPath(startsWith(path, "/") ? path : currentFolder() + '/' + path);
}

std::string absoluteDir(const std::string& path)
{
    // The folder part of the absolute, cleaned path: "x/y.c" read in /w gives "/w/x".
    return folderOf(absoluteFilePath(path.empty() ? currentFolder() + "/" : path));
}

std::string fileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Drops only the last extension: "a.b.c" gives "a.b", and ".r20" gives an empty name.
std::string completeBaseName(const std::string& path)
{
    const std::string name = fileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// stat follows links, so a link to a regular file counts as a file; the same holds for isDir and
// exists.
bool isFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDir(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Directories are refused. Reads to the end, retrying after EINTR; on a failure bytes may hold
// part of the file.
bool readFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    if (ok && S_ISREG(st.st_mode))
        bytes.reserve(size_t(st.st_size));
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, size_t(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    ::close(fd);
    return ok;
}

// Makes the missing parents first, then the folder. A folder that already exists, or that appears
// meanwhile, counts as made; an empty path gives false.
bool makePath(const std::string& path)
{
    if (path.empty() || isDir(path))
        return !path.empty();
    const std::string parent = folderOf(path);
    // folderOf("/") is "/", so the recursion stops at the root as well as at ".".
    if (parent != path && parent != "." && !isDir(parent))
        makePath(parent);
    return ::mkdir(path.c_str(), 0777) == 0 || isDir(path);
}

std::string nativePath(const std::string& windowsPath)
{
    return resolvePath(windowsPath);
}

// Leading slashes of the relative part are dropped, so "\inc\x.h" lands under base instead of
// replacing it; the joined path is then matched by case.
std::string joinPath(const std::string& base, const std::string& relative)
{
    std::string b = base;
    std::replace(b.begin(), b.end(), '\\', '/');
    std::string r = relative;
    std::replace(r.begin(), r.end(), '\\', '/');
    r.erase(0, r.find_first_not_of('/') == std::string::npos ? r.size() : r.find_first_not_of('/'));
    if (b.empty())
        return resolvePath(r);
    if (!endsWith(b, "/"))
        b += '/';
    return resolvePath(b + r);
}

// Lines are trimmed and "//" lines skipped. Words split at blanks outside double quotes and the
// quotes are dropped: -I "c:\a b" gives "-I" and "c:\a b", and "" gives an empty word. Quoting
// never spans lines.
Args readCommandFile(const std::string& windowsPath)
{
    std::string text;
    if (!readFile(nativePath(windowsPath), text))
        fail(CannotWork, "cannot read the command file " + windowsPath);
    Args words;
    for (const std::string& raw : split(text, '\n')) {
        const std::string line = trimmed(raw);
        if (line.empty() || startsWith(line, "//"))
            continue;
        std::string word;
        bool inWord = false;
        bool quoted = false;
        for (const char ch : line) {
            if (ch == '"') {
                quoted = !quoted;
                inWord = true;
            } else if (!quoted && isBlank(ch)) {
                if (inWord)
                    words.push_back(word);
                word.clear();
                inWord = false;
            } else {
                word += ch;
                inWord = true;
            }
        }
        if (inWord)
            words.push_back(word);
    }
    return words;
}

// An absolute name is only checked; any other name is looked for in each PATH folder. Empty PATH
// entries are skipped, so the current folder is searched only when PATH lists it, and relative
// entries are taken from the current folder.
std::string findExecutable(const std::string& name)
{
    auto executable = [](const std::string& path) { return isFile(path) && ::access(path.c_str(), X_OK) == 0; };
    if (startsWith(name, "/"))
        return executable(name) ? name : std::string();
    std::string path;
    if (const char* env = std::getenv("PATH")) {
        path = env;
    } else {
        // No PATH at all: the system's default, as the C library takes it.
        path.resize(::confstr(_CS_PATH, nullptr, 0));
        if (!path.empty()) {
            ::confstr(_CS_PATH, path.data(), path.size());
            path.resize(path.size() - 1);
        }
    }
    for (const std::string& raw : split(path, ':', true)) {
        const std::string dir = cleanPath(raw);
        const std::string candidate = (startsWith(dir, "/") ? dir : currentFolder() + '/' + dir) + '/' + name;
        if (executable(candidate))
            return candidate;
    }
    return std::string();
}

std::string crossTool(const std::string& name)
{
    const std::string path = findExecutable(name);
    if (path.empty())
        fail(CannotWork, name + " is not installed (Debian packages gcc-h8300-hms, binutils-h8300-hms)");
    return path;
}

// The child's environment is the parent's, minus each entry whose "NAME=" an extra entry gives,
// plus the extras: "SDL_VIDEODRIVER=dummy" replaces any existing SDL_VIDEODRIVER. The pointers in
// argv and envp stay valid until posix_spawnp has returned.
Ended spawn(const std::string& program, const Args& args, const std::string& workDir, std::string* output,
            const std::vector<std::string>& extraEnvironment)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(extraEnvironment.begin(), extraEnvironment.end(), [&](const std::string& x) {
            return startsWith(entry, x.substr(0, x.find('=') + 1));
        });
        if (!replaced)
            envp.push_back(*e);
    }
    for (const std::string& x : extraEnvironment)
        envp.push_back(const_cast<char*>(x.c_str()));
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe's own descriptors out of the child; the dup2 targets 1 and 2 do not
    // inherit the flag.
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        fail(CannotWork, "cannot start " + program + ": pipe: " + systemError(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child never reads the terminal. With output given, its standard output and error both go
    // to the pipe; otherwise it inherits the tool's.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    }
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so read sees the end of the pipe once the child has
    // finished writing.
    if (output)
        ::close(pipeFds[1]);
    if (started != 0) {
        if (output)
            ::close(pipeFds[0]);
        // The error number alone does not say which step failed; a work folder that is not a
        // folder points to the chdir.
        const char* step = !workDir.empty() && !isDir(workDir) ? "chdir" : "execvp";
        fail(CannotWork, "cannot start " + program + ": " + step + ": " + systemError(started));
    }
    if (output) {
        // Read to the end before waiting: a program that fills the pipe waits for the reader.
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0)
                output->append(buffer, size_t(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        ::close(pipeFds[0]);
    }
    // The caller of the tool keeps the time-out; a tool waits for its own programs.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            fail(CannotWork, "cannot wait for " + program + ": " + systemError(errno));
    }
    // Normal end: the exit status. Otherwise the signal number when a signal ended the child, or
    // 0.
    if (WIFEXITED(status))
        return Ended{true, WEXITSTATUS(status)};
    return Ended{false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// The command is logged before it runs, so a command that fails is logged too. A non-zero exit
// code is returned for the caller to judge; only an abnormal end fails here.
RunResult run(const std::string& program, const Args& args, const std::string& workDir)
{
    logCommand(program, args, workDir);
    RunResult result;
    const Ended ended = spawn(program, args, workDir, &result.output);
    if (!ended.normal)
        fail(CannotWork, fileName(program) + " ended abnormally");
    result.exitCode = ended.code;
    return result;
}

// Empty lines are skipped but still counted, so the line number in a message matches the file.
// Each command needs at least a folder and a program.
std::vector<LoggedCommand> readCommandLog(const std::string& path)
{
    std::string text;
    if (!readFile(path, text))
        fail(CannotWork, "cannot read the command log " + path);
    std::vector<LoggedCommand> commands;
    int lineNo = 0;
    for (const std::string& raw : split(text, '\n')) {
        ++lineNo;
        if (raw.empty())
            continue;
        std::vector<std::string> words;
        if (!JsonLine(raw).strings(words) || words.size() < 2)
            fail(CannotWork, path + ", line " + std::to_string(lineNo) + ": not a logged command");
        commands.push_back({words[0], words[1], Args(words.begin() + 2, words.end())});
    }
    return commands;
}

// realpath leaves no links in the prefix, so the folder's path is the same whichever way it is
// reached.
WorkFolder::WorkFolder()
{
    // Named after the tool, as the linker's map and the image's header record show the folder.
    std::string tmp = environmentValue("TMPDIR");
    if (tmp.empty())
        tmp = "/tmp";
    char* real = ::realpath(cleanPath(tmp).c_str(), nullptr);
    std::string pattern = std::string(real ? real : "") + '/' + g_toolName + "-XXXXXX";
    std::free(real);
    if (!::mkdtemp(pattern.data()))
        fail(CannotWork, "no temporary folder");
    path_ = pattern;
    // Kept whenever a command log is being written, so the folders recorded in it still exist
    // after the tool ends.
    keep_ = !commandLog().empty();
}

// FTW_DEPTH removes a folder's contents before the folder itself; FTW_PHYS removes links such as
// the include aliases without following them.
WorkFolder::~WorkFolder()
{
    if (!keep_)
        ::nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// An existing path must be writable and not a folder. The bytes go to a temporary file beside the
// final target and then replace it by rename, so readers see either the old file or the complete
// new one.
void writeOutput(const std::string& path, const std::string& bytes)
{
    auto cannot = [&](const std::string& why) { fail(CannotWork, "cannot write " + path + ": " + why); };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (::access(path.c_str(), W_OK) != 0)
            cannot("Existing file " + path + " is not writable");
        if (S_ISDIR(st.st_mode))
            cannot("Filename refers to a directory");
    }
    // A link stays a link: the file it leads to is written.
    std::string target = path;
    // Follows at most 40 links. Example: out.bin linking to "../b/out.bin" is written as
    // ../b/out.bin, through the temporary ../b/out.bin.XXXXXX on the same file system.
    for (int hops = 0; hops < 40 && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
        // A link's st_size is the length of its target; when it reports 0, PATH_MAX bytes are
        // allowed.
        std::string to(size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
        if (n <= 0)
            break;
        to.resize(size_t(n));
        target = startsWith(to, "/") ? to : cleanPath(folderOf(target) + '/' + to);
    }

    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        cannot(systemError(errno));
    // Made as any new file is (mkostemp makes it readable by its owner only).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        cannot(systemError(error));
    };
    // Short writes are continued; a write that returns 0 is reported as ENOSPC.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            abandon(n < 0 ? errno : ENOSPC);
    }
    // On disk before the rename: a failure learnt afterwards would have replaced the old file.
    // A file system that cannot sync (no such operation) is taken as synced.
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EINVAL || errno == ENOTSUP || errno == EROFS)
            break;
        abandon(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        cannot(systemError(error));
    }
    // The temporary file is in the target's own folder, so the rename replaces the target in one
    // step.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        cannot(systemError(error));
    }
}

// Removes every file whose name differs only in case, e.g. Main.r20 and MAIN.R20 for main.r20. A
// folder that cannot be read removes nothing.
void removeAnyCase(const std::string& path)
{
    const std::string dir = folderOf(path);
    const std::string name = fileName(path);
    for (const std::string& entry : entriesOf(dir)) {
        if (!equalsIgnoringCase(entry, name))
            continue;
        const std::string file = inFolder(dir, entry);
        if (isDir(file))
            continue; // files only; a folder of that name is not an earlier output
        if (::unlink(file.c_str()) != 0)
            fail(CannotWork, "cannot remove the old " + file);
    }
}

// Adds '\r' before each '\n' that lacks one: "a\r\nb\n" gives "a\r\nb\r\n"; a lone '\r' stays as
// it is.
std::string crlfLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace h8tools
