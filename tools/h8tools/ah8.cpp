// ah8 [-r] [-vN] SOURCE -o OBJECT: assembles an H8S source with the Debian cross assembler into
// a COFF object. The cross assembler has no MRI mode for the H8, so the constant lines of the
// system's own files (DC.B, DC.W, DC.L) become GNU directives first: DC.B numbers .byte and its
// quoted texts .ascii, DC.W .word, DC.L .long; hexadecimal numbers written 0FFH become 0xFF.
// Messages name the source and its own line numbers.
#include "tools/h8tools/toolcommon.h"

#include <climits>
#include <cstdio>
#include <vector>

using namespace h8tools;

namespace {

const char kUsage[] = "usage: ah8 [-r] [-vN] SOURCE -o OBJECT";

// The source is read as Latin-1, one character a byte: its blanks include NEL and NBSP.
bool isLatin1Blank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xA0;
}

std::string latin1Trimmed(const std::string& text)
{
    return trimmed(text, isLatin1Blank);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The items of an operand list, split at commas outside quotes; the comment after ';' dropped.
std::vector<std::string> operandItems(const std::string& operands)
{
    std::vector<std::string> items;
    std::string item;
    char quote = '\0';
    for (const char ch : operands) {
        if (quote != '\0') {
            item += ch;
            if (ch == quote)
                quote = '\0';
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            item += ch;
        } else if (ch == ';') {
            break;
        } else if (ch == ',') {
            items.push_back(latin1Trimmed(item));
            item.clear();
        } else {
            item += ch;
        }
    }
    if (!latin1Trimmed(item).empty() || !items.empty())
        items.push_back(latin1Trimmed(item));
    return items;
}

// Hexadecimal numbers written 0FFH (a whole word, starting with a digit) as 0xFF.
std::string gnuNumber(const std::string& item)
{
    std::string out;
    size_t i = 0;
    while (i < item.size()) {
        if (isDigit(item[i]) && (i == 0 || !isWordChar(item[i - 1]))) {
            size_t j = i + 1;
            while (j < item.size() && hexDigit(item[j]) >= 0)
                ++j;
            if (j < item.size() && (item[j] == 'H' || item[j] == 'h') && (j + 1 == item.size() || !isWordChar(item[j + 1]))) {
                out += "0x" + item.substr(i, j - i);
                i = j + 1;
                continue;
            }
        }
        out += item[i++];
    }
    return out;
}

// A quoted text as the body of .ascii.
std::string asciiText(const std::string& quoted)
{
    std::string out = "\"";
    for (const char ch : quoted.substr(1, quoted.size() - 2)) {
        if (ch == '"' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out + '"';
}

// A constant line: blanks, an optional label followed by blanks, DC.B, DC.W or DC.L (any case)
// ending a word, then the operands.
struct ConstantLine {
    std::string indent;
    std::string label;
    char size = 'B';
    std::string operands;
};

bool isLabelStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' || c == '$';
}

// "DC.x" at position i ending a word; the size letter in upper case.
bool directiveAt(const std::string& line, size_t i, char& size)
{
    if (line.size() < i + 4 || (line[i] != 'D' && line[i] != 'd') || (line[i + 1] != 'C' && line[i + 1] != 'c') || line[i + 2] != '.')
        return false;
    const char s = char(line[i + 3] & ~0x20);
    if (s != 'B' && s != 'W' && s != 'L')
        return false;
    if (i + 4 < line.size() && isWordChar(line[i + 4]))
        return false;
    size = s;
    return true;
}

bool constantLine(const std::string& line, ConstantLine& c)
{
    size_t i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    c.indent = line.substr(0, i);
    if (i < line.size() && isLabelStart(line[i])) {
        size_t j = i + 1;
        while (j < line.size() && (isWordChar(line[j]) || line[j] == '.' || line[j] == '$'))
            ++j;
        if (j < line.size() && line[j] == ':')
            ++j;
        size_t k = j;
        while (k < line.size() && isBlank(line[k]))
            ++k;
        if (k > j && directiveAt(line, k, c.size)) {
            c.label = line.substr(i, j - i);
            c.operands = line.substr(k + 4);
            return true;
        }
    }
    if (directiveAt(line, i, c.size)) {
        c.operands = line.substr(i + 4);
        return true;
    }
    return false;
}

// The GNU lines of one source line (one line, or more for a DC.B mixing texts and numbers).
std::vector<std::string> translate(const std::string& line)
{
    ConstantLine c;
    if (!constantLine(line, c) || startsWith(latin1Trimmed(line), ";"))
        return {line};
    std::vector<std::string> out;
    if (!c.label.empty()) {
        if (!endsWith(c.label, ":"))
            c.label += ':';
        out.push_back(c.indent + c.label);
    }
    const std::string directive = c.size == 'B' ? ".byte" : c.size == 'W' ? ".word" : ".long";
    std::vector<std::string> numbers;
    auto flush = [&] {
        if (!numbers.empty())
            out.push_back('\t' + directive + '\t' + join(numbers, ","));
        numbers.clear();
    };
    for (const std::string& item : operandItems(c.operands)) {
        const bool text = item.size() >= 2 && (item[0] == '\'' || item[0] == '"') && item.back() == item[0];
        if (text && c.size == 'B') {
            flush();
            out.push_back("\t.ascii\t" + asciiText(item));
        } else {
            numbers.push_back(gnuNumber(item));
        }
    }
    flush();
    if (out.empty())
        out.emplace_back();
    return out;
}

// "<anything>source.s:<line>:" at the start of an assembler message (the last such place); the
// line number and where the rest begins.
bool messagePlace(const std::string& line, long long& number, size_t& rest)
{
    static const std::string kFile = "source.s:";
    for (size_t at = line.rfind(kFile); at != std::string::npos; at = at == 0 ? std::string::npos : line.rfind(kFile, at - 1)) {
        size_t i = at + kFile.size();
        const size_t digits = i;
        while (i < line.size() && isDigit(line[i]))
            ++i;
        if (i > digits && i < line.size() && line[i] == ':') {
            // A number past the range of int counts as 0, as no line of the source.
            number = 0;
            for (size_t k = digits; k < i && number <= INT_MAX; ++k)
                number = number * 10 + (line[k] - '0');
            if (number > INT_MAX)
                number = 0;
            rest = i + 1;
            return true;
        }
    }
    return false;
}

int assemble(const Args& args)
{
    std::string source, object;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" && i + 1 < args.size())
            object = args[++i];
        else if (a == "-r" || (a.size() == 3 && startsWith(a, "-v") && isDigit(a[2])))
            continue; // listing and processor variant: the H8S only
        else if (source.empty() && !startsWith(a, "-"))
            source = a;
        else
            fail(CannotWork, kUsage);
    }
    if (source.empty() || object.empty())
        fail(CannotWork, kUsage);
    const std::string objectFile = nativePath(object);
    removeAnyCase(objectFile);
    std::string text;
    if (!readFile(nativePath(source), text))
        fail(CannotWork, "cannot read " + source);
    const std::string as = crossTool("h8300-hms-as");

    // Line 1 chooses the H8S; every other line remembers the source line it came from.
    std::string translated = "\t.h8300s\n";
    std::vector<int> sourceLine{0};
    int n = 0;
    for (std::string line : split(text, '\n')) {
        ++n;
        if (endsWith(line, "\r"))
            line.pop_back();
        for (const std::string& gnu : translate(line)) {
            translated += gnu + '\n';
            sourceLine.push_back(n);
        }
    }

    const WorkFolder work;
    const std::string translatedFile = work.filePath("source.s");
    const std::string tmpObject = work.filePath("object.r37");
    writeOutput(translatedFile, translated);
    const RunResult r = run(as, {translatedFile, "-o", tmpObject});

    std::vector<std::string> messages;
    for (const std::string& line : split(r.output, '\n', true)) {
        long long number = 0;
        size_t rest = 0;
        if (line.find("Assembler messages:") != std::string::npos) {
            messages.push_back(source + ": Assembler messages:");
        } else if (messagePlace(line, number, rest)) {
            const size_t i = size_t(number - 1);
            const int original = i < sourceLine.size() ? sourceLine[i] : 0;
            messages.push_back(source + ':' + std::to_string(original) + ':' + line.substr(rest));
        } else {
            messages.push_back(line);
        }
    }
    if (!messages.empty())
        std::fprintf(stdout, "%s\n", join(messages, "\n").c_str());
    if (r.exitCode != 0 || !isFile(tmpObject))
        return InputErrors;
    std::string bytes;
    if (!readFile(tmpObject, bytes))
        fail(CannotWork, "cannot read the assembled object");
    writeOutput(objectFile, bytes);
    return Done;
}

} // namespace

int main(int argc, char** argv)
{
    return toolMain(argc, argv, "ah8", assemble);
}
