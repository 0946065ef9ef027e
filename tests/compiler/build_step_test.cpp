// The build step over fixture tools that leave prepared outputs: the command lines the tools get,
// the images and copies the build makes of what they left, the map scan and every ending.
#include "tests/compiler/build_fixture.h"

#include "compiler/image_files.h"
#include "platform/comm/imageheadermask.h"
#include "tests/support/scopedenv.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>

using namespace compilertest;

namespace {

// Every tool: logs "FOLDER/tool arguments" and runs the test's action for it, if any.
const QByteArray kFakeTool = "#!/bin/sh\n"
                             "tool=$(basename \"$0\")\n"
                             "dir=$(basename \"$(dirname \"$0\")\")\n"
                             "printf '%s\\n' \"$dir/$tool $*\" >> \"$LADRIX40_ROOT/run.log\"\n"
                             "action=\"$LADRIX40_ROOT/fake/$dir-$tool.sh\"\n"
                             "if [ -f \"$action\" ]; then . \"$action\"; fi\n"
                             "exit 0\n";

QByteArray bytesOf(qsizetype n, int v)
{
    return QByteArray(n, char(v));
}

// An image as the converter leaves it: 8 bytes of room for the header, then the contents.
QByteArray image(qsizetype n, int v)
{
    // For n = 0x400 and v = 0x50 this gives 8 zero bytes and then 0x3F8 bytes of 0x50, so n counts
    // the whole file, header room included.
    return bytesOf(8, 0) + bytesOf(n - 8, v);
}

// Row 1 as drawn, and what its compile ends in: a stop at the cell in column with text 2023 naming
// stopDetail, or (stopDetail empty) a build whose C holds line.
struct TextCase {
    const char* name;
    std::function<void()> draw;
    // The column of row 1 named in the stop prompt: in these rows 1 is the contact cell and 3 the
    // coil cell.
    int column;
    QString stopDetail;
    // A text that some line of ladder.c must contain when the compile builds; unused when a stop
    // is expected.
    QString line;
};

// Installs one shell script under every tool name the build calls. Each tool only appends its run
// to run.log and sources the test's action script. Tests steer a tool by writing
// fake/<FOLDER>-<tool>.sh, and they decide what the converters leave by adding files to fake/out
// or removing them.
class FakeToolTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        // EXE holds the tools of the program build and DosBox; EXE32 holds the tools the panel
        // tests run for the message table.
        for (const char* tool : {"EXE/icch83", "EXE/xlink", "EXE/hexbin2", "EXE/DosBox", "EXE32/ah8", "EXE32/xlink", "EXE32/hexbin2"})
            installTool(QLatin1String(tool));
        // Vostek/Comm is where the checks look for the build's copies, such as Prg0.bin to
        // Prg5.bin, so it exists before the first build.
        QDir().mkpath(root.file(QStringLiteral("Vostek/Comm")));
        prepareModel();
    }

    void installTool(const QString& name)
    {
        // Owner read, write and execute, so the script runs as a tool. Installing again puts back
        // a tool a case removed, as the endings test does for xlink.
        root.write(QStringLiteral("Vostek/") + name, kFakeTool);
        QFile::setPermissions(root.file(QStringLiteral("Vostek/") + name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The model folder's installation data and what the tools will leave.
    void prepareModel(qsizetype ladder = 0x400, qsizetype firmware = 0xEFFF)
    {
        // The kernel image the memory image starts with: 0x80 bytes in all, header room included,
        // of 0x4B.
        root.write(QStringLiteral("Vostek/") + core::settings().PlcType + QStringLiteral("/kernepro.bin"), image(0x80, 0x4B));
        // Link64.xcl is written only for compiler types not starting with H8-2148. The panels,
        // which use H8-2148, therefore link with link.xcl.
        if (!core::model().CompilerType.startsWith(QLatin1String("H8-2148")))
            root.write(QStringLiteral("Vostek/") + core::settings().PlcType + QStringLiteral("/Link64.xcl"), "-f\r\n");
        // Each layout's firmware is prepared one byte shorter than the range hexbin2 gets for it:
        // 0xEFFF bytes against 1000..FFFF, which is 0xF000 bytes. A firmware of exactly 0xF000
        // bytes is refused, as the image checks show.
        prepared(QStringLiteral("Ladder.bin"), image(ladder, 0x50));
        prepared(QStringLiteral("Firmware.bin"), image(firmware, 0x46));
        prepared(QStringLiteral("FirmLadd.bin"), image(0x1F000, 0x33));
        // The default link leaves a clean map and a PLC.a20 for the converters; tests replace this
        // action to put errors in the map or to leave no map.
        action("EXE-xlink", "printf 'Linker\\r\\nLinked without errors.\\r\\n' > \"$M/ladder.map\"\nprintf 'S0' > \"$M/PLC.a20\"\n");
        // hexbin2 runs once for each image. Its second argument, the output path, picks which
        // prepared file is copied into the model folder, and an output removed with unprepared
        // stays missing.
        action("EXE-hexbin2", "case \"$2\" in\n"
                              "*Ladder.bin) [ -f \"$F/Ladder.bin\" ] && cp \"$F/Ladder.bin\" \"$M/Ladder.bin\";;\n"
                              "*Firmware.bin) [ -f \"$F/Firmware.bin\" ] && cp \"$F/Firmware.bin\" \"$M/Firmware.bin\";;\n"
                              "*FirmLadd.bin) [ -f \"$F/FirmLadd.bin\" ] && cp \"$F/FirmLadd.bin\" \"$M/FirmLadd.bin\";;\n"
                              "esac\n");
    }

    void prepared(const QString& name, const QByteArray& bytes) { root.write(QStringLiteral("fake/out/") + name, bytes); }
    // The converter then leaves that image out, because its action copies only files that exist.
    void unprepared(const QString& name) { QFile::remove(root.file(QStringLiteral("fake/out/") + name)); }

    // The shell lines a tool runs; $M is the model folder, $F the prepared outputs, $X EXE32.
    void action(const char* tool, const QByteArray& script)
    {
        // The fake tool sources the action with ".", so these variables are in scope for the
        // script. Single quotes keep a temporary root containing blanks in one word.
        const QByteArray head = "M='" + modelDir().toLocal8Bit() + "'\nF='" + root.file(QStringLiteral("fake/out")).toLocal8Bit()
            + "'\nX='" + root.file(QStringLiteral("Vostek/EXE32")).toLocal8Bit() + "'\n";
        root.write(QStringLiteral("fake/") + QLatin1String(tool) + QStringLiteral(".sh"), head + script);
    }

    // Returns the logged runs in order, one "FOLDER/tool arguments" per entry. The trailing
    // newline is chopped so the split ends with no empty entry, and a missing log gives an empty
    // list rather than one empty string.
    QStringList runs() const
    {
        QString log = QString::fromLocal8Bit(root.read(QStringLiteral("run.log")));
        if (log.endsWith(QLatin1Char('\n')))
            log.chop(1);
        return log.isEmpty() ? QStringList() : log.split(QLatin1Char('\n'));
    }
    // Cleared between builds so that runs() counts only the tools of the next build.
    void clearRuns() const { QFile::remove(root.file(QStringLiteral("run.log"))); }

    // A fresh sheet with a Main area, drawn by draw, through the compile command; the box of a
    // stop, when one is expected, is answered with OK.
    bool compileDrawn(const std::function<void()>& draw, bool stops)
    {
        // Resets the variable sheet and removes the last compile's C, so the check that no
        // ladder.c exists after a stop sees only this compile.
        core::InizializzaFoglioVariabili();
        QFile::remove(modelDir() + QStringLiteral("/ladder.c"));
        clearRuns();
        // Cleared so the result line checked afterwards belongs to this compile.
        status.shown.clear();
        // Row 0 is the Main separator; draw fills row 1.
        putSeparator(0, QStringLiteral("(Main)"));
        draw();
        // The OK answer is queued before the compile, so the stop's box is answered. A compile
        // that builds gets no answer queued, and a box nobody asked for is listed by
        // dialogs->unexpected().
        if (stops)
            dialogs->answerMsgBox(dialogs::vbOK);
        // Runs the whole compile, from generating the C through the tools, and returns whether it
        // built.
        return B_Compiler::CompileCommand();
    }

    // What compileDrawn ended in: built, with `line` in the C and no box; or stopped with the one
    // box `stop`, no C, no tool run and nothing built.
    void expectCompiled(bool built, size_t boxesBefore, const QString& stop, const QString& line)
    {
        if (stop.isEmpty()) {
            EXPECT_TRUE(built);
            EXPECT_EQ(boxes().size(), boxesBefore);
            // A build that finished puts T(33) at the start of the status line, as the result-line
            // test shows in full.
            EXPECT_TRUE(status.shown.startsWith(T(33))) << status.shown.toStdString();
            // The wanted line may stand anywhere in ladder.c; on failure the whole file is
            // printed.
            const QStringList lines = modelLines(QStringLiteral("ladder.c"));
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(line); }))
                << lines.join(QLatin1Char('\n')).toStdString();
            return;
        }
        EXPECT_FALSE(built);
        ASSERT_EQ(boxes().size(), boxesBefore + 1);
        // The stop box carries kTitle as its title, where failures of the tools carry T(2).
        EXPECT_EQ(boxes().back(), std::make_pair(stop, kTitle));
        EXPECT_FALSE(modelExists(QStringLiteral("ladder.c")));
        // A stop comes before any tool, so the run log stays empty.
        EXPECT_TRUE(runs().isEmpty());
        EXPECT_FALSE(status.shown.startsWith(T(33))) << status.shown.toStdString();
        EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    }

    // Each case drawn and compiled in turn; no box comes that the cases do not ask for.
    template <size_t N>
    void expectEachShownOrStopped(const TextCase (&cases)[N])
    {
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Reset so each case starts unbuilt, whatever the case before it left.
            core::project().BuildState = core::NotBuilt;
            const size_t before = boxes().size();
            const bool built = compileDrawn(c.draw, !c.stopDetail.isEmpty());
            // Every TextCase stop is the prompt for row 1 at the case's column with text 2023 and
            // the case's detail.
            expectCompiled(built, before, c.stopDetail.isEmpty() ? QString() : stopPrompt(1, c.column, 2023, c.stopDetail), c.line);
        }
        EXPECT_TRUE(dialogs->unexpected().empty());
    }

    // The header the build should have written on an image of these bytes.
    static QByteArray withHeader(QByteArray bytes)
    {
        // The parameter is taken by value, so the caller's image stays without a header. The
        // result is what the build should have written, header and untouched contents together.
        ImageFiles::WriteImageHeader(bytes, ImageFiles::WholeFile);
        return bytes;
    }
};

QString d(const char* name)
{
    // The model-folder path as the tools get it on their command lines: for KR470A, d("Call.c")
    // gives c:\Ladrix40\Vostek\KR470A\Call.c.
    return QStringLiteral("c:\\Ladrix40\\Vostek\\") + core::settings().PlcType + QLatin1Char('\\') + QLatin1String(name);
}

// ---- command lines ----

TEST_F(FakeToolTest, SevenRunsOfThe64KbLayout)
{
    // Build alone, over the fixture's KR470A model with 64 KB of flash and Link64.xcl present.
    B_Compiler::Build();
    // Run 1 is the example of the command line, single blanks throughout.
    const QStringList expected{
        QStringLiteral("EXE/icch83 c:\\Ladrix40\\Vostek\\KR470A\\Ladder.c -f c:\\Ladrix40\\Vostek\\KR470A\\ladder.xcl > "
                       "c:\\Ladrix40\\Vostek\\KR470A\\laddErr.txt"),
        QStringLiteral("EXE/icch83 ") + d("Call.c") + QStringLiteral(" -f ") + d("call.xcl"),
        QStringLiteral("EXE/icch83 ") + d("User.c") + QStringLiteral(" -f ") + d("user.xcl") + QStringLiteral(" > ") + d("UserErr.txt"),
        QStringLiteral("EXE/xlink -f ") + d("link64.xcl"),
        QStringLiteral("EXE/hexbin2 ") + d("PLC.a20") + QLatin1Char(' ') + d("Ladder.bin") + QStringLiteral(" M 10000 1FFFF 2"),
        QStringLiteral("EXE/hexbin2 ") + d("PLC.a20") + QLatin1Char(' ') + d("Firmware.bin") + QStringLiteral(" M 1000 FFFF 2"),
        QStringLiteral("EXE/hexbin2 ") + d("PLC.a20") + QLatin1Char(' ') + d("FirmLadd.bin") + QStringLiteral(" M 1000 1FFFF 2"),
    };
    // Seven runs in this order. First come three compiles, and only the one of Call.c has no
    // redirect of its listing. Then the link with link64.xcl. Last come three conversions whose
    // ranges give each image its span: the program 10000..1FFFF, the firmware 1000..FFFF and both
    // together 1000..1FFFF.
    EXPECT_EQ(runs(), expected);
    // Link64.xcl was found, so NoLink64 stays false.
    EXPECT_FALSE(B_Compiler::state().NoLink64);
    EXPECT_EQ(core::project().BuildState, core::Built);
}

TEST_F(FakeToolTest, The32KbLayoutWithoutLink64)
{
    // QKR303 with 32768 bytes of flash and 512 nodes; its firmware is prepared as 0x16FFF bytes
    // for the range 1000..17FFF.
    useModel(QStringLiteral("QKR303"), QStringLiteral("H8-2134"), 32768, 512);
    prepareModel(0x400, 0x16FFF);
    // Without Link64.xcl the link takes link.xcl and NoLink64 is set.
    QFile::remove(modelDir() + QStringLiteral("/Link64.xcl"));
    B_Compiler::Build();
    const QStringList r = runs();
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[3], QStringLiteral("EXE/xlink -f ") + d("link.xcl"));
    // In this layout the program range moves to 18000..1FFFF and the firmware range grows to
    // 1000..17FFF.
    EXPECT_TRUE(r[4].endsWith(QLatin1String("Ladder.bin M 18000 1FFFF 2"))) << r[4].toStdString();
    EXPECT_TRUE(r[5].endsWith(QLatin1String("Firmware.bin M 1000 17FFF 2"))) << r[5].toStdString();
    EXPECT_TRUE(r[6].endsWith(QLatin1String("FirmLadd.bin M 1000 1FFFF 2"))) << r[6].toStdString();
    EXPECT_TRUE(B_Compiler::state().NoLink64);
    const QByteArray memo = readModelFile(QStringLiteral("MemoFirmLadd.bin"));
    // 0x1000 bytes before the firmware, 0x17000 of firmware and 0x10000 for the program come to
    // 0x28000 bytes.
    ASSERT_EQ(memo.size(), 0x1000 + 0x17000 + 0x10000);
    // 0x1000 + 0x17000 = 0x18000, the address hexbin2 was given for the program.
    EXPECT_TRUE(memo.mid(0x18000, 0x400) == readModelFile(QStringLiteral("Ladder.bin"))) << "the program area from 0x18000";
}

TEST_F(FakeToolTest, DosBoxIsTheOnlyToolAndTheImagesFollow)
{
    // With NeedsDosBox the whole compile goes through a single DosBox run of the model's
    // compile.bat.
    core::app().NeedsDosBox = true;
    // The DosBox action does the work of every tool inside it: it copies the three images and
    // writes a clean map, this time under the name LADDER.MAP.
    action("EXE-DosBox", "for f in Ladder.bin Firmware.bin FirmLadd.bin; do cp \"$F/$f\" \"$M/$f\"; done\n"
                         "printf 'Linked without errors.\\r\\n' > \"$M/LADDER.MAP\"\n");
    B_Compiler::Build();
    // DosBox gets dosbox.conf and C:\KR470A\compile.bat as its arguments, not the
    // c:\Ladrix40\Vostek paths the separate tools get.
    EXPECT_EQ(runs(), QStringList{QStringLiteral("EXE/DosBox -conf C:\\Ladrix40\\Vostek\\EXE\\dosbox.conf -c C:\\KR470A\\compile.bat -noconsole")});
    EXPECT_EQ(core::project().BuildState, core::Built);
    // The images that come out of DosBox get the same headers as those from the separate tools,
    // and the memory image is still made.
    EXPECT_TRUE(comm(QStringLiteral("Prg1.bin")) == withHeader(image(0x400, 0x50)));
    EXPECT_TRUE(commExists(QStringLiteral("Prg3.bin")));
}

// ---- images and copies ----

TEST_F(FakeToolTest, ImagesAndCopiesOfA64KbBuild)
{
    // A stale Prg2.bin is written first, to show the build replaces it.
    root.write(QStringLiteral("Vostek/Comm/Prg2.bin"), "old");
    B_Compiler::Build();
    // The program and firmware images get their headers both in the model folder and in their Comm
    // copies.
    const QByteArray ladder = withHeader(image(0x400, 0x50));
    const QByteArray firmware = withHeader(image(0xEFFF, 0x46));
    EXPECT_TRUE(readModelFile(QStringLiteral("Ladder.bin")) == ladder);
    EXPECT_TRUE(readModelFile(QStringLiteral("Firmware.bin")) == firmware);
    EXPECT_TRUE(comm(QStringLiteral("Prg1.bin")) == ladder);
    EXPECT_TRUE(comm(QStringLiteral("Prg0.bin")) == firmware);
    EXPECT_TRUE(comm(QStringLiteral("Prg2.bin")) == image(0x1F000, 0x33)) << "a plain copy, no header";
    const QByteArray memo = readModelFile(QStringLiteral("MemoFirmLadd.bin"));
    // The memory image is the kernel, the headed firmware and the headed program laid out for the
    // 64 KB layout.
    EXPECT_TRUE(memo == ImageFiles::FlashImageLayout(image(0x80, 0x4B), firmware, ladder, ImageFiles::kLayout64));
    EXPECT_TRUE(comm(QStringLiteral("Prg3.bin")) == memo);
}

TEST_F(FakeToolTest, NoProgramImageMakesNoMemoryImageAndShowsTheErrors)
{
    // Earlier memory images in both places, to show that a build without a program image removes
    // them rather than keeping them.
    root.write(QStringLiteral("Vostek/KR470A/MemoFirmLadd.bin"), "earlier");
    root.write(QStringLiteral("Vostek/Comm/Prg3.bin"), "earlier");
    // With neither the program image nor the combined image from the converter, the build turns to
    // the map, and its one Error line is shown.
    unprepared(QStringLiteral("Ladder.bin"));
    unprepared(QStringLiteral("FirmLadd.bin"));
    action("EXE-xlink", "printf 'Error[ld]: cannot find the object c:\\\\Ladrix40\\\\Vostek\\\\KR470A\\\\ladder.r20\\r\\n' > \"$M/ladder.map\"\n");
    B_Compiler::Build();
    EXPECT_FALSE(modelExists(QStringLiteral("MemoFirmLadd.bin")));
    EXPECT_FALSE(commExists(QStringLiteral("Prg3.bin")));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].first.startsWith(T(878))) << "the map's errors, not a failure";
    // The map's errors end the build unbuilt, just as a tool failure would.
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
}

TEST_F(FakeToolTest, ImageFilesThatCannotBeRight)
{
    // Each case spoils one input the images are made of. Each must end in a box starting with
    // T(31) and T(2009) under the title T(2), with nothing written.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"FirmwareOfAnotherLength", [&] { prepared(QStringLiteral("Firmware.bin"), image(0xF000, 0x46)); }},
        {"EmptyKernel", [&] { root.write(QStringLiteral("Vostek/KR470A/kernepro.bin"), QByteArray()); }},
        {"KernelOver4096", [&] { root.write(QStringLiteral("Vostek/KR470A/kernepro.bin"), image(4097, 1)); }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        // prepareModel restores every input before the case spoils one, so the cases do not add
        // up.
        prepareModel();
        prepare();
        // The failure box is answered with OK.
        dialogs->answerMsgBox(dialogs::vbOK);
        B_Compiler::Build();
        ASSERT_FALSE(boxes().empty());
        EXPECT_TRUE(boxes().back().first.startsWith(T(31) + QStringLiteral("\r\n") + T(2009))) << boxes().back().first.toStdString();
        EXPECT_EQ(boxes().back().second, T(2));
        EXPECT_FALSE(modelExists(QStringLiteral("MemoFirmLadd.bin")));
        EXPECT_FALSE(commExists(QStringLiteral("Prg1.bin"))) << "nothing written";
        EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    }
}

TEST_F(FakeToolTest, ProtocolLibrariesInsideTheInstallationOnly)
{
    root.write(QStringLiteral("Vostek/Lib/proto.r20"), "protocol");
    // Source and destination are given under the installation root, with backslashes; the build
    // copies the library to the destination.
    core::model().ProtocolLibSer[1] = QStringLiteral("\\Vostek\\Lib\\proto.r20");
    core::model().ProtocolDestSer[1] = QStringLiteral("\\Vostek\\KR470A\\proto.r20");
    B_Compiler::Build();
    // The library arrives unchanged in the model folder.
    EXPECT_EQ(readModelFile(QStringLiteral("proto.r20")), QByteArray("protocol"));

    QFile::remove(modelDir() + QStringLiteral("/proto.r20"));
    clearRuns();
    // A destination that climbs out of the root through "..".
    core::model().ProtocolDestSer[1] = QStringLiteral("\\..\\outside.r20");
    dialogs->answerMsgBox(dialogs::vbOK);
    B_Compiler::Build();
    // outside.r20 would land beside the root, in its parent folder, and it must not exist.
    EXPECT_FALSE(QFile::exists(QFileInfo(root.path()).dir().filePath(QStringLiteral("outside.r20"))));
    // The refusal comes before the first tool.
    EXPECT_TRUE(runs().isEmpty()) << "no tool ran";
    // The refusal ends in a failure box starting with T(31), and the project is left unbuilt.
    EXPECT_TRUE(boxes().back().first.startsWith(T(31)));
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
}

// ---- the checks of the program image ----

TEST_F(FakeToolTest, SizeAndNodeChecks)
{
    struct Case {
        const char* name;
        qsizetype size;
        int32_t flash;
        int16_t nodes;
        int16_t edgeBits;
        bool seq;
        // A nonzero box is the number of the one failure box's text.
        int box; // 0: built
    } const cases[] = {
        {"NineteenBytes", 19, 65536, 10, 0, false, 786},
        {"TwentyBytes", 20, 65536, 10, 0, false, 0},
        {"ExactlyFlashSize", 100, 100, 10, 0, false, 0},
        {"FlashSizePlusOne", 101, 100, 10, 0, false, 68},
        {"ExactlyMaxNodes", 100, 65536, 1024, 0, false, 0},
        {"MaxNodesPlusOne", 100, 65536, 1025, 0, false, 68},
        {"SeqComparesEdgeBits", 100, 65536, 2000, 1025, true, 68},
        {"SeqIgnoresNodesUsed", 100, 65536, 2000, 1024, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FlashSize is the limit for the program image: 100 bytes fit a flash of 100, and 101
        // bytes give box T(68).
        core::model().FlashSize = c.flash;
        // The prepared program image's length drives the size check: 19 bytes give box T(786),
        // while 20 bytes build.
        prepared(QStringLiteral("Ladder.bin"), image(c.size, 0x50));
        // These counts are set as a compile would leave them and are compared with MaxNodes, 1024
        // in the fixture: 1024 builds and 1025 gives T(68).
        B_Compiler::state().NodesUsed = c.nodes;
        B_Compiler::state().EdgeBitCount = c.edgeBits;
        // An O-SEQ comment at row 1, column 0 makes the check count EdgeBitCount instead of
        // NodesUsed. 1025 edge bits fail and 1024 build even with 2000 nodes.
        putComment(1, 0, c.seq ? QStringLiteral(" O-SEQ ") : QString());
        const size_t before = boxes().size();
        // Only a failing case gets an answer queued, so a box from a passing case would show up in
        // unexpected().
        if (c.box)
            dialogs->answerMsgBox(dialogs::vbOK);
        B_Compiler::Build();
        EXPECT_EQ(core::project().BuildState, c.box ? core::NotBuilt : core::Built);
        if (c.box) {
            ASSERT_EQ(boxes().size(), before + 1);
            EXPECT_EQ(boxes().back().first, T(c.box));
            EXPECT_EQ(boxes().back().second, T(2));
        } else {
            EXPECT_EQ(boxes().size(), before);
        }
        // Whether or not the build passed, the status line ends with the counted figure over
        // MaxNodes: edge bits under O-SEQ, nodes otherwise.
        const int shownNodes = c.seq ? c.edgeBits : c.nodes;
        EXPECT_TRUE(status.shown.endsWith(QStringLiteral("%1 / 1024").arg(shownNodes))) << status.shown.toStdString();
    }
    EXPECT_TRUE(dialogs->unexpected().empty());
}

TEST_F(FakeToolTest, ResultLine)
{
    // A 3000-byte program in 32768 bytes of flash is 9.155 %, shown as 9.2 with one decimal in the
    // system locale's notation.
    useModel(QStringLiteral("KR470A"), QStringLiteral("H8-2134"), 32768, 500);
    prepared(QStringLiteral("Ladder.bin"), image(3000, 0x50));
    B_Compiler::state().NodesUsed = 75;
    B_Compiler::Build();
    // T(33), a blank, T(66), the size, T(67), " = ", the share with "%" and five blanks, T(792),
    // then nodes over MaxNodes.
    EXPECT_EQ(status.shown, T(33) + QStringLiteral(" ") + T(66) + QStringLiteral("3000") + T(67) + QStringLiteral(" = ")
                                + QLocale::system().toString(9.2, 'f', 1) + QStringLiteral("%     ") + T(792)
                                + QStringLiteral(" 75 / 500"));
    // The first message of the build is T(785), the same line a compiler type that builds nothing
    // leaves.
    EXPECT_EQ(status.history.front(), T(785));
    EXPECT_EQ(core::project().BuildState, core::Built);
    // After Build returns, the busy pointer is balanced and the build-running flag is clear.
    EXPECT_EQ(status.busyDepth, 0);
    EXPECT_FALSE(status.buildRunning);
}

TEST_F(FakeToolTest, AnotherCompilerTypeBuildsNothing)
{
    // With H8-3000 no tool runs, only T(785) is shown, and BuildState keeps its Built.
    core::model().CompilerType = QStringLiteral("H8-3000");
    core::project().BuildState = core::Built;
    B_Compiler::Build();
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_EQ(status.shown, T(785));
    EXPECT_EQ(core::project().BuildState, core::Built);
}

// ---- the map scan ----

TEST_F(FakeToolTest, MapScan)
{
    // Seven banner lines for a UserErr.txt. The cases show that listing lines past the first seven
    // are shown, while a listing of only the banner, or a shorter one, adds nothing.
    const QByteArray banner = "IAR\r\nicch83\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\n";
    // A link error naming USER.r20 counts as an error of the user file, and the editor runs once.
    const QString userLine = QStringLiteral("Error[ld]: C:\\LADRIX40\\VOSTEK\\KR470A\\USER.r20(.text+0x6): undefined reference to `_Pump'");
    // The same link error in Turkish wording, with letters beyond ASCII.
    const QString userLineTurkish =
        QStringLiteral("Error[ld]: C:\\LADRIX40\\VOSTEK\\KR470A\\USER.r20(.text+0x6): `Pump'ye tan\u0131ms\u0131z ba\u015fvuru");
    struct Case {
        const char* name;
        QByteArray map;     // "" : the tool leaves none
        QByteArray userErr; // listing of the user file
        QString box;        // expected prompt
        int editorRuns;
    } const cases[] = {
        {"Clean", "Linker\r\nLinked without errors.\r\n", "", QString(), 0},
        {"MarkerInSmallLetters", "a\r\nerror[Pe020]: identifier \"x\" is undefined\r\n", "",
         T(878) + QStringLiteral("\r\n- ") + T(828) + QStringLiteral(";\r\n- ") + T(879) + QStringLiteral("."), 0},
        {"MarkerAfterALongLine", QByteArray(3000, 'x') + " Error[ld]: region `program' overflowed\r\n", "",
         T(878) + QStringLiteral("\r\n- ") + T(828) + QStringLiteral(";\r\n- ") + T(879) + QStringLiteral("."), 0},
        {"UserFileCompileError", "Error[ld]: cannot find the object c:\\Ladrix40\\Vostek\\KR470A\\user.r20\r\n",
         banner + "Utente.c:3: error: syntax error\r\nUtente.c:4: error: parse error\r\n",
         QStringLiteral("\r\nUtente.c:3: error: syntax error\r\nUtente.c:4: error: parse error\r\n"
                        "Error[ld]: cannot find the object c:\\Ladrix40\\Vostek\\KR470A\\user.r20"),
         1},
        {"UserFileLinkError", userLine.toLocal8Bit() + "\r\n", banner, QStringLiteral("\r\n") + userLine, 1},
        {"ShortUserListing", "x\r\n" + userLine.toLocal8Bit() + "\r\nError[ld]: other\r\n", "one line\r\n",
         QStringLiteral("\r\n") + userLine + QStringLiteral("\r\nError[ld]: other"), 1},
        {"NoMap", "", "", T(2005), 0},
        // The tools' messages come in the locale's encoding; a user file's own text (an #error
        // line) in the code page it was written in.
        {"LettersBeyondAscii", userLineTurkish.toUtf8() + "\r\n", banner + "Utente.c:1: #error Velocit\xe0\r\n",
         QStringLiteral("\r\nUtente.c:1: #error Velocit\u00e0\r\n") + userLineTurkish, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root.write(QStringLiteral("Vostek/KR470A/UserErr.txt"), c.userErr);
        // An empty map means the link leaves no ladder.map at all, which gives box T(2005).
        if (QByteArray(c.map).isEmpty())
            action("EXE-xlink", "printf 'S0' > \"$M/PLC.a20\"\n");
        else {
            // The map is prepared in fake/out and copied in by the link, so its bytes reach the
            // build unchanged.
            root.write(QStringLiteral("fake/out/the.map"), c.map);
            action("EXE-xlink", "cp \"$F/the.map\" \"$M/ladder.map\"\nprintf 'S0' > \"$M/PLC.a20\"\n");
        }
        // An earlier map without errors is never read.
        root.write(QStringLiteral("Vostek/KR470A/older.map"), "Linked without errors.\r\n");
        const size_t before = boxes().size();
        const int editorBefore = status.editorRuns;
        const int beepsBefore = dialogs->beeps();
        // Only cases that expect a box queue its answer.
        if (!c.box.isEmpty())
            dialogs->answerMsgBox(dialogs::vbOK);
        B_Compiler::Build();
        if (c.box.isEmpty()) {
            EXPECT_EQ(boxes().size(), before);
            EXPECT_EQ(core::project().BuildState, core::Built);
        } else {
            ASSERT_EQ(boxes().size(), before + 1);
            // Errors not in the user file give T(878) with T(828) and T(879) as dashed items; in
            // the cases this covers lower-case markers and markers after a 3000-character run.
            // Errors of the user file give the listing's lines past the banner and then the map's
            // Error lines, each after CR LF.
            EXPECT_EQ(boxes().back().first, c.box);
            EXPECT_EQ(boxes().back().second, T(786));
            // A failed scan shows T(786) and a full stop, sounds one beep and leaves the project
            // unbuilt.
            EXPECT_EQ(status.shown, T(786) + QStringLiteral("."));
            EXPECT_EQ(dialogs->beeps(), beepsBefore + 1);
            EXPECT_EQ(core::project().BuildState, core::NotBuilt);
        }
        // The editor runs only for errors of the user file.
        EXPECT_EQ(status.editorRuns - editorBefore, c.editorRuns);
    }
}

// ---- endings ----

TEST_F(FakeToolTest, EndingsOfTheToolRuns)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int cause;
        int runsExpected;
        // Only the case that runs the tool out shortens its time: on a loaded machine a tool that
        // ends at once may still take a second to start.
        const char* toolTimeout = nullptr;
    };
    // Without xlink, the three compiles run and nothing after them, with cause T(2003). A compiler
    // exiting with 2 stops after its first run, with cause T(2007). One sleeping past a one-second
    // LADRIX_TOOL_TIMEOUT ends with cause T(2001).
    const Case cases[] = {
        {"MissingTool", [&] { QFile::remove(root.file(QStringLiteral("Vostek/EXE/xlink"))); }, 2003, 3},
        {"ToolCannotWork", [&] { action("EXE-icch83", "exit 2\n"); }, 2007, 1},
        {"TimeOut", [&] { action("EXE-icch83", "exec sleep 30\n"); }, 2001, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for this case only; with nullopt the variable is left unset.
        const testsupport::ScopedEnv timeout("LADRIX_TOOL_TIMEOUT", c.toolTimeout ? std::optional(QString::fromLatin1(c.toolTimeout))
                                                                                  : std::nullopt);
        c.arrange();
        clearRuns();
        // Every ending shows a failure box, which is answered with OK.
        dialogs->answerMsgBox(dialogs::vbOK);
        B_Compiler::Build();
        // A tool stopped at its time-out before its shell came to write its line leaves none; no
        // later tool runs either way.
        if (c.toolTimeout)
            EXPECT_LE(runs().size(), c.runsExpected) << runs().join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_EQ(runs().size(), c.runsExpected) << runs().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(boxes().empty());
        // The box starts with T(31), a line break and the case's cause, under the title T(2).
        EXPECT_TRUE(boxes().back().first.startsWith(T(31) + QStringLiteral("\r\n") + T(c.cause))) << boxes().back().first.toStdString();
        EXPECT_EQ(boxes().back().second, T(2));
        EXPECT_EQ(core::project().BuildState, core::NotBuilt);
        // No program image and no memory image are left after any ending.
        EXPECT_FALSE(modelExists(QStringLiteral("ladder.bin")));
        EXPECT_FALSE(modelExists(QStringLiteral("MemoFirmLadd.bin")));
        // The busy pointer is balanced even when a tool fails.
        EXPECT_EQ(status.busyDepth, 0);
        // Set the tools back for the next case.
        installTool(QStringLiteral("EXE/xlink"));
        action("EXE-icch83", "");
    }
}

TEST_F(FakeToolTest, GenerateStepFailureIsReportedAndWritesNothing)
{
    // Without Utente.c, generating the C fails before any tool.
    QFile::remove(modelDir() + QStringLiteral("/Utente.c"));
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    dialogs->answerMsgBox(dialogs::vbOK);
    B_Compiler::CompileCommand();
    ASSERT_EQ(boxes().size(), 1u);
    // The failure shows T(31) and T(2008), and neither ladder.c nor a tool run follows.
    EXPECT_TRUE(boxes()[0].first.startsWith(T(31) + QStringLiteral("\r\n") + T(2008))) << boxes()[0].first.toStdString();
    EXPECT_FALSE(modelExists(QStringLiteral("ladder.c")));
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    // The build-running flag is cleared after the failure too.
    EXPECT_FALSE(status.buildRunning);
}

// A cell the element dialogs of the model could not have written (a project file made or damaged
// by hand) stops the compile at that cell with what is wrong: no C, no tools, no build.
TEST_F(FakeToolTest, CellsTheModelsCatalogueRefusesStopTheCompile)
{
    // Each cell's code and operands are checked against these installed KR470 catalogues of
    // contacts, coils and parameters.
    useInstalledCatalogue(QStringLiteral("Contatti_KR470"), QStringLiteral("Bobine_KR470"), QStringLiteral("Parametri_KR470"));
    // A MOV coil at row 1, column 3 with dest and source as its two parameters, and a text naming
    // both: move(1999, 0) gives " ( VW1999VW0 )".
    auto move = [](int32_t dest, int32_t source) {
        return [dest, source] {
            putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:MOV"));
            putParam(1, 3, 0, 1, 1, dest);
            putParam(1, 3, 1, 1, 1, source);
            putParameterText(1, 3, QStringLiteral(" ( VW%1VW%2 )").arg(dest).arg(source));
        };
    };
    struct Case {
        const char* name;
        std::function<void()> draw; // row 1, after the separator row
        QString expected;           // empty: builds
    };
    const Case cases[] = {
        {"contact code that inverts the contact", [] { putRow(1, QStringLiteral("VCC NA:!I WIRE BOB:Q1")); },
         stopPrompt(1, 1, 2012, QStringLiteral("\"!I\""))},
        {"coil code that adds a coil", [] { putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:QSet('a'),Q")); },
         stopPrompt(1, 3, 2012, QStringLiteral("\"QSet('a'),Q\""))},
        {"edge code on an open contact", [] { putRow(1, QStringLiteral("VCC NA:P WIRE BOB:Q1")); },
         stopPrompt(1, 1, 2012, QStringLiteral("\"P\""))},
        {"placed element whose type was never chosen", [] { putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:?")); },
         cellPrompt(1, 3, true)},
        {"operand number past the model's inputs", [] { putRow(1, QStringLiteral("VCC NA:I21 WIRE BOB:Q1")); },
         stopPrompt(1, 1, 2013, QStringLiteral("I21 (1..20)"))},
        {"move to a word past the variable area", move(2000000000, -7),
         stopPrompt(1, 3, 2014, QStringLiteral("VW2000000000 (0..1999)"))},
        {"move from a word below the variable area", move(1999, -7), stopPrompt(1, 3, 2014, QStringLiteral("VW-7 (0..1999)"))},
        {"move without its source", [] {
             // Only the first parameter is given; the stop names 2 under text 2015.
             putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:MOV"));
             putParam(1, 3, 0, 1, 1, 0);
         },
         stopPrompt(1, 3, 2015, QStringLiteral("2"))},
        {"bit number past the word", [] {
             // Bit number 16 on word 4 stops under text 2015 with the detail 2, while bit 15
             // builds in the next test.
             putRow(1, QStringLiteral("VCC NA:BIT WIRE BOB:Q1"));
             putParam(1, 1, 0, 1, 1, 4);
             putParam(1, 1, 1, 102, 16, 0);
         },
         stopPrompt(1, 1, 2015, QStringLiteral("2"))},
        // An older project's file kept each value as a floating number, and the open rounds it:
        // a text that shows a fraction shows another number than the controller would run.
        {"value its text shows with a fraction", [=] {
             // The values are those of the building case, and only the text shows a fraction; that
             // alone stops the compile.
             move(1999, 0)();
             putParameterText(1, 3, QStringLiteral(" ( VW1999 ,VW0.4 )"));
         },
         stopPrompt(1, 3, 2023, QStringLiteral("VW0.4"))},
        {"word number its text shows with a fraction", [=] {
             // The stored word is 1999, but the text shows 1998.5, which is a fraction.
             move(1999, 0)();
             putParameterText(1, 3, QStringLiteral(" ( VW1998.5 ,VW0 )"));
         },
         stopPrompt(1, 3, 2023, QStringLiteral("VW1998.5"))},
        {"move over the whole variable area builds", move(1999, 0), QString()},
        {"move whose text shows its values builds", [=] {
             move(1999, 0)();
             putParameterText(1, 3, QStringLiteral(" ( VW1999 ,VW0 )"));
         },
         QString()},
        {"bit number after a word builds", [=] {
             // A BIT contact on VW1 bit 5, shown as VW1.5, drawn with the building MOV: the dot
             // between word and bit is not read as a fraction.
             putRow(1, QStringLiteral("VCC NA:BIT WIRE BOB:MOV"));
             putParam(1, 3, 0, 1, 1, 1999);
             putParam(1, 3, 1, 1, 1, 0);
             putParameterText(1, 3, QStringLiteral(" ( VW1999VW0 )"));
             putParam(1, 1, 0, 1, 1, 1);
             putParam(1, 1, 1, 102, 5, 0);
             putParameterText(1, 1, QStringLiteral(" ( VW1.5 )"));
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = boxes().size();
        const bool built = compileDrawn(
            [&] {
                // With O-SPEED in row 1, column 0, the MOV compiles to a direct assignment between
                // AreaVariabili entries, as the expected line shows, and not to a MOVSet call.
                putComment(1, 0, QStringLiteral("O-SPEED"));
                c.draw();
            },
            !c.expected.isEmpty());
        // Every building case here has a MOV from VW0 into VW1999, so one C line serves them all.
        expectCompiled(built, before, c.expected,
                       QStringLiteral("    if ((StatoNodi[0] & 0x02)) AreaVariabili[1999] = (long)AreaVariabili[0];"));
    }
    EXPECT_TRUE(dialogs->unexpected().empty());
}

// An operand text read two ways (an older file's fraction, a hand-made decimal comma, a bit
// number after a fraction) stops the compile at its cell, whatever the rounded value it keeps, and
// so does one that shows another whole number than the cell compiles (an older file's 1.5 rounded
// to 2 under "VW1.5", a hand-made text over another value); a text that shows each part as the
// one whole number it compiles builds as before.
TEST_F(FakeToolTest, OperandTextsThatDoNotShowTheCompiledNumberStopTheCompile)
{
    useInstalledCatalogue(QStringLiteral("Contatti_KR470"), QStringLiteral("Bobine_KR470"), QStringLiteral("Parametri_KR470"));
    // A bit contact on VW`word` bit `bit`, driving Q1.
    auto bit = [](int32_t word, int16_t bitNumber, const char* text) {
        return [=] {
            putRow(1, QStringLiteral("VCC NA:BIT WIRE BOB:Q1"));
            putParam(1, 1, 0, 1, 1, word);
            putParam(1, 1, 1, 102, bitNumber, 0);
            putParameterText(1, 1, QLatin1String(text));
        };
    };
    // A move into VW1999 from the operand of sub-range `source` (0 K, 1 VW, 2 SMW).
    auto move = [](int16_t source, int32_t value, const char* text) {
        return [=] {
            putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:MOV"));
            putParam(1, 3, 0, 1, 1, 1999);
            putParam(1, 3, 1, 1, source, value);
            putParameterText(1, 3, QLatin1String(text));
        };
    };
    // Each stop names the operand text exactly as written. VW1.5 over word 2 stops while VW1.5
    // over word 1 builds, because only the latter shows the stored word; in the same way K12 stops
    // over 13.
    const TextCase cases[] = {
        {"bit number after a word shown with a fraction", bit(2, 5, " ( VW1.5.5 )"), 1, QStringLiteral("VW1.5.5"), {}},
        {"constant with a decimal comma", move(0, 12, " ( VW1999 ,K12,5 )"), 3, QStringLiteral("K12,5"), {}},
        {"constant with a fraction", move(0, 13, " ( VW1999 ,K12.5 )"), 3, QStringLiteral("K12.5"), {}},
        {"constant shown as a fraction alone", move(0, 1, " ( VW1999 ,K.5 )"), 3, QStringLiteral("K.5"), {}},
        {"variable word with a fraction", move(1, 2, " ( VW1999 ,VW1.5 )"), 3, QStringLiteral("VW1.5"), {}},
        {"system word with a fraction", move(2, 2, " ( VW1999 ,SMW1.5 )"), 3, QStringLiteral("SMW1.5"), {}},
        {"bit contact shown as word 1 over word 2", bit(2, 5, " ( VW1.5 )"), 1, QStringLiteral("VW1.5"), {}},
        {"constant shown as 12 over 13", move(0, 13, " ( VW1999K12 )"), 3, QStringLiteral("VW1999K12"), {}},
        {"bit number after a word builds", bit(1, 5, " ( VW1.5 )"), 1, {}, QStringLiteral("BITna( 1, 1, 5)")},
        {"two-digit bit number builds", bit(1, 15, " ( VW1.15 )"), 1, {}, QStringLiteral("BITna( 1, 1, 15)")},
        {"negative constant builds", move(0, -12, " ( VW1999 ,K-12 )"), 3, {},
         QStringLiteral("if (Nodo( 1)) MOVSet( 1, 1999, 0,-12);")},
        {"system word as the dialog writes it builds", move(2, 3, " ( VW1999SMW3 )"), 3, {},
         QStringLiteral("if (Nodo( 1)) MOVSet( 1, 1999, 2, 3);")},
    };
    // Each case is drawn and compiled in turn, and a box nobody asked for fails the test.
    expectEachShownOrStopped(cases);
}

// A cell's code text that shows another operand number than the one it stores (a hand-made or
// damaged file), or none for a type that takes one, stops the compile at the cell: the controller
// would run another operand than the sheet, the variable table and the monitor name. The code and
// number as the element dialogs write them build.
TEST_F(FakeToolTest, CodeTextsThatDoNotShowTheStoredOperandNumberStopTheCompile)
{
    useInstalledCatalogue(QStringLiteral("Contatti_KR470"), QStringLiteral("Bobine_KR470"), QStringLiteral("Parametri_KR470"));
    // Row 1's cell at col keeps operand number `shown` whatever its code text shows.
    auto stored = [](int col, int16_t number) { core::sheet().NumeroFunzioneLogicaCella_RC(1, col) = int16_t(number - 1); };
    // A PID coil whose code text is code, over the stored number, with VW20, VW21 and PIDW0 as its
    // parameters.
    auto pid = [=](const char* code, int16_t number) {
        return [=] {
            putRow(1, QStringLiteral("VCC NA:I2 WIRE BOB:") + QLatin1String(code));
            stored(3, number);
            putParam(1, 3, 0, 1, 1, 20);
            putParam(1, 3, 1, 1, 1, 21);
            putParam(1, 3, 2, 1, 9, 0);
            putParameterText(1, 3, QStringLiteral(" ( VW20VW21PIDW0 )"));
        };
    };
    // The text must show the stored number: I0 over I5 and T2 over T6 stop, and so does M with no
    // number at all, because the type takes one.
    const TextCase cases[] = {
        {"contact M12 over M5", [=] { putRow(1, QStringLiteral("VCC NA:M12 WIRE BOB:Q1")); stored(1, 5); }, 1, QStringLiteral("M12"), {}},
        {"contact M without a number", [=] { putRow(1, QStringLiteral("VCC NA:M WIRE BOB:Q1")); stored(1, 1); }, 1, QStringLiteral("M"), {}},
        {"contact I0 over I5", [=] { putRow(1, QStringLiteral("VCC NA:I0 WIRE BOB:Q1")); stored(1, 5); }, 1, QStringLiteral("I0"), {}},
        {"coil Q3 over Q1", [=] { putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q3")); stored(3, 1); }, 3, QStringLiteral("Q3"), {}},
        {"contact T2 over T6", [=] { putRow(1, QStringLiteral("VCC NC:T2 WIRE BOB:Q1")); stored(1, 6); }, 1, QStringLiteral("T2"), {}},
        {"coil PID1 over PID3", pid("PID1", 3), 3, QStringLiteral("PID1"), {}},
        {"contact M5 as the dialog writes it builds", [=] { putRow(1, QStringLiteral("VCC NA:M5 WIRE BOB:Q1")); stored(1, 5); }, 1, {},
         QStringLiteral("Mna( 5)")},
        {"coil PID3 as the dialog writes it builds", pid("PID3", 3), 3, {}, QStringLiteral("PID")},
    };
    // As in the operand-text test, stops are under text 2023 at the case's column.
    expectEachShownOrStopped(cases);
}

// A coil kind the catalogue disables (TX, MBM) is one the coil dialog offers only while a serial
// port of the project has the protocol that enables it; without such a port the compile stops at
// the coil and names the protocol, so a hand-made project or a later change of the ports cannot
// reach a build with it.
TEST_F(FakeToolTest, CoilKindsThePortsDoNotEnableStopTheCompile)
{
    using Ports = std::array<QString, 3>;
    using Positions = std::array<int16_t, 3>;
    const QString slave = QStringLiteral("MODBUS-SLAVE"), master = QStringLiteral("MODBUS-MASTER"),
                  freePort = QStringLiteral("FREE-PORT");
    // Two Modbus slave ports and an empty third; under these, TX and MBM stop unless the catalogue
    // enables them.
    const Ports slaves{slave, slave, QString()};
    // A TX coil with its text parameter and the comment hello, which the built C passes as
    // TXSet("hello").
    auto tx = [] {
        putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:TX"));
        putParam(1, 3, 0, 142, 0, 0);
        putParameterText(1, 3, QStringLiteral(" ( TXT )"));
        putComment(1, 3, QStringLiteral("hello"));
    };
    // An MBM coil whose parameters come back in its call as MBMSet( 0, 1, 1, 0, 40001, 1, 12).
    auto mbm = [] {
        putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:MBM"));
        putParam(1, 3, 0, 43, 0, 1);
        putParam(1, 3, 1, 144, 1, 0);
        putParam(1, 3, 2, 46, 0, 40001);
        putParam(1, 3, 3, 1, 1, 12);
        putParameterText(1, 3, QStringLiteral(" ( ID1WRREG40001VW12 )"));
    };
    // Sets TX's Abilitato in the catalogue copy: with -1 TX builds on slave ports alone, and with
    // NULL it still stops.
    auto txEnabled = [](const char* value) {
        return QStringLiteral("UPDATE Bobine_KR470 SET Abilitato = %1 WHERE \"Sigla bobina\" = 'TX'").arg(QLatin1String(value));
    };
    struct Case {
        const char* name;
        std::function<void()> draw;  // row 1, after the separator row
        Ports protocols;
        // The values the cases set per port are 8 beside a free port and 9 beside a master. An 8
        // left on a port whose protocol was cleared still stops the TX.
        Positions enabledCoils;
        QString catalogueChange;     // a statement on a copy of the installed catalogue
        QString stopDetail;          // empty: builds
        QString call;                // the coil's call in the C it builds
    };
    const Case cases[] = {
        {"TX on Modbus slave ports", tx, slaves, {0, 0, 0}, {}, QStringLiteral("TX (FREE-PORT)"), {}},
        {"MBM on Modbus slave ports", mbm, slaves, {0, 0, 0}, {}, QStringLiteral("MBM (MODBUS-MASTER)"), {}},
        {"TX beside a Modbus master", tx, {master, slave, QString()}, {9, 0, 0}, {}, QStringLiteral("TX (FREE-PORT)"), {}},
        {"TX on a port whose free-port protocol was cleared", tx, {QString(), slave, QString()}, {8, 0, 0}, {},
         QStringLiteral("TX (FREE-PORT)"), {}},
        {"TX with a free port", tx, {freePort, slave, QString()}, {8, 0, 0}, {}, {}, QStringLiteral("TXSet(\"hello\");")},
        {"MBM with a Modbus master on the second port", mbm, {slave, master, QString()}, {0, 9, 0}, {}, {},
         QStringLiteral("MBMSet( 0, 1, 1, 0, 40001, 1, 12);")},
        {"TX the catalogue enables", tx, slaves, {0, 0, 0}, txEnabled("-1"), {}, QStringLiteral("TXSet(\"hello\");")},
        {"TX whose catalogue leaves it empty, as the dialog greys it", tx, slaves, {0, 0, 0}, txEnabled("NULL"),
         QStringLiteral("TX (FREE-PORT)"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The installed catalogue is loaded afresh for each case, with that case's change applied
        // to the copy, so no change carries over.
        useInstalledCatalogue(QStringLiteral("Contatti_KR470"), QStringLiteral("Bobine_KR470"), QStringLiteral("Parametri_KR470"),
                              c.catalogueChange);
        core::model().ProtocolSer = c.protocols;
        core::model().EnabledCoilSer = c.enabledCoils;
        core::project().BuildState = core::NotBuilt; // as a change of the ports leaves it
        const size_t before = boxes().size();
        const bool built = compileDrawn(c.draw, !c.stopDetail.isEmpty());
        // Each stop is at the coil, column 3, under text 2021 naming the kind and its protocol.
        expectCompiled(built, before, c.stopDetail.isEmpty() ? QString() : stopPrompt(1, 3, 2021, c.stopDetail), c.call);
    }
    EXPECT_TRUE(dialogs->unexpected().empty());
}

// The protocol table names come from the model database into a query: one that is no plain
// table name ends the compile before any C, as a bad catalogue table name does.
TEST_F(FakeToolTest, AProtocolTableNameThatIsNoPlainNameEndsTheCompile)
{
    // The KR470A row gets a SER2 protocol table name that carries a WHERE clause.
    useInstalledCatalogue(QStringLiteral("Contatti_KR470"), QStringLiteral("Bobine_KR470"), QStringLiteral("Parametri_KR470"),
                          QStringLiteral("UPDATE PLC_Supportati SET \"Nome Tabella Protocolli SER2\" = 'Protocolli_SER2 WHERE 0' "
                                         "WHERE NomeDIRPlc = 'KR470A'"));
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    dialogs->answerMsgBox(dialogs::vbOK);
    // The compile fails at the C generation with T(2008), the name quoted, no C and no tool.
    EXPECT_FALSE(B_Compiler::CompileCommand());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].first.startsWith(T(31) + QStringLiteral("\r\n") + T(2008))) << boxes()[0].first.toStdString();
    EXPECT_TRUE(boxes()[0].first.contains(QStringLiteral("\"Protocolli_SER2 WHERE 0\" is not a plain table name")))
        << boxes()[0].first.toStdString();
    EXPECT_FALSE(modelExists(QStringLiteral("ladder.c")));
    EXPECT_TRUE(runs().isEmpty());
}

// An operand text holds its parts and nothing else, each part where its slot's part stands:
// anything after the last part, or before a part, is not what the dialogs write, and a number far
// past any register's range is not the value it would read as once cut to 64 bits.
TEST_F(FakeToolTest, OperandTextsWithAnythingBesideTheirPartsStopTheCompile)
{
    useInstalledCatalogue(QStringLiteral("Contatti_KR470"), QStringLiteral("Bobine_KR470"), QStringLiteral("Parametri_KR470"));
    // A move into VW1999 from the constant 12, under text.
    auto move = [](const char* text) {
        return [=] {
            putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:MOV"));
            putParam(1, 3, 0, 1, 1, 1999);
            putParam(1, 3, 1, 1, 0, 12);
            putParameterText(1, 3, QLatin1String(text));
        };
    };
    const struct {
        const char* name;
        const char* text;
        QString stopDetail; // empty: builds
    } cases[] = {
        {"a word after the last part", " ( VW1999 ,K12 VW5 )", QStringLiteral("VW5")},
        {"a letter before a part", " ( VW1999 ,XK12 )", QStringLiteral("XK12")},
        {"another code of the part's length", " ( VW1999 ,Q12 )", QStringLiteral("Q12")},
        // 2^64 + 12: read into 64 bits without a stop it comes round to 12.
        {"a constant of twenty digits", " ( VW1999 ,K18446744073709551628 )", QStringLiteral("K18446744073709551628")},
        {"the parts alone build", " ( VW1999 ,K12 )", {}},
    };
    // Each case sets its text on a MOV from the constant 12 into VW1999.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::project().BuildState = core::NotBuilt;
        const size_t before = boxes().size();
        const bool built = compileDrawn(move(c.text), !c.stopDetail.isEmpty());
        // Every stop is under text 2023 at the MOV's column. The building case gives MOVSet( 1,
        // 1999, 0, 12), with 0 as the constant's sub-range.
        expectCompiled(built, before, c.stopDetail.isEmpty() ? QString() : stopPrompt(1, 3, 2023, c.stopDetail),
                       QStringLiteral("if (Nodo( 1)) MOVSet( 1, 1999, 0, 12);"));
    }
    EXPECT_TRUE(dialogs->unexpected().empty());
}

TEST_F(FakeToolTest, CommandsWaitWhileABuildRuns)
{
    // A tool that asks, while it runs, for another compile.
    EXPECT_FALSE(B_Compiler::RefuseWhileBuilding());
    bool refusedDuring = false;
    // A status panel whose busy-pointer call comes from inside Build, so its RefuseWhileBuilding
    // sees a running build.
    struct During : StatusPanel {
        bool* refused;
        void setBusyPointer(bool busy) override
        {
            if (busy)
                *refused = B_Compiler::RefuseWhileBuilding();
        }
    } during;
    during.refused = &refusedDuring;
    // This panel takes the place of the fixture's until it is set back at the end.
    B_Compiler::setCompilerUi(&during);
    dialogs->answerMsgBox(dialogs::vbOK);
    B_Compiler::Build();
    EXPECT_TRUE(refusedDuring);
    ASSERT_FALSE(boxes().empty());
    // The refusal returned true and showed T(2006) as the first box of the build.
    EXPECT_EQ(boxes().front().first, T(2006));
    // After Build returns, commands are accepted again.
    EXPECT_FALSE(B_Compiler::RefuseWhileBuilding());
    // The fixture's panel is put back for the checks that follow.
    B_Compiler::setCompilerUi(&status);
}

// ---- panels ----

class PanelFakeToolTest : public FakeToolTest {
protected:
    void usePanel(const char* type)
    {
        // Panels use H8-2148, so no Link64.xcl is written. The MT640 gets 786432 bytes of flash,
        // any other panel 393216, and both get 2048 nodes.
        useModel(QLatin1String(type), QStringLiteral("H8-2148"), type == QLatin1String("MT640") ? 786432 : 393216, 2048);
        // A 0x100-byte program and a 0x1EFFF-byte firmware, one byte short of the panel's
        // 1000..1FFFF range.
        prepareModel(0x100, 0x1EFFF);
        root.write(QStringLiteral("Vostek/") + QLatin1String(type) + QStringLiteral("/messaggi.s20"), " DC.B 1\r\n");
        // Fpga.bit is 0x40 bytes of 0x77 with a last byte of 0x5A.
        root.write(QStringLiteral("Vostek/") + QLatin1String(type) + QStringLiteral("/Fpga.bit"), bytesOf(0x40, 0x77) + "\x5A");
        // The converted message table is 0x30 bytes of 0x6D.
        prepared(QStringLiteral("messaggi.bin"), bytesOf(0x30, 0x6D));
        // ah8, xlink and hexbin2 in EXE32 each leave the file the next step reads: messaggi.r37,
        // messaggi.A20 and messaggi.bin.
        action("EXE32-ah8", "cp \"$F/messaggi.bin\" \"$X/messaggi.r37\"\n");
        action("EXE32-xlink", "printf 'S0' > \"$X/messaggi.A20\"\n");
        action("EXE32-hexbin2", "cp \"$F/messaggi.bin\" \"$X/messaggi.bin\"\n");
    }
    // Paths in EXE32 reach these tools in lower case.
    QString x(const char* name) const { return QStringLiteral("c:\\ladrix40\\vostek\\exe32\\") + QLatin1String(name); }
};

TEST_F(PanelFakeToolTest, NineRunsAndTheMessageTableLines)
{
    for (const char* type : {"MT640", "MT560"}) {
        SCOPED_TRACE(type);
        usePanel(type);
        clearRuns();
        B_Compiler::Build();
        const QStringList r = runs();
        // Twelve runs. The program build makes nine: six runs before the link, the link with
        // link.xcl, and two conversions with no FirmLadd.bin. The message table's assembly, link
        // and conversion follow.
        ASSERT_EQ(r.size(), 12) << r.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r[1], QStringLiteral("EXE/icch83 ") + d("Ladder1.c") + QStringLiteral(" -f ") + d("ladder1.xcl") + QStringLiteral(" > ")
                            + d("ladd1Err.txt"));
        EXPECT_EQ(r[6], QStringLiteral("EXE/xlink -f ") + d("link.xcl"));
        // For the panels the program range is 200000..2BFFFF.
        EXPECT_TRUE(r[7].endsWith(QLatin1String("Ladder.bin M 200000 2BFFFF 2"))) << r[7].toStdString();
        EXPECT_TRUE(r[8].endsWith(QLatin1String("Firmware.bin M 1000 1FFFF 2"))) << r[8].toStdString();
        EXPECT_EQ(r[9], QStringLiteral("EXE32/ah8 -r -v0 c:\\ladrix40\\vostek\\") + QLatin1String(type) + QStringLiteral("\\messaggi.s20 -o ")
                            + x("messaggi.r37"));
        // A program image of 0x100 bytes: the table is linked from 0x200100.
        EXPECT_EQ(r[10], QStringLiteral("EXE32/xlink ") + x("messaggi") + QStringLiteral(" -ch8 -Z(CODE)CODE_LADDER=200100-2DFFFF -o ")
                             + x("messaggi.A20"));
        // The table's conversion ends at 2DFFFF on the MT640 and at 25FFFF on the MT560.
        EXPECT_EQ(r[11], QStringLiteral("EXE32/hexbin2 ") + x("messaggi.A20") + QLatin1Char(' ') + x("messaggi.bin") + QStringLiteral(" M 200100 ")
                             + (type == QLatin1String("MT640") ? QStringLiteral("2DFFFF") : QStringLiteral("25FFFF")) + QStringLiteral(" 2"));
        EXPECT_EQ(core::project().BuildState, core::Built);
    }
}

TEST_F(PanelFakeToolTest, MessageTableInsideDosBox)
{
    usePanel("MT560");
    core::app().NeedsDosBox = true;
    // DosBox runs twice, told apart by its fourth argument, the batch file: compile.bat leaves the
    // images and the map, and Link.bat leaves the converted table.
    action("EXE-DosBox", "case \"$4\" in *compile.bat) for f in Ladder.bin Firmware.bin; do cp \"$F/$f\" \"$M/$f\"; done\n"
                         "printf 'ok\\r\\n' > \"$M/ladder.map\";; *Link.bat) cp \"$F/messaggi.bin\" \"$X/messaggi.bin\";; esac\n");
    B_Compiler::Build();
    const QStringList r = runs();
    // Between the two DosBox runs, ah8 and xlink from EXE32 still run directly; only the table's
    // conversion goes through Link.bat.
    ASSERT_EQ(r.size(), 4) << r.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r[0], QStringLiteral("EXE/DosBox -conf C:\\Ladrix40\\Vostek\\EXE\\dosbox.conf -c C:\\MT560\\compile.bat -noconsole"));
    EXPECT_TRUE(r[1].startsWith(QLatin1String("EXE32/ah8 ")));
    EXPECT_TRUE(r[2].startsWith(QLatin1String("EXE32/xlink ")));
    EXPECT_EQ(r[3], QStringLiteral("EXE/DosBox -conf C:\\Ladrix40\\Vostek\\EXE\\dosbox.conf -c C:\\MT560\\Link.bat -noconsole"));
    // Link.bat holds the hexbin2 line with the paths as DosBox sees them, then exit, with every
    // line ending in CR LF.
    EXPECT_EQ(readModelFile(QStringLiteral("Link.bat")),
              QByteArray("c:\\exe32\\hexbin2 c:\\exe32\\messaggi.A20 c:\\exe32\\messaggi.bin M 200100 25FFFF 2\r\nexit\r\n\r\n"));
    EXPECT_EQ(core::project().BuildState, core::Built);
}

TEST_F(PanelFakeToolTest, MessageTableAssembledOnlyWhenItsSourceChanged)
{
    usePanel("MT640");
    B_Compiler::Build();
    // The first build has no kept object, so it assembles.
    EXPECT_EQ(runs().filter(QStringLiteral("EXE32/ah8")).size(), 1) << "the first build assembles";
    clearRuns();
    B_Compiler::Build();
    EXPECT_TRUE(runs().filter(QStringLiteral("EXE32/ah8")).isEmpty()) << "unchanged: the kept object is linked again";
    EXPECT_EQ(runs().filter(QStringLiteral("EXE32/xlink")).size(), 1);

    // Another project's table of the same age, or a lost object, assembles again.
    B_Compiler::state().MessagesFileSource = QStringLiteral("/elsewhere/messaggi.s20");
    clearRuns();
    B_Compiler::Build();
    EXPECT_EQ(runs().filter(QStringLiteral("EXE32/ah8")).size(), 1);
    // A removed object also assembles again.
    QFile::remove(root.file(QStringLiteral("Vostek/EXE32/messaggi.r37")));
    clearRuns();
    B_Compiler::Build();
    EXPECT_EQ(runs().filter(QStringLiteral("EXE32/ah8")).size(), 1);

    // An assembly that leaves no object keeps no date.
    action("EXE32-ah8", "");
    QFile::remove(root.file(QStringLiteral("Vostek/EXE32/messaggi.r37")));
    dialogs->answerMsgBox(dialogs::vbOK);
    B_Compiler::Build();
    EXPECT_EQ(core::project().MessagesFileDate, 0.0);
    EXPECT_EQ(status.shown, T(855));
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
}

TEST_F(PanelFakeToolTest, PanelImages)
{
    struct Case {
        const char* type;
        int16_t fpgaFlag;
        bool logic;
    } const cases[] = {{"MT640", 1, false}, {"MT560", 1, true}, {"MT560", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " flag " + std::to_string(c.fpgaFlag));
        usePanel(c.type);
        core::project().FpgaImageFlag = c.fpgaFlag;
        B_Compiler::Build();
        ASSERT_EQ(core::project().BuildState, core::Built);
        const bool mt560 = c.type == QLatin1String("MT560");
        // The program with the table and one 0x00 behind it, under a header of the whole.
        const QByteArray ladder = withHeader(image(0x100, 0x50) + bytesOf(0x30, 0x6D) + QByteArray(1, '\0'));
        EXPECT_TRUE(readModelFile(QStringLiteral("Ladder.bin")) == ladder);
        EXPECT_TRUE(comm(QStringLiteral("Prg1.bin")) == ladder);
        const QByteArray firmware = withHeader(image(0x1EFFF, 0x46));
        EXPECT_TRUE(comm(QStringLiteral("Prg0.bin")) == firmware);
        if (mt560) {
            // Ladder_FF.bin is the headed program padded with 0xFF up to kPanelFillSize bytes.
            const QByteArray filled = ladder + bytesOf(ImageFiles::kPanelFillSize - ladder.size(), 0xFF);
            EXPECT_TRUE(readModelFile(QStringLiteral("Ladder_FF.bin")) == filled);
            EXPECT_TRUE(comm(QStringLiteral("Prg4.bin")) == filled);
            // Prg5.bin is a copy of Fpga.bit.
            EXPECT_TRUE(comm(QStringLiteral("Prg5.bin")) == readModelFile(QStringLiteral("Fpga.bit")));
        }
        const QByteArray logic = readModelFile(QStringLiteral("Fpga.bit"));
        // The logic image is passed only when the case expects it in the memory image, otherwise
        // nullptr.
        const QByteArray memo = ImageFiles::FlashImageLayout(image(0x80, 0x4B), firmware, ladder,
                                                             mt560 ? ImageFiles::kLayoutMT560 : ImageFiles::kLayoutMT640,
                                                             c.logic ? &logic : nullptr);
        EXPECT_TRUE(readModelFile(QStringLiteral("MemoFirmLadd.bin")) == memo);
        EXPECT_TRUE(comm(QStringLiteral("Prg3.bin")) == memo);
        // Comm is emptied between cases so the next case's checks see only its own copies.
        QDir(root.file(QStringLiteral("Vostek/Comm"))).removeRecursively();
        QDir().mkpath(root.file(QStringLiteral("Vostek/Comm")));
    }
}

TEST_F(PanelFakeToolTest, NoProgramLeadsToTheMapScan)
{
    usePanel("MT640");
    unprepared(QStringLiteral("Ladder.bin"));
    // With no program image the panel build turns to the map, whose error names ladder1.r20.
    action("EXE-xlink", "printf 'Error[ld]: cannot find the object c:\\\\Ladrix40\\\\Vostek\\\\MT640\\\\ladder1.r20\\r\\n' > \"$M/ladder.map\"\n");
    dialogs->answerMsgBox(dialogs::vbOK);
    B_Compiler::Build();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].first.startsWith(T(878)));
    // The message table's tools never run after such a failure.
    EXPECT_TRUE(runs().filter(QStringLiteral("EXE32/")).isEmpty());
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
}

TEST_F(PanelFakeToolTest, MissingLogicImageOfTheMT560FailsTheBuild)
{
    usePanel("MT560");
    // The MT560 build cannot make its logic copy and memory image without Fpga.bit.
    QFile::remove(modelDir() + QStringLiteral("/Fpga.bit"));
    dialogs->answerMsgBox(dialogs::vbOK);
    B_Compiler::Build();
    ASSERT_EQ(boxes().size(), 1u);
    // It ends with a failure box starting with T(31), and none of the images or copies is written.
    EXPECT_TRUE(boxes()[0].first.startsWith(T(31)));
    EXPECT_FALSE(modelExists(QStringLiteral("MemoFirmLadd.bin")));
    EXPECT_FALSE(modelExists(QStringLiteral("Ladder_FF.bin")));
    EXPECT_FALSE(commExists(QStringLiteral("Prg1.bin"))) << "nothing written";
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
}

} // namespace
