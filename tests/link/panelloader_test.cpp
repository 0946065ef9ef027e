// The panel loader and the memory card window against a simulated panel: what reaches its
// memories for each download mode, at which speeds and addresses, how the second and third
// transfers fail, and the memory card window's run of the send command.
#include "core/project_ui.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/formloadh8s2134af_1ad.h"
#include "link/formmemorycard.h"
#include "link/link_services.h"
#include "platform/forms/form.h"
#include "tests/link/fixture.h"
#include "tests/support/builtimages.h"
#include "tests/support/clipping.h"
#include "tests/support/loaderfixture.h"
#include "tests/support/simcontroller.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <optional>

using Variabili_A::LangText;

namespace {

// Keeps every busy-pointer call in order, so a test can check that a download set the pointer once
// at the start and cleared it once when the window finished (true, then false).
class PointerUi : public core::ProjectUi {
public:
    void setBusyPointer(bool busy) override { pointer.push_back(busy); }
    std::vector<bool> pointer;
};

// Fixture for the panel loader: the link runs at 38400,n,8,1, and seven kernel files are generated
// for the simulated panel, each 30 bytes long from seed 17; each case then picks the one its
// download mode needs.
class PanelLoaderTest : public testsupport::LoaderWindowTest<FormLoadH8S2134AF_1AD, linktest::ProgramFolder> {
protected:
    PanelLoaderTest()
        : LoaderWindowTest({.serialSettings = QStringLiteral("38400,n,8,1"),
                            .kernels = {"Kernel_BOOT.bin", "Kernel_MMC_MT560.bin", "Kernel_MMC_MT640.bin",
                                        "Kernel_firmladd_MT560_EXP.bin", "Kernel_firmladd_MT640.bin", "kernel_ladd_MT560.bin",
                                        "kernel_ladd_MT640.bin"},
                            .kernelBytes = 30, .kernelSeed = 17, .patternStep = 13, .patternShift = 7})
    {
    }

    // Installs this fixture's ui before each test, so the loader's pointer calls land in
    // ui.pointer rather than in whatever UI was set before.
    void SetUp() override
    {
        LoaderWindowTest::SetUp();
        core::setProjectUi(&ui);
    }
    void TearDown() override
    {
        // Removed before the base teardown, so the project UI no longer points into a fixture that
        // is about to be destroyed.
        core::setProjectUi(nullptr);
        LoaderWindowTest::TearDown();
    }

    // Builds the simulated panel for a model from its standard config, plus the cable speed, the
    // expansion flag and two faults. refuseFrame -1 means no frame is refused; the tests pass
    // kFirmwareFrames + 1 to refuse a frame just after the firmware. ignoreErase 0 answers the
    // erase byte, and the tests pass -1 to leave it unanswered.
    void startPanel(const char* model, bool fast = false, bool expansion = false, int refuseFrame = -1, int ignoreErase = 0)
    {
        ctlsim::Config cfg = testsupport::modelConfig(model);
        cfg.fastCable = fast;
        cfg.expansion = expansion;
        cfg.faults.refuseFrameNumber = refuseFrame;
        cfg.faults.ignoreErase = ignoreErase;
        startSimulator(std::move(cfg));
    }

    PointerUi ui;
};

// The frames of the panels' firmware image, which goes before the images a case is about.
constexpr int kFirmwareFrames = int((memorymap::kMT640.firmwareArea - 1 + 127) / 128);
// The single frame count above serves both models only because their firmware areas are the same
// size. As an example of the rounding, an area of 1000 bytes would give (999 + 127) / 128 = 8
// frames.
static_assert(memorymap::kMT640.firmwareArea == memorymap::kMT560.firmwareArea);

// An image as the build leaves it for the panel.
QByteArray builtPanelImage(const QString& name, const char* model, qsizetype size, int seed)
{
    // Only "MT640" picks the MT640 map; every other model string falls back to the MT560 map.
    const memorymap::MemoryMap& map = QLatin1String(model) == QLatin1String("MT640") ? memorymap::kMT640 : memorymap::kMT560;
    // Prg0 is built from the map and the seed alone, so the size passed in is ignored and callers
    // pass 0. Names not listed here, such as Prg.bin and Prg5.bin, get plain made-up bytes.
    if (name == QLatin1String("Prg0.bin"))
        return testsupport::builtFirmware(map, seed);
    if (name == QLatin1String("Prg1.bin"))
        return testsupport::builtProgram(size, seed);
    if (name == QLatin1String("Prg3.bin"))
        return testsupport::builtMemoryImage(map, size, seed);
    if (name == QLatin1String("Prg4.bin"))
        return testsupport::builtFilledProgram(map, size, seed);
    return testsupport::madeUpBytes(size, seed);
}

TEST_F(PanelLoaderTest, DownloadModes)
{
    // starts holds the expected start address of each transfer, one per image, in the order the
    // images are listed.
    struct Case {
        const char* model;
        int mode;
        bool fast;
        bool expansion;
        const char* kernel;
        std::vector<const char*> images;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {"MT640", 0, true, false, "Kernel_BOOT.bin", {"Prg.bin"}, {0}},
        {"MT560", 0, false, false, "Kernel_BOOT.bin", {"Prg.bin"}, {0}},
        {"MT640", 7, true, false, "Kernel_firmladd_MT640.bin", {"Prg0.bin", "Prg1.bin"}, {0, 0x20000}},
        {"MT560", 7, false, false, "Kernel_firmladd_MT560_EXP.bin", {"Prg0.bin", "Prg1.bin"}, {0, 0x20000}},
        {"MT640", 8, false, false, "Kernel_MMC_MT640.bin", {"Prg3.bin"}, {0}},
        {"MT560", 8, true, false, "Kernel_MMC_MT560.bin", {"Prg3.bin"}, {0}},
        {"MT640", 9, false, false, "kernel_ladd_MT640.bin", {"Prg1.bin"}, {0x20000}},
        {"MT560", 9, true, false, "kernel_ladd_MT560.bin", {"Prg1.bin"}, {0x20000}},
        {"MT560", 10, true, true, "Kernel_firmladd_MT560_EXP.bin", {"Prg0.bin", "Prg4.bin", "Prg5.bin"}, {0, 0x20000, 0}},
    };
    // The seed is shared by all cases and grows by one per image, so no two images repeat. The
    // size follows it: the first image gets seed 3, so 300 + 50 * 3 = 450 bytes, which is (450 +
    // 127) / 128 = 4 frames.
    int seed = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " mode " + std::to_string(c.mode));
        // The pointer history is cleared for each case, so the checks below see only this
        // download's calls.
        ui.pointer.clear();
        std::vector<QByteArray> images;
        for (const char* name : c.images) {
            images.push_back(builtPanelImage(QLatin1String(name), c.model, 300 + 50 * seed, seed));
            writeComm(QLatin1String(name), images.back());
            ++seed;
        }
        core::settings().PlcType = QLatin1String(c.model);
        core::project().FastCableFlag = c.fast;
        startPanel(c.model, c.fast, c.expansion);
        FormLoadH8S2134AF_1AD& form = run(c.mode);
        ASSERT_TRUE(form.succeeded()) << form.Label1->text().toStdString();
        EXPECT_EQ(form.Label1->text(), LangText(361));
        EXPECT_FALSE(form.Command1->isEnabled());
        EXPECT_FALSE(form.Com.PortOpen());
        EXPECT_EQ(form.Timeresci->interval(), 11000);
        // The pointer has been set busy but not yet cleared; it goes back to false only in finish
        // below.
        EXPECT_EQ(ui.pointer, std::vector<bool>{true});
        // Nothing shared is changed.
        EXPECT_EQ(core::project().FastCableFlag, c.fast);
        EXPECT_EQ(core::project().SerialSettings, QStringLiteral("38400,n,8,1"));

        // The status texts always run from 357 to 361. A second image adds text 832 and a third
        // adds 884, in that order, before the final 361.
        std::vector<QString> texts{LangText(357), LangText(357) + QStringLiteral("..."), LangText(359), LangText(360)};
        if (c.images.size() > 1)
            texts.push_back(LangText(832) + QStringLiteral("..."));
        if (c.images.size() > 2)
            texts.push_back(LangText(884) + QStringLiteral("..."));
        texts.push_back(LangText(361));
        EXPECT_EQ(form.statusTexts(), texts);

        (*sim)->stop();
        // The panel must have received exactly the kernel file that belongs to this model and
        // mode.
        EXPECT_TRUE((*sim)->kernel() == comm(QLatin1String(c.kernel)));
        const auto transfers = (*sim)->transfers();
        ASSERT_EQ(transfers.size(), c.starts.size());
        for (size_t i = 0; i < transfers.size(); ++i) {
            EXPECT_EQ(transfers[i].start, c.starts[i]) << i;
            // One frame per started 128 bytes. For example, a 450-byte image gives (450 + 127) /
            // 128 = 4 frames.
            EXPECT_EQ(transfers[i].frames, int((images[i].size() + 127) / 128)) << i;
            // A transfer flagged as expansion is checked against the expansion memory. That is why
            // mode 10's third image can also start at 0 without clashing with the firmware.
            const QByteArray& mem = transfers[i].expansion ? (*sim)->expansionMemory() : (*sim)->memory();
            EXPECT_TRUE(mem.mid(qsizetype(c.starts[i]), images[i].size()) == images[i]) << i;
        }
        // Only the last transfer of mode 10 goes to the expansion; in every other mode the last
        // transfer goes to the main memory.
        EXPECT_EQ(transfers.back().expansion, c.mode == 10);

        // Mode 0 syncs and sends its kernel at 19200 and its image at 57600. The other modes sync
        // at 38400, then send the kernel and every image at 625000 with the fast cable, or at
        // 57600 without it.
        const int fast = c.fast && c.mode != 0 ? 625000 : 57600;
        EXPECT_EQ(speeds(ctlsim::LogEntry::Kind::Sync).front(), c.mode == 0 ? 19200 : 38400);
        EXPECT_EQ(speeds(ctlsim::LogEntry::Kind::Kernel).front(), c.mode == 0 ? 19200 : fast);
        EXPECT_EQ(speeds(ctlsim::LogEntry::Kind::Transfer), std::vector<int>(c.starts.size(), fast));
        // The fast link is detected from a Modbus entry whose first value is 7 and whose slave is
        // 255. It must appear only when the fast cable is used in a non-zero mode.
        bool fastLinkRead = false;
        for (const auto& e : (*sim)->log())
            fastLinkRead |= e.kind == ctlsim::LogEntry::Kind::Modbus && e.first == 7 && e.slave == 255;
        EXPECT_EQ(fastLinkRead, c.fast && c.mode != 0);
        finish(form);
        EXPECT_EQ(ui.pointer, (std::vector<bool>{true, false}));
        // Dropping the simulator lets the next case start a fresh one with its own model and
        // faults.
        sim.reset();
    }
}

// With Prg4 empty there is no external flash transfer: the firmware is followed directly by Prg5
// at address 0. Prg5's 260 bytes make (260 + 127) / 128 = 3 frames.
TEST_F(PanelLoaderTest, AnEmptyExternalImageGoesStraightToTheFpgaImage)
{
    core::settings().PlcType = QStringLiteral("MT560");
    const QByteArray prg0 = builtPanelImage(QStringLiteral("Prg0.bin"), "MT560", 0, 1), prg5 = pattern(260, 2);
    writeComm(QStringLiteral("Prg0.bin"), prg0);
    writeComm(QStringLiteral("Prg4.bin"), {});
    writeComm(QStringLiteral("Prg5.bin"), prg5);
    startPanel("MT560", false, true);
    FormLoadH8S2134AF_1AD& form = run(10);
    ASSERT_TRUE(form.succeeded()) << form.Label1->text().toStdString();
    (*sim)->stop();
    const auto transfers = (*sim)->transfers();
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0].start, 0u);
    EXPECT_EQ(transfers[1].start, 0u);
    EXPECT_EQ(transfers[1].frames, 3);
    finish(form);
}

// The missing Prg1 is detected before the panel sees a single byte. The error names the file, the
// button stays enabled, no empty Prg1 is created, and the busy pointer is never touched.
TEST_F(PanelLoaderTest, AMissingImageFailsBeforeAnythingIsSent)
{
    core::settings().PlcType = QStringLiteral("MT640");
    writeComm(QStringLiteral("Prg0.bin"), pattern(400, 1));
    startPanel("MT640");
    FormLoadH8S2134AF_1AD& form = run(7);
    EXPECT_FALSE(form.succeeded());
    EXPECT_EQ(form.Label1->text(), LangText(2233) + QStringLiteral("Prg1.bin"));
    EXPECT_TRUE(form.Command1->isEnabled());
    EXPECT_TRUE((*sim)->log().empty());
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Vostek/Comm/Prg1.bin"))));
    EXPECT_TRUE(ui.pointer.empty());
    finish(form);
}

// An image that would reach past the frame's 24-bit address is far past the program area: the
// refusal names the file and the area, and not one of its frames goes out.
TEST_F(PanelLoaderTest, AnImagePastTheFrameAddressesSendsNoFrame)
{
    core::settings().PlcType = QStringLiteral("MT640");
    // The image is 0x1000000 - 0x20000 + 1 = 16646145 bytes. Starting at 0x20000, it would end one
    // byte past the 24-bit address range, and the refusal text must show both this size and
    // 786432.
    writeComm(QStringLiteral("Prg1.bin"), QByteArray(0x1000000 - 0x20000 + 1, char(0x5A)));
    startPanel("MT640");
    FormLoadH8S2134AF_1AD& form = run(9);
    EXPECT_FALSE(form.succeeded());
    EXPECT_EQ(form.lastOutcome(), comm::BootOutcome::BadInput);
    for (const QString& part : {QStringLiteral("Prg1.bin"), LangText(2277), QStringLiteral("16646145"), QStringLiteral("786432")})
        EXPECT_TRUE(form.Label1->text().contains(part)) << part.toStdString();
    EXPECT_FALSE(form.file1Open());
    (*sim)->stop();
    EXPECT_TRUE((*sim)->transfers().empty());
    // No frame was refused either, which confirms that the panel never saw a frame at all.
    EXPECT_EQ((*sim)->stats().framesRefused, 0);
    finish(form);
}

TEST_F(PanelLoaderTest, ARefusedFpgaFrameShowsTheProgrammingError)
{
    struct Case {
        int16_t language;
        const char* text;
    };
    // Language index 1 must give the English text and index 0 the Italian one, checked word for
    // word.
    for (const Case& c : {Case{1, "Programming error!"}, Case{0, "Errore di programmazione!"}}) {
        SCOPED_TRACE(c.language);
        core::settings().LanguageIndex = c.language;
        core::settings().PlcType = QStringLiteral("MT560");
        writeComm(QStringLiteral("Prg0.bin"), builtPanelImage(QStringLiteral("Prg0.bin"), "MT560", 0, 1));
        writeComm(QStringLiteral("Prg4.bin"), {}); // nothing for the external flash
        writeComm(QStringLiteral("Prg5.bin"), pattern(400, 3));
        startPanel("MT560", false, true, /*refuseFrame=*/kFirmwareFrames + 1); // the FPGA image's second frame
        FormLoadH8S2134AF_1AD& form = run(10);
        EXPECT_FALSE(form.succeeded());
        EXPECT_EQ(form.Label1->text(), QLatin1String(c.text));
        EXPECT_TRUE(form.Command1->isEnabled());
        EXPECT_FALSE(form.file1Open());
        // This failure ends with no pointer call recorded, unlike a successful download, which
        // records true and then false.
        EXPECT_TRUE(ui.pointer.empty());
        // The window waits for its button.
        EXPECT_FALSE(form.IsAborted());
        EXPECT_TRUE(FormLoadH8S2134AF_1AD::IsLoaded());
        finish(form);
        sim.reset();
    }
}

// The refused frame number is the same as in the test above. Here Prg4 is not empty, so the
// refusal falls inside the second transfer, and the expansion transfer of Prg5 must never start.
TEST_F(PanelLoaderTest, AFailedSecondTransferSkipsTheThird)
{
    core::settings().LanguageIndex = 1;
    core::settings().PlcType = QStringLiteral("MT560");
    writeComm(QStringLiteral("Prg0.bin"), builtPanelImage(QStringLiteral("Prg0.bin"), "MT560", 0, 1));
    writeComm(QStringLiteral("Prg4.bin"), builtPanelImage(QStringLiteral("Prg4.bin"), "MT560", 300, 2));
    writeComm(QStringLiteral("Prg5.bin"), pattern(400, 3));
    startPanel("MT560", false, true, /*refuseFrame=*/kFirmwareFrames + 1);
    FormLoadH8S2134AF_1AD& form = run(10);
    EXPECT_FALSE(form.succeeded());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Programming error!"));
    (*sim)->stop();
    for (const auto& t : (*sim)->transfers())
        EXPECT_FALSE(t.expansion);
    finish(form);
}

TEST_F(PanelLoaderTest, AnUnansweredEraseByteEndsAfter101Tries)
{
    core::settings().PlcType = QStringLiteral("MT640");
    writeComm(QStringLiteral("Prg3.bin"), builtPanelImage(QStringLiteral("Prg3.bin"), "MT640", 200, 1));
    // The wait for the erase answer is cut to 5 ms, so the 101 unanswered tries end quickly.
    FormLoadH8S2134AF_1AD::timing().boot.eraseAnswerMs = 5;
    startPanel("MT640", false, false, -1, /*ignoreErase=*/-1);
    FormLoadH8S2134AF_1AD& form = run(8);
    EXPECT_FALSE(form.succeeded());
    EXPECT_EQ(form.Label1->text(), LangText(365));
    ASSERT_NE(form.protocol(), nullptr);
    // Exactly 101 sync tries go out before the loader gives up, and the kernel is never received.
    EXPECT_EQ(form.protocol()->syncTriesSent(), 101);
    EXPECT_TRUE((*sim)->kernel().isEmpty());
    finish(form);
}

TEST_F(PanelLoaderTest, TheButtonStopsTheSecondTransfer)
{
    struct Case {
        int16_t language;
        const char* word;
    };
    for (const Case& c : {Case{2, "End"}, Case{0, "Fine"}}) {
        SCOPED_TRACE(c.language);
        core::settings().LanguageIndex = c.language;
        core::settings().PlcType = QStringLiteral("MT640");
        writeComm(QStringLiteral("Prg0.bin"), builtPanelImage(QStringLiteral("Prg0.bin"), "MT640", 0, 1));
        writeComm(QStringLiteral("Prg1.bin"), builtPanelImage(QStringLiteral("Prg1.bin"), "MT640", 128 * 200, 2));
        startPanel("MT640");
        // Load is used instead of run, so the mode is set directly. Stopping TimerStart and
        // calling StartTransfer here lets the test attach its handlers before any transfer begins.
        core::project().DownloadMode = 7;
        FormLoadH8S2134AF_1AD& form = FormLoadH8S2134AF_1AD::Load();
        form.TimerStart->stop();
        bool second = false;
        // Index 1 is the second image, Prg1. The flag turns on only once that transfer has
        // started.
        form.onTransferStart = [&second](int index) { second = index == 1; };
        // Pressed as the bar shows the second image's first frames acknowledged: on the
        // transfer's own progress, which no unpaced line can outrun.
        int presses = 0;
        // The presses counter makes sure the button is clicked only once, even though the bar goes
        // on changing after the click.
        const QMetaObject::Connection pressing = QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
            if (second && value > 0 && presses == 0) {
                ++presses;
                form.Command1->click();
            }
        });
        // The checks below expect StartTransfer to return only after the transfer has ended,
        // stopped here by the click.
        form.StartTransfer();
        QObject::disconnect(pressing);
        EXPECT_EQ(presses, 1);
        EXPECT_FALSE(form.succeeded());
        EXPECT_EQ(form.lastOutcome(), comm::BootOutcome::Aborted);
        EXPECT_EQ(form.Label1->text(), QLatin1String(c.word));
        EXPECT_FALSE(form.file1Open());
        // Unloading the window also closes the port, as the next two checks expect.
        form.WaitForEndAndUnload();
        EXPECT_FALSE(FormLoadH8S2134AF_1AD::IsLoaded());
        EXPECT_FALSE(form.Com.PortOpen());
        (*sim)->stop();
        const auto transfers = (*sim)->transfers();
        ASSERT_EQ(transfers.size(), 2u);
        // Prg1 is 128 * 200 bytes, which is 200 frames; fewer than that show the abort cut the
        // transfer short.
        EXPECT_LT(transfers[1].frames, 200);
        sim.reset();
    }
}

// Neither close nor reject unloads the window while it is open. Only the button followed by
// WaitForEndAndUnload ends it and clears the loader-open state in the link services.
TEST_F(PanelLoaderTest, OpenWhileLoaded)
{
    core::settings().PlcType = QStringLiteral("MT640");
    FormLoadH8S2134AF_1AD& form = FormLoadH8S2134AF_1AD::Load();
    form.TimerStart->stop();
    EXPECT_TRUE(form.isOpen);
    EXPECT_TRUE(plclink::services().loaderWindowOpen());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Download to PLC"));
    form.close();
    form.reject();
    EXPECT_TRUE(FormLoadH8S2134AF_1AD::IsLoaded());
    form.Command1_Click();
    form.WaitForEndAndUnload();
    EXPECT_FALSE(plclink::services().loaderWindowOpen());
}

// The memory card window: photograph by model, and START runs the send command with the flag set.
class MemoryCardTest : public linktest::ProgramFolder {};

TEST_F(MemoryCardTest, PhotographByModel)
{
    struct Case {
        const char* model;
        const char* file; // nullptr: none
    };
    for (const Case& c : {Case{"KR470A", "memokr470.jpg"}, Case{"KR480x2", "memokr480.jpg"}, Case{"QKR303", "memoJB700.jpg"},
                          Case{"MT560", "memoMT560.jpg"}, Case{"ZELTON", nullptr}}) {
        SCOPED_TRACE(c.model);
        // Each picture path starts with "\fileinc\". QKR303 uses the memoJB700 drawing, and ZELTON
        // has no picture at all.
        EXPECT_EQ(memoryCardPicture(QLatin1String(c.model)), c.file ? QStringLiteral("\\fileinc\\") + QLatin1String(c.file) : QString());
    }
    // The installed drawing for the KR470A; the MT640's is left out.
    ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("memokr470.jpg")}), QString());
    // Only memokr470.jpg is installed. So KR470A shows a picture, ZELTON has none to show, and
    // MT640 has a picture name but no file, so it also shows none.
    for (const char* model : {"KR470A", "ZELTON", "MT640" /* file missing */}) {
        SCOPED_TRACE(model);
        core::settings().PlcType = QLatin1String(model);
        FormMemoryCard& form = FormMemoryCard::Load();
        EXPECT_EQ(form.windowTitle(), LangText(834));
        EXPECT_EQ(form.Label1->text(), LangText(833));
        EXPECT_EQ(form.Command1->text(), QStringLiteral("START"));
        EXPECT_EQ(form.Image1->pixmap().isNull(), QLatin1String(model) != QLatin1String("KR470A"));
        form.Unload();
    }
}

TEST_F(MemoryCardTest, StartRunsTheSendCommandWithTheFlagSet)
{
    core::settings().PlcType = QStringLiteral("KR470A");
    std::vector<bool> seen;
    // Records the memory card flag at the moment the send command runs, to show that START sets it
    // before calling the command.
    mainUi.onSendCommand = [&] { seen.push_back(core::project().MemoryCardFlag); };
    // Two runs check that the flag, cleared after the first send, is set again by the second
    // START.
    for (int run = 0; run < 2; ++run) {
        FormMemoryCard& form = FormMemoryCard::Load();
        form.show();
        form.Command1->click();
        EXPECT_FALSE(FormMemoryCard::IsLoaded());
        EXPECT_FALSE(core::project().MemoryCardFlag) << "a send started afterwards is an ordinary one";
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(PanelLoaderTest, Screenshots)
{
    // LADRIX_SCREENSHOT_DIR is fixed at build time; the folder is created before any image is
    // saved into it.
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    core::settings().LanguageIndex = 1;
    core::settings().PlcType = QStringLiteral("MT640");
    writeComm(QStringLiteral("Prg0.bin"), builtPanelImage(QStringLiteral("Prg0.bin"), "MT640", 0, 1));
    writeComm(QStringLiteral("Prg1.bin"), builtPanelImage(QStringLiteral("Prg1.bin"), "MT640", 128 * 200, 2));
    startPanel("MT640");
    core::project().DownloadMode = 7;
    FormLoadH8S2134AF_1AD& form = FormLoadH8S2134AF_1AD::Load();
    form.TimerStart->stop();
    form.show();
    bool second = false, grabbed = false;
    form.onTransferStart = [&second](int index) { second = index == 1; };
    // Taken as the bar shows the second image past a third: on the transfer's own progress.
    const QMetaObject::Connection shooting = QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
        // grabbed stays false until a save succeeds. The second image is 200 frames long, so
        // several bar changes pass the threshold and give a save more than one chance.
        if (second && value > 12000 && !grabbed)
            grabbed = form.grab().toImage().save(QDir(folder).filePath(QStringLiteral("panelloader_second_image.png")));
    });
    form.StartTransfer();
    QObject::disconnect(shooting);
    EXPECT_TRUE(grabbed);
    finish(form);

    ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("memokr470.jpg")}), QString());
    // One picture is taken with the installed drawing (KR470A) and one without any (ZELTON).
    for (const char* model : {"KR470A", "ZELTON"}) {
        core::settings().PlcType = QLatin1String(model);
        FormMemoryCard& card = FormMemoryCard::Load();
        card.show();
        EXPECT_TRUE(card.grab().toImage().save(QDir(folder).filePath(QStringLiteral("memorycard_%1.png").arg(QLatin1String(model)))));
        card.Unload();
    }
}

TEST_F(MemoryCardTest, EveryTextFitsInEachLanguage)
{
    ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("memokr470.jpg")}), QString());
    core::settings().PlcType = QStringLiteral("KR470A");
    // Language indices 0 to 3 are each checked. clipped returns an empty string when no text in
    // the window is cut off.
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        FormMemoryCard& card = FormMemoryCard::Load();
        card.show();
        EXPECT_EQ(testsupport::clipped(card), "");
        // Each language's window is saved to its own numbered file, whatever the clipping check
        // found.
        const QString file = QStringLiteral(LADRIX_SCREENSHOT_DIR "/memorycard-%1.png").arg(language);
        EXPECT_TRUE(QDir().mkpath(QStringLiteral(LADRIX_SCREENSHOT_DIR)) && card.grab().toImage().save(file));
        card.Unload();
    }
}

} // namespace
