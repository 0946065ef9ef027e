// Whole compile commands of generated sheets with the installed tools over the real H8 cross
// compiler: the images, their headers and copies, the memory image area by area and the cuts
// the export and the downloader's split make of it; and what the user sees of real errors.
#include "tests/compiler/build_fixture.h"

#include "compiler/image_files.h"
#include "core/build_inputs.h"
#include "core/lxbin_export.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "platform/comm/lxbinformat.h"
#include "platform/shell/paths.h"
#include "quentor/lxbin_split.h"
#include "tests/support/scopedenv.h"
#include "tests/support/skips.h"
#include "tests/support/toolroot.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <locale.h>

using namespace compilertest;

namespace {

bool localeInstalled(const char* name)
{
    const locale_t l = ::newlocale(LC_ALL_MASK, name, locale_t(nullptr));
    if (l == locale_t(nullptr))
        return false;
    ::freelocale(l);
    return true;
}

// Whether the host linker's own messages come in the language: they live in a catalogue of the
// host's binutils (Debian's binutils-common), installed or not apart from the locale.
bool linkerCatalogueInstalled(const char* language)
{
    // Where the linker looks, first the full name, then the language alone.
    const QString root = QStringLiteral("/usr/share/locale/");
    const QString lang = QString::fromLatin1(language);
    const QString base = lang.section(QLatin1Char('.'), 0, 0);
    for (const QString& dir : {lang, base, base.section(QLatin1Char('_'), 0, 0)})
        if (QFileInfo::exists(root + dir + QStringLiteral("/LC_MESSAGES/ld.mo")))
            return true;
    return false;
}

// The cross tools speak the language of the locale they run in: a case that reads their words
// runs them in the one it expects.
struct ToolLocale {
    explicit ToolLocale(const char* name) : all("LC_ALL", QString::fromLatin1(name)), language("LANGUAGE", std::nullopt) {}
    testsupport::ScopedEnv all;
    testsupport::ScopedEnv language;
};

// The main window as the export command sees it: the pointer only.
class ExportWindow : public core::ProjectUi {
public:
    void setBusyPointer(bool) override {}
};

class H8BuildTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        if (!testsupport::crossToolsInstalled())
            SKIP_CASE(NotInstalled) << "the H8 cross tools (gcc-h8300-hms, binutils-h8300-hms)";
        core::project().ProjectFile = root.file(QStringLiteral("Plant.lxp"));
        core::setProjectUi(&window);
    }
    void TearDown() override
    {
        core::setProjectUi(nullptr);
        BuildTest::TearDown();
    }

    void install(const QString& type, const QString& compiler, int32_t flash, int32_t nodes)
    {
        testsupport::installVostek(root.path(), {type});
        QDir(root.file(QStringLiteral("Vostek/Comm"))).removeRecursively();
        QDir().mkpath(root.file(QStringLiteral("Vostek/Comm")));
        useModel(type, compiler, flash, nodes);
        core::project().IdPlc = type == QLatin1String("MT560") ? 41 : type == QLatin1String("MT640") ? 40 : 3;
        if (compiler == QLatin1String("H8-2148"))
            QFile::copy(modelDir() + QStringLiteral("/DefaultGr"), modelDir() + QStringLiteral("/messaggi.s20"));
    }

    void drawSheet()
    {
        putSeparator(0, QStringLiteral("(Main)"));
        putRow(2, QStringLiteral("VCC NA:I1 NODO NA:M2 WIRE BOB:Q1"));
        putRow(3, QStringLiteral("VCC NA:I3 CURVA1"));
        putRow(4, QStringLiteral("VCC NA:I4 WIRE NAP WIRE BOB:M5"));
        putSeparator(6, QStringLiteral("(Init)"));
        putRow(7, QStringLiteral("VCC NA:I2 WIRE BOB:M3"));
    }

    // A file of the model folder under any spelling (DOS writes capitals).
    QByteArray modelBytes(const QString& name) const
    {
        QFile f(shell::joinPath(modelDir(), name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QByteArray comm(const QString& name) const { return root.read(QStringLiteral("Vostek/Comm/") + name); }

    ExportWindow window;

    // The whole-file header the controllers' loader accepts, worked out here from its definition
    // and not by the writer, so that a wrong mask or sum range in the writer shows: the count of
    // bytes after the header, then the sum of those bytes with the last counted twice, XOR
    // A5C3F00F, both big-endian.
    static QByteArray expectedHeader(const QByteArray& image)
    {
        uint32_t sum = image.size() > 8 ? uint8_t(image.back()) : 0;
        for (qsizetype i = 8; i < image.size(); ++i)
            sum += uint8_t(image[i]);
        QByteArray header;
        for (const uint32_t v : {uint32_t(image.size() - 8), sum ^ 0xA5C3F00Fu})
            for (int shift = 24; shift >= 0; shift -= 8)
                header += char(v >> shift & 0xFF);
        return header;
    }

    // A built program: every image carries the header of its own bytes.
    static bool hasOwnHeader(const QByteArray& bytes)
    {
        return bytes.size() > 8 && bytes.left(8) == expectedHeader(bytes);
    }

    // The memory image, area by area, and the cuts of the export (from 0x1000, the program
    // length where the downloader reads it) and of the split (firmware and program regions).
    void expectMemoryImage(const ImageFiles::FlashLayout& layout, const QByteArray& logic)
    {
        const QByteArray memo = modelBytes(QStringLiteral("MemoFirmLadd.bin"));
        const QByteArray kernel = modelBytes(QStringLiteral("kernepro.bin"));
        const QByteArray firmware = modelBytes(QStringLiteral("Firmware.bin"));
        const QByteArray ladder = modelBytes(QStringLiteral("Ladder.bin"));
        ASSERT_EQ(memo.size(), 0x1000 + layout.firmwareArea + layout.programArea + (logic.isEmpty() ? 0 : logic.size() + 1));
        const QByteArray k = expectedHeader(kernel) + kernel.mid(8);
        EXPECT_TRUE(memo.left(k.size()) == k);
        EXPECT_TRUE(memo.mid(k.size(), 0x1000 - k.size()) == QByteArray(0x1000 - k.size(), char(0xFF)));
        EXPECT_EQ(firmware.size(), layout.firmwareArea - 1);
        EXPECT_TRUE(memo.mid(0x1000, firmware.size()) == firmware);
        EXPECT_EQ(memo[0x1000 + firmware.size()], firmware.back());
        const int32_t program = 0x1000 + layout.firmwareArea;
        EXPECT_TRUE(memo.mid(program, ladder.size()) == ladder);
        EXPECT_EQ(memo[program + ladder.size()], ladder.back());
        EXPECT_TRUE(memo.mid(program + ladder.size() + 1, layout.programArea - ladder.size() - 1)
                    == QByteArray(layout.programArea - ladder.size() - 1, char(0xFF)));
        if (!logic.isEmpty()) {
            EXPECT_TRUE(memo.mid(program + layout.programArea) == logic + logic.right(1));
        }
        EXPECT_TRUE(comm(QStringLiteral("Prg3.bin")) == memo);

        // The export command writes the image from 0x1000 beside the project, and the
        // downloader's split of that file gives the firmware and program regions back.
        QFile::remove(root.file(QStringLiteral("Plant.lxbin")));
        // A build step run on its own is recorded as the compile command records its builds.
        if (core::project().BuiltFrom.digest.isEmpty())
            core::recordBuild(core::currentBuildInputs());
        ExportCommands::MenuEsportaFileLXBIN_Click();
        EXPECT_TRUE(boxes().empty());
        const QByteArray exported = root.read(QStringLiteral("Plant.lxbin"));
        ASSERT_EQ(exported.size(), memo.size() - 0x1000 + 8);
        EXPECT_TRUE(exported.left(memo.size() - 0x1000) == memo.mid(0x1000));
        const std::optional<lxbin::Trailer> trailer = lxbin::readTrailer(exported);
        ASSERT_TRUE(trailer);
        EXPECT_EQ(trailer->deviceId, core::project().IdPlc);
        // The downloader splits the layouts whose program region follows a 0xF000-byte firmware
        // area, and the panels'.
        const QByteArray firmwareRegion = firmware + firmware.right(1);
        const QString type = core::settings().PlcType;
        if (type == QLatin1String("MT560")) {
            const quentor::PrgFiles files = quentor::CreaFilePrgMT560(exported);
            EXPECT_TRUE(files.complete);
            EXPECT_TRUE(files.Prg == firmwareRegion);
            EXPECT_TRUE(files.PrgExt == ladder);
            EXPECT_TRUE(files.PrgExtFF == memo.mid(program, layout.programArea));
            EXPECT_TRUE(files.Fpga == (logic.isEmpty() ? QByteArray() : logic + logic.right(1)));
        } else if (type == QLatin1String("MT640")) {
            const quentor::PrgFiles files = quentor::CreaFilePrgMT640(exported);
            EXPECT_TRUE(files.complete);
            EXPECT_TRUE(files.Prg == firmwareRegion);
            EXPECT_TRUE(files.PrgExt == ladder);
        } else if (layout.firmwareArea == ImageFiles::kLayout64.firmwareArea) {
            const quentor::PrgFiles files = quentor::CreaFilePrg(exported);
            EXPECT_TRUE(files.complete);
            EXPECT_TRUE(files.Prg == firmwareRegion + ladder);
        }
    }

    void expectCopies()
    {
        EXPECT_TRUE(comm(QStringLiteral("Prg0.bin")) == modelBytes(QStringLiteral("Firmware.bin")));
        EXPECT_TRUE(comm(QStringLiteral("Prg1.bin")) == modelBytes(QStringLiteral("Ladder.bin")));
        EXPECT_TRUE(hasOwnHeader(modelBytes(QStringLiteral("Ladder.bin"))));
        EXPECT_TRUE(hasOwnHeader(modelBytes(QStringLiteral("Firmware.bin"))));
    }
};

TEST_F(H8BuildTest, KR470A)
{
    install(QStringLiteral("KR470A"), QStringLiteral("H8-2134"), 65536, 1024);
    drawSheet();
    B_Compiler::CompileCommand();
    ASSERT_EQ(core::project().BuildState, core::Built) << status.shown.toStdString();
    EXPECT_TRUE(boxes().empty());
    expectCopies();
    EXPECT_TRUE(comm(QStringLiteral("Prg2.bin")) == modelBytes(QStringLiteral("FirmLadd.bin")));
    EXPECT_FALSE(B_Compiler::state().NoLink64);
    expectMemoryImage(ImageFiles::kLayout64, QByteArray());
    EXPECT_TRUE(modelBytes(QStringLiteral("Ladder.bin")).contains(".lxpPlant "));
}

TEST_F(H8BuildTest, The32KbLayoutFixture)
{
    install(QStringLiteral("QKR303"), QStringLiteral("H8-2134"), 32768, 512);
    QFile::remove(modelDir() + QStringLiteral("/Link64.xcl"));
    for (const char* f : {"link.xcl", "link.ld"}) {
        QFile::remove(modelDir() + QLatin1Char('/') + QLatin1String(f));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LADRIX_LAYOUT32_DIR "/") + QLatin1String(f), modelDir() + QLatin1Char('/') + QLatin1String(f)));
    }
    drawSheet();
    B_Compiler::CompileCommand();
    ASSERT_EQ(core::project().BuildState, core::Built) << status.shown.toStdString();
    EXPECT_TRUE(B_Compiler::state().NoLink64);
    expectCopies();
    expectMemoryImage(ImageFiles::kLayout32, QByteArray());
}

TEST_F(H8BuildTest, Panels)
{
    struct Case {
        const char* type;
        int32_t flash;
        int16_t fpgaFlag;
    } const cases[] = {{"MT640", 786432, 1}, {"MT560", 393216, 1}, {"MT560", 393216, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " flag " + std::to_string(c.fpgaFlag));
        install(QLatin1String(c.type), QStringLiteral("H8-2148"), c.flash, 2048);
        core::project().FpgaImageFlag = c.fpgaFlag;
        drawSheet();
        B_Compiler::CompileCommand();
        ASSERT_EQ(core::project().BuildState, core::Built) << status.shown.toStdString();
        expectCopies();
        const bool mt560 = c.type == QLatin1String("MT560");
        const QByteArray table = root.read(QStringLiteral("Vostek/EXE32/messaggi.bin"));
        ASSERT_FALSE(table.isEmpty());
        EXPECT_TRUE(modelBytes(QStringLiteral("Ladder.bin")).endsWith(table + QByteArray(1, '\0')));
        if (mt560) {
            const QByteArray filled = modelBytes(QStringLiteral("Ladder_FF.bin"));
            EXPECT_EQ(filled.size(), ImageFiles::kPanelFillSize);
            EXPECT_TRUE(filled.startsWith(modelBytes(QStringLiteral("Ladder.bin"))));
            EXPECT_TRUE(comm(QStringLiteral("Prg4.bin")) == filled);
            EXPECT_TRUE(comm(QStringLiteral("Prg5.bin")) == modelBytes(QStringLiteral("Fpga.bit")));
        }
        expectMemoryImage(mt560 ? ImageFiles::kLayoutMT560 : ImageFiles::kLayoutMT640,
                          mt560 && c.fpgaFlag == 1 ? modelBytes(QStringLiteral("Fpga.bit")) : QByteArray());
    }
}

// The model folder's compile.bat inside DOSBox, headless, is the only tool run; here it leaves
// prepared outputs, and the headers and copies follow as without DOSBox.
TEST_F(H8BuildTest, DosBoxPathOnce)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dosbox")).isEmpty())
        SKIP_CASE(NotInstalled) << "dosbox";
    install(QStringLiteral("KR470A"), QStringLiteral("H8-2134"), 65536, 1024);
    core::app().NeedsDosBox = true;
    const QByteArray ladder = QByteArray(8, '\0') + QByteArray(0x3F8, 'L');
    const QByteArray firmware = QByteArray(8, '\0') + QByteArray(0xEFF7, 'F');
    root.write(QStringLiteral("Vostek/KR470A/PREP/LADDER.BIN"), ladder);
    root.write(QStringLiteral("Vostek/KR470A/PREP/FIRMWARE.BIN"), firmware);
    root.write(QStringLiteral("Vostek/KR470A/PREP/FIRMLADD.BIN"), firmware + ladder);
    root.write(QStringLiteral("Vostek/KR470A/PREP/LADDER.MAP"), "Linked without errors.\r\n");
    QFile::remove(modelDir() + QStringLiteral("/compile.bat"));
    root.write(QStringLiteral("Vostek/KR470A/compile.bat"), "copy C:\\KR470A\\PREP\\*.* C:\\KR470A\r\nexit\r\n");
    B_Compiler::Build();
    ASSERT_EQ(core::project().BuildState, core::Built) << status.shown.toStdString();
    for (const char* other : {"laddErr.txt", "UserErr.txt", "PLC.a20", "user.r20"})
        EXPECT_FALSE(QFile::exists(modelDir() + QLatin1Char('/') + QLatin1String(other))) << other << ": no other tool ran";
    // Headers worked out by hand: 0x3F8 bytes of 0x4C and the last again sum to 0x12DEC,
    // 0xEFF7 bytes of 0x46 and the last again to 0x419DD0, each XOR A5C3F00F.
    EXPECT_EQ(modelBytes(QStringLiteral("LADDER.BIN")).toHex(), (QByteArray::fromHex("000003F8A5C2DDE3") + ladder.mid(8)).toHex());
    EXPECT_EQ(modelBytes(QStringLiteral("Firmware.bin")).left(8).toHex(), QByteArray("0000eff7a5826ddf"));
    expectCopies();
    EXPECT_TRUE(comm(QStringLiteral("Prg2.bin")) == firmware + ladder);
    expectMemoryImage(ImageFiles::kLayout64, QByteArray());
}

// ---- real errors ----

TEST_F(H8BuildTest, ErrorsInTheUserFileShowTheirLinesAndOpenTheEditor)
{
    const ToolLocale english("C.UTF-8");
    install(QStringLiteral("KR470A"), QStringLiteral("H8-2134"), 65536, 1024);
    drawSheet();
    struct Case {
        const char* name;
        QByteArray user;
        const char* shows;
    } const cases[] = {
        {"SyntaxError", "void Utente(void)\r\n{\r\n  int x = ;\r\n}\r\n", "Utente.c:3"},
        {"UndefinedCall", "void Pump(void);\r\nvoid Utente(void)\r\n{\r\n  Pump();\r\n}\r\n", "undefined reference to `Pump'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeUserFile(c.user);
        const int editor = status.editorRuns;
        dialogs->answerMsgBox(dialogs::vbOK);
        B_Compiler::CompileCommand();
        ASSERT_FALSE(boxes().empty());
        EXPECT_TRUE(boxes().back().first.contains(QLatin1String(c.shows))) << boxes().back().first.toStdString();
        EXPECT_EQ(boxes().back().second, T(786));
        EXPECT_EQ(status.editorRuns, editor + 1);
        EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    }
}

// The linker writes its messages in the locale's encoding; the box holds them as it wrote them.
TEST_F(H8BuildTest, TheLinkersMessageInTheUsersLanguageReachesTheBoxLetterForLetter)
{
    // Its Turkish messages hold letters beyond ASCII and beyond the code page alike.
    if (!localeInstalled("tr_TR.UTF-8"))
        SKIP_CASE(NotInstalled) << "the locale tr_TR.UTF-8";
    if (!linkerCatalogueInstalled("tr_TR.UTF-8"))
        SKIP_CASE(NotInstalled) << "the linker's Turkish messages (ld.mo of binutils-common)";
    const ToolLocale turkish("tr_TR.UTF-8");
    install(QStringLiteral("KR470A"), QStringLiteral("H8-2134"), 65536, 1024);
    drawSheet();
    writeUserFile("void Pump(void);\r\nvoid Utente(void)\r\n{\r\n  Pump();\r\n}\r\n");
    dialogs->answerMsgBox(dialogs::vbOK);
    B_Compiler::CompileCommand();
    ASSERT_FALSE(boxes().empty());
    EXPECT_TRUE(boxes().back().first.contains(QStringLiteral("`Pump'ye tan\u0131ms\u0131z ba\u015fvuru")))
        << boxes().back().first.toStdString();
    EXPECT_EQ(boxes().back().second, T(786));
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
}

TEST_F(H8BuildTest, ErrorsOfTheLadderProgram)
{
    const ToolLocale english("C.UTF-8");
    install(QStringLiteral("KR470A"), QStringLiteral("H8-2134"), 65536, 1024);
    const QString box = T(878) + QStringLiteral("\r\n- ") + T(828) + QStringLiteral(";\r\n- ") + T(879) + QStringLiteral(".");

    // A "c" coil whose statement does not compile.
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:c"));
    putComment(1, 3, QStringLiteral("undefined_variable = 1;"));
    dialogs->answerMsgBox(dialogs::vbOK);
    B_Compiler::CompileCommand();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, box);
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);

    // A sheet whose program does not fit the 64 KB program area: some 70 bytes a rung, 2000 rungs
    // twice the area. Many more overflow the assembler's relocation count before the link.
    core::InizializzaMemoriaCelle();
    constexpr int kRows = 4000;
    core::growSheetRows(int16_t(kRows - core::sheet().SheetRows));
    putSeparator(0, QStringLiteral("(Main)"));
    for (int r = 1; r + 1 < kRows; r += 2)
        putRow(r, QStringLiteral("VCC NA:I1 NODO NA:M2 WIRE BOB:Q1"));
    core::model().MaxNodes = 32767;
    dialogs->answerMsgBox(dialogs::vbOK);
    B_Compiler::CompileCommand();
    ASSERT_EQ(boxes().size(), 2u) << status.shown.toStdString();
    EXPECT_EQ(boxes()[1].first, box);
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    const QByteArray map = modelBytes(QStringLiteral("ladder.map"));
    EXPECT_TRUE(map.contains("region program is full")) << map.left(800).toStdString();
}

} // namespace
