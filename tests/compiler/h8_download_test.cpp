// Images the real build made, put into a simulated controller by the controller loader: what
// reaches the controller's memory is the download copy byte for byte, headers included.
#include "tests/compiler/build_fixture.h"

#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/texts.h"
#include "link/formloadh8s2134a.h"
#include "link/formloadh8s2134af_1ad.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/simcontroller.h"
#include "tests/support/skips.h"
#include "tests/support/toolroot.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

using namespace compilertest;

namespace {

// The one port number that both the simulated controller and settings().ComPortNumber are given;
// the two must agree for the loader to reach the simulator.
constexpr int kCom = 6;

class H8DownloadTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        if (!testsupport::crossToolsInstalled())
            SKIP_CASE(NotInstalled) << "the H8 cross tools (gcc-h8300-hms, binutils-h8300-hms)";
        // Each text number gets the same string, T(n), in all four language columns, then the
        // recordset is reopened so lookups see the new rows.
        for (int n : {356, 357, 358, 359, 360, 361, 363, 364, 365, 366, 367, 368, 369, 370, 371, 2230, 2231, 2232, 2233, 2272, 2273, 2274, 2275, 2276, 2277, 2278, 2279, 2280})
            db->Execute(QStringLiteral("INSERT INTO Lingue VALUES (?, ?, ?, ?, ?)"), {n, T(n), T(n), T(n), T(n)});
        Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
        core::project().ProjectFile = root.file(QStringLiteral("Plant.lxp"));
        testsupport::installVostek(root.path(), {QStringLiteral("KR470A")});
        const QString comm = root.file(QStringLiteral("Vostek/Comm"));
        // Comm is emptied and recreated so that only the copied kernels and this build's images
        // are in it.
        QDir(comm).removeRecursively();
        QDir().mkpath(comm);
        // The installed kernels.
        const QDir kernels(testsupport::distDir() + QStringLiteral("/Vostek/Comm"));
        // Every installed kernel is copied; each case later compares the kernel the simulator
        // received against these copies.
        for (const QString& k : kernels.entryList({QStringLiteral("*.bin")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(kernels.filePath(k), comm + QLatin1Char('/') + k));
        useModel(QStringLiteral("KR470A"), QStringLiteral("H8-2134"), 65536, 1024);
        testsupport::useLoadedMachineWaits(FormLoadH8S2134A::timing());
        core::settings().ComPortNumber = kCom;
        // 19200 baud, no parity, 8 data bits, 1 stop bit.
        core::project().SerialSettings = QStringLiteral("19200,n,8,1");
    }
};

TEST_F(H8DownloadTest, BuiltImagesReadBackByteForByte)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(2, QStringLiteral("VCC NA:I1 NODO NA:M2 WIRE BOB:Q1"));
    putRow(3, QStringLiteral("VCC NA:I3 CURVA1"));
    // One build serves all three download modes below.
    B_Compiler::CompileCommand();
    ASSERT_EQ(core::project().BuildState, core::Built) << status.shown.toStdString();
    struct Case {
        int mode;
        const char* image;
        const char* kernel;
    };
    // The modes a model folder with Link64.xcl sends in.
    for (const Case& c : {Case{4, "Prg1.bin", "kernel_ladd64K_H82134.bin"}, Case{5, "Prg2.bin", "kernel_firm_H82134.bin"},
                          Case{6, "Prg3.bin", "Kernel_MMC_H82134.bin"}}) {
        SCOPED_TRACE(c.mode);
        // A separate memory file for each mode, so bytes left by an earlier mode cannot satisfy
        // the comparison.
        const QString memory = root.file(QStringLiteral("memory%1.bin").arg(c.mode));
        ctlsim::Config cfg = testsupport::modelConfig("KR470A");
        cfg.memoryFile = memory;
        testsupport::SimulatedController sim(cfg, kCom);
        core::project().DownloadMode = int16_t(c.mode);
        FormLoadH8S2134A& form = FormLoadH8S2134A::Load();
        // With the start timer stopped, the test itself starts the transfer, once, through
        // StartTransfer.
        form.TimerStart->stop();
        form.StartTransfer();
        ASSERT_TRUE(form.succeeded()) << form.Label1->text().toStdString();
        form.Timeresci_Timer();
        form.WaitForEndAndUnload();
        // The simulator is stopped before its memory file is read back.
        sim->stop();
        const QByteArray sent = comm(QLatin1String(c.image));
        ASSERT_GT(sent.size(), 8);
        QFile file(memory);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        EXPECT_TRUE(stored.left(sent.size()) == sent);
        // The stored size is the image rounded up to a whole number of 128-byte blocks: a
        // 1000-byte image gives (1000 + 127) / 128 * 128 = 1024; bytes past the image are not
        // compared.
        EXPECT_EQ(stored.size(), (sent.size() + 127) / 128 * 128);
        EXPECT_TRUE(sim->kernel() == comm(QLatin1String(c.kernel)));
    }
}

// The panel loader with the panels' images: each transfer lands where the panel keeps it, the
// FPGA image in the expansion part.
TEST_F(H8DownloadTest, PanelImagesReadBackByteForByte)
{
    // The panel loader's timing replaces the one set up by the fixture.
    testsupport::useLoadedMachineWaits(FormLoadH8S2134AF_1AD::timing());
    // Two more text numbers go into Lingue, and the recordset is reopened as in SetUp.
    for (int n : {832, 884})
        db->Execute(QStringLiteral("INSERT INTO Lingue VALUES (?, ?, ?, ?, ?)"), {n, T(n), T(n), T(n), T(n)});
    Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
    struct Image {
        const char* file;
        uint32_t start;
        bool expansion;
    };
    struct Case {
        const char* type;
        int32_t flash;
        int mode;
        std::vector<Image> images;
    };
    // For each download mode, the transfers expected in order: the file sent, its start offset in
    // memory, and whether it lands in the expansion part; only MT560 mode 10 sends the FPGA image,
    // Prg5.bin.
    const Case cases[] = {
        {"MT640", 786432, 7, {{"Prg0.bin", 0, false}, {"Prg1.bin", 0x20000, false}}},
        {"MT640", 786432, 8, {{"Prg3.bin", 0, false}}},
        {"MT560", 393216, 9, {{"Prg1.bin", 0x20000, false}}},
        {"MT560", 393216, 10, {{"Prg0.bin", 0, false}, {"Prg4.bin", 0x20000, false}, {"Prg5.bin", 0, true}}},
    };
    struct PointerUi : core::ProjectUi {
        void setBusyPointer(bool) override {}
    } ui;
    core::setProjectUi(&ui);
    QString built;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " mode " + std::to_string(c.mode));
        // Cases of the same model are adjacent, so a model is installed and built only when the
        // type changes; FpgaImageFlag 1 makes the MT560 build produce Prg4.bin and Prg5.bin.
        if (built != QLatin1String(c.type)) { // one build serves both modes of a model
            built = QLatin1String(c.type);
            testsupport::installVostek(root.path(), {built});
            useModel(built, QStringLiteral("H8-2148"), c.flash, 2048);
            QFile::copy(modelDir() + QStringLiteral("/DefaultGr"), modelDir() + QStringLiteral("/messaggi.s20"));
            core::project().FpgaImageFlag = 1;
            B_Compiler::CompileCommand();
            ASSERT_EQ(core::project().BuildState, core::Built) << status.shown.toStdString();
        }

        const QString memory = root.file(QStringLiteral("panel%1.bin").arg(c.mode));
        ctlsim::Config cfg = testsupport::modelConfig(c.type);
        cfg.memoryFile = memory;
        // Only mode 10 sends an image to the expansion part, so only its simulator is given one.
        cfg.expansion = c.mode == 10;
        testsupport::SimulatedController sim(cfg, kCom);
        core::project().DownloadMode = int16_t(c.mode);
        FormLoadH8S2134AF_1AD& form = FormLoadH8S2134AF_1AD::Load();
        form.TimerStart->stop();
        form.StartTransfer();
        ASSERT_TRUE(form.succeeded()) << form.Label1->text().toStdString();
        form.Timeresci_Timer();
        form.WaitForEndAndUnload();
        sim->stop();
        const auto transfers = sim->transfers();
        // Transfers are matched to the expected images by position, so their count and order must
        // agree.
        ASSERT_EQ(transfers.size(), c.images.size());
        const QByteArray stored = root.read(QStringLiteral("panel%1.bin").arg(c.mode));
        // The expansion part is read from the file beside the main memory file, named with ".exp"
        // appended.
        const QByteArray expansion = root.read(QStringLiteral("panel%1.bin.exp").arg(c.mode));
        for (size_t i = 0; i < c.images.size(); ++i) {
            const Image& im = c.images[i];
            const QByteArray sent = comm(QLatin1String(im.file));
            ASSERT_GT(sent.size(), 8) << im.file;
            EXPECT_EQ(transfers[i].start, im.start) << im.file;
            EXPECT_EQ(transfers[i].expansion, im.expansion) << im.file;
            // Each image is looked up at its start offset in whichever memory the transfer
            // targeted.
            const QByteArray& mem = im.expansion ? expansion : stored;
            EXPECT_TRUE(mem.mid(qsizetype(im.start), sent.size()) == sent) << im.file;
            EXPECT_NE(transfers[i].header, ctlsim::TransferRecord::Invalid) << im.file;
        }
    }
    // This restores the empty UI only when every case passed, since a failed ASSERT leaves the
    // test before this line.
    core::setProjectUi(nullptr);
}

} // namespace
