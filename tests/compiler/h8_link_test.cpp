// A sheet generated in every compile mode builds and links in every installed model folder with
// the build's own command lines, run through the process helpers as the build runs them, and
// the images land in the program and firmware areas of the model's memory layout.
#include "tests/compiler/compiler_fixture.h"

#include "platform/shell/moduloapi.h"
#include "tests/support/skips.h"
#include "tests/support/toolroot.h"

#include <QFileInfo>

using namespace compilertest;

namespace {

// One row per installed model folder: the link command file and the address ranges its images are
// cut from. The suite is built from these rows.
struct Layout {
    const char* model;
    const char* linkFile;    // the command file of the link
    const char* ladderStart; // the converter ranges of Ladder.bin and Firmware.bin
    // End of the firmware range given to the converter. The firmware range starts at 1000 in this
    // test, so FFFF spans 0xF000 bytes, one more than firmwareSize.
    const char* firmwareEnd;
    int firmwareSize;        // the firmware area less the converter's end byte
    // Panel models compile three more Ladder units and cut the program up to 2BFFFF. They also get
    // no combined FirmLadd.bin check.
    bool panel;
};

const Layout kLayouts[] = {
    {"KR470A", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"KR470Ax1", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"KR470AUC", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"RCQ900", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"KR480x1", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"KR480x2", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"KR310", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"QKR303", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"JB700", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"ZELTON", "link64.xcl", "10000", "FFFF", 0xEFFF, false},
    {"MT640", "link.xcl", "200000", "1FFFF", 0x1EFFF, true},
    {"MT560", "link.xcl", "200000", "1FFFF", 0x1EFFF, true},
};

class H8LinkTest : public CompilerTest, public ::testing::WithParamInterface<Layout> {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        // Without the cross tools the case stops here, before any model folder is installed.
        if (!testsupport::crossToolsInstalled())
            SKIP_CASE(NotInstalled) << "the H8 cross tools (gcc-h8300-hms, binutils-h8300-hms)";
        // Only this row's model folder is installed under the temporary root, and then it is
        // chosen as the PLC type the compiler targets.
        testsupport::installVostek(root.path(), {QLatin1String(GetParam().model)});
        usePlcType(QLatin1String(GetParam().model));
    }

    // Names a file in the model's build folder, where the tools read their inputs and write their
    // outputs.
    QString d(const QString& name) const { return testsupport::buildPath(QLatin1String(GetParam().model), name); }

    void run(const char* tool, const QStringList& args)
    {
        // Each tool is named by its path in the Vostek EXE folder with '.exe' appended, and is
        // passed the hidden-window style.
        ModuloAPI::ShellWaitEvents({QStringLiteral("c:\\Ladrix40\\Vostek\\EXE\\") + QLatin1String(tool) + QStringLiteral(".exe"), args},
                                   ModuloAPI::vbHide);
    }

    void compile(const QString& source, const QString& listing)
    {
        // The command file is named after the lowercased unit: 'User' gives User.c with -f
        // user.xcl.
        QStringList args{d(source + QStringLiteral(".c")), QStringLiteral("-f"), d(source.toLower() + QStringLiteral(".xcl"))};
        if (!listing.isEmpty())
            args << QStringLiteral(">") << d(listing);
        run("icch83", args);
    }

    QByteArray file(const QString& name) const { return readModelFile(name); }

    void drawSheet()
    {
        putSeparator(0, QStringLiteral("(Main)"));
        putRow(2, QStringLiteral("VCC NA:I1 NODO NA:M2 WIRE BOB:Q1"));
        putRow(3, QStringLiteral("VCC NA:I3 CURVA1"));
        putRow(4, QStringLiteral("VCC NA:I4 WIRE NAP WIRE BOB:MOV"));
        putParam(4, 5, 0, 1, 1, 7);
        putParam(4, 5, 1, 1, 12, 4);
        putRow(5, QStringLiteral("VCC NA:I5 WIRE BOB:FM"));
        putParam(5, 3, 0, 1, 1, 3);
        putParam(5, 3, 1, 1, 12, 4);
        putParam(5, 3, 2, 109, 3, 0);
        putParam(5, 3, 3, 1, 0, 3);
        putSeparator(6, QStringLiteral("(Init)"));
        putRow(7, QStringLiteral("VCC NA:I2 WIRE BOB:M3"));
    }
};

TEST_P(H8LinkTest, EveryCompileModeLinks)
{
    const Layout& l = GetParam();
    drawSheet();
    // The runtime and the user file do not change with the mode.
    compile(QStringLiteral("Call"), QString());
    compile(QStringLiteral("User"), QStringLiteral("UserErr.txt"));
    // An empty string stands for the default mode. Each mode is written as the comment at row 1,
    // column 0 before the sheet is compiled.
    for (const QString& mode : {QString(), QStringLiteral("O-SPEED"), QStringLiteral("O-ROW"), QStringLiteral("O-SEQ")}) {
        SCOPED_TRACE(mode.isEmpty() ? std::string("default mode") : mode.toStdString());
        putComment(1, 0, mode);
        ASSERT_TRUE(B_Compiler::Compile());
        compile(QStringLiteral("Ladder"), QStringLiteral("laddErr.txt"));
        // Panel models also compile Ladder1 to Ladder3, each with its own listing, before the
        // link.
        if (l.panel)
            for (int n = 1; n <= 3; ++n)
                compile(QStringLiteral("Ladder%1").arg(n), QStringLiteral("ladd%1Err.txt").arg(n));
        run("xlink", {QStringLiteral("-f"), d(QLatin1String(l.linkFile))});
        const QString map = QString::fromLocal8Bit(file(QStringLiteral("ladder.map")));
        // A link error shows as 'Error[' in the map. The failure message then carries the map's
        // first 800 characters and the Ladder listing.
        EXPECT_FALSE(map.contains(QLatin1String("Error["), Qt::CaseInsensitive))
            << map.left(800).toStdString() << file(QStringLiteral("laddErr.txt")).toStdString();

        // Panel programs are cut up to 2BFFFF and controller programs up to 1FFFF, both from the
        // row's ladderStart.
        const QString programEnd = l.panel ? QStringLiteral("2BFFFF") : QStringLiteral("1FFFF");
        run("hexbin2", {d(QStringLiteral("PLC.a20")), d(QStringLiteral("Ladder.bin")), QStringLiteral("M"),
                        QLatin1String(l.ladderStart), programEnd, QStringLiteral("2")});
        const QByteArray program = file(QStringLiteral("Ladder.bin"));
        EXPECT_GE(program.size(), 20);
        // The first 8 bytes must be zero, since the image header takes them.
        EXPECT_EQ(program.left(8), QByteArray(8, '\0')) << "room for the image header";
        EXPECT_TRUE(program.contains(".lxp")) << "the program name lies in the program area";
    }

    // The firmware area holds the runtime alone, the same in every mode.
    run("hexbin2", {d(QStringLiteral("PLC.a20")), d(QStringLiteral("Firmware.bin")), QStringLiteral("M"), QStringLiteral("1000"),
                    QLatin1String(l.firmwareEnd), QStringLiteral("2")});
    const QByteArray firmware = file(QStringLiteral("Firmware.bin"));
    // The firmware does not depend on the mode, so it is cut once after the loop from the last
    // build's PLC.a20.
    EXPECT_EQ(firmware.size(), l.firmwareSize);
    EXPECT_EQ(firmware.left(8), QByteArray(8, '\0'));
    if (!l.panel) {
        run("hexbin2", {d(QStringLiteral("PLC.a20")), d(QStringLiteral("FirmLadd.bin")), QStringLiteral("M"), QStringLiteral("1000"),
                        QStringLiteral("1FFFF"), QStringLiteral("2")});
        const QByteArray both = file(QStringLiteral("FirmLadd.bin"));
        EXPECT_TRUE(both.startsWith(firmware));
        // FirmLadd.bin starts at 1000, so Ladder.bin's bytes lie at ladderStart less 0x1000. For
        // '10000' that is offset 0xF000, just past the firmware range.
        EXPECT_EQ(both.mid(QByteArray(l.ladderStart).toInt(nullptr, 16) - 0x1000), file(QStringLiteral("Ladder.bin")));
    }
    // kernepro.bin in the model folder may not exceed 4096 bytes.
    EXPECT_LE(file(QStringLiteral("kernepro.bin")).size(), 4096);
    // Of all rows only MT560 has Fpga.bit in its model folder; every other model must lack it.
    EXPECT_EQ(QFileInfo::exists(modelDir() + QStringLiteral("/Fpga.bit")), QLatin1String(l.model) == QLatin1String("MT560"));
}

// Each instance is named after its model string, so a failure names the model folder.
INSTANTIATE_TEST_SUITE_P(ModelFolders, H8LinkTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.model); });

} // namespace
