// The downloader's loader window against simulated controllers on pseudo-terminals, paced at the
// speed of each phase: exported files processed and sent in every load mode, the faults of the
// line with the text each leaves and the time it takes, the stop in every phase, and the checks
// made before the first byte goes out.
#include "platform/dialogs/qtdialogs.h"
#include "platform/forms/windowfunctions.h"
#include "quentor/formloadh8s2134af.h"
#include "quentor/search.h"
#include "tests/quentor/exported.h"
#include "tests/quentor/quentortest.h"
#include "tests/support/clipping.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/simcontroller.h"
#include "tests/support/windowinput.h"
#include "platform/comm/bootprotocol.h"
#include "platform/comm/mscomm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace quentor;
using testsupport::SimulatedController;

namespace {

const QString kConnection = QStringLiteral("Connection...");
const QString kKernel = QStringLiteral("Kernel file trasmission...");
const QString kProgramming = QStringLiteral("Programming...");
const QString kExternal = QStringLiteral("External flash programming...");
const QString kExpansion = QStringLiteral("Expansion flash programming...");
const QString kCompleted = QStringLiteral("Program completed");

// What one opening of the loader window did, taken before it unloaded.
struct LoaderRun {
    bool succeeded = false;
    comm::BootOutcome outcome = comm::BootOutcome::Ok;
    std::vector<QString> texts;
    QString label; // the status line at the end
    QString button;
    qint64 ms = 0;
    int frameSends = 0;
    bool erased = false; // the erase had gone out: the device may have lost its program
    std::vector<int> frameProgress; // progress values while images were sent
    bool closedByItself = false;    // unloaded without the button
};

std::vector<QString> texts(std::initializer_list<QString> list)
{
    return list;
}

// Counts the close events that reach a window.
class CloseRequests : public QObject {
public:
    CloseRequests(QWidget& window, int& count)
        : count_(count)
    {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++count_;
        return false;
    }

private:
    int& count_;
};

// The frames the loader hands to the line, with when, against the simulator's answers to them. A
// frame sent again is the simulator's doing when its answer to the send before went out only once
// the loader had waited half its wait for it, or never: a loaded machine kept the simulator from a
// core (the other half is left for the terminal to carry the answer across on a loaded machine).
// Any other resend is the loader's own, without cause.
class FrameSends {
public:
    FrameSends(SimulatedController& sim, int answerMs)
        : sim_(sim)
        , answerMs_(answerMs)
    {
        comm::onOutputForTests([this](const QByteArray& bytes) {
            if (bytes.size() == comm::kBootFrameSize)
                sends_.push_back({bytes, Clock::now()});
        });
    }
    ~FrameSends() { comm::onOutputForTests({}); }
    FrameSends(const FrameSends&) = delete;
    FrameSends& operator=(const FrameSends&) = delete;

    // The resends from here on count: those of one image.
    void countFromHere() { from_ = sends_.size(); }

    struct Resends {
        int bySimulator = 0;
        int withoutCause = 0;
    };
    // The resends counted of the blocks before `block` (numbered across the images, as the
    // simulator numbers the blocks it falls silent at).
    Resends before(int block) const
    {
        const std::vector<ctlsim::FrameAnswer> answers = sim_->frameAnswers();
        Resends r;
        int current = -1;
        for (std::size_t i = 0; i < sends_.size(); ++i) {
            const bool again = i > 0 && sends_[i].bytes == sends_[i - 1].bytes;
            if (!again)
                ++current;
            if (!again || i < from_ || current >= block)
                continue;
            // The simulator numbers every frame it received, as the loader handed them over.
            const auto answer = std::find_if(answers.begin(), answers.end(),
                                             [&](const ctlsim::FrameAnswer& a) { return a.frame == int(i - 1); });
            const bool late = answer == answers.end()
                              || answer->wentOut > sends_[i - 1].at + std::chrono::milliseconds(answerMs_ / 2);
            ++(late ? r.bySimulator : r.withoutCause);
        }
        return r;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Send {
        QByteArray bytes;
        Clock::time_point at;
    };
    SimulatedController& sim_;
    int answerMs_;
    std::vector<Send> sends_;
    std::size_t from_ = 0;
};

class QuentorLoader : public quentortest::WindowTest {
protected:
    static constexpr int kCom = 5;

    // An MT640 on the fast cable, paced at the line's rate.
    static ctlsim::Config fastMT640()
    {
        ctlsim::Config cfg = testsupport::pacedConfig("MT640");
        cfg.fastCable = true;
        return cfg;
    }

    QuentorLoader()
    {
        for (int n = 1; n <= kHighestComPort; ++n)
            qputenv(comName(n).constData(), dir.file(QStringLiteral("no-such-tty%1").arg(n)).toLocal8Bit());
        writeKernels();
        loadedWaits();
    }
    ~QuentorLoader() override
    {
        for (int n = 1; n <= kHighestComPort; ++n)
            qunsetenv(comName(n).constData());
    }
    static QByteArray comName(int n) { return QStringLiteral("LADRIX_COM%1").arg(n).toLatin1(); }

    void writeKernels()
    {
        int seed = 0;
        for (const char* name : {"Kernel6", "Kernel7", "Kernel18", "Kernel22", "Kernel26"}) {
            ++seed;
            put(QStringLiteral("program/") + QLatin1String(name), quentortest::pattern(300 + seed, seed * 17));
        }
    }
    QByteArray programFile(const QString& name) const { return image(name.toLatin1().constData()); }

    // The next case of a table: a fresh program with its own boxes, the kernels, the waits.
    void nextCase()
    {
        scripted_.reset();
        freshProgram();
        scripted_.emplace();
        writeKernels();
        loadedWaits();
    }
    // The boxes of the case now running.
    dialogs::ScriptedDialogs& box() { return scripted_ ? **scripted_ : *dialogs; }

    // Every wait for an answer with a loaded machine's margin; a case that runs a wait out
    // shortens that one.
    static void loadedWaits() { testsupport::useLoadedMachineWaits(FormLoadH8S2134AF::timing()); }

    // Runs the window as its start timer does; onPhase runs as each phase starts.
    LoaderRun drive(FormLoadH8S2134AF& form, const std::function<void(FormLoadH8S2134AF&, int)>& onPhase = {},
              const std::function<void(FormLoadH8S2134AF&)>& atEnd = {})
    {
        LoaderRun r;
        form.TimerStart->stop();
        int phase = -1;
        form.onPhaseStart = [&](int p) {
            phase = p;
            if (onPhase)
                onPhase(form, p);
        };
        const QMetaObject::Connection progress =
            QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
                if (phase >= 2)
                    r.frameProgress.push_back(v);
            });
        QElapsedTimer t;
        t.start();
        form.StartTransfer();
        r.ms = t.elapsed();
        QObject::disconnect(progress);
        form.onPhaseStart = nullptr;
        r.succeeded = form.succeeded();
        r.outcome = form.lastOutcome();
        r.texts = form.statusTexts();
        r.label = form.Label1->text();
        r.button = form.Command1->text();
        if (atEnd)
            atEnd(form);
        if (form.protocol()) {
            r.frameSends = form.protocol()->frameSends();
            r.erased = form.protocol()->eraseSends() > 0;
        }
        r.closedByItself = form.IsAborted();
        if (!r.closedByItself)
            form.Command1_Click();
        form.WaitForEndAndUnload();
        EXPECT_FALSE(FormLoadH8S2134AF::IsLoaded());
        return r;
    }

    // Runs act once, as the frames' progress first reaches value (of 32767): a moment of the
    // transfer told by what the controller acknowledged, not by the clock.
    static void whenProgressReaches(FormLoadH8S2134AF& w, int value, std::function<void()> act)
    {
        auto done = std::make_shared<bool>(false);
        QObject::connect(w.ProgressBar1, &QProgressBar::valueChanged, &w, [done, value, act = std::move(act)](int v) {
            if (*done || v < value)
                return;
            *done = true;
            act();
        });
    }

    // The loader opened directly, with the shared state as it stands.
    LoaderRun open(const std::function<void(FormLoadH8S2134AF&, int)>& onPhase = {},
             const std::function<void(FormLoadH8S2134AF&)>& atEnd = {})
    {
        return drive(FormLoadH8S2134AF::Load(), onPhase, atEnd);
    }

    // A file processed by the main window, the loader set up by hand at kCom.
    FormMain& prepared(const QByteArray& file, int mode, int fastCable)
    {
        FormMain& form = load();
        box().answerFile(put(QStringLiteral("plant.lxbin"), file));
        form.TastoApriFile_Click();
        EXPECT_TRUE(modulo1().FileValid);
        Modulo1& m = modulo1();
        m.LoadMode = int16_t(mode);
        m.ComPort = kCom;
        m.LoaderSpeedIndex = 11;
        m.FastCable = int16_t(fastCable);
        return form;
    }

    static std::vector<int> speeds(SimulatedController& sim, ctlsim::LogEntry::Kind kind)
    {
        std::vector<int> out;
        for (const ctlsim::LogEntry& e : sim->log())
            if (e.kind == kind)
                out.push_back(e.lineSpeed);
        return out;
    }
    std::optional<dialogs::ScopedScriptedDialogs> scripted_;

    static bool anyBoot(SimulatedController& sim)
    {
        for (const ctlsim::LogEntry& e : sim->log())
            if (e.kind != ctlsim::LogEntry::Kind::Modbus)
                return true;
        return false;
    }
};

// Bytes from `at` in memory: the image, then 0xFF up to the end of its last frame.
void expectImageAt(const QByteArray& memory, qsizetype at, const QByteArray& image, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_GE(memory.size(), at + image.size());
    EXPECT_TRUE(memory.mid(at, image.size()) == image);
    const qsizetype fill = 128 - image.size() % 128;
    EXPECT_TRUE(memory.mid(at + image.size(), fill) == QByteArray(fill, char(0xFF)));
}

// ---- Every load mode, from the export to the controller's memory ----

struct ModeCase {
    const char* name;
    const char* model;
    int id;
    ImageFiles::FlashLayout layout;
    qsizetype logic;
    bool fastCable, expansion;
    int mode;
    const char* kernel;
    int transferSpeed;
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Faster than the fast cable's 625000 bit/s: the simulator's fastest pace.
constexpr int kFastPanelLine = 4000000;

class QuentorLoaderModes : public QuentorLoader, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(QuentorLoaderModes, FromTheSearchIntoTheControllersMemory)
{
    const ModeCase& c = GetParam();
    const quentortest::Exported e = quentortest::exportFor(c.model, c.id, c.layout, 0x1234, c.logic);
    ctlsim::Config cfg = testsupport::pacedConfig(c.model);
    cfg.fastCable = c.fastCable;
    cfg.expansion = c.expansion;
    // A panel's images, a thousand frames and more, take half a minute at 57600 bit/s: their line
    // is paced faster than their port is set. Each phase's speed is checked by the speed its port
    // was set to, which the log keeps; the controller's smaller image stays paced at its port's.
    if (c.mode != 1)
        cfg.paceBaud = kFastPanelLine;
    SimulatedController sim(cfg, kCom);
    const int idle = sim.terminalDescriptors();

    FormMain& form = load();
    process(form, QStringLiteral("plant.lxbin"), e.file);
    FormMain::setLoaderOpener({}); // the loader itself
    LoaderRun r;
    forms::setModalHookForTests([&](QWidget& w) { r = drive(static_cast<FormLoadH8S2134AF&>(w)); });
    sim->clearLog();
    form.TastoScaricaFile_Click();
    forms::setModalHookForTests({});

    const Modulo1& m = modulo1();
    EXPECT_EQ(m.LoadMode, c.mode);
    ASSERT_TRUE(r.succeeded) << int(r.outcome);
    std::vector<QString> want = {kConnection, kConnection, kKernel, kProgramming};
    if (c.mode == 13 || c.mode == 17 || c.mode == 22)
        want.push_back(kExternal);
    if (c.mode == 22)
        want.push_back(kExpansion);
    want.push_back(kCompleted);
    EXPECT_EQ(r.texts, want);
    EXPECT_EQ(r.button, QStringLiteral("End"));
    EXPECT_EQ(form.Risultato->text(), QStringLiteral("True"));
    EXPECT_TRUE(box().unexpected().empty());

    EXPECT_TRUE(sim->kernel() == programFile(QLatin1String(c.kernel)));
    const QByteArray memory = sim->memory();
    expectImageAt(memory, 0, programFile(QLatin1String(kPrgFile)), "program image");
    if (c.mode == 13 || c.mode == 17)
        expectImageAt(memory, 0x20000, programFile(QLatin1String(kPrgExtFile)), "external flash");
    if (c.mode == 22) {
        const QByteArray all = programFile(QLatin1String(kPrgExtFFFile));
        ASSERT_EQ(all.size(), 0x60000);
        expectImageAt(memory, 0x20000, all, "whole program area");
        // An empty expansion image: nothing to write there, and the run still completes.
        const QByteArray fpga = programFile(QLatin1String(kFpgaFile));
        EXPECT_EQ(fpga.isEmpty(), c.logic == 0);
        if (c.logic)
            expectImageAt(sim->expansionMemory(), 0, fpga, "expansion");
        else
            EXPECT_TRUE(sim->expansionMemory().isEmpty());
    }
    EXPECT_EQ(sim.terminalDescriptors(), idle);
    sim->stop(); // ends the last transfer: its header is checked
    const std::vector<ctlsim::TransferRecord> transfers = sim->transfers();
    ASSERT_EQ(transfers.size(), size_t(c.mode == 1 ? 1 : c.mode == 22 && c.logic ? 3 : 2));
    for (const ctlsim::TransferRecord& t : transfers) {
        if (!t.expansion) {
            EXPECT_EQ(t.header, ctlsim::TransferRecord::Valid) << t.start;
        }
    }
    if (c.mode == 22) {
        // The program image stops below 0x1F000; the whole program area ends with a frame of fill.
        EXPECT_EQ(transfers[0].frames, 0x1F000 / 128);
        EXPECT_EQ(transfers[1].frames, 0x60000 / 128 + 1);
        EXPECT_TRUE(memory.mid(0x80000, 128) == QByteArray(128, char(0xFF)));
    }

    // Each phase at its speed: the search's for the synchronisation, the transfer speed after.
    const int connect = speedRates()[m.LoaderSpeedIndex].toInt();
    EXPECT_EQ(speeds(sim, ctlsim::LogEntry::Kind::Sync), std::vector<int>{connect});
    EXPECT_EQ(speeds(sim, ctlsim::LogEntry::Kind::Kernel), std::vector<int>{c.transferSpeed});
    EXPECT_EQ(speeds(sim, ctlsim::LogEntry::Kind::Transfer), std::vector<int>(transfers.size(), c.transferSpeed));
    // The progress of the frames stays in its range (0x60000 × 32767 does not fit 32 bits), only
    // runs back to 0 for the next image, and ends full.
    ASSERT_FALSE(r.frameProgress.empty());
    for (size_t i = 0; i < r.frameProgress.size(); ++i) {
        EXPECT_GE(r.frameProgress[i], 0);
        EXPECT_LE(r.frameProgress[i], 32767);
        if (i > 0 && r.frameProgress[i] != 0) {
            EXPECT_GE(r.frameProgress[i], r.frameProgress[i - 1]);
        }
    }
    EXPECT_EQ(r.frameProgress.back(), 32767);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, QuentorLoaderModes,
    ::testing::Values(ModeCase{"KR470A", "KR470A", 2, ImageFiles::kLayout64, 0, false, false, 1, "Kernel7", 57600},
                      ModeCase{"MT640", "MT640", 40, ImageFiles::kLayoutMT640, 0, false, false, 13, "Kernel18", 57600},
                      ModeCase{"MT560", "MT560", 41, ImageFiles::kLayoutMT560, 0, false, false, 17, "Kernel22", 57600},
                      ModeCase{"MT560FastCableExpansion", "MT560", 41, ImageFiles::kLayoutMT560, 0x3000, true, true, 22,
                               "Kernel26", 625000},
                      ModeCase{"MT560ExpansionWithoutLogicImage", "MT560", 41, ImageFiles::kLayoutMT560, 0, true, true, 22,
                               "Kernel26", 625000}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Mode 0 keeps the connecting speed for the kernel and sends the program at 57600.
TEST_F(QuentorLoader, ModeZeroSetDirectly)
{
    ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
    cfg.paceBaud = kFastPanelLine; // the speeds are checked by the port's settings the log keeps
    SimulatedController sim(cfg, kCom);
    const int idle = sim.terminalDescriptors();
    FormMain& form = prepared(quentortest::exportFor("KR470A", 2, ImageFiles::kLayout64, 0x800).file, 0, 0);
    modulo1().LoaderSpeedIndex = 8; // 19200
    const LoaderRun r = open();
    ASSERT_TRUE(r.succeeded);
    EXPECT_EQ(r.texts, texts({kConnection, kConnection, kKernel, kProgramming, kCompleted}));
    EXPECT_TRUE(sim->kernel() == programFile(QStringLiteral("Kernel6")));
    expectImageAt(sim->memory(), 0, programFile(QLatin1String(kPrgFile)), "program image");
    EXPECT_EQ(speeds(sim, ctlsim::LogEntry::Kind::Sync), std::vector<int>{19200});
    EXPECT_EQ(speeds(sim, ctlsim::LogEntry::Kind::Kernel), std::vector<int>{19200});
    EXPECT_EQ(speeds(sim, ctlsim::LogEntry::Kind::Transfer), std::vector<int>{57600});
    EXPECT_EQ(form.Risultato->text(), QStringLiteral("True"));
    EXPECT_EQ(sim.terminalDescriptors(), idle);
}

// ---- Faults of the line ----

struct FaultCase {
    const char* name;
    std::function<void(ctlsim::Faults&)> fault;
    bool mt560; // else an MT640 file
    QString text; // empty: completes
    qint64 minMs, maxMs;
    // The waits the fault runs out, shortened (the others keep a loaded machine's margin).
    std::function<void(FormLoadH8S2134AF::Timing&)> waits = nullptr;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuentorLoaderFaults : public QuentorLoader, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(QuentorLoaderFaults, EachEndsWithItsTextInTime)
{
    const FaultCase& c = GetParam();
    if (c.waits)
        c.waits(FormLoadH8S2134AF::timing());
    ctlsim::Config cfg = testsupport::pacedConfig(c.mt560 ? "MT560" : "MT640");
    cfg.fastCable = true;
    cfg.expansion = c.mt560;
    c.fault(cfg.faults);
    SimulatedController sim(cfg, kCom);
    const int idle = sim.terminalDescriptors();
    const QByteArray file = c.mt560 ? quentortest::exportFor("MT560", 41, ImageFiles::kLayoutMT560, 0x900, 0x1000).file
                                    : quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    FormMain& form = prepared(file, c.mt560 ? 22 : 13, 1);
    const LoaderRun r = open();
    if (c.text.isEmpty()) {
        EXPECT_TRUE(r.succeeded) << int(r.outcome);
        EXPECT_EQ(r.texts.back(), kCompleted);
        EXPECT_EQ(form.Risultato->text(), QStringLiteral("True"));
    } else {
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.texts.back(), c.text);
        EXPECT_EQ(r.button, QStringLiteral("Cancel"));
        EXPECT_FALSE(r.closedByItself); // the window waits for its button
        EXPECT_EQ(form.Risultato->text(), QStringLiteral("False"));
    }
    EXPECT_GE(r.ms, c.minMs);
    EXPECT_LE(r.ms, c.maxMs);
    // A failure once the erase had gone out says how far the download got.
    EXPECT_EQ(box().unexpected().size(), !r.succeeded && r.erased ? 1u : 0u);
    EXPECT_EQ(sim.terminalDescriptors(), idle);
}

const QString kConnectionFail = QStringLiteral("Connection fail!");
const QString kKernelError = QStringLiteral("Kernel upload error!");
const QString kProgrammingError = QStringLiteral("Programming error!");

// The smallest time of a case is that of the waits it runs out; the largest, a bound with room
// for a loaded machine that still tells a run that waits out a wait it should not from one that
// ends at once.
// A late ack comes half a wait after the resend its lateness brings (the controller's answers
// keep their order, so the resend's own ack follows it): one resend, with room either way.
// The cases that reach the external flash send the whole program image besides (a few seconds,
// over ten on a loaded machine); a wait of a second after every frame would take minutes.
constexpr int kLateAckMs = testsupport::kLoadedAnswerMs * 3 / 2;

INSTANTIATE_TEST_SUITE_P(
    Faults, QuentorLoaderFaults,
    ::testing::Values(
        // 101 tries of the 100 ms the loader waits for each.
        FaultCase{"NoSyncAnswer", [](ctlsim::Faults& f) { f.ignoreSync = -1; }, false, kConnectionFail, 9500, 20000,
                  [](FormLoadH8S2134AF::Timing& t) { t.syncAnswerMs = FormLoadH8S2134AF::Timing{}.syncAnswerMs; }},
        // Each silent 0x55 fails a try: 101 of 50 ms.
        FaultCase{"EraseIgnored", [](ctlsim::Faults& f) { f.ignoreErase = -1; }, false, kConnectionFail, 5000, 20000,
                  [](FormLoadH8S2134AF::Timing& t) { t.boot.eraseAnswerMs = 50; }},
        FaultCase{"EraseRefused", [](ctlsim::Faults& f) { f.refuseErase = true; }, false,
                  QStringLiteral("Erasing error!"), 0, 3000},
        FaultCase{"LengthNotEchoed", [](ctlsim::Faults& f) { f.badLengthEchoes = 1; }, false, kKernelError, 0, 3000},
        FaultCase{"KernelRefused", [](ctlsim::Faults& f) { f.refuseKernel = true; }, false, kKernelError, 0, 3000},
        FaultCase{"KernelFallsSilent", [](ctlsim::Faults& f) { f.silentFromKernelByte = 10; }, false, kKernelError,
                  400, 3000, [](FormLoadH8S2134AF::Timing& t) { t.boot.kernelAnswerMs = 400; }},
        // Past the 0x55 wait, which the frames wait out first.
        FaultCase{"FirstFrameRefused", [](ctlsim::Faults& f) { f.refuseFrameNumber = 0; }, false, kProgrammingError,
                  testsupport::kLoadedAnswerMs, 3000},
        // The fourth frame of the external flash, after the 992 of the program image.
        FaultCase{"ExternalFlashFrameRefused", [](ctlsim::Faults& f) { f.refuseFrameNumber = 992 + 3; }, true,
                  kProgrammingError, 0, 20000},
        FaultCase{"AcksWithheldThreeTimes", [](ctlsim::Faults& f) { f.withholdAcks = 3; }, false, QString(),
                  3 * testsupport::kLoadedAnswerMs, 20000},
        // Ten sends of 100 ms.
        FaultCase{"AcksAlwaysWithheld", [](ctlsim::Faults& f) { f.withholdAcks = -1; }, false, kProgrammingError,
                  1000, 5000, [](FormLoadH8S2134AF::Timing& t) { t.boot.frameAnswerMs = 100; }},
        FaultCase{"LateAck",
                  [](ctlsim::Faults& f) {
                      f.lateAcks = 1;
                      f.lateAckMs = kLateAckMs;
                  },
                  false, QString(), kLateAckMs, 20000}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// What the faults above leave on the line besides the text.
TEST_F(QuentorLoader, WhatTheFaultsSend)
{
    const QByteArray file = quentortest::exportFor("MT560", 41, ImageFiles::kLayoutMT560, 0x900, 0x1000).file;
    struct Case {
        const char* what;
        std::function<void(ctlsim::Faults&)> fault;
        std::function<void(SimulatedController&, const LoaderRun&)> check;
        std::function<void(FormLoadH8S2134AF::Timing&)> waits = nullptr;
    } const cases[] = {
        {"length byte changed: nothing further", [](ctlsim::Faults& f) { f.badLengthEchoes = 1; },
         [](SimulatedController& sim, const LoaderRun&) { EXPECT_TRUE(sim->kernel().isEmpty()); }},
        {"refusal inside the external flash: no expansion image",
         [](ctlsim::Faults& f) { f.refuseFrameNumber = 992 + 3; },
         [](SimulatedController& sim, const LoaderRun& r) {
             EXPECT_EQ(r.texts, texts({kConnection, kConnection, kKernel, kProgramming, kExternal, kProgrammingError}));
             EXPECT_TRUE(sim->expansionMemory().isEmpty());
             EXPECT_EQ(sim->stats().framesRefused, 1);
         }},
        {"first frame refused: progress 0, one send",
         [](ctlsim::Faults& f) { f.refuseFrameNumber = 0; },
         [](SimulatedController&, const LoaderRun& r) {
             EXPECT_EQ(r.frameSends, 1);
             EXPECT_EQ(*std::max_element(r.frameProgress.begin(), r.frameProgress.end()), 0);
         }},
        {"acks withheld three times: three sends more",
         [](ctlsim::Faults& f) { f.withholdAcks = 3; },
         [](SimulatedController& sim, const LoaderRun& r) {
             EXPECT_EQ(sim->stats().acksWithheld, 3);
             EXPECT_EQ(sim->stats().framesRepeated, 3);
         }},
        {"acks always withheld: ten sends of the first frame",
         [](ctlsim::Faults& f) { f.withholdAcks = -1; },
         [](SimulatedController&, const LoaderRun& r) { EXPECT_EQ(r.frameSends, 10); },
         [](FormLoadH8S2134AF::Timing& t) { t.boot.frameAnswerMs = 100; }},
        {"a late ack: the same frame twice",
         [](ctlsim::Faults& f) {
             f.lateAcks = 1;
             f.lateAckMs = kLateAckMs;
         },
         [](SimulatedController& sim, const LoaderRun&) { EXPECT_EQ(sim->stats().framesRepeated, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        if (c.waits)
            c.waits(FormLoadH8S2134AF::timing());
        ctlsim::Config cfg = testsupport::pacedConfig("MT560");
        cfg.fastCable = true;
        cfg.expansion = true;
        cfg.paceBaud = kFastPanelLine; // what the faults send, not how fast
        c.fault(cfg.faults);
        SimulatedController sim(cfg, kCom);
        prepared(file, 22, 1);
        const LoaderRun r = open();
        c.check(sim, r);
    }
}

// The fast link register before the synchronisation: set, the box and the window waits on
// "Connection..."; clear, or unreadable after three sends (a beep), the synchronisation goes on.
TEST_F(QuentorLoader, FastLinkCheck)
{
    const QByteArray file = quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    struct Case {
        const char* what;
        int value;
        bool badCrc;
        bool refused;
        int reads;
        int beeps;
    } const cases[] = {
        {"set", 1, false, true, 1, 0},
        {"clear", 0, false, false, 1, 0},
        {"every reply with a bad check value", 1, true, false, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        ctlsim::Config cfg = fastMT640();
        cfg.faults.corruptCrc = c.badCrc ? -1 : 0;
        SimulatedController sim(cfg, kCom);
        sim->setReg(FastLinkRegister, int16_t(c.value));
        prepared(file, 13, 1);
        sim->clearLog();
        // The fast link refused, or the stop at the kernel past the erase told.
        box().answerMsgBox(dialogs::vbOK);
        const int beeps = box().beeps();
        // Past the check, the stop at the kernel ends the run.
        const LoaderRun r = open([](FormLoadH8S2134AF& w, int phase) {
            if (phase == 1)
                w.Command1_Click();
        });
        EXPECT_FALSE(r.succeeded);
        int reads = 0;
        for (const ctlsim::LogEntry& e : sim->log())
            reads += e.kind == ctlsim::LogEntry::Kind::Modbus && e.first == FastLinkRegister;
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(box().beeps() - beeps, c.beeps);
        EXPECT_EQ(anyBoot(sim), !c.refused);
        EXPECT_TRUE(box().unexpected().empty());
        EXPECT_EQ(box().msgBoxPrompts().size(), 1) << box().msgBoxPrompts().join(QLatin1Char('|')).toStdString();
        if (c.refused) {
            ASSERT_FALSE(box().calls().empty());
            EXPECT_EQ(box().calls().back().prompt, QStringLiteral("Errore impostazione alta velocita"));
            EXPECT_EQ(box().calls().back().title, QStringLiteral("Burn2134AF"));
            EXPECT_EQ(box().calls().back().buttons, dialogs::vbOKOnly);
            EXPECT_EQ(r.label, kConnection);
            EXPECT_FALSE(r.closedByItself);
        } else {
            EXPECT_EQ(r.texts.back(), kKernel);
        }
    }
}

// A port another program holds says so and sends nothing; one the serial layer closes in the
// middle of the program image (an adapter pulled out), and a line the controller's side hangs up
// mid-transfer, say that the download broke off, how far it got and that the device must be
// loaded again, at once rather than after the frame's sends, and the window closes by itself; a
// controller that stays silent leaves "Connection fail!" and the window waits for its button.
// In English and in Italian; nothing goes out after the message.
TEST_F(QuentorLoader, PortBusyLineLostOrSilentInBothLanguages)
{
    const QByteArray file = quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    enum class Fault { Busy, ClosedHere, HungUp, HungUpAtLastBlock, Silent };
    struct Case {
        const char* what;
        Fault fault;
        int language;
    } const cases[] = {
        {"busy", Fault::Busy, 0},
        {"busy", Fault::Busy, 1},
        {"closed under the wait", Fault::ClosedHere, 0},
        {"hung up by the controller's side", Fault::HungUp, 0},
        {"hung up by the controller's side", Fault::HungUp, 1},
        {"hung up under the last block", Fault::HungUpAtLastBlock, 0},
        {"hung up under the last block", Fault::HungUpAtLastBlock, 1},
        {"silent", Fault::Silent, 0},
        {"silent", Fault::Silent, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << (c.language ? " (Italian)" : " (English)"));
        nextCase();
        ctlsim::Config cfg = fastMT640();
        constexpr int kFrameCutUnder = 3;
        const bool hungUp = c.fault == Fault::HungUp || c.fault == Fault::HungUpAtLastBlock;
        if (c.fault == Fault::HungUpAtLastBlock)
            cfg.paceBaud = kFastPanelLine; // every frame before the last goes first
        if (c.fault == Fault::Silent) {
            cfg.faults.ignoreSync = -1;
            // The tries this case runs out on purpose.
            FormLoadH8S2134AF::timing().syncAnswerMs = 20;
        }
        SimulatedController sim(cfg, kCom);
        const int idle = sim.terminalDescriptors();
        comm::MSComm other;
        if (c.fault == Fault::Busy) {
            other.setCommPort(kCom);
            other.setPortOpen(true);
        }
        FormMain& form = prepared(file, 13, 1);
        modulo1().DownloaderLanguage = int16_t(c.language);
        box().answerMsgBox(dialogs::vbOK);
        sim->clearLog();
        // The controller's side hangs up as a frame reaches it: stored, its answer never sent. The
        // frames are counted across the images; the program image fills its area and stops at its
        // end, the external flash image ends on a short frame.
        const qint64 program = programFile(QLatin1String(kPrgFile)).size();
        const qint64 external = programFile(QLatin1String(kPrgExtFile)).size();
        ASSERT_EQ(program % 128, 0);
        const int lastFrame = int(program / 128 + external / 128 + 1) - 1;
        if (hungUp)
            sim->changeFaults([&](ctlsim::Faults& f) { f.hangUpAfterFrame = c.fault == Fault::HungUp ? kFrameCutUnder : lastFrame; });
        QElapsedTimer sinceLost;
        size_t sentAtTheEnd = 0;
        const LoaderRun r = open(
            [&](FormLoadH8S2134AF& w, int phase) {
                if (phase != 2)
                    return;
                // The clock of the loss runs from the last acknowledgement before the frame the
                // controller hangs up under: a little before the cut itself.
                if (hungUp)
                    QObject::connect(w.ProgressBar1, &QProgressBar::valueChanged, &w, [&sinceLost] { sinceLost.start(); });
                if (c.fault == Fault::ClosedHere)
                    whenProgressReaches(w, 1000, [&w, &sinceLost] {
                        sinceLost.start();
                        w.Com.setPortOpen(false);
                    });

            },
            [&](FormLoadH8S2134AF&) {
                // The user reads the window a while before pressing its button.
                if (c.fault == Fault::Silent || c.fault == Fault::Busy) {
                    // The last synchronisation byte may still be on the paced line when the
                    // message comes; a loaded machine's controller logs it late.
                    QTest::qWait(testsupport::kLoadedAnswerMs);
                    sentAtTheEnd = sim->log().size();
                    QTest::qWait(300);
                    EXPECT_EQ(sim->log().size(), sentAtTheEnd) << "sent after the message";
                }
            });
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(form.Risultato->text(), QStringLiteral("False"));
        EXPECT_FALSE(FormLoadH8S2134AF::IsLoaded());
        const std::vector<dialogs::ScriptedDialogs::Call>& calls = box().calls();
        const auto boxes = std::count_if(calls.begin(), calls.end(), [](const auto& call) { return call.kind == QLatin1String("MsgBox"); });
        if (c.fault == Fault::Silent) {
            EXPECT_EQ(r.label, text(Text::ConnectionFail, c.language));
            EXPECT_EQ(boxes, 0);
            EXPECT_FALSE(r.closedByItself); // the window waits for its button
            EXPECT_EQ(sim.terminalDescriptors(), idle);
            continue;
        }
        EXPECT_EQ(r.outcome, comm::BootOutcome::PortError);
        EXPECT_TRUE(r.closedByItself);
        EXPECT_EQ(r.label, text(Text::LoaderStopped, c.language));
        ASSERT_EQ(boxes, 1);
        const QString prompt = calls.back().prompt;
        EXPECT_EQ(calls.back().title, text(Text::ErrorMessageTitle, c.language));
        if (c.fault == Fault::Busy) {
            EXPECT_EQ(prompt, text(Text::SerialPortBusy, c.language));
            EXPECT_TRUE(sim->log().empty());
            other.setPortOpen(false);
            EXPECT_EQ(sim.terminalDescriptors(), idle);
            continue;
        }
        ASSERT_TRUE(sinceLost.isValid());
        if (hungUp) {
            const std::vector<ctlsim::LogEntry> log = sim->log();
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const ctlsim::LogEntry& e) {
                return e.faults.contains(QLatin1String("hang-up-after-frame"));
            })) << "the controller never hung up";
        }
        // Ten sends of a frame with a loaded machine's wait each would take ten seconds.
        EXPECT_LT(sinceLost.elapsed(), 5 * testsupport::kLoadedAnswerMs);
        // How far it got: whole frames the controller acknowledged, of every image of the mode.
        const qint64 total = programFile(QLatin1String(kPrgFile)).size() + programFile(QLatin1String(kPrgExtFile)).size();
        const QRegularExpressionMatch done = QRegularExpression(QStringLiteral("(\\d+)")).match(prompt);
        ASSERT_TRUE(done.hasMatch()) << prompt.toStdString();
        const qint64 bytes = done.captured(1).toLongLong();
        // A port closed here stops the next frame before it goes; a line cut under a frame leaves
        // it stored unanswered, and the box says so after the frames acknowledged before it.
        const QString reached = text(Text::TransferBrokenOff, c.language).arg(QString::number(bytes), QString::number(total));
        if (c.fault == Fault::ClosedHere) {
            EXPECT_EQ(prompt, reached);
        } else if (c.fault == Fault::HungUp) {
            EXPECT_EQ(bytes, kFrameCutUnder * 128);
            EXPECT_EQ(prompt, reached + QLatin1Char(' ') + text(Text::FrameInFlight, c.language));
        } else {
            // Every block but the last acknowledged: the device may hold the whole program.
            EXPECT_EQ(bytes, program + external / 128 * 128);
            EXPECT_EQ(prompt, text(Text::TransferBrokenOffAtLast, c.language).arg(QString::number(bytes), QString::number(total)));
        }
        EXPECT_GT(bytes, 0);
        if (c.fault == Fault::HungUpAtLastBlock)
            continue;
        EXPECT_EQ(bytes % 128, 0);
        ASSERT_EQ(sim->transfers().size(), 1u);
        EXPECT_LE(bytes, qint64(sim->transfers()[0].bytes));
    }
}

// A device that takes the blocks before one (the first, one in the middle, the last) and falls
// silent as that one reaches it, stopped by the user while the block is sent again or once the
// loader gave up: one box says how far the download got and that the block left unanswered may be
// written (at the last block, that the device may hold the whole program). In English and in
// Italian.
TEST_F(QuentorLoader, FallenSilentAtABlockTellsHowFarItGot)
{
    const QByteArray file = quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    enum class Block { First, Middle, Last };
    for (const Block block : {Block::First, Block::Middle, Block::Last}) {
        for (const bool whileResending : {true, false}) {
            for (const int language : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "block " << int(block) << (whileResending ? ", sent again" : ", given up")
                                                << (language ? " (Italian)" : " (English)"));
                nextCase();
                // The block's ten sends, each with a short wait: the waits this case runs out on purpose.
                constexpr int kFrameAnswerMs = 100;
                FormLoadH8S2134AF::timing().boot.frameAnswerMs = kFrameAnswerMs;
                SimulatedController sim(fastMT640(), kCom);
                FormMain& form = prepared(file, 13, 1);
                modulo1().DownloaderLanguage = int16_t(language);
                // The frames are counted across the images: the program image fills its area, the
                // external flash image ends on a short frame.
                const qint64 program = programFile(QLatin1String(kPrgFile)).size();
                const qint64 external = programFile(QLatin1String(kPrgExtFile)).size();
                const int programFrames = int(program / 128);
                const int lastFrame = programFrames + int(external / 128);
                const int frame = block == Block::First ? 0 : block == Block::Middle ? lastFrame / 2 : lastFrame;
                // The frame's place in its own image, whose sends the protocol counts.
                const int inImage = frame < programFrames ? frame : frame - programFrames;
                sim->changeFaults([frame](ctlsim::Faults& f) { f.silentFromFrame = frame; });
                box().answerMsgBox(dialogs::vbOK);
                // A loaded machine may keep the simulator from answering a block before it within
                // the short wait: the loader sends that block again, and its sends count in the
                // image's. Only those resends are taken off.
                const int phaseOfBlock = frame < programFrames ? 2 : 3;
                FrameSends handed(sim, kFrameAnswerMs);
                auto resent = [&] { return handed.before(frame).bySimulator; };
                qsizetype boxesAtTheButton = -1;
                const LoaderRun r = open(
                    [&](FormLoadH8S2134AF& w, int phase) {
                        if (phase != phaseOfBlock)
                            return;
                        handed.countFromHere();
                        if (!whileResending)
                            return;
                        // The user presses the button once the block has gone out a second time.
                        auto* press = new QTimer(&w);
                        QObject::connect(press, &QTimer::timeout, &w, [press, &w, inImage, &resent] {
                            const comm::BootLoaderProtocol* p = w.protocol();
                            if (p && p->framesAcknowledged() >= inImage && p->frameSends() - resent() >= inImage + 2) {
                                press->stop();
                                w.Command1_Click();
                            }
                        });
                        press->start(5);
                    },
                    [&](FormLoadH8S2134AF&) { boxesAtTheButton = box().msgBoxPrompts().size(); });
                // The block's own sends.
                const FrameSends::Resends before = handed.before(frame);
                EXPECT_EQ(before.withoutCause, 0) << "a block before it sent again though its answer had come";
                const int sends = r.frameSends - inImage - before.bySimulator;
                EXPECT_FALSE(r.succeeded);
                EXPECT_EQ(form.Risultato->text(), QStringLiteral("False"));
                if (whileResending) {
                    EXPECT_EQ(r.outcome, comm::BootOutcome::Aborted);
                    EXPECT_GE(sends, 2);
                    EXPECT_LT(sends, 10) << "the stop came after the loader gave up";
                } else {
                    EXPECT_EQ(r.outcome, comm::BootOutcome::FrameNotAcknowledged);
                    EXPECT_EQ(sends, 10);
                    EXPECT_EQ(r.label, text(Text::ProgrammingError, language));
                    EXPECT_FALSE(r.closedByItself); // the window waits for its button
                    EXPECT_EQ(boxesAtTheButton, 1) << "the box comes as the loader gives up";
                }
                const qint64 total = program + external;
                const qint64 done = frame < programFrames ? qint64(frame) * 128 : program + qint64(inImage) * 128;
                const QString n = QString::number(done);
                const QString of = QString::number(total);
                QString want;
                if (block == Block::Last)
                    want = text(whileResending ? Text::StoppedByUserAtLast : Text::BrokenOffAtLast, language).arg(n, of);
                else
                    want = text(whileResending ? Text::StoppedByUser : Text::ReachAfterRefusal, language).arg(n, of)
                           + QLatin1Char(' ') + text(Text::FrameInFlight, language);
                EXPECT_EQ(box().msgBoxPrompts(), QStringList{want});
                EXPECT_TRUE(box().unexpected().empty());
            }
        }
    }
}

// A block whose acknowledgement arrives garbled (0x33 for 0x0F), in both languages: the transfer
// ends there and the box says how far it got and that the block in flight may have been written,
// which the controller did store.
TEST_F(QuentorLoader, AGarbledAcknowledgementTellsTheBlockInFlight)
{
    const QByteArray file = quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language ? "Italian" : "English");
        nextCase();
        SimulatedController sim(fastMT640(), kCom);
        prepared(file, 13, 1);
        modulo1().DownloaderLanguage = int16_t(language);
        const qint64 program = programFile(QLatin1String(kPrgFile)).size();
        const qint64 external = programFile(QLatin1String(kPrgExtFile)).size();
        const int frame = 5;
        sim->changeFaults([frame](ctlsim::Faults& f) { f.garbleAckFrame = frame; });
        box().answerMsgBox(dialogs::vbOK);
        const LoaderRun r = open([](FormLoadH8S2134AF&, int) {}, [](FormLoadH8S2134AF&) {});
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.outcome, comm::BootOutcome::FrameRefused);
        EXPECT_EQ(r.frameSends, frame + 1) << "the block was not sent again";
        const QString want = text(Text::ReachAfterRefusal, language).arg(QString::number(frame * 128), QString::number(program + external))
                             + QLatin1Char(' ') + text(Text::FrameInFlight, language);
        EXPECT_EQ(box().msgBoxPrompts(), QStringList{want});
        EXPECT_EQ(sim->stats().framesAccepted, frame + 1) << "the controller stored the block in flight";
    }
}

// The stop in each phase by the button: the phase ends at its next wait, nothing of a later phase
// goes out, the window closes at once.
TEST_F(QuentorLoader, StopInEachPhase)
{
    const QByteArray file = quentortest::exportFor("MT560", 41, ImageFiles::kLayoutMT560, 0x900, 0x1000).file;
    for (int stopAt = 0; stopAt <= 4; ++stopAt) {
        SCOPED_TRACE(testing::Message() << "button " << stopAt);
        nextCase();
        ctlsim::Config cfg = testsupport::pacedConfig("MT560");
        cfg.fastCable = true;
        cfg.expansion = true;
        cfg.paceBaud = kFastPanelLine; // the later phases start after whole images
        SimulatedController sim(cfg, kCom);
        const int idle = sim.terminalDescriptors();
        FormMain& form = prepared(file, 22, 1);
        QElapsedTimer sinceStop;
        const LoaderRun r = open([&](FormLoadH8S2134AF& w, int phase) {
            if (phase != stopAt)
                return;
            sinceStop.start();
            w.Command1_Click();
        });
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.outcome, comm::BootOutcome::Aborted);
        EXPECT_EQ(r.label, QStringLiteral("End"));
        EXPECT_TRUE(r.closedByItself);
        EXPECT_LT(sinceStop.elapsed(), 1500);
        EXPECT_EQ(sim->kernel().isEmpty(), stopAt <= 1);
        EXPECT_EQ(sim->transfers().size(), size_t(std::max(0, stopAt - 2)));
        EXPECT_EQ(form.Risultato->text(), QStringLiteral("False"));
        EXPECT_EQ(sim.terminalDescriptors(), idle);
        // Before the erase nothing changed and nothing is said; after it, how far it got.
        const QStringList shown = box().msgBoxPrompts();
        if (stopAt == 0) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(shown.size(), 1);
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)\\D+(\\d+)")).match(shown[0]);
            ASSERT_TRUE(m.hasMatch()) << shown[0].toStdString();
            // Stopped before a frame of the phase went: nothing may have been written past the count.
            EXPECT_EQ(shown[0], quentor::text(quentor::Text::StoppedByUser).arg(m.captured(1), m.captured(2)));
            EXPECT_LT(m.captured(1).toLongLong(), m.captured(2).toLongLong());
        }
    }
}

// The Cancel button pressed through the window system in the middle of a paced download, once the
// device was erased, while it holds a frame whose acknowledgement is late: once stopped, one box
// says, in the interface's language, how far the download got (what the device acknowledged),
// that the frame on its way may have been written and that the device holds an incomplete
// program; the window closes by itself.
TEST_F(QuentorLoader, TheCancelButtonInTheMiddleSaysHowFarTheDownloadGot)
{
    const QByteArray file = quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language ? "Italian" : "English");
        nextCase();
        ctlsim::Config cfg = fastMT640();
        SimulatedController sim(cfg, kCom);
        const int idle = sim.terminalDescriptors();
        prepared(file, 13, 1);
        modulo1().DownloaderLanguage = int16_t(language);
        box().answerMsgBox(dialogs::vbOK);
        FormLoadH8S2134AF& w = FormLoadH8S2134AF::Load();
        w.TimerStart->stop();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        testsupport::WindowInput input(w);
        qint64 acknowledgedAtPress = -1;
        QTimer press;
        const LoaderRun r = drive(w, [&](FormLoadH8S2134AF& f, int phase) {
            if (phase != 2)
                return;
            whenProgressReaches(f, 16000, [&] {
                sim->changeFaults([](ctlsim::Faults& faults) {
                    faults.lateAcks = -1;
                    faults.lateAckMs = testsupport::kLoadedAnswerMs / 2;
                });
                // Pressed while the device holds a frame it has not acknowledged yet.
                QObject::connect(&press, &QTimer::timeout, [&] {
                    acknowledgedAtPress = qint64(f.protocol()->framesAcknowledged()) * 128;
                    if (qint64(sim->transfers().back().frames) * 128 <= acknowledgedAtPress)
                        return;
                    press.stop();
                    EXPECT_EQ(f.Command1->text(), quentor::text(quentor::Text::LoaderCancel));
                    input.click(*f.Command1);
                });
                press.start(2);
            });
        });
        EXPECT_EQ(r.outcome, comm::BootOutcome::Aborted);
        EXPECT_TRUE(r.closedByItself);
        ASSERT_GT(acknowledgedAtPress, 0);
        const QStringList shown = box().msgBoxPrompts();
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)\\D+(\\d+)")).match(shown[0]);
        ASSERT_TRUE(m.hasMatch()) << shown[0].toStdString();
        EXPECT_EQ(shown[0], quentor::text(quentor::Text::StoppedByUser).arg(m.captured(1), m.captured(2)) + QLatin1Char(' ')
                                + quentor::text(quentor::Text::FrameInFlight));
        EXPECT_EQ(box().calls().back().title, quentor::text(quentor::Text::StoppedTitle));
        const qint64 done = m.captured(1).toLongLong();
        // What the device had acknowledged when the button was pressed, and at most the frame
        // whose late answer came before the press was taken.
        EXPECT_GE(done, acknowledgedAtPress);
        EXPECT_LE(done, acknowledgedAtPress + 128);
        EXPECT_LT(done, m.captured(2).toLongLong());
        ASSERT_EQ(sim->transfers().size(), 1u);
        // The device's count, and at most the frame whose answer the stop did not wait for, as the
        // box says.
        const qint64 taken = qint64(sim->transfers()[0].frames) * 128;
        EXPECT_GE(taken, done);
        EXPECT_LE(taken, done + 128);
        EXPECT_EQ(sim.terminalDescriptors(), idle);
    }
}

// The close a window manager offers although the window has no control box (the button it draws
// anyway, or Alt+F4, which it turns into the same request), asked through the window system at a
// frame in the middle of the program image and again of the external flash image: the download
// goes on to its end and the device's memory holds both images.
TEST_F(QuentorLoader, TheWindowManagersCloseInTheMiddleIsIgnored)
{
    const QByteArray file = quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    ctlsim::Config cfg = fastMT640();
    SimulatedController sim(cfg, kCom);
    const int idle = sim.terminalDescriptors();
    FormMain& form = prepared(file, 13, 1);
    FormLoadH8S2134AF& w = FormLoadH8S2134AF::Load();
    w.TimerStart->stop();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    testsupport::WindowInput input(w);
    int closeRequests = 0;
    int framesAtRequest[2] = {-1, -1};
    CloseRequests counted(w, closeRequests);
    const LoaderRun r = drive(w, [&](FormLoadH8S2134AF& f, int phase) {
        if (phase != 2 && phase != 3)
            return;
        whenProgressReaches(f, 16000, [&, phase] {
            framesAtRequest[phase - 2] = f.protocol()->framesAcknowledged();
            input.key(Qt::Key_F4, Qt::AltModifier);
            input.close();
        });
    });
    EXPECT_EQ(closeRequests, 2) << "each request reached the window";
    EXPECT_GT(framesAtRequest[0], 0);
    EXPECT_GT(framesAtRequest[1], 0);
    ASSERT_TRUE(r.succeeded) << int(r.outcome);
    EXPECT_EQ(r.label, kCompleted);
    EXPECT_EQ(form.Risultato->text(), QStringLiteral("True"));
    for (const dialogs::ScriptedDialogs::Call& call : box().calls())
        EXPECT_NE(call.kind, QStringLiteral("MsgBox")) << call.prompt.toStdString();
    const QByteArray memory = sim->memory();
    expectImageAt(memory, 0, programFile(QLatin1String(kPrgFile)), "program image");
    expectImageAt(memory, 0x20000, programFile(QLatin1String(kPrgExtFile)), "external flash");
    EXPECT_EQ(sim.terminalDescriptors(), idle);
}

// A stop pressed before the run starts stands: nothing goes out, not even the fast link's read,
// and the window closes by itself.
TEST_F(QuentorLoader, StopBeforeTheStart)
{
    ctlsim::Config cfg = fastMT640();
    SimulatedController sim(cfg, kCom);
    FormMain& form = prepared(quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file, 13, 1);
    sim->clearLog();
    FormLoadH8S2134AF& w = FormLoadH8S2134AF::Load();
    w.Command1_Click();
    const LoaderRun r = drive(w);
    EXPECT_FALSE(r.succeeded);
    EXPECT_TRUE(r.closedByItself);
    EXPECT_EQ(r.label, QStringLiteral("End"));
    EXPECT_EQ(r.texts, texts({kConnection}));
    EXPECT_TRUE(sim->log().empty());
    EXPECT_EQ(form.Risultato->text(), QStringLiteral("False"));
}

// A stop in the middle of the frames ends the transfer at the next wait.
TEST_F(QuentorLoader, StopDuringTheFrames)
{
    SimulatedController sim(
        [] {
            ctlsim::Config cfg = fastMT640();
            return cfg;
        }(),
        kCom);
    prepared(quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file, 13, 1);
    const LoaderRun r = open([](FormLoadH8S2134AF& w, int phase) {
        if (phase == 2)
            whenProgressReaches(w, 1, [&w] { w.Command1_Click(); });
    });
    EXPECT_EQ(r.outcome, comm::BootOutcome::Aborted);
    ASSERT_EQ(sim->transfers().size(), 1u);
    EXPECT_GT(sim->transfers()[0].frames, 0);
    EXPECT_LT(sim->transfers()[0].frames, 0x1F000 / 128);
}

// What is checked before the synchronisation: nothing goes out, and no file is made.
TEST_F(QuentorLoader, FilesCheckedBeforeAnythingIsSent)
{
    const QByteArray mt640 = quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    struct Case {
        const char* what;
        std::function<void()> spoil;
        QString text;
        bool absentKernel = false;
    } const cases[] = {
        {"kernel absent", [this] { QFile::remove(program + QStringLiteral("/Kernel18")); }, kKernelError,
         true},
        {"kernel empty", [this] { put(QStringLiteral("program/Kernel18"), QByteArray()); }, kKernelError},
        {"kernel over 32767 bytes",
         [this] { put(QStringLiteral("program/Kernel18"), QByteArray(32768, 'k')); }, kKernelError},
        {"program image emptied", [this] { put(QStringLiteral("program/Prg.bin"), QByteArray()); },
         kProgrammingError},
        {"program image written by another downloader",
         [this] {
             QByteArray other = image(kPrgFile);
             other[100] = char(other[100] ^ 1);
             put(QStringLiteral("program/Prg.bin"), other);
         },
         QStringLiteral("Invalid file!")},
        {"external flash image written by another downloader",
         [this] { put(QStringLiteral("program/PrgExt.bin"), QByteArray(300, 'x')); },
         QStringLiteral("Invalid file!")},
    };
    ctlsim::Config cfg = fastMT640();
    SimulatedController sim(cfg, kCom);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        prepared(mt640, 13, 1);
        c.spoil();
        sim->clearLog();
        const size_t boxes = box().calls().size();
        const LoaderRun r = open();
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.texts.back(), c.text);
        EXPECT_TRUE(sim->log().empty());
        EXPECT_EQ(box().calls().size(), boxes);
        if (c.absentKernel) {
            EXPECT_FALSE(QFile::exists(program + QStringLiteral("/Kernel18")));
        }
    }
}

// ---- The window as the user sees it ----

TEST_F(QuentorLoader, Screenshots)
{
    const QByteArray file = quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    for (const int language : {0, 1}) {
        const QString suffix = language ? QStringLiteral("_it.png") : QStringLiteral("_en.png");
        for (const bool refuse : {false, true}) {
            nextCase();
                ctlsim::Config cfg = fastMT640();
            if (refuse)
                cfg.faults.refuseFrameNumber = 0;
            SimulatedController sim(cfg, kCom);
            prepared(file, 13, 1);
            modulo1().DownloaderLanguage = int16_t(language);
            int shotProgress = -1;
            const LoaderRun r = open(
                [&](FormLoadH8S2134AF& w, int phase) {
                    if (refuse)
                        return;
                    if (phase == 0)
                        screenshot(w, QStringLiteral("quentor_loader_connection") + suffix);
                    if (phase == 2)
                        whenProgressReaches(w, 10000, [&w, &shotProgress, suffix] {
                            shotProgress = w.ProgressBar1->value();
                            screenshot(w, QStringLiteral("quentor_loader_programming") + suffix);
                        });
                },
                [&](FormLoadH8S2134AF& w) {
                    screenshot(w, (refuse ? QStringLiteral("quentor_loader_error") : QStringLiteral("quentor_loader_completed"))
                                      + suffix);
                });
            EXPECT_EQ(r.succeeded, !refuse);
            if (!refuse) {
                EXPECT_GT(shotProgress, 0);
                EXPECT_EQ(r.button, language ? QStringLiteral("Esci") : QStringLiteral("End"));
            } else {
                EXPECT_EQ(r.texts.back(), language ? QStringLiteral("Errore di programmazione!") : kProgrammingError);
                EXPECT_EQ(r.button, language ? QStringLiteral("Annulla") : QStringLiteral("Cancel"));
            }
        }
    }
}

// The box of a line lost in the middle of the download, as the program shows it, in both
// languages: its whole text, saved to be looked at; and the window it leaves, drawn wider.
TEST_F(QuentorLoader, TheBrokenOffBoxAsShown)
{
    const QByteArray file = quentortest::exportFor("MT640", 40, ImageFiles::kLayoutMT640, 0x900).file;
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language ? "Italian" : "English");
        nextCase();
        ctlsim::Config cfg = fastMT640();
        SimulatedController sim(cfg, kCom);
        prepared(file, 13, 1);
        modulo1().DownloaderLanguage = int16_t(language);
        const QString suffix = language ? QStringLiteral("_it.png") : QStringLiteral("_en.png");
        std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::make_unique<dialogs::QtDialogs>());
        LoaderRun r;
        const testsupport::ShownBox shown = testsupport::answerMessageBoxOf(
            [&] {
                r = open([&](FormLoadH8S2134AF& w, int phase) {
                    if (phase == 0) {
                        w.show();
                        w.resize(w.width() + 200, w.height() + 40);
                        screenshot(w, QStringLiteral("quentor_loader_wider") + suffix);
                        EXPECT_EQ(testsupport::clipped(w), "");
                    }
                    if (phase == 2)
                        whenProgressReaches(w, 1000, [&sim] { sim->stop(); });
                });
            },
            QDir(QStringLiteral(LADRIX_SCREENSHOT_DIR)).filePath(QStringLiteral("quentor_loader_broken_off_box") + suffix));
        dialogs::exchange(std::move(kept));
        EXPECT_EQ(r.outcome, comm::BootOutcome::PortError);
        EXPECT_TRUE(shown.text.startsWith(text(Text::TransferBrokenOff, language).section(QLatin1Char('%'), 0, 0)))
            << shown.text.toStdString();
        EXPECT_EQ(shown.clipped, "");
    }
}

// The window: no close box, moved and resized by the user, its caption, centred, Esc ignored.
TEST_F(QuentorLoader, WindowFrame)
{
    FormLoadH8S2134AF& w = FormLoadH8S2134AF::Load();
    w.TimerStart->stop();
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowSystemMenuHint);
    // What the window manager is told it may do: move it and drag its border, nothing else.
    EXPECT_EQ(forms::windowFunctions(w), forms::WindowFunction::Move | forms::WindowFunction::Resize);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QSize shown = w.size();
    EXPECT_NE(w.minimumSize(), w.maximumSize());
    w.resize(shown + QSize(160, 60));
    EXPECT_EQ(w.size(), shown + QSize(160, 60));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quentor  1.1"));
    EXPECT_EQ(w.Label1->text(), kConnection);
    EXPECT_EQ(w.Command1->text(), QStringLiteral("Cancel"));
    w.reject();
    EXPECT_TRUE(FormLoadH8S2134AF::IsLoaded());
    w.Command1_Click();
    w.WaitForEndAndUnload();
    EXPECT_FALSE(FormLoadH8S2134AF::IsLoaded());
}

} // namespace
