// The controller loader against a simulated controller: what reaches its memory for each
// download mode, at which speeds, how each fault of the line ends with its text and the window
// waiting for its button, and the transmission delay shared with the other link windows.
#include "compiler/image_files.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/formloadh8s2134a.h"
#include "link/portfailure.h"
#include "link/formmemorycard.h"
#include "link/link_services.h"
#include "link/transmitdelay.h"
#include "platform/comm/mscomm.h"
#include "platform/forms/form.h"
#include "platform/forms/windowfunctions.h"
#include "tests/link/fixture.h"
#include "tests/support/builtimages.h"
#include "tests/support/loaderfixture.h"
#include "tests/support/scopedenv.h"
#include "tests/support/simcontroller.h"
#include "tests/support/windowinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

using Variabili_A::LangText;

namespace {

class LoaderTest : public testsupport::LoaderWindowTest<FormLoadH8S2134A, linktest::ProgramFolder> {
protected:
    LoaderTest()
        : LoaderWindowTest({.serialSettings = QStringLiteral("19200,n,8,1"),
                            .kernels = {"Kernel_BOOT.bin", "kernel_firm_H82134.bin", "kernel_ladd32K_H82134.bin",
                                        "kernel_ladd64K_H82134.bin", "Kernel_MMC_H82134.bin"},
                            .kernelBytes = 40, .kernelSeed = 31, .patternStep = 7, .patternShift = 8})
    {
    }

    void startController(ctlsim::Config cfg = testsupport::modelConfig("KR470A")) { startSimulator(std::move(cfg)); }

    // The model folder links the 64 KB layout, or (without Link64.xcl) the 32 KB one.
    void linkLayout64(bool yes)
    {
        const QString file = QStringLiteral("Vostek/") + core::settings().PlcType + QStringLiteral("/Link64.xcl");
        QFile::remove(dir.file(file));
        if (yes)
            dir.write(file, "-c\n");
    }

    // The speed each boot phase of the log arrived at.
    int phaseSpeed(ctlsim::LogEntry::Kind kind)
    {
        const std::vector<int> all = speeds(kind);
        return all.empty() ? 0 : all.front();
    }
};

TEST_F(LoaderTest, LoadedWindowAnswersOpenUntilItUnloads)
{
    core::settings().MultiPlcMode = true;
    core::settings().PcRetryDelayMs = 3;
    writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(300, 5));
    startController();
    FormLoadH8S2134A& form = FormLoadH8S2134A::Load();
    form.TimerStart->stop();
    EXPECT_TRUE(form.isOpen);
    EXPECT_TRUE(plclink::services().loaderWindowOpen());
    EXPECT_EQ(form.windowTitle(), LangText(356));
    EXPECT_EQ(form.Label1->text(), LangText(357));
    EXPECT_EQ(form.RITARDOTRASMISSIONE, 300000);
    // Neither the close box nor Esc ends it: only its button.
    form.close();
    form.reject();
    EXPECT_TRUE(FormLoadH8S2134A::IsLoaded());
    core::project().DownloadMode = 4;
    form.StartTransfer();
    EXPECT_TRUE(form.succeeded());
    finish(form);
}

TEST(TransmissionDelay, PcRetryDelayIsClampedToWhatTheCountHolds)
{
    struct Case {
        int16_t ms;
        bool multi;
        int32_t counts;
    };
    for (const Case& c : {Case{0, true, 0}, Case{5, false, 0}, Case{5, true, 500000}, Case{21474, true, 2147400000},
                          Case{21475, true, 2147400000}, Case{32767, true, 2147400000}, Case{-1, true, 0},
                          Case{-32768, true, 0}}) {
        EXPECT_EQ(plclink::transmissionDelayCounts(c.ms, c.multi), c.counts) << c.ms << " " << c.multi;
        EXPECT_GE(plclink::clampedPcRetryDelayMs(c.ms), 0);
    }
}

// One row per download mode: the kernel and image that reach the controller, at which speeds,
// with which headers, and what the window leaves in the shared state.
TEST_F(LoaderTest, DownloadModes)
{
    struct Case {
        int mode;
        const char* kernel;
        const char* image;
        QByteArray bytes;
        int regions; // valid header regions the controller finds (0: none written)
        bool layout64 = false;
    };
    // Without Link64.xcl in the model folder the firmware is the 32 KB layout's.
    const Case cases[] = {
        {0, "Kernel_BOOT.bin", "Prg.bin", pattern(700, 0), 0},
        {1, "kernel_firm_H82134.bin", "Prg0.bin", testsupport::builtFirmware(memorymap::kController32, 1), 1},
        {2, "kernel_ladd32K_H82134.bin", "Prg1.bin", testsupport::builtProgram(500, 2), 1},
        {3, "kernel_firm_H82134.bin", "Prg2.bin", pattern(0x17000 + 0x2F0, 3), 2},
        {4, "kernel_ladd64K_H82134.bin", "Prg1.bin", testsupport::builtProgram(500, 4), 1},
        {5, "kernel_firm_H82134.bin", "Prg2.bin", pattern(0xF000 + 0x300, 5), 2},
        {6, "Kernel_MMC_H82134.bin", "Prg3.bin", testsupport::builtMemoryImage(memorymap::kController64, 1000, 6), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        linkLayout64(c.layout64);
        QByteArray image = c.bytes;
        // The program region of the 32 KB layout counts one byte past the file's end; the
        // controller sums the frame's padding there, so this image ends as the padding does.
        if (c.mode == 3)
            image[image.size() - 1] = char(0xFF);
        writeComm(QLatin1String(c.image), image);
        core::project().FastCableFlag = true;
        core::project().SerialSettings = QStringLiteral("38400,n,8,1");
        startController();
        FormLoadH8S2134A& form = run(c.mode);
        ASSERT_TRUE(form.succeeded()) << form.Label1->text().toStdString();
        EXPECT_EQ(form.Label1->text(), LangText(361));
        EXPECT_FALSE(form.Command1->isEnabled());
        EXPECT_FALSE(form.Com.PortOpen());
        EXPECT_EQ(form.Timeresci->interval(), 3000);
        const QByteArray sent = comm(QLatin1String(c.image)); // with the headers written
        (*sim)->stop(); // the controller checks the headers when the transfer ends
        EXPECT_TRUE((*sim)->kernel() == comm(QLatin1String(c.kernel)));
        EXPECT_TRUE((*sim)->memory().left(sent.size()) == sent);
        const auto transfers = (*sim)->transfers();
        ASSERT_EQ(transfers.size(), 1u);
        EXPECT_EQ(transfers[0].start, 0u);
        EXPECT_EQ(transfers[0].frames, int((image.size() + 127) / 128));
        if (c.regions) {
            EXPECT_EQ(transfers[0].header, ctlsim::TransferRecord::Valid);
            EXPECT_EQ(transfers[0].regions, c.regions);
        } else {
            EXPECT_TRUE(sent == image); // no header written
        }
        EXPECT_EQ(phaseSpeed(ctlsim::LogEntry::Kind::Sync), c.mode == 0 ? 19200 : 38400);
        EXPECT_EQ(phaseSpeed(ctlsim::LogEntry::Kind::Kernel), c.mode == 0 ? 19200 : 57600);
        EXPECT_EQ(phaseSpeed(ctlsim::LogEntry::Kind::Transfer), 57600);
        EXPECT_FALSE(core::project().FastCableFlag);
        EXPECT_EQ(core::project().SerialSettings, c.mode == 0 ? QStringLiteral("19200,n,8,1") : QStringLiteral("38400,n,8,1"));
        finish(form);
        sim.reset();
    }
}

TEST_F(LoaderTest, OnlyTheKr310TakesTheFastCable)
{
    struct Case {
        const char* model;
        int speed;
        bool flagAfter;
        int closeMs;
    };
    for (const Case& c : {Case{"KR310", 625000, true, 5000}, Case{"RCQ900", 57600, false, 3000}, Case{"KR480x1", 57600, false, 5000}}) {
        SCOPED_TRACE(c.model);
        selectModel(QLatin1String(c.model));
        ctlsim::Config cfg = testsupport::modelConfig(c.model);
        cfg.fastCable = true;
        startController(cfg);
        core::project().FastCableFlag = true;
        writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(600, 9));
        FormLoadH8S2134A& form = run(4);
        ASSERT_TRUE(form.succeeded()) << form.Label1->text().toStdString();
        EXPECT_EQ(phaseSpeed(ctlsim::LogEntry::Kind::Kernel), c.speed);
        EXPECT_EQ(phaseSpeed(ctlsim::LogEntry::Kind::Transfer), c.speed);
        EXPECT_EQ(core::project().FastCableFlag, c.flagAfter);
        EXPECT_EQ(form.Timeresci->interval(), c.closeMs);
        // The fast-link register is read before the synchronisation, by the KR310 only.
        bool fastLinkRead = false;
        for (const auto& e : (*sim)->log())
            fastLinkRead |= e.kind == ctlsim::LogEntry::Kind::Modbus && e.first == 7 && e.slave == 255;
        EXPECT_EQ(fastLinkRead, c.flagAfter);
        finish(form);
        sim.reset();
    }
}

// The 32 KB layout's memory image runs past the flash in erased bytes only: the flash's part of
// it goes, and the transfer is complete.
TEST_F(LoaderTest, ImagesEndInWholeFramesAndNeverReachTheExternalFlash)
{
    struct Case {
        const char* what;
        int mode;
        const char* file;
        QByteArray image;
        int frames;
        qsizetype sent;
        bool layout64 = true;
    };
    const Case cases[] = {
        {"program of two whole frames", 4, "Prg1.bin", testsupport::builtProgram(256, 3), 2, 256},
        {"program ending inside its second frame", 4, "Prg1.bin", testsupport::builtProgram(200, 3), 2, 200},
        {"memory image of the 64 KB layout", 6, "Prg3.bin", testsupport::builtMemoryImage(memorymap::kController64, 0x900, 3), 1024, 0x20000},
        {"memory image of the 32 KB layout", 6, "Prg3.bin", testsupport::builtMemoryImage(memorymap::kController32, 0x900, 3), 1024, 0x20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        linkLayout64(c.layout64);
        const QByteArray& image = c.image;
        writeComm(QLatin1String(c.file), image);
        startController();
        FormLoadH8S2134A& form = run(c.mode);
        ASSERT_TRUE(form.succeeded()) << form.Label1->text().toStdString();
        const auto transfers = (*sim)->transfers();
        ASSERT_EQ(transfers.size(), 1u);
        EXPECT_EQ(transfers[0].frames, c.frames);
        EXPECT_EQ(form.protocol()->frameSends(), c.frames);
        const QByteArray memory = (*sim)->memory();
        ASSERT_EQ(memory.size(), qsizetype(c.frames) * 128);
        const qsizetype sent = c.sent;
        EXPECT_TRUE(memory.left(sent) == image.left(sent));
        EXPECT_TRUE(image.mid(sent) == QByteArray(image.size() - sent, char(0xFF))) << "only erased bytes stay behind";
        // The last frame's places beyond the image hold 0xFF.
        EXPECT_TRUE(memory.mid(sent) == QByteArray(memory.size() - sent, char(0xFF)));
        EXPECT_EQ(form.ProgressBar1->value(), 32767);
        finish(form);
        sim.reset();
    }
}

// Each fault of the line: the text it ends with (0: the transfer succeeds byte for byte), the
// window waiting for its button meanwhile. A case whose fault runs a wait out shortens that wait.
TEST_F(LoaderTest, FaultsOfTheLine)
{
    struct Case {
        const char* name;
        std::function<void(ctlsim::Faults&)> fault;
        int text;
        std::function<void(FormLoadH8S2134A&)> check;
        std::function<void(comm::BootTimes&)> waits = nullptr;
    };
    const Case cases[] = {
        {"odd-sync 3", [](ctlsim::Faults& f) { f.oddSyncAnswers = 3; }, 0,
         [](FormLoadH8S2134A& w) { EXPECT_EQ(w.protocol()->syncTriesSent(), 4); }},
        {"odd-sync 1 answer 7F",
         [](ctlsim::Faults& f) {
             f.oddSyncAnswers = 1;
             f.oddSyncAnswer = QByteArray(1, char(0x7F));
         },
         0, [](FormLoadH8S2134A& w) { EXPECT_EQ(w.protocol()->syncTriesSent(), 1); }},
        {"refuse-erase", [](ctlsim::Faults& f) { f.refuseErase = true; }, 366, nullptr},
        {"ignore-erase -1", [](ctlsim::Faults& f) { f.ignoreErase = -1; }, 365,
         [](FormLoadH8S2134A& w) { EXPECT_EQ(w.protocol()->eraseSends(), 5); },
         [](comm::BootTimes& t) { t.eraseAnswerMs = 150; }},
        {"bad-length-echo 1", [](ctlsim::Faults& f) { f.badLengthEchoes = 1; }, 2230, nullptr},
        {"silent-from-kernel-byte 5", [](ctlsim::Faults& f) { f.silentFromKernelByte = 5; }, 2231, nullptr},
        {"refuse-kernel", [](ctlsim::Faults& f) { f.refuseKernel = true; }, 370, nullptr},
        {"withhold-acks 2", [](ctlsim::Faults& f) { f.withholdAcks = 2; }, 0, nullptr},
        // Each ack half a wait after the resend its lateness brings (the answers keep their
        // order, so the resend's own ack follows it).
        {"late-acks 3",
         [](ctlsim::Faults& f) {
             f.lateAcks = 3;
             f.lateAckMs = testsupport::kLoadedAnswerMs * 3 / 2;
         },
         0, nullptr},
        {"withhold-acks -1", [](ctlsim::Faults& f) { f.withholdAcks = -1; }, 2232,
         [](FormLoadH8S2134A& w) { EXPECT_EQ(w.protocol()->frameSends(), 10); },
         [](comm::BootTimes& t) { t.frameAnswerMs = 100; }},
        {"refuse-frame 5", [](ctlsim::Faults& f) { f.refuseFrameNumber = 5; }, 371, nullptr},
        // The refusal of a resend behind the held-back acknowledgement of its first send.
        {"stale-ack 3 refuse-frame 4",
         [](ctlsim::Faults& f) {
             f.staleAckFrame = 3;
             f.refuseFrameNumber = 4;
         },
         371, nullptr},
    };
    const QByteArray image = testsupport::builtProgram(128 * 9 + 40, 7);
    writeComm(QStringLiteral("Prg1.bin"), image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        comm::BootTimes& waits = FormLoadH8S2134A::timing().boot;
        waits = testsupport::loadedMachineBootTimes();
        if (c.waits)
            c.waits(waits);
        ctlsim::Config cfg = testsupport::modelConfig("KR470A");
        c.fault(cfg.faults);
        startController(cfg);
        const qsizetype boxesBefore = scripted->msgBoxPrompts().size();
        FormLoadH8S2134A& form = run(4);
        // A failure once the erase had gone out says how far the transfer got.
        const bool erased = form.protocol() && form.protocol()->eraseSends() > 0;
        EXPECT_EQ(scripted->msgBoxPrompts().size() - boxesBefore, c.text != 0 && erased ? 1 : 0);
        if (c.text == 0) {
            ASSERT_TRUE(form.succeeded()) << form.Label1->text().toStdString();
            EXPECT_TRUE((*sim)->memory().left(image.size()) == image);
        } else {
            EXPECT_FALSE(form.succeeded());
            EXPECT_EQ(form.Label1->text(), LangText(int16_t(c.text)));
            EXPECT_TRUE(FormLoadH8S2134A::IsLoaded());
            EXPECT_TRUE(form.Command1->isEnabled());
            EXPECT_TRUE(form.Com.PortOpen()); // until the button
        }
        if (c.check)
            c.check(form);
        finish(form);
        sim.reset();
    }
    EXPECT_EQ(scripted->calls().size(), scripted->msgBoxPrompts().size()) << "nothing but the boxes of the failures";
}

// A frame whose acknowledgement arrives garbled (0x33 for 0x0F): the transfer ends there, and its
// box says how far it got and that the frame in flight may have been written, which the
// controller did store.
TEST_F(LoaderTest, AGarbledAcknowledgementTellsTheFrameInFlight)
{
    FormLoadH8S2134A::timing().boot = testsupport::loadedMachineBootTimes();
    const QByteArray image = testsupport::builtProgram(128 * 9 + 40, 7);
    writeComm(QStringLiteral("Prg1.bin"), image);
    ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
    cfg.faults.garbleAckFrame = 5;
    startController(cfg);
    FormLoadH8S2134A& form = run(4);
    EXPECT_FALSE(form.succeeded());
    EXPECT_EQ(form.Label1->text(), LangText(371));
    ASSERT_EQ(scripted->msgBoxPrompts().size(), 1);
    const QString box = scripted->msgBoxPrompts()[0];
    EXPECT_TRUE(box.endsWith(QLatin1Char(' ') + LangText(plclink::kTextFrameInFlight))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral(" 640 "))) << "five frames acknowledged: " << box.toStdString();
    EXPECT_EQ((*sim)->stats().framesAccepted, 6) << "the controller stored the frame in flight";
    finish(form);
}

TEST_F(LoaderTest, UnansweredSynchronisationEndsAfter101Tries)
{
    // The tries are counted here, not their time: each a little above the silence after which
    // the controller takes a lone 0x00 for a boot request.
    FormLoadH8S2134A::timing().syncAnswerMs = 25;
    writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(300, 1));
    ctlsim::Config cfg = testsupport::modelConfig("KR470A");
    cfg.faults.ignoreSync = -1;
    startController(cfg);
    FormLoadH8S2134A& form = run(4);
    EXPECT_EQ(form.Label1->text(), LangText(365));
    EXPECT_EQ(form.protocol()->syncTriesSent(), 101);
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[i] = i + 1;
    EXPECT_EQ(form.syncProgress(), expected);
    EXPECT_EQ(form.ProgressBar1->maximum(), 100);
    finish(form);
}

TEST_F(LoaderTest, MissingDeviceShowsThePortErrorAndWaits)
{
    writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(300, 1));
    testsupport::ScopedEnv port("LADRIX_COM7", dir.file(QStringLiteral("no-such-tty")));
    scripted->answerMsgBox(dialogs::vbOK);
    FormLoadH8S2134A& form = run(4);
    ASSERT_EQ(scripted->calls().size(), 1u);
    // The Run command's message: the port, not the controller.
    EXPECT_EQ(scripted->calls()[0].prompt, LangText(401));
    EXPECT_EQ(scripted->calls()[0].title, LangText(368));
    EXPECT_EQ(form.Label1->text(), LangText(369));
    EXPECT_TRUE(FormLoadH8S2134A::IsLoaded());
    finish(form);
}

TEST_F(LoaderTest, MissingEmptyOrOverlongFilesSendNothing)
{
    struct Case {
        const char* file;
        std::optional<QByteArray> bytes; // nullopt: removed
        int mode;
    };
    const Case cases[] = {
        {"Prg3.bin", std::nullopt, 6},
        {"Prg1.bin", std::nullopt, 2},
        {"Prg3.bin", QByteArray(), 6},
        {"Kernel_MMC_H82134.bin", QByteArray(), 6},
        {"Kernel_MMC_H82134.bin", QByteArray(32768, 'k'), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeComm(QStringLiteral("Prg3.bin"), pattern(300, 2));
        writeComm(QStringLiteral("Kernel_MMC_H82134.bin"), pattern(40, 2));
        QFile::remove(commDir() + QStringLiteral("/Prg1.bin"));
        if (c.bytes)
            writeComm(QLatin1String(c.file), *c.bytes);
        else
            QFile::remove(commDir() + QLatin1Char('/') + QLatin1String(c.file));
        startController();
        FormLoadH8S2134A& form = run(c.mode);
        EXPECT_EQ(form.Label1->text(), LangText(2233) + QLatin1String(c.file));
        // No header writer ran on a missing image: nothing was made in its place.
        EXPECT_FALSE(QFile::exists(commDir() + QStringLiteral("/Prg1.bin")));
        EXPECT_EQ((*sim)->stats().syncAnswers, 0);
        EXPECT_TRUE((*sim)->log().empty());
        finish(form);
        sim.reset();
    }
}

// Runs check while the transfer runs, until it answers true: at each step the window's bar shows,
// which no unpaced line can outrun, and every few milliseconds between them, for a check that
// waits on a paced line.
class WhileRunning {
public:
    WhileRunning(QProgressBar& bar, std::function<bool()> check)
        : check_(std::move(check))
    {
        QObject::connect(&bar, &QProgressBar::valueChanged, &timer_, [this] { tryCheck(); });
        QObject::connect(&timer_, &QTimer::timeout, [this] { tryCheck(); });
        timer_.start(2);
    }

private:
    void tryCheck()
    {
        // Not again from inside itself, where the check lets events run.
        if (done_ || checking_)
            return;
        checking_ = true;
        done_ = check_();
        checking_ = false;
        if (done_)
            timer_.stop();
    }

    std::function<bool()> check_;
    QTimer timer_;
    bool done_ = false;
    bool checking_ = false;
};

TEST_F(LoaderTest, TheButtonStopsTheKernelUpload)
{
    writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(300, 1));
    writeComm(QStringLiteral("kernel_ladd64K_H82134.bin"), pattern(3000, 4));
    startController();
    core::project().DownloadMode = 4;
    FormLoadH8S2134A& form = FormLoadH8S2134A::Load();
    form.TimerStart->stop();
    bool fileOpenAtClick = false;
    WhileRunning press(*form.ProgressBar1, [&] {
        if (form.ProgressBar1->maximum() != 3000 || form.ProgressBar1->value() < 20)
            return false;
        fileOpenAtClick = form.file1Open();
        form.Command1_Click();
        return true;
    });
    form.StartTransfer();
    EXPECT_TRUE(fileOpenAtClick);
    EXPECT_EQ(form.lastOutcome(), comm::BootOutcome::Aborted);
    EXPECT_EQ(form.Label1->text(), FormLoadH8S2134A::abortWord());
    EXPECT_FALSE(form.file1Open());
    EXPECT_LT((*sim)->kernel().size(), 3000);
    // Past the erase: the controller holds none of the program now.
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{LangText(2246).arg(QStringLiteral("0"), QStringLiteral("300"))});
    form.WaitForEndAndUnload();
    EXPECT_FALSE(FormLoadH8S2134A::IsLoaded());
}

// "Interrompi" pressed through the window system in the middle of a paced transfer of the
// program, while the controller has stored a frame whose acknowledgement is late: once stopped,
// one box, titled as a stop, says in the interface's language how far the transfer got (what the
// controller acknowledged), that the frame on its way may have been written, and that the
// controller holds an incomplete program; the window closes by itself.
TEST_F(LoaderTest, TheStopButtonInTheMiddleSaysHowFarTheTransferGot)
{
    constexpr qsizetype kProgram = 128 * 48 + 40;
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language ? "English" : "Italian");
        core::settings().LanguageIndex = int16_t(language);
        writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(kProgram, 2));
        writeComm(QStringLiteral("kernel_ladd64K_H82134.bin"), pattern(300, 4));
        sim.reset();
        startController(testsupport::pacedConfig("KR470A"));
        const qsizetype boxesBefore = scripted->msgBoxPrompts().size();
        core::project().DownloadMode = 4;
        FormLoadH8S2134A& form = FormLoadH8S2134A::Load();
        form.TimerStart->stop();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        testsupport::WindowInput input(form);
        qint64 acknowledgedAtPress = -1;
        bool lateAcks = false;
        WhileRunning press(*form.ProgressBar1, [&] {
            if (form.ProgressBar1->maximum() != 32767 || form.ProgressBar1->value() < 16000)
                return false;
            if (!lateAcks) {
                lateAcks = true;
                (*sim)->changeFaults([](ctlsim::Faults& f) {
                    f.lateAcks = -1;
                    f.lateAckMs = testsupport::kLoadedAnswerMs / 2;
                });
            }
            // Pressed while the controller holds a frame it has not acknowledged yet.
            acknowledgedAtPress = qint64(form.protocol()->framesAcknowledged()) * 128;
            if (qint64((*sim)->transfers().back().frames) * 128 <= acknowledgedAtPress)
                return false;
            input.click(*form.Command1);
            return true;
        });
        form.StartTransfer();
        EXPECT_EQ(form.lastOutcome(), comm::BootOutcome::Aborted);
        ASSERT_GT(acknowledgedAtPress, 0);
        const QStringList shown = scripted->msgBoxPrompts().mid(boxesBefore);
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)")).match(shown[0]);
        ASSERT_TRUE(m.hasMatch()) << shown[0].toStdString();
        EXPECT_EQ(shown[0], LangText(2246).arg(m.captured(1), QString::number(kProgram)) + QLatin1Char(' ') + LangText(2286));
        EXPECT_EQ(scripted->calls().back().title, LangText(2288));
        // What the controller had acknowledged at the press, and at most the frame whose late
        // answer came before the press was taken.
        const qint64 done = m.captured(1).toLongLong();
        EXPECT_GE(done, acknowledgedAtPress);
        EXPECT_LE(done, acknowledgedAtPress + 128);
        // The controller's count, and at most the frame whose answer the stop did not wait for, as
        // the box says.
        ASSERT_EQ((*sim)->transfers().size(), 1u);
        const qint64 taken = qint64((*sim)->transfers()[0].frames) * 128;
        EXPECT_GE(taken, done);
        EXPECT_LE(taken, done + 128);
        EXPECT_TRUE(form.IsAborted());
        form.WaitForEndAndUnload();
        EXPECT_FALSE(FormLoadH8S2134A::IsLoaded());
    }
}

// A line speed the port's driver refuses: at the port's opening it is the port's message naming
// the speed, with nothing sent; once the controller was erased, the same, with how far the
// transfer got and that the controller holds an incomplete program. Never a missing port or a
// lost line.
TEST_F(LoaderTest, ARefusedSpeedIsNamedAsSuch)
{
    const auto allowEverySpeed = qScopeGuard([] { comm::refuseSpeedForTests(0); });
    const struct {
        const char* what;
        qint32 refused;
        QString shown;
        bool sends;
    } cases[] = {
        {"at the opening", 19200, LangText(367) + QStringLiteral(" (19200 bps)"), false},
        {"for the kernel, past the erase", 57600,
         LangText(367) + QStringLiteral(" (57600 bps)\r\n") + LangText(2247).arg(QStringLiteral("0"), QStringLiteral("300")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(300, 1));
        writeComm(QStringLiteral("kernel_ladd64K_H82134.bin"), pattern(300, 4));
        sim.reset();
        startController(testsupport::pacedConfig("KR470A"));
        comm::refuseSpeedForTests(c.refused);
        const qsizetype boxesBefore = scripted->msgBoxPrompts().size();
        core::project().DownloadMode = 4;
        FormLoadH8S2134A& form = FormLoadH8S2134A::Load();
        form.TimerStart->stop();
        form.StartTransfer();
        comm::refuseSpeedForTests(0);
        EXPECT_EQ(form.lastOutcome(), comm::BootOutcome::PortError);
        EXPECT_EQ(scripted->msgBoxPrompts().mid(boxesBefore), QStringList{c.shown});
        EXPECT_EQ(form.Label1->text(), c.sends ? c.shown : LangText(369));
        EXPECT_EQ((*sim)->log().empty(), !c.sends);
        EXPECT_TRUE((*sim)->kernel().isEmpty());
        finish(form);
    }
}

// A port lost after the synchronisation (the controller has erased its memory) says that the
// transfer broke off before any byte of the program went, and that it must be made again.
TEST_F(LoaderTest, APortLostDuringTheKernelSaysTheTransferBrokeOff)
{
    writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(300, 1));
    writeComm(QStringLiteral("kernel_ladd64K_H82134.bin"), pattern(3000, 4));
    startController();
    scripted->answerMsgBox(dialogs::vbOK);
    core::project().DownloadMode = 4;
    FormLoadH8S2134A& form = FormLoadH8S2134A::Load();
    form.TimerStart->stop();
    WhileRunning pull(*form.ProgressBar1, [&] {
        if (form.ProgressBar1->maximum() != 3000 || form.ProgressBar1->value() < 20)
            return false;
        form.Com.setPortOpen(false); // as a USB adapter pulled out
        return true;
    });
    form.StartTransfer();
    EXPECT_EQ(form.lastOutcome(), comm::BootOutcome::PortError);
    ASSERT_EQ(scripted->calls().size(), 1u);
    const QString brokenOff = LangText(2235).arg(QStringLiteral("0"), QString::number(300));
    EXPECT_EQ(scripted->calls()[0].prompt, brokenOff);
    EXPECT_EQ(scripted->calls()[0].title, LangText(368));
    EXPECT_EQ(form.Label1->text(), brokenOff);
    EXPECT_FALSE(form.file1Open());
    finish(form);
}

TEST_F(LoaderTest, Screenshots)
{
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    writeComm(QStringLiteral("Prg1.bin"), testsupport::builtProgram(128 * 200, 1));
    startController();
    core::project().DownloadMode = 4;
    FormLoadH8S2134A& form = FormLoadH8S2134A::Load();
    form.TimerStart->stop();
    form.show();
    bool grabbed = false;
    WhileRunning shoot(*form.ProgressBar1, [&] {
        if (form.ProgressBar1->maximum() != 32767 || form.ProgressBar1->value() < 10000)
            return false;
        grabbed = form.grab().toImage().save(QDir(folder).filePath(QStringLiteral("loader_mid_transfer.png")));
        return true;
    });
    form.StartTransfer();
    EXPECT_TRUE(grabbed);
    finish(form);

    ctlsim::Config cfg = testsupport::modelConfig("KR470A");
    cfg.faults.refuseFrameNumber = 3;
    sim.reset();
    startController(cfg);
    FormLoadH8S2134A& failed = FormLoadH8S2134A::Load();
    failed.TimerStart->stop();
    failed.show();
    failed.StartTransfer();
    EXPECT_TRUE(failed.grab().toImage().save(QDir(folder).filePath(QStringLiteral("loader_failed.png"))));
    finish(failed);
}

// The windows as the user gets them: the loader, shown modally over its owner, offers the window
// manager nothing (no control box, not movable); the memory card keeps its close box and can be
// moved, but is neither minimised nor maximised.
TEST_F(LoaderTest, TheShownWindowsOfferOnlyWhatTheirUserMayDo)
{
    using forms::WindowFunction;
    const Qt::WindowFlags buttons = Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowSystemMenuHint;
    QWidget owner;
    owner.show();

    FormLoadH8S2134A& loader = FormLoadH8S2134A::Load();
    loader.TimerStart->stop();
    Qt::WindowFlags shownFlags;
    forms::WindowFunctions shownFunctions = WindowFunction::Close;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = loader.isVisible() && loader.isModal() && loader.parentWidget() == &owner;
        shownFlags = loader.windowFlags();
        shownFunctions = forms::windowFunctions(loader);
        finish(loader);
    });
    forms::showModal(loader, &owner);
    EXPECT_TRUE(shown);
    EXPECT_EQ(shownFlags & buttons, Qt::WindowFlags());
    EXPECT_TRUE(shownFlags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(shownFlags.testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(shownFunctions, forms::WindowFunctions()) << "nothing to close, move, minimise or maximise";

    FormMemoryCard::Show();
    FormMemoryCard& card = *FormMemoryCard::instance();
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(card.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint), Qt::WindowCloseButtonHint);
    EXPECT_EQ(forms::windowFunctions(card), WindowFunction::Close | WindowFunction::Move);
    FormMemoryCard::Unload();
}

// The whole run with the program's own waits: shown modally, started by its timer, closed by
// its close timer.
TEST_F(LoaderTest, EndToEndWithTheProgramsWaits)
{
    FormLoadH8S2134A::timing() = FormLoadH8S2134A::Timing{};
    // All but the 100 ms of a synchronisation try, which a loaded machine can eat: a late answer
    // to one 0x00 taken for the next one's would fail the 0x55.
    FormLoadH8S2134A::timing().syncAnswerMs = testsupport::kLoadedAnswerMs;
    const QByteArray image = testsupport::builtProgram(128 * 20 + 3, 11);
    writeComm(QStringLiteral("Prg1.bin"), image);
    startController();
    core::project().DownloadMode = 4;
    forms::setModalHookForTests([&](QWidget&) {
        QElapsedTimer bound;
        bound.start();
        while (FormLoadH8S2134A::IsLoaded() && bound.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    });
    FormLoadH8S2134A::ShowModal();
    // Only the close timer after a success unloads the window without its button.
    EXPECT_FALSE(FormLoadH8S2134A::IsLoaded());
    EXPECT_FALSE(plclink::services().loaderWindowOpen());
    EXPECT_EQ((*sim)->transfers().size(), 1u);
    EXPECT_TRUE((*sim)->memory().left(image.size()) == image);
}

} // namespace
