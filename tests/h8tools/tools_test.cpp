// The stand-in H8 tools run as the build runs them: Windows paths under a scratch installation
// root, real inputs, and what they leave behind (objects, listings, maps, images) checked.
#include "platform/shell/moduloapi.h"
#include "tests/support/programtest.h"
#include "tests/support/scopedenv.h"
#include "tests/support/skips.h"
#include "tests/support/tempdir.h"
#include "tests/support/toolroot.h"
#include "tools/h8tools/toolcommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <optional>

namespace {

using testsupport::buildPath;

// The single model installed into each scratch root; every model-folder path below, and the paths
// w() and buildPath give, is built from it.
const QString kModel = QStringLiteral("KR470A");

// Keeps the order of the logged arguments, so the log test can use indexOf to find the value after
// "-o" or "-c".
QStringList qtArgs(const h8tools::Args& args)
{
    QStringList out;
    for (const std::string& a : args)
        out << QString::fromStdString(a);
    return out;
}

// Output of one tool run; exitCode stays -1 when run gives up on a tool that never finished, or
// when the tool crashed, so it never matches an expected 0, 1 or 2.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// gtest builds a new fixture for each test, so every case gets an empty root of its own, and SetUp
// installs into it before the test body runs.
class ToolTest : public testsupport::ProgramTest {
protected:
    // Only kModel is installed, and model(), writeModel(), readModel() and w() all assume this
    // layout.
    void SetUp() override { testsupport::installVostek(root.path(), {kModel}); }

    // Runs an installed tool ("EXE/icch83") with the scratch root; path replaces PATH when given.
    Outcome run(const QString& tool, const QStringList& args, const std::optional<QString>& path = std::nullopt) const
    {
        // The child inherits this process's environment, with LADRIX40_ROOT pointed at the scratch
        // root.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LADRIX40_ROOT"), root.path());
        // The given value replaces PATH whole rather than adding to it; the CannotWork cases pass
        // a folder that is never created, so no cross tool can be found on it.
        if (path)
            env.insert(QStringLiteral("PATH"), *path);
        p.setProcessEnvironment(env);
        // The tool is given relative to the distribution's Vostek folder, so "EXE/icch83" starts
        // distDir() + "/Vostek/EXE/icch83".
        p.start(testsupport::distDir() + QStringLiteral("/Vostek/") + tool, args);
        // After 60 s the case gets a non-fatal failure and an empty Outcome (exit -1, no output),
        // so the caller's own expectations fail too instead of reading stale files.
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << tool.toStdString() << " did not finish";
            return {};
        }
        // Both streams are read only after the process has ended, so the whole output of a
        // finished tool is seen.
        return Outcome{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                       p.readAllStandardError()};
    }

    // An empty name gives the model folder itself, which dosFile uses to list what DOS wrote.
    QString model(const QString& name) const { return root.file(QStringLiteral("Vostek/") + kModel + QLatin1Char('/') + name); }
    void writeModel(const QString& name, const QByteArray& bytes) const
    {
        root.write(QStringLiteral("Vostek/") + kModel + QLatin1Char('/') + name, bytes);
    }
    QByteArray readModel(const QString& name) const { return root.read(QStringLiteral("Vostek/") + kModel + QLatin1Char('/') + name); }
    // The Windows-style path the build passes for a model-folder file. The xlink test expects
    // w("user.r20") to hold c:\Ladrix40\Vostek\<model>\User, ignoring case.
    static QString w(const QString& name) { return buildPath(kModel, name); }

    // Lines of a listing or map (CR LF).
    QStringList linesOf(const QString& name) const
    {
        // A trailing CR LF leaves an empty last element. Lines ended by a lone LF stay joined to
        // the next, so the tools must write CR LF for the line indexes used below to hold.
        return QString::fromLocal8Bit(readModel(name)).split(QStringLiteral("\r\n"));
    }

    // The compiles of the 64 KB model's link: ladder, runtime and user file.
    void compileProgram(const QByteArray& ladder)
    {
        // Each call rewrites the ladder, so one fixture could compile several sheets in turn.
        writeModel(QStringLiteral("Ladder.c"), ladder);
        // QFile::copy does not overwrite, so an Utente.c a test has already written is kept.
        // Otherwise the installed Default becomes the user source.
        QFile::copy(model(QStringLiteral("Default")), model(QStringLiteral("Utente.c")));
        // The command file is the lower-cased source name: "Call" compiles Call.c with call.xcl. A
        // failed ASSERT returns only from this helper, so the caller goes on and its link then
        // reports the problem.
        for (const char* source : {"Ladder", "Call", "User"}) {
            const QString s = QLatin1String(source);
            const Outcome o = run(QStringLiteral("EXE/icch83"), {w(s + QStringLiteral(".c")), QStringLiteral("-f"), w(s.toLower() + QStringLiteral(".xcl"))});
            ASSERT_EQ(o.exitCode, 0) << source << ": " << o.out.toStdString();
        }
    }

    // Scratch installation root shared by the helpers above. It is a member, so it exists before
    // SetUp installs into it.
    testsupport::TempDir root;
};

// Cases that need the real H8 cross compiler, assembler or linker. They are skipped before any
// installation is done when crossToolsInstalled reports false.
class CrossToolTest : public ToolTest {
protected:
    void SetUp() override
    {
        if (!testsupport::crossToolsInstalled())
            SKIP_CASE(NotInstalled) << "the H8 cross tools (gcc-h8300-hms, binutils-h8300-hms)";
        ToolTest::SetUp();
    }
};

// A ladder program as the generation writes it.
QByteArray ladderSource(const QByteArray& body, const QByteArray& functions = QByteArray())
{
    // Lines end in CR LF. Extra functions come before LadderMain, and the body follows its
    // ResetNodi( 0, 1) call. An empty body gives a LadderMain that only resets nodes. The header
    // is included as lower-case "defvar.h", which the first compile case satisfies with a file
    // written as DefVar.h.
    return "/* Funzione da richiamare in modo ciclico */\r\n"
           "#include     \"defvar.h\"\r\n#include     \"defplc.h\"\r\n#include     \"ptypeplc.h\"\r\n"
           "#pragma memory = constseg(OUT_STOP)\r\nconst long TabUsciteInStop[] = { 0x00000000 };\r\n"
           "const char NomePLC[80] = { \".lxpPlant 1A2B\" };\r\n#pragma memory = default\r\n"
           + functions + "void LadderMain  (void)\r\n{\r\n     ResetNodi( 0, 1);\r\n" + body + "}\r\n";
}

// ---------------------------------------------------------------------------------------------
// icch83

struct CompileCase {
    const char* name;
    // Each pair is a file name and its bytes, written before the compile so that it can replace an
    // installed file of the same name.
    std::vector<std::pair<const char*, QByteArray>> files; // written into the model folder
    const char* source;
    const char* listing;   // file the messages go to
    // Expected exit code: 0 for a clean compile, 1 for source errors, 2 when the compile cannot
    // start, as with NoSourceFile.
    int exitCode;
    // True when an object must be left; false requires that no object exist at all, not even the
    // stale one written first.
    bool object;
    const char* message;   // in the messages after the banner; nullptr: no messages at all
};

// Joins the cross-tool fixture with the CompileCase parameters; the instantiation names each case
// by CompileCase::name.
class Icch83 : public CrossToolTest, public ::testing::WithParamInterface<CompileCase> {};

TEST_P(Icch83, CompilesOrListsTheErrors)
{
    const CompileCase& c = GetParam();
    for (const auto& [name, bytes] : c.files)
        writeModel(QLatin1String(name), bytes);
    const QString source = QLatin1String(c.source);
    // The object is named from the source's base name in lower case: "User.c" gives user.r20 and
    // "Missing.c" gives missing.r20.
    const QString object = QFileInfo(source).completeBaseName().toLower() + QStringLiteral(".r20");
    // A stale object written first makes a failing compile prove that it removes the old file
    // instead of merely not writing a new one.
    writeModel(object, "stale object");

    // QProcess starts no shell, so ">" and the listing path reach icch83 as plain arguments. The
    // tool must write the listing itself, which is why stdout is expected to be empty.
    const Outcome o = run(QStringLiteral("EXE/icch83"), {w(source), QStringLiteral("-f"), w(QStringLiteral("ladder.xcl")),
                                                         QStringLiteral(">"), w(QLatin1String(c.listing))});
    EXPECT_EQ(o.exitCode, c.exitCode) << o.err.toStdString();
    EXPECT_TRUE(o.out.isEmpty()) << "the listing went to its file";

    const QStringList lines = linesOf(QLatin1String(c.listing));
    // The listing has the banner at index 0 and the source at index 2, and its messages start at
    // index 7, so a listing needs at least 8 lines to be checked.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("Ladrix40 H8 C compiler"));
    EXPECT_EQ(lines[2], QStringLiteral("Source: ") + w(source));
    // The message lines are joined with LF and trimmed, so a listing with only blank lines after
    // its header equals the empty string in the no-message case.
    const QString messages = lines.mid(7).join(QLatin1Char('\n')).trimmed();
    if (c.message) {
        EXPECT_TRUE(messages.contains(QLatin1String(c.message))) << messages.toStdString();
    } else {
        EXPECT_EQ(messages, QString());
    }

    const QByteArray made = readModel(object);
    if (c.object) {
        ASSERT_GT(made.size(), 2);
        EXPECT_EQ(uint8_t(made[0]), 0x83) << "a COFF object of the H8";
    } else {
        EXPECT_FALSE(QFileInfo::exists(model(object))) << "no object, not even the stale one";
    }
}

// Every include is written in a different case from the file on disk ("Extra.H" for extra.h,
// "MORE.h" for More.h), so this chain compiles only if header lookup ignores case.
const QByteArray kDefVarWithHeader = "#include \"Extra.H\"\r\n";
const QByteArray kExtraHeader = "#include \"MORE.h\"\r\n#define EXTRA 3\r\n";
// EXTRA (3) and MORE (4) are used in the ladder body, so a header that is not found is a compile
// error and not a silent skip.
const QByteArray kMoreHeader = "#define MORE 4\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Icch83,
    ::testing::Values(
        // "defvar.h" finds DefVar.h, which finds extra.h as "Extra.H", which finds More.h as "MORE.h".
        CompileCase{"IncludesFoundWhateverTheirCase",
                    {{"DefVar.h", kDefVarWithHeader}, {"extra.h", kExtraHeader}, {"More.h", kMoreHeader},
                     {"Ladder.c", ladderSource("     AreaVariabili[EXTRA] = MORE;\r\n     if (Ina( 1)) QSet( 1);\r\n")}},
                    "Ladder.c", "laddErr.txt", 0, true, nullptr},
        CompileCase{"ErrorsAfterTheBannerAndNoObject",
                    {{"Ladder.c", ladderSource("     Undeclared = 1;\r\n")}},
                    "Ladder.c", "laddErr.txt", 1, false, "Undeclared"},
        CompileCase{"UserFileErrorsReachItsListing",
                    {{"Utente.c", "void UserInit(void)\r\n{\r\n    return 5\r\n}\r\n"}},
                    "User.c", "UserErr.txt", 1, false, "Utente.c:4"},
        CompileCase{"NoSourceFile", {}, "Missing.c", "laddErr.txt", 2, false, "no source file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A header named in another case and reached by climbing above the model folder gets no alias
// outside the compile's own work folder: no link is left behind in the temporary folder, where
// a later compile would have taken a stranger's file of that name for the header.
TEST_F(CrossToolTest, AnIncludeClimbingOutOfTheWorkFolderLeavesNothingBehind)
{
    // TMPDIR points the tool's temporary files into a folder the test can list afterwards, and
    // clearing the command log keeps the tool from holding on to its work folder for the log.
    const QString kept = root.file(QStringLiteral("kept"));
    QDir().mkpath(kept);
    const testsupport::ScopedEnv tmp("TMPDIR", kept);
    const testsupport::ScopedEnv logging(h8tools::kCommandLogSetting, std::nullopt);
    // From the model folder Vostek/<model>, "../../outside.h" climbs to the root, where Outside.h
    // is written with a different case. The compile is expected to fail with exit 1 and to name
    // the header in its listing.
    root.write(QStringLiteral("Outside.h"), "#define OUTSIDE 1\r\n");
    writeModel(QStringLiteral("Ladder.c"), "#include \"../../outside.h\"\r\n" + ladderSource("     if (Ina( 1)) QSet( 1);\r\n"));
    const Outcome o = run(QStringLiteral("EXE/icch83"), {w(QStringLiteral("Ladder.c")), QStringLiteral("-f"), w(QStringLiteral("ladder.xcl")),
                                                        QStringLiteral(">"), w(QStringLiteral("laddErr.txt"))});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(QString::fromLocal8Bit(readModel(QStringLiteral("laddErr.txt"))).contains(QLatin1String("outside.h")));
    // Hidden and system entries are listed too, so a dot-named link or a broken symlink left in
    // the folder would also fail the case.
    EXPECT_EQ(QDir(kept).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList());
}

// ---------------------------------------------------------------------------------------------
// xlink

// The image header and entry table at the program area's start (0x10000 in the 64 KB layout).
uint32_t entryAddress(const QByteArray& ladderBin, int entry)
{
    // Entries follow an 8-byte header and are 4-byte big-endian: entry 1 sits at offset 12, and
    // bytes 00 01 02 34 give 0x00010234. The caller must supply at least at + 4 bytes; the xlink
    // test asserts more than 28.
    const int at = 8 + 4 * entry;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | uint8_t(ladderBin[at + i]);
    return v;
}

TEST_F(CrossToolTest, XlinkLinksTheModelFolderAndTheSheetsOwnEntriesWin)
{
    // The sheet has LadderInit but no LadderInterrupt1: the runtime's default fills in.
    compileProgram(ladderSource("     if (Ina( 1)) QSet( 1);\r\n", "void LadderInit  (void)\r\n{\r\n     ResetNodi( 1, 1);\r\n}\r\n"));
    // An old image is written first, so the S0 check below proves that the link replaced it.
    writeModel(QStringLiteral("PLC.a20"), "old image");
    const Outcome o = run(QStringLiteral("EXE/xlink"), {QStringLiteral("-f"), w(QStringLiteral("link64.xcl"))});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_FALSE(QString::fromLocal8Bit(readModel(QStringLiteral("ladder.map"))).contains(QLatin1String("Error["), Qt::CaseInsensitive));
    ASSERT_TRUE(readModel(QStringLiteral("PLC.a20")).startsWith("S0"));

    // hexbin2 takes input, output, "M", start, end and "2", with hex addresses. The program area
    // is 10000-1FFFF and the firmware area 1000-FFFF.
    ASSERT_EQ(run(QStringLiteral("EXE/hexbin2"), {w(QStringLiteral("PLC.a20")), w(QStringLiteral("Ladder.bin")), QStringLiteral("M"),
                                                 QStringLiteral("10000"), QStringLiteral("1FFFF"), QStringLiteral("2")})
                  .exitCode,
              0);
    ASSERT_EQ(run(QStringLiteral("EXE/hexbin2"), {w(QStringLiteral("PLC.a20")), w(QStringLiteral("Firmware.bin")), QStringLiteral("M"),
                                                 QStringLiteral("1000"), QStringLiteral("FFFF"), QStringLiteral("2")})
                  .exitCode,
              0);
    const QByteArray program = readModel(QStringLiteral("Ladder.bin"));
    const QByteArray firmware = readModel(QStringLiteral("Firmware.bin"));
    ASSERT_GT(program.size(), 8 + 4 * 5);
    EXPECT_EQ(program.left(8), QByteArray(8, '\0')) << "room for the image header";
    EXPECT_EQ(firmware.left(8), QByteArray(8, '\0'));
    // The end address is excluded, so 1000-FFFF spans 0xFFFF - 0x1000 = 0xEFFF bytes. The output
    // ends at the highest byte held, so a full size means data reaches 0xFFFE.
    EXPECT_EQ(firmware.size(), 0xEFFF) << "the firmware area filled to its end, less the converter's end byte";
    EXPECT_EQ(uint8_t(firmware.back()), 0xFF);
    // Entries at or above 0x10000 point into the program area; below it they point into the
    // firmware. Entry 2 is not checked.
    EXPECT_GE(entryAddress(program, 0), 0x10000u) << "LadderInit: the sheet's own";
    EXPECT_LT(entryAddress(program, 1), 0x10000u) << "LadderInterrupt1: the runtime's default";
    EXPECT_GE(entryAddress(program, 3), 0x10000u) << "LadderMain: the sheet's own";
}

TEST_F(CrossToolTest, XlinkMapNamesMissingObjectsAndUndefinedSymbolsAsTheCommandFileDoes)
{
    // Missing() is declared nowhere, so the link must fail on an undefined symbol coming from
    // ladder.r20.
    compileProgram(ladderSource("     Missing();\r\n"));
    writeModel(QStringLiteral("PLC.a20"), "old image");
    Outcome o = run(QStringLiteral("EXE/xlink"), {QStringLiteral("-f"), w(QStringLiteral("link64.xcl"))});
    EXPECT_EQ(o.exitCode, 1);
    // Exactly one "Error[" line is expected: the undefined symbol, reported with the object that
    // needs it.
    QStringList errors = linesOf(QStringLiteral("ladder.map")).filter(QStringLiteral("Error["));
    ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Error[ld]: ") + w(QStringLiteral("ladder.r20")))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QLatin1String("Missing")));
    // A failed link removes the image it replaces, so nothing stale survives.
    EXPECT_FALSE(QFileInfo::exists(model(QStringLiteral("PLC.a20")))) << "no image, not even the old one";

    // The user file did not compile: its object is missing, named as the command file names it,
    // which is how the build tells an error of the user file.
    QFile::remove(model(QStringLiteral("user.r20")));
    o = run(QStringLiteral("EXE/xlink"), {QStringLiteral("-f"), w(QStringLiteral("link64.xcl"))});
    EXPECT_EQ(o.exitCode, 1);
    errors = linesOf(QStringLiteral("ladder.map")).filter(QStringLiteral("Error["));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Error[ld]: cannot find the object ") + w(QStringLiteral("user.r20")));
    // Case is ignored, since w() and the command file may spell the same folder differently.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("c:\\Ladrix40\\Vostek\\") + kModel + QStringLiteral("\\User"), Qt::CaseInsensitive));
}

// ---------------------------------------------------------------------------------------------
// The command log

// With the log set, the compiles and the link leave the cross tools' commands and their work
// folders, and those commands alone, run again, make the same image.
TEST_F(CrossToolTest, LoggedCommandsRunAgainToTheSameImage)
{
    const QString log = root.file(QStringLiteral("commands.log"));
    QDir().mkpath(root.file(QStringLiteral("kept")));
    // Filled inside the scope below, so the log and TMPDIR settings are undone before the commands
    // are run again.
    std::vector<h8tools::LoggedCommand> commands;
    {
        const testsupport::ScopedEnv tmp("TMPDIR", root.file(QStringLiteral("kept")));
        const testsupport::ScopedEnv logging(h8tools::kCommandLogSetting, log);
        compileProgram(ladderSource("     if (Ina( 1)) QSet( 1);\r\n"));
        ASSERT_EQ(run(QStringLiteral("EXE/xlink"), {QStringLiteral("-f"), w(QStringLiteral("link64.xcl"))}).exitCode, 0);
        commands = h8tools::readCommandLog(log.toStdString());
    }
    QStringList programs;
    for (const h8tools::LoggedCommand& c : commands)
        programs << QFileInfo(QString::fromStdString(c.program)).fileName();
    // Three compiles (ladder, runtime, user), the link and the conversion to the image, each
    // logged once and in this order. The size is asserted after the list so that a mismatch prints
    // the list first.
    EXPECT_EQ(programs, QStringList({QStringLiteral("h8300-hms-gcc"), QStringLiteral("h8300-hms-gcc"), QStringLiteral("h8300-hms-gcc"),
                                     QStringLiteral("h8300-hms-ld"), QStringLiteral("h8300-hms-objcopy")}));
    ASSERT_EQ(commands.size(), 5u);

    // The outputs of the first run are gone; the second makes them again, the objects as the
    // compiles left them beside their sources (the link reads those) and the same image.
    for (const h8tools::LoggedCommand& c : commands) {
        const QStringList args = qtArgs(c.args);
        const qsizetype o = args.indexOf(QStringLiteral("-o"));
        const QString made = o >= 0 ? args[o + 1] : args.last();
        ASSERT_TRUE(QFile::remove(QDir(QString::fromStdString(c.workDir)).absoluteFilePath(made))) << made.toStdString();
    }
    // The commands run again in the logged order, so objects exist before the link reads them and
    // the link's output exists before objcopy.
    for (const h8tools::LoggedCommand& c : commands) {
        const QStringList args = qtArgs(c.args);
        ASSERT_EQ(h8tools::run(c.program, c.args, c.workDir).exitCode, 0) << args.join(QLatin1Char(' ')).toStdString();
        // Only compiles carry "-c" followed by the source, and only their objects are compared
        // with the model folder's copy; the link and objcopy are checked through the final image.
        const qsizetype source = args.indexOf(QStringLiteral("-c"));
        if (source < 0)
            continue;
        QFile object(args[args.indexOf(QStringLiteral("-o")) + 1]);
        ASSERT_TRUE(object.open(QIODevice::ReadOnly));
        // Alike but for the time stamp in the COFF header.
        const auto undated = [](QByteArray bytes) { return bytes.size() < 8 ? bytes : bytes.replace(4, 4, QByteArray(4, '\0')); };
        // The model folder's copy is named from the source the same way icch83 names it: "-c
        // .../Ladder.c" is compared with ladder.r20.
        EXPECT_EQ(undated(object.readAll()),
                  undated(readModel(QFileInfo(args[source + 1]).completeBaseName().toLower() + QStringLiteral(".r20"))));
    }
    // The last argument of objcopy, the last command, is the image it writes, and it must match
    // PLC.a20 byte for byte.
    QFile again(QString::fromStdString(commands.back().args.back()));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), readModel(QStringLiteral("PLC.a20")));
}

// Without the log a tool logs nothing and leaves no work folder behind.
TEST_F(CrossToolTest, WithoutTheLogNothingIsKept)
{
    const QString kept = root.file(QStringLiteral("kept"));
    QDir().mkpath(kept);
    const testsupport::ScopedEnv tmp("TMPDIR", kept);
    const testsupport::ScopedEnv logging(h8tools::kCommandLogSetting, std::nullopt);
    compileProgram(ladderSource("     if (Ina( 1)) QSet( 1);\r\n"));
    // Unlike the climbing-include case, this listing leaves out system entries.
    EXPECT_EQ(QDir(kept).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST(CommandLog, ABadLineIsRefusedWithItsNumber)
{
    const testsupport::TempDir dir;
    dir.write(QStringLiteral("commands.log"), "[\"/tmp\",\"gcc\",\"-c\"]\n{\"not\":\"a command\"}\n");
    try {
        h8tools::readCommandLog(dir.file(QStringLiteral("commands.log")).toStdString());
        FAIL() << "a bad log was read";
    } catch (const h8tools::Failure& f) {
        EXPECT_EQ(f.code, h8tools::CannotWork);
        EXPECT_NE(f.message.find("line 2"), std::string::npos) << f.message;
    }
}

// ---------------------------------------------------------------------------------------------
// hexbin2

// One S-record of a type (1, 2 or 3) with its address width, count and checksum.
QByteArray record(int type, uint32_t address, const QByteArray& data, int checksumDelta = 0)
{
    // Type 1 uses 2 address bytes, type 2 uses 3 and type 3 uses 4. The count covers address, data
    // and checksum. The checksum is the ones' complement of the sum of count, address and data.
    // Example: record(1, 0x1000, "\x01") sums 04+10+00+01 = 0x15 and gives "S104100001EA". A
    // nonzero checksumDelta spoils the checksum.
    const int addressBytes = type + 1;
    QByteArray body;
    body += char(addressBytes + data.size() + 1);
    for (int i = addressBytes - 1; i >= 0; --i)
        body += char((address >> (8 * i)) & 0xFF);
    body += data;
    uint8_t sum = 0;
    for (char c : body)
        sum = uint8_t(sum + uint8_t(c));
    body += char(uint8_t(~sum + checksumDelta));
    return "S" + QByteArray::number(type) + body.toHex().toUpper() + "\r\n";
}

struct HexCase {
    const char* name;
    QByteArray records;
    const char* start;
    const char* end;
    int exitCode;
    // When set, the exact bytes expected in Ladder.bin. When nullopt, no file may appear, and
    // stderr must be a single line.
    std::optional<QByteArray> image; // nullopt: nothing written
};

// Runs under the plain fixture, so the converter cases need no cross tools.
class Hexbin2 : public ToolTest, public ::testing::WithParamInterface<HexCase> {};

TEST_P(Hexbin2, ConvertsTheRangeOrWritesNothing)
{
    const HexCase& c = GetParam();
    // Every case's records are wrapped in the same fixed S0 header line and end record.
    writeModel(QStringLiteral("PLC.a20"), "S00600004844521B\r\n" + c.records + "S9030000FC\r\n");
    const Outcome o = run(QStringLiteral("EXE/hexbin2"), {w(QStringLiteral("PLC.a20")), w(QStringLiteral("Ladder.bin")), QStringLiteral("M"),
                                                         QLatin1String(c.start), QLatin1String(c.end), QStringLiteral("2")});
    EXPECT_EQ(o.exitCode, c.exitCode) << o.err.toStdString();
    if (c.image) {
        // The contents are compared as hex, so a failure prints readable bytes.
        EXPECT_EQ(readModel(QStringLiteral("Ladder.bin")).toHex(), c.image->toHex());
    } else {
        EXPECT_FALSE(QFileInfo::exists(model(QStringLiteral("Ladder.bin"))));
        EXPECT_EQ(o.err.count('\n'), 1) << "one line: " << o.err.toStdString();
    }
}

// In the continued case, 1000-1005 end up as 01 EE EF 44 05 06, 1006-100F are ten 0xFF holes, and
// 1010 holds 10. The longest line carries 600 hex digits, which is 300 bytes, more than a one-byte
// count can describe. A bad checksum on the second record keeps the good first one out as well. A
// record lying wholly outside the range is refused instead of giving an empty image.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hexbin2,
    ::testing::Values(
        // Holes are 0xFF; data at the end address and beyond, or before the start, stays out.
        HexCase{"HolesAndTheEndAddress",
                record(1, 0x0FFF, "\x11") + record(1, 0x1000, "\x01\x02") + record(1, 0x1004, "\x05")
                    + record(1, 0x1010, "\x99") + record(1, 0x1020, "\x98"),
                "1000", "1010", 0, QByteArray("\x01\x02\xFF\xFF\x05", 5)},
        HexCase{"RecordsOfEveryAddressWidth",
                record(2, 0x200000, "\xAA") + record(3, 0x200002, "\xBB") + record(1, 0x0100, "\xCC"),
                "200000", "2BFFFF", 0, QByteArray("\xAA\xFF\xBB", 3)},
        HexCase{"EndsAtTheHighestByteHeldNotAtTheRangeEnd",
                record(2, 0x10000, QByteArray(4, '\0')) + record(2, 0x1FFFE, "\x7E") + record(2, 0x1FFFF, "\x7F"),
                "10000", "1FFFF", 0, QByteArray(4, '\0') + QByteArray(0xFFFE - 4, char(0xFF)) + "\x7E"},
        // A later record's byte replaces an earlier one's at the same address.
        HexCase{"ALaterRecordWins", record(1, 0x1000, "\x01\x02\x03") + record(1, 0x1001, "\xEE"), "1000", "2000", 0,
                QByteArray("\x01\xEE\x03", 3)},
        // Records that go on where the one before ended, later records inside them, and one that
        // goes on from an earlier record than the last.
        HexCase{"ContinuedRecordsAndLaterOnesInside",
                record(1, 0x1000, "\x01\x02") + record(1, 0x1002, "\x03\x04") + record(1, 0x1004, "\x05")
                    + record(1, 0x1001, "\xEE\xEF") + record(1, 0x1003, "\x44") + record(1, 0x1010, "\x10")
                    + record(1, 0x1005, "\x06"),
                "1000", "2000", 0, QByteArray("\x01\xEE\xEF\x44\x05\x06", 6) + QByteArray(10, char(0xFF)) + "\x10"},
        // Only the part of a record inside the range counts, at both ends.
        HexCase{"ARecordAcrossBothEnds", record(1, 0x0FFE, "\x0E\x0F\x10\x11\x12\x13"), "1000", "1003", 0,
                QByteArray("\x10\x11\x12", 3)},
        // Addresses run on past the top of the 32-bit range from 0.
        HexCase{"AddressesWrapAtTheTop", record(3, 0xFFFFFFFF, "\x5A\xA5\x77"), "0", "10", 0, QByteArray("\xA5\x77", 2)},
        HexCase{"BadChecksum", record(1, 0x1000, "\x01") + record(1, 0x1001, "\x02", 1), "1000", "2000", 1, std::nullopt},
        HexCase{"ALineLongerThanAnyRecord", "S1" + QByteArray(600, 'F') + "\r\n", "1000", "2000", 1, std::nullopt},
        HexCase{"BadDigits", QByteArray("S1051000GG0000\r\n"), "1000", "2000", 1, std::nullopt},
        HexCase{"NoDataInTheRange", record(1, 0x3000, "\x01"), "1000", "2000", 1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// ah8 with the 32-bit linker's placement line

TEST_F(CrossToolTest, Ah8TurnsDcLinesIntoTheirBytes)
{
    // Byte, word and long constants, a lower-case directive, a .byte line, quoted characters and
    // H-suffixed hex. Words and longs come out big-endian: 320 gives 01 40.
    writeModel(QStringLiteral("messaggi.s20"), "; message table\r\n"
                                              "Tab:\tDC.B\t1, 2, 'AB', 0FFH ; first\r\n"
                                              "\tDC.W\t 0x1234, 320\r\n"
                                              "\tDC.L\t12345678H\r\n"
                                              "Name\tdc.b\t\"x\"\r\n"
                                              "\t.byte\t9\r\n");
    // Outputs named with this absolute, lower-case Windows path land in the root's Vostek/EXE32,
    // which is where the image is read from below.
    const QString exe32 = QStringLiteral("c:\\ladrix40\\vostek\\exe32\\");
    Outcome o = run(QStringLiteral("EXE32/ah8"), {QStringLiteral("-r"), QStringLiteral("-v0"), w(QStringLiteral("messaggi.s20")),
                                                  QStringLiteral("-o"), exe32 + QStringLiteral("messaggi.r37")});
    ASSERT_EQ(o.exitCode, 0) << o.out.toStdString() << o.err.toStdString();
    // The object is named without its extension, as the build's line names it.
    o = run(QStringLiteral("EXE32/xlink"), {exe32 + QStringLiteral("messaggi"), QStringLiteral("-ch8"),
                                            QStringLiteral("-Z(CODE)CODE_LADDER=200100-2DFFFF"), QStringLiteral("-o"),
                                            exe32 + QStringLiteral("messaggi.A20")});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    // The placement puts CODE_LADDER at 200100, and the conversion starts there too, so the
    // image's first byte is the table's first.
    o = run(QStringLiteral("EXE32/hexbin2"), {exe32 + QStringLiteral("messaggi.A20"), exe32 + QStringLiteral("messaggi.bin"),
                                              QStringLiteral("M"), QStringLiteral("200100"), QStringLiteral("25FFFF"), QStringLiteral("2")});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QByteArray bytes = root.read(QStringLiteral("Vostek/EXE32/messaggi.bin"));
    // 01 02, then 41 42 for 'AB', then FF; next 12 34 01 40 for the words; 12 34 56 78 for the
    // long; 78 for "x"; and 09 for .byte 9.
    EXPECT_EQ(bytes.left(15).toHex(' '), QByteArray("01 02 41 42 ff 12 34 01 40 12 34 56 78 78 09"));
}

TEST_F(CrossToolTest, Ah8NamesTheSourceLineOfAnError)
{
    // Only the third line, "DC.W 4, )", is malformed, so the error must carry the source path
    // followed by ":3:".
    writeModel(QStringLiteral("messaggi.s20"), "Tab:\tDC.B\t1, 2\r\n\tDC.B\t'A', 3\r\n\tDC.W\t4, )\r\n");
    const Outcome o = run(QStringLiteral("EXE32/ah8"), {w(QStringLiteral("messaggi.s20")), QStringLiteral("-o"),
                                                        QStringLiteral("c:\\ladrix40\\vostek\\exe32\\messaggi.r37")});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.out.contains((w(QStringLiteral("messaggi.s20")) + QStringLiteral(":3:")).toLocal8Bit())) << o.out.toStdString();
    // No object is left behind after an assembly error.
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("Vostek/EXE32/messaggi.r37"))));
}

// ---------------------------------------------------------------------------------------------
// What no tool can work without: exit 2 and one line saying why.

struct CannotWorkCase {
    const char* name;
    const char* tool;
    QStringList args;
    // When true, the run gets a PATH that leads nowhere, so the H8 cross tools cannot be found.
    bool noCrossTools; // PATH without the H8 cross tools
    const char* says;
};

// Derives from the plain fixture, so these cases also run where the cross tools are missing. The
// cases that keep PATH therefore expect failures the tools report whatever PATH holds.
class CannotWork : public ToolTest, public ::testing::WithParamInterface<CannotWorkCase> {};

TEST_P(CannotWork, ExitsWithTwoAndOneLine)
{
    const CannotWorkCase& c = GetParam();
    // Both inputs exist, so each failure comes from the arguments, the PATH or a named file that
    // is absent. in.a20 holds a single record, with no header or end record.
    writeModel(QStringLiteral("Ladder.c"), ladderSource(""));
    writeModel(QStringLiteral("in.a20"), record(1, 0x1000, "\x01"));
    const Outcome o = run(QLatin1String(c.tool), c.args,
                          c.noCrossTools ? std::optional<QString>(root.file(QStringLiteral("nothing"))) : std::nullopt);
    EXPECT_EQ(o.exitCode, 2);
    // Exactly one newline is allowed on stderr: the reason, on a single line.
    EXPECT_EQ(o.err.count('\n'), 1) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(c.says)) << o.err.toStdString();
}

// buildPath gives the same paths as w(). The DosBox case passes DOS-style paths, and its
// configuration file is never written.
INSTANTIATE_TEST_SUITE_P(
    Cases, CannotWork,
    ::testing::Values(
        CannotWorkCase{"NoCrossCompiler", "EXE/icch83",
                       {buildPath(kModel, QStringLiteral("Ladder.c")), QStringLiteral("-f"), buildPath(kModel, QStringLiteral("ladder.xcl"))},
                       true, "h8300-hms-gcc is not installed"},
        CannotWorkCase{"CompilerWithoutCommandFile", "EXE/icch83", {buildPath(kModel, QStringLiteral("Ladder.c"))}, false, "usage"},
        CannotWorkCase{"MissingCommandFile", "EXE/icch83",
                       {buildPath(kModel, QStringLiteral("Ladder.c")), QStringLiteral("-f"), buildPath(kModel, QStringLiteral("none.xcl"))},
                       false, "cannot read the command file"},
        CannotWorkCase{"NoCrossLinker", "EXE/xlink", {QStringLiteral("-f"), buildPath(kModel, QStringLiteral("link64.xcl"))}, true,
                       "is not installed"},
        CannotWorkCase{"LinkWithoutOutput", "EXE/xlink", {buildPath(kModel, QStringLiteral("call.r20")), QStringLiteral("-T"),
                                                          buildPath(kModel, QStringLiteral("link64.ld"))},
                       false, "no output file"},
        CannotWorkCase{"ConverterArguments", "EXE/hexbin2", {buildPath(kModel, QStringLiteral("in.a20")), QStringLiteral("out.bin")},
                       false, "usage"},
        CannotWorkCase{"ConverterWithoutInput", "EXE/hexbin2",
                       {buildPath(kModel, QStringLiteral("none.a20")), buildPath(kModel, QStringLiteral("o.bin")), QStringLiteral("M"),
                        QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("2")},
                       false, "cannot read"},
        CannotWorkCase{"NoCrossAssembler", "EXE32/ah8",
                       {buildPath(kModel, QStringLiteral("Ladder.c")), QStringLiteral("-o"), buildPath(kModel, QStringLiteral("m.r37"))},
                       true, "h8300-hms-as is not installed"},
        CannotWorkCase{"DosBoxWithoutConfiguration", "EXE/DosBox",
                       {QStringLiteral("-conf"), QStringLiteral("C:\\Ladrix40\\Vostek\\EXE\\none.conf"), QStringLiteral("-c"),
                        QStringLiteral("C:\\KR470A\\compile.bat")},
                       false, "no configuration file"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// DosBox

class DosBoxTest : public ToolTest {
protected:
    void SetUp() override
    {
        // Skipped when no dosbox executable is on PATH, before installing.
        if (QStandardPaths::findExecutable(QStringLiteral("dosbox")).isEmpty())
            SKIP_CASE(NotInstalled) << "dosbox";
        ToolTest::SetUp();
    }
    Outcome runBatch(const QString& batch)
    {
        return run(QStringLiteral("EXE/DosBox"), {QStringLiteral("-conf"), QStringLiteral("C:\\Ladrix40\\Vostek\\EXE\\dosbox.conf"),
                                                 QStringLiteral("-c"), batch, QStringLiteral("-noconsole")});
    }
    // A file DOS wrote (in capitals) under any spelling.
    QByteArray dosFile(const QString& name) const
    {
        // The first entry that matches while ignoring case is read. An empty array means no such
        // file, and an empty file gives the same result.
        const QDir dir(model(QString()));
        for (const QString& entry : dir.entryList(QDir::Files))
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return readModel(entry);
        return QByteArray();
    }
};

TEST_F(DosBoxTest, RunsABatchWithoutAScreen)
{
    // The batch ends with exit so that the session returns once it is done.
    writeModel(QStringLiteral("test.bat"), "echo done > C:\\KR470A\\DONE.TXT\r\nexit\r\n");
    const Outcome o = runBatch(QStringLiteral("C:\\KR470A\\test.bat"));
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(dosFile(QStringLiteral("done.txt")).startsWith("done"));
}

// The build's own DOSBox line, through the wait that hides DOSBox windows (DOSBox has none here).
TEST_F(DosBoxTest, TheShippedCompileBatchSaysThereIsNoDosBuild)
{
    // ShellWaitHidden starts DosBox from this process and not through run(), so the root setting
    // goes into this process's own environment for the whole case.
    testsupport::ScopedEnv rootSetting("LADRIX40_ROOT", root.path());
    ModuloAPI::ShellWaitHidden({QStringLiteral("c:\\Ladrix40\\Vostek\\EXE\\DosBox.exe"),
                                {QStringLiteral("-conf"), QStringLiteral("C:\\Ladrix40\\Vostek\\EXE\\dosbox.conf"), QStringLiteral("-c"),
                                 QStringLiteral("C:\\") + kModel + QStringLiteral("\\compile.bat"), QStringLiteral("-noconsole")}},
                               ModuloAPI::vbHide);
    const QByteArray map = dosFile(QStringLiteral("ladder.map"));
    // The shipped batch leaves a map with exactly one error line, which says there is no DOS
    // build, and leaves no image.
    EXPECT_EQ(map.count("Error["), 1) << map.toStdString();
    EXPECT_TRUE(map.contains("no DOS build"));
    EXPECT_TRUE(dosFile(QStringLiteral("ladder.bin")).isEmpty()) << "no image";
}

} // namespace
