// Generated C for a sheet using every instruction of the catalogue compiles with the H8 cross
// compiler against the runtime headers of the installed model folders.
#include "tests/compiler/compiler_fixture.h"
#include "tests/support/skips.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace compilertest;

namespace {

const char* const kModels[] = {"KR470A", "KR470Ax1", "KR470AUC", "RCQ900", "QKR303", "JB700",
                               "KR480x1", "KR480x2", "KR310", "MT640", "MT560", "ZELTON"};

class H8CompileTest : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        // Every case compiles through this path, so without the cross compiler on PATH the whole
        // fixture is skipped, not failed.
        gcc = QStandardPaths::findExecutable(QStringLiteral("h8300-hms-gcc"));
        if (gcc.isEmpty())
            SKIP_CASE(NotInstalled) << "h8300-hms-gcc (gcc-h8300-hms)";
    }

    // The installed headers of `model` under the names the generated files include.
    void installHeaders(const QString& model)
    {
        // Source folder of the installed model files; the trailing slash lets each header name be
        // appended directly.
        const QString from = testsupport::distDir() + QStringLiteral("/Vostek/") + model + QLatin1Char('/');
        // Installed name, then the name it gets in the model folder; DefVar.h is written as
        // defvar.h, which a case-sensitive file system needs for the lower-case include to
        // resolve.
        const std::pair<const char*, const char*> headers[] = {
            {"DefVar.h", "defvar.h"}, {"defplc.h", "defplc.h"}, {"ptypeplc.h", "ptypeplc.h"}};
        for (const auto& [name, as] : headers) {
            // QFile::copy does not overwrite an existing file, so a header left by an earlier
            // model is removed first or the copy would fail.
            QFile::remove(modelDir() + QLatin1Char('/') + QLatin1String(as));
            ASSERT_TRUE(QFile::copy(from + QLatin1String(name), modelDir() + QLatin1Char('/') + QLatin1String(as)))
                << (from + QLatin1String(name)).toStdString();
        }
    }

    // Compiles one generated file; empty when it compiled, else the compiler's messages.
    QString compile(const QString& file)
    {
        QProcess p;
        p.setWorkingDirectory(modelDir());
        // -Werror turns any warning into a failure, and -Werror-implicit-function-declaration
        // makes a call without a prototype an error, which UndeclaredCallIsRejected relies on; -I
        // points includes at the copied headers, and -c stops before linking.
        p.start(gcc, {QStringLiteral("-ms"), QStringLiteral("-std=gnu89"), QStringLiteral("-Werror"),
                      QStringLiteral("-Werror-implicit-function-declaration"), QStringLiteral("-I"), modelDir(),
                      QStringLiteral("-c"), file, QStringLiteral("-o"), file + QStringLiteral(".o")});
        // A compiler still running after 60 seconds yields a non-empty message, so the caller's
        // comparison with an empty string fails instead of hanging.
        if (!p.waitForFinished(60000))
            return QStringLiteral("compiler did not finish");
        if (p.exitCode() != 0)
            return QString::fromLocal8Bit(p.readAllStandardError());
        return QString();
    }

    // Every contact and coil of the catalogue, with inline and runtime-call forms of the word
    // instructions.
    void drawEveryInstruction()
    {
        putSeparator(0, QStringLiteral("(Main)"));
        // r is the next free row; every rung advances it, so no two rungs share a row and the Sub
        // separator lands after the last one.
        int r = 1;
        const char* const bitContacts[] = {"I", "Q", "M", "B", "T", "C", "SM", "POS", "TunePOS", "AL"};
        for (const char* code : bitContacts) {
            const QString c = QLatin1String(code);
            // For code "T" the row reads "VCC NA:T3 WIRE NC:T17 WIRE BOB:Q1", so each code appears
            // in both contact forms on one rung.
            putRow(r++, QStringLiteral("VCC NA:") + c + QStringLiteral("3 WIRE NC:") + c + QStringLiteral("17 WIRE BOB:Q1"));
        }
        // BIT on a word (inline), on a long word (inline) and on a counter (runtime call).
        const int16_t bitRanges[] = {1, 12, 10};
        for (int16_t t : bitRanges) {
            putRow(r, QStringLiteral("VCC NA:BIT WIRE NC:BIT WIRE BOB:Q2"));
            // Columns 1 and 3 are the two BIT contacts of the row (VCC is column 0, each WIRE a
            // column), so both get the same two parameters.
            for (int c : {1, 3}) {
                putParam(r, c, 0, 1, t, 4);
                putParam(r, c, 1, 102, 15, 0);
            }
            ++r;
        }
        // IF inline and as a call (analog input words have no inline name).
        const int16_t ifRanges[] = {1, 3};
        for (int16_t t : ifRanges) {
            // The IF sits in column 1 and takes three parameters, set just below.
            putRow(r, QStringLiteral("VCC IFF:IF WIRE BOB:Q3"));
            putParam(r, 1, 0, 1, t, 2);
            putParam(r, 1, 1, 103, 4, 0);
            putParam(r, 1, 2, 1, 12, 6);
            ++r;
        }
        putRow(r++, QStringLiteral("VCC NA:I1 WIRE NOTT WIRE NAP WIRE NAN WIRE BOB:M5"));
        // Coils.
        const char* const bitCoils[] = {"Q4", "M6", "B2"};
        for (const char* code : bitCoils)
            putRow(r++, QStringLiteral("VCC NA:I2 WIRE BOB:%1").arg(QLatin1String(code)));
        // Coils sit in column 3, after VCC, the contact and one WIRE; the timer and counter coils
        // each take two parameters there.
        putRow(r, QStringLiteral("VCC NA:I2 WIRE BOB:T7"));
        putParam(r, 3, 0, 104, 1, 0);
        putParam(r++, 3, 1, 1, 0, 150);
        putRow(r, QStringLiteral("VCC NA:I2 WIRE BOB:C8"));
        putParam(r, 3, 0, 106, 2, 0);
        putParam(r++, 3, 1, 1, 1, 20);
        const int16_t movRanges[][2] = {{1, 11}, {12, 0}, {3, 1}}; // inline, inline, call
        for (const auto& t : movRanges) {
            putRow(r, QStringLiteral("VCC NA:I2 WIRE BOB:MOV"));
            putParam(r, 3, 0, 1, t[0], 7);
            putParam(r, 3, 1, 1, t[1], 100000);
            ++r;
        }
        // fmOps and fmDest are read in parallel by index, so the loop bound of 4 must match both
        // lengths.
        const int16_t fmOps[] = {0, 3, 8, 8};
        const int16_t fmDest[] = {1, 10, 1, 4}; // the last one is a call
        for (int i = 0; i < 4; ++i) {
            putRow(r, QStringLiteral("VCC NA:I2 WIRE BOB:FM"));
            putParam(r, 3, 0, 1, fmDest[i], 3);
            putParam(r, 3, 1, 1, 12, 4);
            putParam(r, 3, 2, 109, fmOps[i], 0);
            putParam(r, 3, 3, 1, 0, 3);
            ++r;
        }
        // The comment of a "c" coil is the C statement it runs, so it must compile as written.
        putRow(r, QStringLiteral("VCC NA:I2 WIRE BOB:c"));
        putComment(r++, 3, QStringLiteral("AreaVariabili[9] = 1;"));
        putRow(r, QStringLiteral("VCC NA:I2 WIRE BOB:TX"));
        putParam(r, 3, 0, 142, 0, 0);
        putComment(r++, 3, QStringLiteral("Temp \"high\" ?\?/ \\ */ end"));
        putRow(r, QStringLiteral("VCC NA:I2 WIRE BOB:MBM"));
        putParam(r, 3, 0, 43, 0, 1);
        putParam(r, 3, 1, 144, 1, 0);
        putParam(r, 3, 2, 46, 0, 40001);
        putParam(r++, 3, 3, 1, 1, 12);
        putRow(r, QStringLiteral("VCC NA:I2 WIRE BOB:PID3"));
        putParam(r, 3, 0, 1, 1, 20);
        putParam(r, 3, 1, 1, 1, 21);
        putParam(r++, 3, 2, 1, 9, 0);
        putRow(r, QStringLiteral("VCC NA:I2 WIRE BOB:INPUT"));
        putParam(r, 3, 0, 1, 1, 30);
        putParam(r, 3, 1, 45, 0, 4);
        putComment(r++, 3, QStringLiteral("Set point"));
        // A second section with its own rung, so the generated code holds more than the Main part.
        putSeparator(r, QStringLiteral("(Sub)"));
        putRow(r + 1, QStringLiteral("VCC NA:I1 WIRE BOB:Q9"));
    }

    QString gcc;
};

TEST_F(H8CompileTest, EveryInstructionInEveryModeCompiles)
{
    installHeaders(QStringLiteral("KR470A"));
    drawEveryInstruction();
    // Checking the sheet first makes a later failure point at the generated C rather than at the
    // drawing.
    ASSERT_TRUE(B_Compiler::CheckConnections()) << "the sheet is clean";
    for (const QString& mode : {QString(), QStringLiteral("O-SPEED"), QStringLiteral("O-ROW"), QStringLiteral("O-SEQ")}) {
        // Each mode is written as the comment of row 1, column 0, then Compile regenerates
        // ladder.c for it; the empty string is the pass without a mode word.
        putComment(1, 0, mode);
        ASSERT_TRUE(B_Compiler::Compile());
        EXPECT_EQ(compile(QStringLiteral("ladder.c")), QString()) << "mode " << mode.toStdString();
    }
}

TEST_F(H8CompileTest, PanelFilesCompile)
{
    // The MT560 type makes Compile write ladder1.c to ladder3.c beside ladder.c, and each is
    // compiled on its own.
    usePlcType(QStringLiteral("MT560"));
    installHeaders(QStringLiteral("MT560"));
    drawEveryInstruction();
    ASSERT_TRUE(B_Compiler::Compile());
    for (const char* file : {"ladder.c", "ladder1.c", "ladder2.c", "ladder3.c"})
        EXPECT_EQ(compile(QLatin1String(file)), QString()) << file;
}

TEST_F(H8CompileTest, EveryModelFolderHasTheHeaders)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 NODO NA:M2 WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC NA:I3 CURVA1"));
    // One sheet serves every model; the type and headers change before each Compile, so each
    // ladder.c is built against its own folder.
    for (const char* model : kModels) {
        usePlcType(QLatin1String(model));
        installHeaders(QLatin1String(model));
        ASSERT_TRUE(B_Compiler::Compile()) << model;
        EXPECT_EQ(compile(QStringLiteral("ladder.c")), QString()) << model;

        // A new project's own C file starts from the folder's template and must build as it is.
        const QString folder = testsupport::distDir() + QStringLiteral("/Vostek/") + QLatin1String(model) + QLatin1Char('/');
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Prototypes"))) << model;
        // Removed first because QFile::copy will not replace the copy left by the previous model.
        QFile::remove(modelDir() + QStringLiteral("/fromdefault.c"));
        ASSERT_TRUE(QFile::copy(folder + QStringLiteral("Default"), modelDir() + QStringLiteral("/fromdefault.c"))) << model;
        EXPECT_EQ(compile(QStringLiteral("fromdefault.c")), QString()) << model;
    }
}

// The check has teeth: a call the headers do not declare is an error.
TEST_F(H8CompileTest, UndeclaredCallIsRejected)
{
    installHeaders(QStringLiteral("KR470A"));
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:XYZ1 WIRE BOB:Q1"));
    ASSERT_TRUE(B_Compiler::Compile());
    // XYZ1 is not in the catalogue; the compiler's messages must name XYZna, the call the headers
    // do not declare.
    EXPECT_TRUE(compile(QStringLiteral("ladder.c")).contains(QStringLiteral("XYZna")));
}

} // namespace
