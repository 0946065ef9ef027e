/*
 * Generates the controller's C source from the ladder sheet and computes the program checksum.
 * Output files are buffered in a program-wide table of six slots and each is written whole,
 * atomically, when closed. File 1 is a scratch ladder.c beside the application, files 2 to 4 are
 * the panel's ladder1.c to ladder3.c, and file 5 holds a long Main area for a while. walkProgram
 * drives both the generation and the checksum area by area, adding each area's share to a sum
 * modulo 65536. GenerateLadderC opens the files, walks the program and closes them; WriteLadderC
 * then puts the checksum-bearing header ahead of the scratch body in the model folder's ladder.c.
 */
#include "compiler/b_compiler.h"
#include "compiler/comp_opt.h"

#include "core/build_inputs.h"
#include "core/model_rules.h"
#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/shell/paths.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

#include <QFileInfo>
#include <QList>
#include <array>
#include <cstring>
#include <optional>

namespace B_Compiler {
namespace {

using namespace core;

// Ending of every generated line, whatever the text of the line.
const QByteArray kCrLf("\r\n");

// The numbered text files of one generation, kept in memory and written whole when closed.
struct OutFile {
    QString path;
    QByteArray bytes;
};
struct GenerationFiles {
    // Indexed by file number; the generation opens numbers 1 to 5.
    std::array<std::optional<OutFile>, 6> files;
};
// The slots live in a program-wide object, so a file opened in one call stays open for the
// WriteLine calls of others until it is closed.
std::array<std::optional<OutFile>, 6>& files()
{
    return vb::programWide<GenerationFiles>().files;
}

// Replaces whatever the slot held without writing it; expected only reserves capacity and sets no
// limit.
void openFile(int16_t no, const QString& path, qsizetype expected = 0)
{
    files()[size_t(no)] = OutFile{path, QByteArray()};
    files()[size_t(no)]->bytes.reserve(expected);
}

// Closing an empty slot does nothing; after the write the slot is empty, so a later WriteLine to
// it raises error 52.
void closeFile(int16_t no)
{
    auto& f = files()[size_t(no)];
    if (!f)
        return;
    vb::writeFileAtomically(f->path, f->bytes);
    f.reset();
}

// Abandons the files of a generation that failed; nothing half-written reaches the folder.
void dropFiles()
{
    for (auto& f : files())
        f.reset();
}

// Zero for a closed slot; splitLongMain uses it to measure the current panel file, whose include
// and header lines count too.
qsizetype fileLength(int16_t no)
{
    const auto& f = files()[size_t(no)];
    return f ? f->bytes.size() : 0;
}

// Lines as the line reader gives them: ended by CR LF or a lone CR.
QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        // Only CR ends a line; a bare LF stays inside the line's text.
        if (bytes[i] == '\r') {
            lines.append(bytes.mid(start, i - start));
            ++i;
            if (i < bytes.size() && bytes[i] == '\n')
                ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // An empty piece after the last terminator is dropped: "a\r\n" gives one line, "a\r\nb\rc"
    // gives three.
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

// The include lines every generated C file starts with, in this order.
const QString kIncludes[3] = {
    QStringLiteral("#include     \"defvar.h\""),
    QStringLiteral("#include     \"defplc.h\""),
    QStringLiteral("#include     \"ptypeplc.h\""),
};

QString modelFile(const QString& name)
{
    return ModelFolder() + QLatin1Char('/') + name;
}

QString userCFile()
{
    // The user file named by the model's extension in the model folder; when the sheet has areas,
    // its bytes start the checksum.
    return shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\") + settings().PlcType + QLatin1Char('\\')
                              + core::model().PlcFileExtension);
}

// Area name of the separator row; the connection check has made sure it is usable.
QString areaNameAt(int row)
{
    return AreaNameOf(sheet().TestoDescrizioneCella_RC(row, 0));
}

// Returns the next separator row after row, or SheetRows when there is none; the result is the
// exclusive end of the current area.
int16_t nextSeparatorAfter(int16_t row)
{
    Sheet& s = sheet();
    for (int r = row + 1; r < s.SheetRows; ++r)
        if (s.IndiceBitMapCella_RC(r, 0) == SEPA)
            return int16_t(r);
    return s.SheetRows;
}

// Closed flags of ladder1.c to ladder3.c, so that every file ends with its function closed.
struct PanelFilesClosed {
    // Indexed by file number, so only entries 2 to 4 are used.
    std::array<bool, 5> closed{};
};
std::array<bool, 5>& panelFilesClosed()
{
    return vb::programWide<PanelFilesClosed>().closed;
}

// Writes a closing brace to each of files 2 to 4 and marks them closed; the flags are not read
// here.
void closePanelFunctions()
{
    for (int16_t f = 2; f <= 4; ++f) {
        WriteLine(f, QStringLiteral("}"));
        panelFilesClosed()[size_t(f)] = true;
    }
}

// Lines go to the current file until it holds more than a third of the text, its braces balance
// and the next line opens no block. Only files 2 and 3 hand over, so file 4 takes the rest. For
// example, 90000 bytes of text move on once file 2 passes 30000 bytes at a balanced point.
void splitLongMain(const QByteArray& tmp)
{
    const QList<QByteArray> lines = splitLines(tmp);
    if (lines.isEmpty())
        return;
    const qsizetype third = tmp.size() / 3;
    int16_t current = 2;
    int open = 0, close = 0;
    // Each line is written one step late, so the switch test can look at the line that follows the
    // one just written.
    QString line = vb::fromCp1252(lines[0]);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int o = CountOpenBraces(line);
        const int c = CountCloseBraces(line);
        WriteLine(current, line);
        line = vb::fromCp1252(lines[i]);
        // The counts cover only the lines of the current file; they are reset on every switch.
        open += o;
        close += c;
        if (fileLength(current) > third && open == close && !line.contains(QLatin1Char('{'))
            && (current == 2 || current == 3)) {
            ++current;
            open = 0;
            close = 0;
        }
    }
    // The last line goes to whichever file is current.
    WriteLine(current, line);
}

} // namespace

namespace {
// Raises error 52 for a slot that is not open, so output after closeFile or dropFiles fails
// instead of vanishing.
QByteArray& openFileBytes(int16_t fileNo)
{
    auto& f = files()[size_t(fileNo)];
    if (!f)
        vb::raise(52, QStringLiteral("WriteLine"), QStringLiteral("Output file %1 is not open.").arg(fileNo));
    return f->bytes;
}
} // namespace

// Appends the line in code page 1252, then CR LF.
void WriteLine(int16_t fileNo, const QString& line)
{
    QByteArray& bytes = openFileBytes(fileNo);
    vb::appendCp1252(bytes, line);
    bytes += kCrLf;
}

// Takes the bytes as they are, with no code page conversion, and adds CR LF.
void WriteLineBytes(int16_t fileNo, QByteArrayView line)
{
    QByteArray& bytes = openFileBytes(fileNo);
    const qsizetype at = bytes.size();
    bytes.resize(at + line.size() + 2); // grows the buffer as appending does, without its checks
    char* const p = bytes.data() + at;
    std::memcpy(p, line.data(), size_t(line.size()));
    p[line.size()] = '\r';
    p[line.size() + 1] = '\n';
}

// Zero and positive numbers get a leading blank in the sign's place: 5 gives " 5", -3 gives "-3".
QString NumText(int64_t value)
{
    return value >= 0 ? QLatin1Char(' ') + QString::number(value) : QString::number(value);
}

// Only space characters are trimmed; tabs stay.
QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString CStringBody(const QString& text)
{
    // Characters the code page lacks become '?' first, so the string holds exactly the bytes
    // the file will hold.
    const QString plain = vb::fromCp1252(vb::toCp1252(text));
    QString out;
    out.reserve(plain.size() + 8);
    char16_t prev = 0;
    for (QChar ch : plain) {
        const char16_t u = ch.unicode();
        // A '?' right after another would start a trigraph; a lone one is written as typed.
        const bool trigraph = u == '?' && prev == '?';
        prev = u;
        if (u == '"' || u == '\\' || trigraph) {
            out += QLatin1Char('\\');
            out += ch;
        } else if (u < 0x20 || u == 0x7F) {
            out += QStringLiteral("\\%1").arg(int(u), 3, 8, QLatin1Char('0'));
        } else {
            out += ch;
        }
    }
    return out;
}

// The compile mode is the trimmed description of row 1, column 0; it is empty when the sheet has
// fewer than two rows.
QString CompileModeWord()
{
    Sheet& s = sheet();
    if (s.SheetRows < 2)
        return QString();
    return TrimBlanks(s.TestoDescrizioneCella_RC(1, 0).str());
}

// Areas exist only when the very first cell is a separator.
bool SheetHasAreas()
{
    Sheet& s = sheet();
    return s.SheetRows > 0 && s.IndiceBitMapCella_RC(0, 0) == SEPA;
}

// Takes the text from position 1 up to the first ')': "(Main) x" gives "Main". A ')' at position 0
// or 1, or none at all, gives an empty name; the first character is not checked.
QString AreaNameOf(const QString& title)
{
    const qsizetype close = title.indexOf(QLatin1Char(')'));
    if (close < 2)
        return QString();
    return title.mid(1, close - 1);
}

QString ModelFolder()
{
    return shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\") + settings().PlcType);
}

bool IsPanelModel()
{
    return core::isPanelModel(settings().PlcType);
}

// Counts every brace, including those inside strings or comments.
int16_t CountOpenBraces(const QString& line)
{
    return int16_t(line.count(QLatin1Char('{')));
}

int16_t CountCloseBraces(const QString& line)
{
    return int16_t(line.count(QLatin1Char('}')));
}

void FindNextArea(int16_t& row)
{
    row = nextSeparatorAfter(row);
}

// Writes the area's function header to file 1 and moves row on to the next separator. The reset
// covers the node words from this separator to the next one: nodes 32 and 80 give ResetNodi( 2,
// 3). The last area runs to NodesUsed / 16 + 1.
QString EmitAreaHeader(int16_t& row)
{
    Sheet& s = sheet();
    const int16_t sep = row;
    const QString name = areaNameAt(sep);
    WriteLine(1, QStringLiteral("void Ladder") + name + QStringLiteral("  (void)"));
    WriteLine(1, QStringLiteral("{"));
    row = nextSeparatorAfter(sep);
    const int32_t firstWord = s.NumeroNodo(sep, 0) / 16;
    const int32_t count = row < s.SheetRows ? s.NumeroNodo(row, 0) / 16 - firstWord
                                            : state().NodesUsed / 16 + 1 - firstWord;
    WriteLine(1, QStringLiteral("     ResetNodi(") + NumText(firstWord) + QLatin1Char(',') + NumText(count)
                     + QStringLiteral(");"));
    // A panel's Main function only calls the three panel functions and is closed here; EmitArea
    // puts its rungs in files 2 to 4.
    if (IsPanelModel() && name == QLatin1String("Main")) {
        WriteLine(1, QStringLiteral("     Ladder1();"));
        WriteLine(1, QStringLiteral("     Ladder2();"));
        WriteLine(1, QStringLiteral("     Ladder3();"));
        WriteLine(1, QStringLiteral("}"));
    }
    return name;
}

// Unlike EmitAreaHeader, leaves row unchanged and returns the area's end row for the caller to
// assign.
int16_t EmitSeqAreaHeader(int16_t& row)
{
    WriteLine(1, QString());
    WriteLine(1, QStringLiteral("void Ladder") + areaNameAt(row) + QStringLiteral("  (void)"));
    WriteLine(1, QStringLiteral("{"));
    return nextSeparatorAfter(row);
}

namespace {

// The emitters' code of a compile mode: 1 O-SPEED, 2 O-ROW, 0 the default.
int16_t modeCodeOf(const QString& mode)
{
    return mode == QLatin1String("O-SPEED") ? 1 : mode == QLatin1String("O-ROW") ? 2 : 0;
}

// The rungs of rows firstRow to endRow - 1 in a mode other than O-SEQ; their checksum share.
int32_t emitRungs(int16_t modeCode, int16_t firstRow, int16_t endRow, bool write, int16_t fileNo)
{
    switch (modeCode) {
    case 1: return EmitColumnsInline(firstRow, endRow, write, fileNo);
    case 2: return EmitRowsInline(firstRow, endRow, write, fileNo);
    default: return EmitColumnsCalls(firstRow, endRow, write, fileNo);
    }
}

} // namespace

// Adds the area's share to sum modulo 65536 (65000 plus 1000 gives 464) and returns the new sum.
int32_t EmitArea(const QString& name, int16_t firstRow, int16_t endRow, int32_t& sum, int16_t modeCode)
{
    auto emitInto = [&](int16_t fileNo) { sum = (sum + emitRungs(modeCode, firstRow, endRow, true, fileNo)) % 65536; };
    if (!IsPanelModel() || name != QLatin1String("Main")) {
        emitInto(1);
        WriteLine(1, QStringLiteral("}"));
        return sum;
    }
    // A Main of up to 1000 rows goes whole into Ladder1; a longer one goes to a temporary file
    // first and is then split.
    if (int32_t(endRow) <= int32_t(firstRow) + 1000) {
        emitInto(2);
    } else {
        // The temporary file is also written to the model folder when it is closed.
        openFile(5, modelFile(QStringLiteral("LadderMain_TMP.c")), qsizetype(endRow - firstRow) * SheetColumns * 16);
        emitInto(5);
        // Copied before closeFile, which empties the slot.
        const QByteArray tmp = files()[5]->bytes;
        closeFile(5);
        splitLongMain(tmp);
    }
    // All three panel functions are closed here, even one the split left empty.
    closePanelFunctions();
    return sum;
}

// The header needs the checksum, which is known only after all the rungs, so the body went to the
// scratch ladder.c first. The header is built here and written ahead of that body; file 1 must
// already be closed.
void WriteLadderC(int32_t& sum, const QString& mode)
{
    QByteArray out;
    auto line = [&](const QString& text) {
        out += vb::toCp1252(text);
        out += kCrLf;
    };
    line(QStringLiteral("/* Funzione da richiamare in modo ciclico */"));
    for (const QString& inc : kIncludes)
        line(inc);
    line(QStringLiteral("#pragma memory = constseg(OUT_STOP)"));
    line(QStringLiteral("const long TabUsciteInStop[] = { 0x00000000 };"));

    const AppState& a = app();
    const QString digits = ChecksumDigits(sum);
    line(QStringLiteral("const char NomePLC[80] = { \"") + CStringBody(core::programName() + QLatin1Char(' ') + digits)
         + QStringLiteral("\" };"));
    line(QStringLiteral("#pragma memory = default"));
    // Only O-SEQ gets Fronte, whose code reports a rising or falling change of a node bit against
    // OldStatoNodi.
    if (mode == QLatin1String("O-SEQ")) {
        line(QStringLiteral("unsigned char Fronte(unsigned int, unsigned int, unsigned char, unsigned int cond);"));
        line(QString());
        static const struct { int tabs; const char* text; } kFronte[] = {
            {0, "unsigned char Fronte(unsigned int wordNodo, unsigned int bitMaskNodo, unsigned char fronteSalita, unsigned int cond)"},
            {1, "{"}, {1, "if (cond)"}, {2, "{"}, {2, "StatoNodi[wordNodo] |= bitMaskNodo;"}, {2, "if (fronteSalita)"},
            {3, "{"}, {3, "if (!(OldStatoNodi[wordNodo] & bitMaskNodo))"}, {4, "return 1;"}, {3, "else"},
            {4, "return 0;"}, {3, "}"}, {2, "else"}, {3, "return 0;"}, {2, "}"}, {1, "else"}, {2, "{"},
            {2, "if (fronteSalita)"}, {3, "return 0;"}, {2, "else"}, {3, "{"},
            {3, "if (OldStatoNodi[wordNodo] & bitMaskNodo)"}, {4, "return 1;"}, {3, "else"}, {4, "return 0;"},
            {3, "}"}, {2, "}"}, {1, "}"},
        };
        for (const auto& l : kFronte)
            line(QString(l.tabs, QLatin1Char('\t')) + QLatin1String(l.text));
    }
    // Stored so that the project carries the same text that ProgramChecksum computes.
    core::project().ProgramChecksumText = ChecksumTextOf(sum);

    const QString bodyPath = a.AppPath + QStringLiteral("/ladder.c");
    const QByteArray body = vb::readWholeFile(bodyPath);
    // Header and body are written as one file in one replacement.
    vb::writeFileAtomically(modelFile(QStringLiteral("ladder.c")), {QByteArrayView(out), QByteArrayView(body)});
}

namespace {

// The checksum's start. Without areas the user file does not enter the checksum, so it is not read.
int32_t userFileShare()
{
    return SheetHasAreas() ? ChecksumFile(userCFile()) : 0;
}

// The program's rungs, area by area in the compile mode, each area's share added to sum. The
// generation writes them and the monitor's checksum only counts them; both go through here so
// that the checksum the monitor compares is the one the generated program carries.
void walkProgram(int32_t& sum, bool write)
{
    Sheet& s = sheet();
    CompilerState& st = state();
    // Without areas the program is four fixed functions, and only LadderMain receives rungs, from
    // every sheet row.
    if (!SheetHasAreas()) {
        if (write) {
            static const char* const kFixed[] = {
                "void LadderInit (void)", "{", "     ResetNodi(0,32);", "}",
                "void LadderInterrupt1 (void)", "{", "     ResetNodi(30,1);", "}",
                "void LadderInterrupt2 (void)", "{", "     ResetNodi(31,1);", "}",
                "void LadderMain (void)", "{", "     ResetNodi(0,30);",
            };
            for (const char* l : kFixed)
                WriteLine(1, QLatin1String(l));
        }
        // The sum is counted even when nothing is written, so it matches the generation.
        sum = (sum + EmitColumnsCalls(0, s.SheetRows, write, 1)) % 65536;
        if (write)
            WriteLine(1, QStringLiteral("}"));
        return;
    }
    const QString mode = CompileModeWord();
    const int16_t modeCode = modeCodeOf(mode);
    int16_t row = 0;
    while (row < s.SheetRows) {
        const int16_t first = row;
        if (mode == QLatin1String("O-SEQ")) {
            // When writing, the header comes first so that the reset line follows it.
            const int16_t end = write ? EmitSeqAreaHeader(row) : nextSeparatorAfter(row);
            // The area's edge bits start on a word boundary; its reset clears the words it takes.
            const int32_t old = st.EdgeBitCount;
            // BuildGraph gets a copy of the node count.
            int16_t nodes = st.NodesUsed;
            Mod_CompOpt::BuildGraph(nodes, first, end);
            st.EdgeBitCount = int16_t(NextEdgeWord(st.EdgeBitCount));
            if (write)
                WriteLine(1, QStringLiteral("ResetNodi(") + NumText(old / 16) + QLatin1Char(',')
                                 + QString::number((st.EdgeBitCount - old) / 16) + QStringLiteral(");"));
            // row is advanced here because EmitSeqAreaHeader does not move it.
            row = end;
            sum = (sum + Mod_CompOpt::EmitBlock(1, write)) % 65536;
        } else if (write) {
            const QString name = EmitAreaHeader(row);
            EmitArea(name, first, row, sum, modeCode);
        } else {
            // The checksum walks the same row ranges as the generation and writes nothing.
            FindNextArea(row);
            sum = (sum + emitRungs(modeCode, first, row, false, 1)) % 65536;
        }
    }
}

} // namespace

void GenerateLadderC()
{
    // The edge count and the sum start as in ProgramChecksum, so both reach the same checksum.
    state().EdgeBitCount = 0;
    int32_t sum = userFileShare();
    const QString mode = CompileModeWord();
    const bool seq = mode == QLatin1String("O-SEQ");
    const bool panel = IsPanelModel();
    // Checked before any file is opened, so a missing folder leaves no files behind.
    if (!QFileInfo(ModelFolder()).isDir())
        vb::raise(vb::ErrPathNotFound, QStringLiteral("GenerateLadderC"),
                  QStringLiteral("The model folder %1 does not exist.").arg(ModelFolder()));

    try {
        // Room for the rungs up front (pages not written cost nothing), so that a long sheet's
        // text is not copied again each time the buffer grows.
        openFile(1, app().AppPath + QStringLiteral("/ladder.c"), qsizetype(sheet().SheetRows) * SheetColumns * 16);
        // Each panel file starts with the includes and opens its function; closePanelFunctions
        // writes the closing brace.
        for (int16_t f = 2; f <= 4; ++f) {
            openFile(f, modelFile(QStringLiteral("ladder%1.c").arg(f - 1)));
            for (const QString& inc : kIncludes)
                WriteLine(f, inc);
            WriteLine(f, QStringLiteral("void Ladder%1(void)").arg(f - 1));
            WriteLine(f, QStringLiteral("{"));
        }
        panelFilesClosed().fill(false);
        // In O-SEQ mode, and on a model that is not a panel, no rungs go to files 2 to 4, so their
        // functions are closed empty at once.
        if (seq)
            closePanelFunctions();
        if (!panel)
            closePanelFunctions();

        walkProgram(sum, true);
        // A panel sheet without a Main area still needs its three functions closed.
        if (!panelFilesClosed()[2])
            closePanelFunctions();

        // File 1 is closed last, and WriteLadderC below reads it back from disk.
        for (int16_t f : {2, 3, 4, 1})
            closeFile(f);
    } catch (...) {
        // Slots that are still open are discarded, and the error goes on to the caller.
        dropFiles();
        throw;
    }
    // Outside the try: by this point every slot has been closed.
    WriteLadderC(sum, mode);
}

// Each member of the default interface only reports that no interface is installed.
void CompilerUi::setStatusText(const QString&)
{
    vb::reportMissingInterface("B_Compiler::CompilerUi", "setStatusText");
}

void CompilerUi::setBusyPointer(bool)
{
    vb::reportMissingInterface("B_Compiler::CompilerUi", "setBusyPointer");
}

void CompilerUi::showEditor()
{
    vb::reportMissingInterface("B_Compiler::CompilerUi", "showEditor");
}

void CompilerUi::setBuildRunning(bool)
{
    vb::reportMissingInterface("B_Compiler::CompilerUi", "setBuildRunning");
}

// Returns the installed interface, or else the static default.
CompilerUi& compilerUi()
{
    static CompilerUi none;
    return vb::installedOr(none);
}

void setCompilerUi(CompilerUi* ui)
{
    vb::installed<CompilerUi>() = ui;
}

// Returns false, with nothing generated, when the connection check fails. Nodes are numbered first
// because the area resets use their numbers.
bool Compile()
{
    compilerUi().setStatusText(Variabili_A::LangText(877));
    NumberNodes();
    if (!CheckConnections())
        return false;
    GenerateLadderC();
    return true;
}

// Walks the program as GenerateLadderC does but writes nothing, then stores the text in the
// project.
QString ProgramChecksum()
{
    NumberNodes();
    state().EdgeBitCount = 0;
    int32_t sum = userFileShare();
    walkProgram(sum, false);
    core::project().ProgramChecksumText = ChecksumTextOf(sum);
    return core::project().ProgramChecksumText;
}

} // namespace B_Compiler
