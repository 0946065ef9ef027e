// icch83 SRC -f XCL [> OUT]: compiles one C source of a model folder for the H8S with the Debian
// cross compiler into the COFF object <source name in lower case>.r20 beside it. The command
// file holds the compiler options (-O, -D, -U, -I). Seven banner lines, then the compiler's
// messages as it gave them, go to OUT or to standard output.
#include "tools/h8tools/toolcommon.h"

#include <cstdio>
#include <set>
#include <unistd.h>

using namespace h8tools;

namespace {

const char kUsage[] = "usage: icch83 SOURCE -f COMMANDFILE [> OUTPUT]";

// The name of an #include line ("name" or <name>, either closing mark taken); false for any
// other line.
bool includedName(const std::string& line, std::string& name)
{
    size_t i = 0;
    auto blanks = [&] {
        while (i < line.size() && isBlank(line[i]))
            ++i;
    };
    blanks();
    if (i >= line.size() || line[i] != '#')
        return false;
    ++i;
    blanks();
    if (line.compare(i, 7, "include") != 0)
        return false;
    i += 7;
    blanks();
    if (i >= line.size() || (line[i] != '"' && line[i] != '<'))
        return false;
    const size_t from = ++i;
    while (i < line.size() && line[i] != '"' && line[i] != '>')
        ++i;
    if (i >= line.size() || i == from)
        return false;
    name = line.substr(from, i - from);
    return true;
}

// Headers that the sources name in another spelling than the files have ("defvar.h" for
// DefVar.h) get an alias under the name written, in a folder searched after all others.
class IncludeAliases {
public:
    IncludeAliases(std::vector<std::string> dirs, std::string workDir, std::string aliasDir)
        : dirs_(std::move(dirs)), workDir_(std::move(workDir)), aliasDir_(std::move(aliasDir))
    {
    }

    void scan(const std::string& file)
    {
        if (!scanned_.insert(file).second)
            return;
        std::string text;
        if (!readFile(file, text))
            return;
        const std::string here = absoluteDir(file);
        for (size_t from = 0; from < text.size();) {
            size_t to = text.find('\n', from);
            if (to == std::string::npos)
                to = text.size();
            // Only a line with a '#' can include; a generated source has thousands without.
            const size_t hash = text.find('#', from);
            if (hash != std::string::npos && hash < to) {
                std::string name;
                if (includedName(text.substr(from, to - from), name))
                    find(name, here);
            }
            from = to + 1;
        }
    }

private:
    void find(const std::string& name, const std::string& includerDir)
    {
        std::vector<std::string> dirs = dirs_;
        dirs.insert(dirs.begin(), includerDir);
        for (const std::string& dir : dirs)
            if (isFile(dir + '/' + name)) {
                scan(absoluteFilePath(dir + '/' + name));
                return;
            }
        for (const std::string& dir : dirs) {
            const std::string found = joinPath(dir, name);
            if (!isFile(found))
                continue;
            std::string written = name;
            for (char& c : written)
                if (c == '\\')
                    c = '/';
            const std::string alias = aliasDir_ + '/' + written;
            // A name climbing out of the work folder ("../../x.h") gets no alias: the compiler
            // then reports the header missing, and nothing is made outside the work folder.
            if (startsWith(cleanPath(alias), workDir_ + '/')) {
                makePath(absoluteDir(alias));
                // An alias that cannot be made needs no message of its own: the compiler then
                // reports the header missing.
                if (!exists(alias)) {
                    const int linked = ::symlink(absoluteFilePath(found).c_str(), alias.c_str());
                    static_cast<void>(linked);
                }
            }
            scan(absoluteFilePath(found));
            return;
        }
    }

    std::vector<std::string> dirs_;
    std::string workDir_;
    std::string aliasDir_;
    std::set<std::string> scanned_;
};

struct Options {
    Args compiler; // -O, -D, -U as given
    std::vector<std::string> includeDirs;
};

bool isOptimisation(const std::string& w)
{
    return w == "-O" || (w.size() == 3 && startsWith(w, "-O") && std::string("0123s").find(w[2]) != std::string::npos);
}

Options parseCommandFile(const Args& words, const std::string& xcl)
{
    Options o;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        auto value = [&](const char* option) {
            if (w.size() > 2)
                return w.substr(2);
            if (i + 1 >= words.size())
                fail(CannotWork, std::string(option) + " in " + xcl + " lacks its value");
            return words[++i];
        };
        if (isOptimisation(w))
            o.compiler.push_back(w);
        else if (startsWith(w, "-D"))
            o.compiler.push_back("-D" + value("-D"));
        else if (startsWith(w, "-U"))
            o.compiler.push_back("-U" + value("-U"));
        else if (startsWith(w, "-I"))
            o.includeDirs.push_back(nativePath(value("-I")));
        else
            fail(CannotWork, "unknown option " + w + " in " + xcl);
    }
    return o;
}

int compileSource(const std::string& source, const std::string& xcl, const std::string& out);

// Exactly seven banner lines (the build skips them to show the messages), then the messages.
std::string listingOf(const std::string& source, const std::string& xcl, const std::string& options,
                      const std::string& messages)
{
    const std::string lastPart = source.substr(source.rfind('\\') == std::string::npos ? 0 : source.rfind('\\') + 1);
    const std::string banner = "Ladrix40 H8 C compiler\n"
                               "Cross compiler: h8300-hms-gcc -ms -std=gnu89\n"
                               "Source: " + source + "\n"
                               "Command file: " + xcl + "\n"
                               "Options: " + options + "\n"
                               "Object: " + toLowerAscii(completeBaseName(lastPart)) + ".r20\n"
                               "--------------------------------------------------\n";
    return crlfLines(banner + messages);
}

int compile(const Args& args)
{
    std::string source, xcl, out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-f" && i + 1 < args.size())
            xcl = args[++i];
        else if (args[i] == ">" && i + 1 < args.size())
            out = args[++i];
        else if (source.empty() && !startsWith(args[i], "-"))
            source = args[i];
        else
            fail(CannotWork, kUsage);
    }
    if (source.empty() || xcl.empty())
        fail(CannotWork, kUsage);

    try {
        return compileSource(source, xcl, out);
    } catch (const Failure& f) {
        // The listing tells what went wrong too, so no earlier listing is taken for this run's.
        if (!out.empty())
            writeOutput(nativePath(out), listingOf(source, xcl, std::string(), f.message + '\n'));
        throw;
    }
}

int compileSource(const std::string& source, const std::string& xcl, const std::string& out)
{
    const std::string src = absoluteFilePath(nativePath(source));
    const std::string srcDir = absoluteDir(src);
    const std::string object = srcDir + (endsWith(srcDir, "/") ? "" : "/") + toLowerAscii(completeBaseName(src)) + ".r20";
    // A failed compile never leaves the object of an earlier one for the linker.
    removeAnyCase(object);
    const Options options = parseCommandFile(readCommandFile(xcl), xcl);
    if (!isFile(src))
        fail(CannotWork, "no source file " + source);
    const std::string gcc = crossTool("h8300-hms-gcc");

    const WorkFolder work;
    const std::string aliasDir = work.filePath("include");
    std::vector<std::string> dirs = options.includeDirs;
    dirs.insert(dirs.begin(), srcDir);
    IncludeAliases(dirs, work.path(), aliasDir).scan(src);

    Args gccArgs{"-ms", "-std=gnu89"};
    gccArgs.insert(gccArgs.end(), options.compiler.begin(), options.compiler.end());
    for (const std::string& dir : dirs) {
        gccArgs.push_back("-I");
        gccArgs.push_back(dir);
    }
    const std::string tmpObject = work.filePath("object.r20");
    for (const std::string& a : {std::string("-idirafter"), aliasDir, std::string("-c"), fileName(src), std::string("-o"), tmpObject})
        gccArgs.push_back(a);
    const RunResult r = run(gcc, gccArgs, srcDir);

    const std::string listing = listingOf(source, xcl, join(options.compiler, " "), r.output);

    const bool compiled = r.exitCode == 0 && isFile(tmpObject);
    if (compiled) {
        std::string bytes;
        if (!readFile(tmpObject, bytes))
            fail(CannotWork, "cannot read the compiled object");
        writeOutput(object, bytes);
    }
    if (out.empty())
        std::fwrite(listing.data(), 1, listing.size(), stdout);
    else
        writeOutput(nativePath(out), listing);
    return compiled ? Done : InputErrors;
}

} // namespace

int main(int argc, char** argv)
{
    return toolMain(argc, argv, "icch83", compile);
}
