#pragma once
// The ladder compiler: node numbering and connection check of the sheet, the program checksum,
// and the C sources of the four compile modes. Everything reads the shared sheet arrays.
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>

namespace B_Compiler {

// Shared values of the compiler, one program-wide instance.
struct CompilerState {
    int16_t NodesUsed = 0;    // node counter after the numbering: one above the highest number
    int16_t EdgeBitCount = 0; // edge bits handed out by the sequential compiler
    bool DigitFlag = false;   // the last StripDigits removed at least one digit

    // Set by NumberNodes when the sheet needs more node numbers than a 16-bit counter holds:
    // the first cell left without its own number (row -1: none).
    int32_t NodeOverflowRow = -1;
    int16_t NodeOverflowCol = -1;

    // The model folder has no Link64.xcl: the last H8-2134 build used the 32 KB program layout.
    bool NoLink64 = false;
    // The messaggi.s20 that MessagesFileDate belongs to ("" none): another file assembles again.
    QString MessagesFileSource;
    // Depth of the compile commands and builds running; the other commands wait for 0.
    int16_t BuildRunning = 0;
};
CompilerState& state();

// Largest value of the 16-bit counters of the numbering and the emitters.
constexpr int32_t MaxCounter = 32767;

// The edge-bit count after a sequential area: each area's edge bits take words of their own, so
// the count moves on to the next word, a whole word even when the area ends on a boundary. The
// generation, the checksum and the capacity check all count with it, so they agree on every
// area's words.
constexpr int32_t NextEdgeWord(int32_t bits)
{
    return bits - bits % 16 + 16;
}

// ---- Node numbering and connection check ----
void NumberNodes();
int16_t FindChainNode(int16_t row, int16_t col);
bool CheckConnections();

// ---- Checksum primitives ----
int32_t ChecksumText(int16_t& ordinal, const QString& line, int16_t& stepState);
// The same over the line's bytes in the file's code page.
int32_t ChecksumBytes(int16_t& ordinal, QByteArrayView bytes, int16_t& stepState);
int32_t ChecksumFile(const QString& path);
QString StripDigits(const QString& code);
// Appends the code without its digits and blanks, as StripDigits gives it; true when digits
// were dropped. DigitFlag is left alone.
bool AppendStrippedCode(QString& out, QStringView code);
// " [ChkSum: XXXX]" of a 16-bit sum.
QString ChecksumTextOf(int32_t sum);
// The four upper-case hexadecimal digits of a sum.
QString ChecksumDigits(int32_t sum);

// ---- Rung emitters (default, O-SPEED, O-ROW) ----
int32_t EmitColumnsCalls(int16_t firstRow, int16_t endRow, bool write, int16_t fileNo);
int32_t EmitColumnsInline(int16_t firstRow, int16_t endRow, bool write, int16_t fileNo);
int32_t EmitRowsInline(int16_t firstRow, int16_t endRow, bool write, int16_t fileNo);
QString BitMaskText(int bit);
QString NodeBitTest(int node);
QString NodeBitSet(int node);

// ---- C source generation ----
void GenerateLadderC();
QString EmitAreaHeader(int16_t& row);
int16_t EmitSeqAreaHeader(int16_t& row);
void FindNextArea(int16_t& row);
int32_t EmitArea(const QString& name, int16_t firstRow, int16_t endRow, int32_t& sum, int16_t modeCode);
int16_t CountOpenBraces(const QString& line);
int16_t CountCloseBraces(const QString& line);
void WriteLadderC(int32_t& sum, const QString& mode);

// What the compiler asks of the windows; the main window installs it. Every member this class
// answers itself (so every call while none is installed) is reported as a missing installation.
class CompilerUi {
public:
    virtual ~CompilerUi() = default;
    // The main window's first status panel, where the generate step writes its progress.
    virtual void setStatusText(const QString& text);
    // The busy pointer over the whole screen while the tools run.
    virtual void setBusyPointer(bool busy);
    // The outside editor on the user's C files; returns when it was closed and the project saved.
    virtual void showEditor();
    // A build starts (true) or ends: the commands that must wait for it are disabled meanwhile.
    virtual void setBuildRunning(bool running);
};
CompilerUi& compilerUi();
void setCompilerUi(CompilerUi* ui); // nullptr: none

// Generate step of the compile command: numbering, check, sources. False when the check stopped.
bool Compile();

// ---- Build step ----
// Runs the toolchain of the model's compiler type, scans the map and sets BuildState; every
// ending is reported on the status panel or in a message box.
void Build();
// True when the linker's map reports no error; otherwise the errors were shown.
bool CheckBuildErrors();
void BuildH8S2134();
// False when the panel's message table did not come out (nothing more was written). A program
// image that did not come out is left to the map scan, which shows why.
bool BuildH8S2148();
// The compile command after the model choice: the generate step, then, when it wrote the
// sources, the build. A generate step that fails is reported as the build's failures are.
// True only when a build ran and left the project built.
bool CompileCommand();
// While a compile command or build runs, says so (text 2006) and answers true: the calling
// command must end.
bool RefuseWhileBuilding();

// The checksum the generation would write, computed without writing; stored in
// ProgramChecksumText and returned.
QString ProgramChecksum();

// ---- Helpers shared by the emitters ----
// Signed decimal with a sign position: " 5", " 0", "-5".
QString NumText(int64_t value);
// The text without leading and trailing blanks; tabs and other characters stay.
QString TrimBlanks(const QString& text);
// Text placed between double quotes in the generated C: the characters keep their value, but
// quotes, backslashes, a question mark after another and control characters are escaped, so that
// a comment or a file name can never end the string early or add code.
QString CStringBody(const QString& text);
// The compile mode word of the sheet (comment of row 1, column 0, without its outer blanks).
QString CompileModeWord();
// The sheet is divided into program areas (row 0, column 0 is a separator).
bool SheetHasAreas();
// Area name from a separator title "(" name ")"; empty when the title gives none.
QString AreaNameOf(const QString& title);
// The model folder "c:\Ladrix40\Vostek\" + PlcType, resolved.
QString ModelFolder();
bool IsPanelModel();

// Numbered output files while a generation runs (1 to 5).
void WriteLine(int16_t fileNo, const QString& line);
// A line already in the file's code page.
void WriteLineBytes(int16_t fileNo, QByteArrayView bytes);

} // namespace B_Compiler
