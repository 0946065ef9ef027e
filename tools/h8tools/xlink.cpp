// xlink [-f XCL] [OBJECT...] [-T SCRIPT | -Z(TYPE)SEGMENT=START-END] [-cCPU] -o OUTPUT [-l MAP]
// Links COFF objects for the H8S with the Debian cross linker and writes the image as
// S-records. Words may come from the command line and from command files alike. With -T the
// model folder's linker script places the sections; -Z places everything from START and stops
// before END. An object named without extension is its .r37 (or .r20) file.
//
// The map is written whenever -l is given, also when the link fails: every missing object and
// every message of the linker adds one line "Error[ld]: ..." to it, naming the objects as the
// command file names them. The output of an earlier link is removed first.
#include "tools/h8tools/toolcommon.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace h8tools;

namespace {

struct Request {
    Args objects;             // as named
    std::string script;       // -T
    std::string segment;      // -Z, as given
    uint32_t zoneStart = 0;   // -Z range, END excluded
    uint32_t zoneEnd = 0;
    std::string output;       // -o
    std::string map;          // -l
    std::string commandFile;  // the first -f, for the map's heading
};

bool isLetterOr(char c, const char* others)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c != '\0' && std::strchr(others, c) != nullptr);
}

// -Z(TYPE)SEGMENT=START-END: TYPE letters and '_', SEGMENT also digits, START and END hexadecimal.
bool parseZone(const std::string& w, std::string& segment, std::string& start, std::string& end)
{
    size_t i = 2;
    if (w.compare(0, 3, "-Z(") != 0)
        return false;
    ++i;
    const size_t typeFrom = i;
    while (i < w.size() && isLetterOr(w[i], "_"))
        ++i;
    if (i == typeFrom || i >= w.size() || w[i] != ')')
        return false;
    const size_t segmentFrom = ++i;
    while (i < w.size() && isWordChar(w[i]))
        ++i;
    if (i == segmentFrom || i >= w.size() || w[i] != '=')
        return false;
    segment = w.substr(segmentFrom, i - segmentFrom);
    const size_t dash = w.find('-', i + 1);
    if (dash == std::string::npos)
        return false;
    start = w.substr(i + 1, dash - i - 1);
    end = w.substr(dash + 1);
    auto hex = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
    };
    return hex(start) && hex(end);
}

uint32_t hexNumber(const std::string& text, const std::string& option)
{
    unsigned v = 0;
    if (!parseHex32(text, v))
        fail(CannotWork, option + ": " + text + " is not a hexadecimal address");
    return v;
}

void addWords(Request& r, const Args& words, int depth)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= words.size())
                fail(CannotWork, w + " lacks its value");
            return words[++i];
        };
        if (w == "-f") {
            const std::string file = next();
            if (r.commandFile.empty())
                r.commandFile = file;
            if (depth > 8)
                fail(CannotWork, "command files nested too deep at " + file);
            addWords(r, readCommandFile(file), depth + 1);
        } else if (w == "-o") {
            r.output = next();
        } else if (w == "-l") {
            r.map = next();
        } else if (w == "-T") {
            r.script = next();
        } else if (startsWith(w, "-Z")) {
            std::string start, end;
            if (!parseZone(w, r.segment, start, end))
                fail(CannotWork, "cannot read the placement " + w);
            r.zoneStart = hexNumber(start, w);
            r.zoneEnd = hexNumber(end, w);
            if (r.zoneEnd <= r.zoneStart)
                fail(CannotWork, w + " ends before it starts");
        } else if (startsWith(w, "-c") && w.size() > 2) {
            // The processor: H8S is the only one.
        } else if (startsWith(w, "-")) {
            fail(CannotWork, "unknown option " + w);
        } else {
            r.objects.push_back(w);
        }
    }
}

// The object file of a name; empty when there is none.
std::string objectFile(const std::string& name)
{
    const std::string path = nativePath(name);
    if (isFile(path))
        return absoluteFilePath(path);
    if (fileName(path).find('.') == std::string::npos)
        for (const char* ext : {".r37", ".r20"}) {
            const std::string with = nativePath(name + ext);
            if (isFile(with))
                return absoluteFilePath(with);
        }
    return std::string();
}

// Everything from the start of the zone on, ending before its end.
std::string zoneScript(const Request& r)
{
    char start[16];
    char length[16];
    std::snprintf(start, sizeof start, "%x", unsigned(r.zoneStart));
    std::snprintf(length, sizeof length, "%x", unsigned(r.zoneEnd - r.zoneStart));
    return std::string("OUTPUT_FORMAT(\"coff-h8300\")\n"
                       "OUTPUT_ARCH(h8300s)\n"
                       "__zone = 0x") + start + ";\n"
           "ENTRY(__zone)\n"
           "MEMORY { zone (rx) : ORIGIN = 0x" + start + ", LENGTH = 0x" + length + " }\n"
           "SECTIONS {\n"
           "  ." + toLowerAscii(r.segment.substr(0, 7)) + " : { *(.text) *(.rodata) *(.strings) *(.data) } > zone\n"
           "  .bss : { *(.bss) *(COMMON) } > zone\n"
           "}\n";
}

// The map heading, one line per error and warning, then the linker's own map. Without -l the
// errors go to standard error.
void writeMap(const Request& r, const Args& errors, const Args& warnings, bool linked, const std::string& ldMap)
{
    if (r.map.empty()) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "Error[ld]: %s\n", e.c_str());
        return;
    }
    std::string text = "Ladrix40 H8 linker\n"
                       "Command file: " + (r.commandFile.empty() ? std::string("(none)") : r.commandFile) + "\n"
                       "Output: " + r.output + "\n\n";
    for (const std::string& e : errors)
        text += "Error[ld]: " + e + '\n';
    for (const std::string& w : warnings)
        text += "Warning[ld]: " + w + '\n';
    text += linked ? "Linked without errors.\n\n" : "No image written.\n\n";
    writeOutput(nativePath(r.map), crlfLines(text + ldMap));
}

// Every mention of file in the linker's messages that stands alone (no part of a longer name or
// path) becomes the name the command gave.
std::string renamed(const std::string& text, const std::string& file, const std::string& name)
{
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(file); at != std::string::npos; at = text.find(file, at + 1)) {
        const size_t after = at + file.size();
        if (at < from || (at > 0 && isLetterOr(text[at - 1], "_0123456789./-"))
            || (after < text.size() && isLetterOr(text[after], "_0123456789.")))
            continue;
        out.append(text, from, at - from);
        out += name;
        from = after;
    }
    return out + text.substr(from);
}

// The linker's own name before its message ("/usr/bin/h8300-hms-ld: ") dropped.
std::string withoutLinkerName(const std::string& line)
{
    static const std::string kTool = "h8300-hms-ld:";
    const size_t blank = line.find_first_of(" \t\n\v\f\r");
    if (blank != std::string::npos && line[blank] == ' ' && blank >= kTool.size()
        && line.compare(blank - kTool.size(), kTool.size(), kTool) == 0)
        return line.substr(blank + 1);
    return line;
}

bool linkOrCopy(const std::string& file, const std::string& alias)
{
    if (::symlink(file.c_str(), alias.c_str()) == 0)
        return true;
    std::string bytes;
    if (!readFile(file, bytes))
        return false;
    const int fd = ::open(alias.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0 || (n < 0 && errno == EINTR);
        if (n > 0)
            done += size_t(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(alias.c_str());
    return ok;
}

int linkRequest(const Request& r);

int link(const Args& args)
{
    Request r;
    addWords(r, args, 0);
    try {
        return linkRequest(r);
    } catch (const Failure& f) {
        // The map tells why there is no image, so the build never reads an earlier link's map.
        if (!r.map.empty())
            writeMap(r, {f.message}, {}, false, std::string());
        throw;
    }
}

int linkRequest(const Request& r)
{
    if (r.output.empty())
        fail(CannotWork, "no output file (-o)");
    if (r.script.empty() && r.segment.empty())
        fail(CannotWork, "no placement (-T script or -Z range)");
    if (r.objects.empty())
        fail(CannotWork, "no objects to link");
    const std::string output = nativePath(r.output);
    removeAnyCase(output);

    Args errors;
    std::vector<std::pair<std::string, std::string>> named; // native file, name as given
    for (const std::string& o : r.objects) {
        const std::string file = objectFile(o);
        if (file.empty())
            errors.push_back("cannot find the object " + o);
        else
            named.emplace_back(file, o);
    }
    std::string scriptFile;
    if (!r.script.empty()) {
        scriptFile = nativePath(r.script);
        if (!isFile(scriptFile))
            fail(CannotWork, "no linker script " + r.script);
    }
    const std::string ld = crossTool("h8300-hms-ld");
    const std::string objcopy = crossTool("h8300-hms-objcopy");

    const WorkFolder work;
    if (scriptFile.empty()) {
        scriptFile = work.filePath("zone.ld");
        writeOutput(scriptFile, zoneScript(r));
    }

    std::string ldMap;
    Args warnings;
    bool linked = false;
    if (errors.empty()) {
        const std::string coff = work.filePath("image.coff");
        const std::string mapFile = work.filePath("ld.map");
        // The linker's file-name patterns never reach past a '/': it gets every object under its
        // own file name (called from a folder of links), so the scripts place them by name.
        const std::string objects = work.filePath("objects");
        makePath(objects);
        Args ldArgs{"-mh8300s", "-T", scriptFile, "-Map", mapFile, "-o", coff};
        std::vector<std::pair<std::string, std::string>> given; // name the linker gets, name as given
        for (const auto& [file, name] : named) {
            const std::string base = fileName(file);
            const std::string alias = objects + '/' + base;
            if (!exists(alias) && linkOrCopy(file, alias)) {
                ldArgs.push_back(base);
                given.emplace_back(base, name);
            } else {
                ldArgs.push_back(file);
                given.emplace_back(file, name);
            }
        }
        const RunResult result = run(ld, ldArgs, objects);
        std::string messages = result.output;
        for (const auto& [file, name] : given)
            messages = renamed(messages, file, name);
        for (const std::string& line : split(messages, '\n', true))
            (result.exitCode == 0 ? warnings : errors).push_back(withoutLinkerName(trimmed(line)));
        readFile(mapFile, ldMap);
        if (result.exitCode == 0) {
            const std::string srec = work.filePath("image.a20");
            const RunResult copy = run(objcopy, {"-O", "srec", coff, srec});
            std::string image;
            if (copy.exitCode != 0 || !readFile(srec, image)) {
                errors.push_back("no S-records: " + trimmed(copy.output));
            } else {
                writeOutput(output, image);
                linked = true;
            }
        }
    }

    writeMap(r, errors, warnings, linked, ldMap);
    return linked ? Done : InputErrors;
}

} // namespace

int main(int argc, char** argv)
{
    return toolMain(argc, argv, "xlink", link);
}
