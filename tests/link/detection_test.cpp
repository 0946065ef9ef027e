// The device detection against a simulated controller: the speed scan, the slave address and
// the multi-controller broadcasts, a silent line, the boot software, the program name, the
// cable and expansion, the port protocols, and the hidden window's life.
#include "link/commonsmrx.h"
#include "link/detection_rules.h"
#include "link/formanalisidispositivo.h"
#include "link/link_services.h"
#include "link/portfailure.h"

#include "core/c_file.h"
#include "core/texts.h"
#include "platform/comm/mscomm.h"
#include "platform/smrx/smrx.h"
#include "tests/link/fixture.h"
#include "tests/support/defaultlocale.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/simcontroller.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace linktest {
namespace {

using testsupport::SimulatedController;

// A detection left by an earlier run, to see what a new one keeps.
void previousDetection()
{
    // A full earlier result. Tests compare against it to see which fields a new detection clears
    // and which it keeps. For example, the silent line keeps the model and protocols, while an
    // unknown identifier clears the protocols.
    plclink::DetectionResult& d = plclink::detection();
    d.DetectedModel = QStringLiteral("KR480x1");
    d.DetectedDescription = QStringLiteral("earlier controller");
    d.DetectedProgramName = QStringLiteral("Earlier  [ChkSum: 0001]");
    d.DeviceDetected = true;
    d.DeviceRunsMainProgram = true;
    d.DeviceInBootSoftware = false;
    d.DeviceIdPlc = 5;
    d.DeviceFirmwareVersion = 77;
    d.DeviceRegister5 = 8;
    d.DeviceProtocolSer = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
    d.DevicePortLabelSer = {QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")};
    // Marks the earlier controller as held. The list-text test checks that a detection refused
    // before sending anything drops it.
    plclink::holdDetectedController();
    // Set so the tests can see the silent line clear it.
    core::project().FastCableFlag = true;
}

// Takes the first comma-separated field as a number, so "19200,n,8,1" gives 19200. Text that is no
// number, such as "" or "error", gives 0 through QString::toInt.
int speedOf(const QString& settings)
{
    return settings.section(QLatin1Char(','), 0, 0).toInt();
}

// Base fixture for the detection tests. It runs the program's detection against a simulated
// controller on a serial port, with the test dialogs recording every box.
class Detection : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        // Every test starts with the loaded machine's waits. Tests that need other waits set them
        // after this.
        loadedMachineWaits();
    }

    // A reply the controller gives is waited for with a loaded machine's margin (the program
    // waits 300 ms); a silent speed of a scan waits as long.
    static void loadedMachineWaits()
    {
        // timing() is shared state that outlives a test. The hidden-window and fifty-run tests set
        // it back to the defaults on purpose.
        FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
        FormAnalisiDispositivo::timing().auxTimeoutMs = testsupport::kLoadedAnswerMs;
    }

    // Starts the controller; the project talks to it on its COM port.
    void start(ctlsim::Config cfg)
    {
        // Any earlier simulator is replaced by the new one. The project is pointed at the new
        // simulator's port number.
        sim.emplace(std::move(cfg));
        ASSERT_TRUE(sim->started());
        core::settings().ComPortNumber = int16_t(sim->comPort());
    }

    // Runs a detection as the main window does.
    static void detect() { plclink::services().detectDevice(); }

    // The Modbus requests the controller received, as "fn slave reg" and "=values" when written.
    std::vector<std::string> requests()
    {
        // Formats each Modbus request. For example, a read of one register at 0 from slave 7 gives
        // "fn3 s7 r0 n1", and a write of 3 to register 12 for slave 0, the Modbus broadcast
        // address, gives "fn6 s0 r12 =3". Other log kinds are skipped.
        std::vector<std::string> out;
        for (const ctlsim::LogEntry& e : (*sim)->log()) {
            if (e.kind != ctlsim::LogEntry::Kind::Modbus)
                continue;
            std::string s = "fn" + std::to_string(e.function) + " s" + std::to_string(e.slave) + " r" + std::to_string(e.first);
            if (e.function == 3)
                s += " n" + std::to_string(e.count);
            for (uint16_t v : e.values)
                s += " =" + std::to_string(v);
            out.push_back(s);
        }
        return out;
    }

    // The line speeds at which register 0 was asked for, in order.
    std::vector<int> registerZeroSpeeds()
    {
        // Register 0 is read when a speed is tried and again when the answering speed is
        // confirmed. These speeds therefore give the scan's order.
        std::vector<int> out;
        for (const ctlsim::LogEntry& e : (*sim)->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 3 && e.first == 0)
                out.push_back(e.lineSpeed);
        return out;
    }

    // Checks CommonSMRXLoaded first, so asking whether the port is open does not load the port
    // object.
    static bool portOpen() { return plclink::CommonSMRXLoaded() && plclink::CommonSMRX().PortOpen(); }
    static QString text(int16_t n) { return Variabili_A::LangText(n); }

    // Kept in an optional so a test can tear down one controller and start another.
    std::optional<SimulatedController> sim;
};

// Every controller is built from the paced configuration of the named model.
ctlsim::Config model(const char* name)
{
    return testsupport::pacedConfig(name);
}

// --- What a failed detection says ------------------------------------------------------------

// Multi-controller mode, nobody at the address asked: one broadcast of the reply delay per speed
// tried, each counted and named, under the title that nobody answered. A controller that answered
// and then fell silent is told so, title and text alike.
TEST_F(Detection, AFailedDetectionCountsItsBroadcastsAndItsTitleSaysWhatItsTextSays)
{
    // Single-mode section below restores the loaded waits.
    FormAnalisiDispositivo::timing().replyTimeoutMs = 100; // every speed waits this long on purpose
    // The controller answers as slave 2 while the list asks for 7, so no speed gets an answer.
    core::settings().MultiPlcMode = true;
    ctlsim::Config cfg = model("KR470A");
    cfg.slave = 2;
    start(cfg);
    mainUi.addressText = QStringLiteral("7");
    core::project().SerialSettings = QStringLiteral("19200,n,8,1");

    detect();

    // The current speed is tried once more in its turn, so the speeds tried number one more than
    // the list. Each one is counted in the message.
    const int speeds = int(plclink::kDetectionSpeeds.size()) + 1;
    // One box for the whole scan, not one per speed.
    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].prompt, text(287) + QStringLiteral(". ")
                                               + text(plclink::kTextAcknowledgedAndUnconfirmed).arg(0).arg(speeds) + QLatin1Char(' ')
                                               + text(plclink::kTextBroadcastsAmongThem).arg(speeds) + QLatin1Char(' ')
                                               + text(plclink::kTextCheckThePlc));
    EXPECT_EQ(scripted->calls()[0].title, text(288));

    // Single-controller mode: the controller answers its identifier twice, takes the broadcast of
    // the reply delay, then answers nothing more.
    loadedMachineWaits();
    core::settings().MultiPlcMode = false;
    // Resets the optional so the new simulator starts on a fresh port, with the single-mode
    // default slave.
    sim.reset();
    cfg = model("KR470A");
    start(cfg);
    (*sim)->changeFaults([](ctlsim::Faults& f) { f.silentAfterRequest = 2; });

    // After answering two requests the controller stops. The message then says it stopped
    // answering, under its own title, not the title used when nobody answered.
    detect();

    ASSERT_EQ(scripted->calls().size(), 2u);
    EXPECT_TRUE(scripted->calls()[1].prompt.startsWith(text(plclink::kTextSilentAfterWrites))) << scripted->calls()[1].prompt.toStdString();
    EXPECT_EQ(scripted->calls()[1].title, text(plclink::kTextStoppedAnsweringTitle));
}

// --- Speed scan ------------------------------------------------------------------------------

struct SpeedCase {
    const char* name;
    const char* plcType;     // the project's model, and the controller's
    const char* current;     // SerialSettings before the detection
    const char* lineSpeed;   // the one speed the controller understands
    std::vector<int> tried;  // register 0 asked for at these speeds, the last one answered
};

// gtest prints the case by its name.
void PrintTo(const SpeedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpeedScan : public Detection, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedScan, FindsTheSpeedTheControllerAnswersAt)
{
    // selectModel fixes the project's model before the detection. The simulator runs the same
    // model at the one speed given.
    const SpeedCase& c = GetParam();
    selectModel(QString::fromLatin1(c.plcType));
    core::project().SerialSettings = QString::fromLatin1(c.current);
    ctlsim::Config cfg = model(c.plcType);
    cfg.lineSpeed = speedOf(QString::fromLatin1(c.lineSpeed));
    start(cfg);
    // Each request as it goes: at a speed the controller does not understand the wait is run out
    // on purpose, and takes the program's own; at the speed it answers, a loaded machine's margin.
    comm::onOutputForTests([lineSpeed = cfg.lineSpeed](const QByteArray&) {
        smrx::SMRX& port = plclink::CommonSMRX();
        const bool answered = speedOf(port.Settings()) == lineSpeed;
        // A default-constructed Timing gives the program's own waits, not the loaded ones the
        // fixture set.
        port.setReplyTimeout(answered ? testsupport::kAnsweredReplyMs : FormAnalisiDispositivo::Timing{}.replyTimeoutMs);
        port.setAuxTimeout(answered ? testsupport::kAnsweredReplyMs : FormAnalisiDispositivo::Timing{}.auxTimeoutMs);
    });
    // Removes the hook when the test ends, even after a failed assertion, so later tests send
    // without it.
    const auto unhook = qScopeGuard([] { comm::onOutputForTests({}); });

    detect();

    EXPECT_EQ(core::project().SerialSettings, QString::fromLatin1(c.lineSpeed));
    EXPECT_TRUE(plclink::detection().DeviceDetected);
    EXPECT_EQ(plclink::detection().DetectedModel, QString::fromLatin1(c.plcType));
    std::vector<int> expected = c.tried;
    // The speed that answered is read once more by the identification.
    expected.push_back(cfg.lineSpeed); // the identification's own read
    EXPECT_EQ(registerZeroSpeeds(), expected);
    // The detection closes the port it opened.
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(scripted->calls().empty());
}

// The scan starts at the current speed and then goes through 9600, 19200, 28800, 38400, 57600,
// 4800 and 2400, stopping at the first that answers. Empty settings start the MT640 at 57600, and
// "error" starts the KR470A at 19200.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeedScan,
    ::testing::Values(
        SpeedCase{"at_9600_from_19200", "KR470A", "19200,n,8,1", "9600,n,8,1", {19200, 9600}},
        SpeedCase{"at_19200_from_28800", "KR470A", "28800,n,8,1", "19200,n,8,1", {28800, 9600, 19200}},
        SpeedCase{"at_28800_from_38400", "KR470A", "38400,n,8,1", "28800,n,8,1", {38400, 9600, 19200, 28800}},
        SpeedCase{"at_38400_from_57600", "KR470A", "57600,n,8,1", "38400,n,8,1", {57600, 9600, 19200, 28800, 38400}},
        SpeedCase{"at_57600_from_4800", "KR470A", "4800,n,8,1", "57600,n,8,1", {4800, 9600, 19200, 28800, 38400, 57600}},
        SpeedCase{"at_4800_from_2400", "KR470A", "2400,n,8,1", "4800,n,8,1", {2400, 9600, 19200, 28800, 38400, 57600, 4800}},
        // The current speed is tried once more in its turn.
        SpeedCase{"at_2400_from_9600", "KR470A", "9600,n,8,1", "2400,n,8,1",
                  {9600, 9600, 19200, 28800, 38400, 57600, 4800, 2400}},
        SpeedCase{"answering_at_the_current_speed_is_not_scanned", "KR470A", "38400,n,8,1", "38400,n,8,1", {38400}},
        SpeedCase{"no_settings_start_at_the_panels_speed", "MT640", "", "57600,n,8,1", {57600}},
        SpeedCase{"error_settings_start_at_the_controllers_speed", "KR470A", "error", "19200,n,8,1", {19200}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Slave address and the multi-controller broadcasts ---------------------------------------

struct AddressCase {
    // Each case gives the mode, the list text, the controller's slave, the text written back to
    // the list if any, the SlAdd expected and the first requests expected in order.
    const char* name;
    bool multi;
    const char* listText;
    int controllerSlave;
    std::optional<QString> shown; // written back into the list
    int16_t slAdd;
    std::vector<std::string> firstRequests;
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class Addresses : public Detection, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(Addresses, TheListTextGivesTheSlaveAndTheBroadcastsComeInOrder)
{
    const AddressCase& c = GetParam();
    core::settings().MultiPlcMode = c.multi;
    // The reply delay of 3 appears as the value broadcast to register 12 in multi-controller mode.
    // Single mode broadcasts 0.
    core::settings().PlcReplyDelayMs = 3;
    core::settings().PcRetryDelayMs = 1;
    mainUi.addressText = QString::fromLatin1(c.listText);
    ctlsim::Config cfg = model("KR470A");
    cfg.slave = c.controllerSlave;
    start(cfg);

    detect();

    EXPECT_TRUE(plclink::detection().DeviceDetected);
    EXPECT_EQ(plclink::detection().SlAdd, c.slAdd);
    // The list is written back only when the text was changed, as "0" to "1" or "300" to "254".
    // Otherwise no write is expected.
    EXPECT_EQ(mainUi.addressWrites, c.shown ? std::vector<QString>{*c.shown} : std::vector<QString>{});
    // The transmission delay is 100000 in multi-controller mode and 0 in single mode.
    EXPECT_EQ(FormAnalisiDispositivo::RITARDOTRASMISSIONE(), c.multi ? 100000 : 0);
    const std::vector<std::string> sent = requests();
    ASSERT_GE(sent.size(), c.firstRequests.size());
    // Only the first requests are compared. What follows depends on the rest of the
    // identification.
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + std::ptrdiff_t(c.firstRequests.size())), c.firstRequests);
}

// In multi mode the requests run as follows: the reply-delay broadcast, two reads of register 0
// from the slave, the reply-delay broadcast again, register 9 broadcast as 0, then 1 written to
// the slave's register 9. Single mode asks slave 255. The text is clamped to 1..254 for the list
// even in single mode.
INSTANTIATE_TEST_SUITE_P(
    Table, Addresses,
    ::testing::Values(
        AddressCase{"multi_address_7", true, "7", 7, std::nullopt, 7,
                    {"fn6 s0 r12 =3", "fn3 s7 r0 n1", "fn3 s7 r0 n1", "fn6 s0 r12 =3", "fn6 s0 r9 =0", "fn6 s7 r9 =1", "fn3 s7 r1 n1"}},
        AddressCase{"multi_0_shown_as_1", true, "0", 1, QStringLiteral("1"), 1,
                    {"fn6 s0 r12 =3", "fn3 s1 r0 n1", "fn3 s1 r0 n1", "fn6 s0 r12 =3", "fn6 s0 r9 =0", "fn6 s1 r9 =1"}},
        AddressCase{"multi_300_shown_as_254", true, "300", 254, QStringLiteral("254"), 254,
                    {"fn6 s0 r12 =3", "fn3 s254 r0 n1", "fn3 s254 r0 n1", "fn6 s0 r12 =3", "fn6 s0 r9 =0", "fn6 s254 r9 =1"}},
        AddressCase{"multi_blanks_around", true, " 12 ", 12, std::nullopt, 12, {"fn6 s0 r12 =3", "fn3 s12 r0 n1"}},
        AddressCase{"single_uses_255_whatever_the_list_shows", false, "7", 7, std::nullopt, 255,
                    {"fn3 s255 r0 n1", "fn3 s255 r0 n1", "fn6 s0 r12 =0", "fn6 s0 r9 =1", "fn3 s255 r1 n1"}},
        AddressCase{"single_300_shown_as_254_and_uses_255", false, "300", 1, QStringLiteral("254"), 255,
                    {"fn3 s255 r0 n1", "fn3 s255 r0 n1", "fn6 s0 r12 =0", "fn6 s0 r9 =1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// In multi-controller mode the transmission delay comes on top of the silence the line keeps:
// after each broadcast the next request is handed over no sooner than the broadcast's wire time,
// its turnaround, the frame gap and PcRetryDelayMs. Timed at the hand-over as the program sees it.
TEST_F(Detection, TheTransmissionDelayComesOnTopOfTheSilenceAfterABroadcast)
{
    core::settings().MultiPlcMode = true;
    core::settings().PlcReplyDelayMs = 0;
    // The retry delay of 20 ms makes up 20000 of the minimum gap checked below.
    core::settings().PcRetryDelayMs = 20;
    mainUi.addressText = QStringLiteral("1");
    core::project().SerialSettings = QStringLiteral("19200,n,8,1");
    start(model("KR470A"));
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<QByteArray, Clock::time_point>> handed;
    // Records each frame's bytes and the time it was handed to the port.
    comm::onOutputForTests([&handed](const QByteArray& bytes) { handed.emplace_back(bytes, Clock::now()); });
    const auto unhook = qScopeGuard([] { comm::onOutputForTests({}); });

    detect();

    EXPECT_TRUE(plclink::detection().DeviceDetected);
    // At 19200 a 10-bit character takes about 520.8 µs. The frame gap is the larger of 3.5
    // characters (about 1822.9) and 1750, which is 1822.9 here.
    const double charUs = 10e6 / 19200;
    const double gapUs = std::max(3.5 * charUs, 1750.0);
    int broadcasts = 0;
    for (std::size_t i = 0; i + 1 < handed.size(); ++i) {
        // A frame whose first byte, the slave address, is 0 is a broadcast. Only the gap after a
        // broadcast is timed.
        if (handed[i].first.at(0) != 0)
            continue;
        ++broadcasts;
        const double apartUs = std::chrono::duration<double, std::micro>(handed[i + 1].second - handed[i].second).count();
        // For an 8-byte broadcast the minimum is about 4166.7 plus the turnaround plus 1822.9 plus
        // 20000.
        EXPECT_GE(apartUs, handed[i].first.size() * charUs + double(smrx::kBroadcastTurnaroundUs) + gapUs + 20000.0) << "frame " << i;
    }
    EXPECT_EQ(broadcasts, 3); // the reply delay before the identifier, then the delay and the selection
}

// In multi-controller mode the list's text is read as every typed number is (the user's
// notation); a text that is no whole number addresses no controller: nothing at all is sent, the
// device found before is no longer held, and a box says why.
TEST_F(Detection, AListTextThatIsNoWholeNumberAddressesNoController)
{
    struct Case {
        const char* locale;
        const char* text;
    };
    // The texts are paired with locales. Each pair is expected to be refused before anything
    // reaches the line, whatever the locale's separators.
    const Case cases[] = {{"it_IT", "1.500"}, {"it_IT", "1,5"}, {"it_IT", "7a"},  {"it_IT", "x"},    {"it_IT", ""},
                          {"fr_FR", "1.500"}, {"en_US", "1.500"}, {"en_US", "1,5"}, {"de_CH", "2.5"}, {"C", "7.x,5"}};
    core::settings().MultiPlcMode = true;
    ctlsim::Config cfg = model("KR470A");
    cfg.slave = 1;
    start(cfg);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.text + "\"");
        // DefaultLocale holds the case's locale as the default for as long as this iteration runs.
        const testsupport::DefaultLocale users(QLocale(QString::fromLatin1(c.locale)));
        // The earlier result is restored each time, so every case checks that the refusal clears
        // it again.
        previousDetection();
        mainUi.addressText = QString::fromLatin1(c.text);
        mainUi.addressWrites.clear();
        (*sim)->clearLog();
        // Only the boxes from this case are compared, counting from the number already shown.
        const qsizetype seen = scripted->msgBoxPrompts().size();

        detect();

        EXPECT_EQ(requests(), std::vector<std::string>{});
        EXPECT_FALSE(plclink::detection().DeviceDetected);
        EXPECT_EQ(plclink::detection().DetectedModel, QString());
        EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), QStringList{text(2210)});
        EXPECT_EQ(mainUi.addressWrites, std::vector<QString>{}) << "the list keeps the text to put right";
        EXPECT_FALSE(portOpen());
        // Unloads the detection window, so the next case starts without it.
        FormAnalisiDispositivo::Unload();
    }
}

// --- A line that does not answer -------------------------------------------------------------

struct SilentCase {
    const char* plcType;
    const char* fallback;
};

class SilentLine : public Detection, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentLine, EndsAtTheFallbackSpeedWithOneMessageAndKeepsTheOtherResults)
{
    selectModel(QString::fromLatin1(GetParam().plcType));
    core::project().SerialSettings = QStringLiteral("38400,n,8,1");
    previousDetection();
    ctlsim::Config cfg = model("KR470A");
    // Silence -1 means the controller never answers.
    cfg.faults.silence = -1;
    start(cfg);
    // Nothing answers, yet each speed keeps the loaded machine's margin: the simulator notes a
    // request's speed when it takes the request in, which on a loaded machine may come after a
    // short wait has ended and the next speed is set.

    detect();

    const plclink::DetectionResult& d = plclink::detection();
    // The fallback speed depends on the model: 57600 for MT560 and MT640, 19200 for KR470A.
    EXPECT_EQ(core::project().SerialSettings, QString::fromLatin1(GetParam().fallback));
    EXPECT_FALSE(d.DeviceDetected);
    EXPECT_FALSE(d.DeviceRunsMainProgram);
    EXPECT_FALSE(d.DeviceInBootSoftware);
    // The fast-cable flag that previousDetection set is cleared, although the earlier model,
    // description, program name, identifier and protocols stay.
    EXPECT_FALSE(core::project().FastCableFlag);
    EXPECT_EQ(d.DetectedModel, QStringLiteral("KR480x1"));
    EXPECT_EQ(d.DetectedDescription, QStringLiteral("earlier controller"));
    EXPECT_EQ(d.DetectedProgramName, QStringLiteral("Earlier  [ChkSum: 0001]"));
    EXPECT_EQ(d.DeviceIdPlc, 5);
    EXPECT_EQ(d.DeviceProtocolSer[1], QStringLiteral("P2"));
    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].prompt, text(287));
    EXPECT_EQ(scripted->calls()[0].title, text(288));
    // A critical box with only OK.
    EXPECT_EQ(scripted->calls()[0].buttons, dialogs::vbOKOnly | dialogs::vbCritical);
    // Each speed of the scan appears once, with 38400 twice because it is the current speed.
    EXPECT_EQ(registerZeroSpeeds(), (std::vector<int>{38400, 9600, 19200, 28800, 38400, 57600, 4800, 2400}));
    EXPECT_FALSE(portOpen());
}

INSTANTIATE_TEST_SUITE_P(Table, SilentLine,
                         ::testing::Values(SilentCase{"MT560", "57600,n,8,1"}, SilentCase{"MT640", "57600,n,8,1"},
                                           SilentCase{"KR470A", "19200,n,8,1"}),
                         [](const auto& info) { return std::string(info.param.plcType); });

// --- What the controller runs ----------------------------------------------------------------

struct RunCase {
    // Each case configures the controller, then gives the expected detected flag, boot-software
    // flag, identifier and model. An empty model means the model was cleared.
    const char* name;
    std::function<void(ctlsim::Config&)> configure;
    bool detected;
    bool bootSoftware;
    int16_t id;
    const char* detectedModel; // "" also when the model was cleared
    const char* description;   // nullptr: the catalogue's description of the model
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class WhatItRuns : public Detection, public ::testing::WithParamInterface<RunCase> {};

TEST_P(WhatItRuns, IdentifierModelAndPath)
{
    const RunCase& c = GetParam();
    previousDetection();
    ctlsim::Config cfg = model("KR470A");
    // The case's changes are applied on top of the KR470A's paced configuration.
    c.configure(cfg);
    start(cfg);

    detect();

    const plclink::DetectionResult& d = plclink::detection();
    EXPECT_EQ(d.DeviceDetected, c.detected);
    EXPECT_EQ(d.DetectedModel, QString::fromLatin1(c.detectedModel));
    // When detection fails after the controller first answered, the two broadcasts it had sent are
    // counted in the box. The boot and main-program flags are both false.
    if (!c.detected) {
        // Its broadcasts of the reply delay and the slave select went out after the controller
        // first answered: they are named.
        ASSERT_EQ(scripted->msgBoxPrompts(),
                  QStringList{text(287) + QStringLiteral(". ") + text(plclink::kTextAcknowledgedAndUnconfirmed).arg(0).arg(2)
                              + QLatin1Char(' ') + text(plclink::kTextBroadcastsAmongThem).arg(2) + QLatin1Char(' ')
                              + text(plclink::kTextCheckThePlc)});
        EXPECT_FALSE(d.DeviceInBootSoftware);
        EXPECT_FALSE(d.DeviceRunsMainProgram);
        return;
    }
    EXPECT_TRUE(scripted->calls().empty());
    EXPECT_EQ(d.DeviceIdPlc, c.id);
    EXPECT_EQ(d.DeviceInBootSoftware, c.bootSoftware);
    EXPECT_EQ(d.DeviceRunsMainProgram, !c.bootSoftware);
    // A null description skips the check.
    if (c.description) {
        EXPECT_EQ(d.DetectedDescription, QString::fromLatin1(c.description));
    }
    // In boot software the firmware version and register 5 read as 0, and the boot version is the
    // controller's.
    if (c.bootSoftware) {
        EXPECT_EQ(d.DeviceFirmwareVersion, 0);
        EXPECT_EQ(d.DeviceRegister5, 0);
        EXPECT_EQ(d.DeviceBootVersion, cfg.bootVersion);
        // The boot software has no program name and no protocols: the earlier ones stay.
        EXPECT_EQ(d.DetectedProgramName, QStringLiteral("Earlier  [ChkSum: 0001]"));
        EXPECT_EQ(d.DevicePortLabelSer[2], QStringLiteral("L3"));
    } else {
        // The main program reports the firmware version and register 5 that were configured.
        EXPECT_EQ(d.DeviceFirmwareVersion, cfg.firmwareVersion);
        EXPECT_EQ(d.DeviceRegister5, cfg.deviceInfo);
    }
}

// Register 0 read as 0 counts as the boot software of identifier 2. An identifier missing from the
// catalogue is named by its number. An exception on register 5 in the main program, or on register
// 6 in boot software, leaves the device undetected and the model cleared.
INSTANTIATE_TEST_SUITE_P(
    Table, WhatItRuns,
    ::testing::Values(
        RunCase{"main_program", [](ctlsim::Config& c) { c.deviceInfo = 12; c.firmwareVersion = 321; }, true, false, 2, "KR470A",
                "KR470A-x0"},
        RunCase{"boot_software_bit_15", [](ctlsim::Config& c) { c.model = *ctlsim::findModel(5); c.bootSoftware = true; c.bootVersion = 7; },
                true, true, 5, "KR480x1", "KR480-x1"},
        RunCase{"register_0_at_0_is_the_boot_software_of_2", [](ctlsim::Config& c) { c.presets = {{0, 0}}; }, true, true, 2,
                "KR470A", "KR470A-x0"},
        RunCase{"boot_software_of_an_unknown_identifier", [](ctlsim::Config& c) { c.model = ctlsim::genericModel(9); c.bootSoftware = true; },
                true, true, 9, "9", "ID9 ' THIS IS NOT PLC '"},
        RunCase{"main_program_failing_a_read_clears_the_model",
                [](ctlsim::Config& c) { c.faults.registerExceptions = {{5, 2}}; }, false, false, 2, "", nullptr},
        RunCase{"boot_software_failing_its_version_read_clears_the_model",
                [](ctlsim::Config& c) { c.bootSoftware = true; c.faults.registerExceptions = {{6, 2}}; }, false, true, 2, "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Detection, AnIdentifierOutsideTheCatalogueHasItsNumberAndNoProtocols)
{
    previousDetection();
    ctlsim::Config cfg = model("KR470A");
    cfg.model = ctlsim::genericModel(9);
    cfg.programName = QStringLiteral(".lxpPlant 1A2B");
    start(cfg);

    detect();

    const plclink::DetectionResult& d = plclink::detection();
    EXPECT_TRUE(d.DeviceDetected);
    EXPECT_TRUE(d.DeviceRunsMainProgram);
    EXPECT_EQ(d.DetectedModel, QStringLiteral("9"));
    EXPECT_EQ(d.DetectedDescription, QStringLiteral("ID9 ' THIS IS NOT PLC '"));
    EXPECT_EQ(d.DetectedProgramName, QStringLiteral("'c' ???"));
    EXPECT_EQ(d.DeviceProtocolSer, (std::array<QString, 3>{}));
    EXPECT_EQ(d.DevicePortLabelSer, (std::array<QString, 3>{}));
}

TEST_F(Detection, AControllerThatStopsAnsweringBeforeItsIdentificationIsNotDetected)
{
    // A first detection has to succeed, so the silence below is the only change.
    start(model("KR470A"));
    detect();
    ASSERT_TRUE(plclink::detection().DeviceDetected);

    // Between the first try and the identification's own read the controller falls silent.
    (*sim)->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
    smrx::SMRX& port = plclink::CommonSMRX();
    // The detection closed the port, so it is reopened by hand for the direct call and closed
    // again at the end.
    port.setPortOpen(true);
    FormAnalisiDispositivo& w = *FormAnalisiDispositivo::instance();
    // IdentifyDevice fails on the read that gets no answer, and it clears the detected flag and
    // the model.
    EXPECT_FALSE(w.IdentifyDevice());
    EXPECT_FALSE(plclink::detection().DeviceDetected);
    EXPECT_EQ(plclink::detection().DetectedModel, QString());
    plclink::CommonSMRX().setPortOpen(false);
}

TEST_F(Detection, WithNoPortChosenTheControllerOnComOneIsNotTakenForIt)
{
    // A fresh installation names no port (0); the line the link's master had before is not used,
    // and the message names the port, not the controller.
    sim.emplace(model("KR480x1"), 1);
    ASSERT_TRUE(sim->started());
    core::settings().ComPortNumber = 0;
    detect();
    EXPECT_FALSE(plclink::detection().DeviceDetected);
    EXPECT_TRUE(plclink::detection().PortUnavailable);
    // With port 0 nothing reaches the controller on COM1. The detection reports the port as
    // unavailable with LangText(401).
    EXPECT_TRUE(requests().empty()) << "the controller on COM1 was asked";
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(401)});
    EXPECT_FALSE(portOpen());
}

// --- Program name ----------------------------------------------------------------------------

struct NameCase {
    // Each case gives the stored name, the faults to inject and the name expected back. An empty
    // expected name means the read failed.
    const char* name;
    const char* stored;
    std::function<void(ctlsim::Faults&)> faults;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramName : public Detection, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ProgramName, ReadBackAndTheNameRequestEndedInTheController)
{
    const NameCase& c = GetParam();
    previousDetection();
    ctlsim::Config cfg = model("KR470A");
    cfg.programName = QString::fromLatin1(c.stored);
    c.faults(cfg.faults);
    start(cfg);

    detect();

    EXPECT_TRUE(plclink::detection().DeviceDetected);
    EXPECT_EQ(plclink::detection().DetectedProgramName, QString::fromLatin1(c.expected));
    // Register 11 ends at 0 whatever happened to the name, and the last request to it is a write
    // of 0 to slave 255.
    EXPECT_EQ((*sim)->reg(11), 0);
    std::vector<std::string> nameRequests;
    for (const std::string& r : requests())
        if (r.find(" r11 ") != std::string::npos)
            nameRequests.push_back(r);
    ASSERT_FALSE(nameRequests.empty());
    EXPECT_EQ(nameRequests.back(), "fn6 s255 r11 =0");
}

// The ".lxp" prefix is dropped, and the last four characters become the checksum after two blanks.
// An exception on a name register (0x8010 + 25) or on register 11 gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramName,
    ::testing::Values(
        NameCase{"project_with_checksum", ".lxpPlant 1A2B", [](ctlsim::Faults&) {}, "Plant  [ChkSum: 1A2B]"},
        NameCase{"untitled_project", ".lxp 1A2B", [](ctlsim::Faults&) {}, " [ChkSum: 1A2B]"},
        NameCase{"name_registers_answer_an_exception", ".lxpPlant 1A2B",
                 [](ctlsim::Faults& f) { f.registerExceptions = {{0x8010 + 25, 2}}; }, ""},
        NameCase{"name_request_refused", ".lxpPlant 1A2B", [](ctlsim::Faults& f) { f.registerExceptions = {{11, 2}}; }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramNameWords, BytesAndChecksumAsTheTreeShowsThem)
{
    // Packs two bytes per word, first byte high, padding with 0 past the end. For example, ".l"
    // becomes 0x2E6C.
    auto words = [](const QByteArray& stored) {
        std::array<int16_t, plclink::kProgramNameWords> w{};
        for (int i = 0; i < plclink::kProgramNameWords; ++i) {
            const uint8_t hi = 2 * i < stored.size() ? uint8_t(stored[2 * i]) : 0;
            const uint8_t lo = 2 * i + 1 < stored.size() ? uint8_t(stored[2 * i + 1]) : 0;
            w[size_t(i)] = int16_t(uint16_t(hi << 8 | lo));
        }
        return w;
    };
    EXPECT_EQ(plclink::programNameFromWords(words(".lxpPlant 1A2B")), QStringLiteral("Plant  [ChkSum: 1A2B]"));
    // A high byte from 0x80 reads as a blank; a low byte from 0x80 as its CP1252 character.
    EXPECT_EQ(plclink::programNameFromWords(words(".lxpA\x80 00FF")), QStringLiteral("A\u20ac  [ChkSum: 00FF]"));
    // 0x85 as a high byte becomes a blank, and the name is expected as "Xab".
    EXPECT_EQ(plclink::programNameFromWords(words(".lxp\x85Xab")), QStringLiteral("Xab"));
    // Too short, or a colon in the last four: the name as it is.
    EXPECT_EQ(plclink::programNameFromWords(words(".lxpab")), QStringLiteral("ab"));
    EXPECT_EQ(plclink::programNameFromWords(words(".lxpTest 1:23")), QStringLiteral("Test 1:23"));
    // Words that are all zero give a null QString.
    EXPECT_EQ(plclink::programNameFromWords(words("")), QString());
}

// --- Cable and expansion ---------------------------------------------------------------------

struct CableCase {
    const char* name;
    const char* model;
    std::function<void(ctlsim::Config&)> configure;
    bool fastCable;
    int16_t fpgaImageFlag;
    const char* description;
    bool bootMessage;
};

void PrintTo(const CableCase& c, std::ostream* os)
{
    *os << c.name;
}

class CableAndExpansion : public Detection, public ::testing::WithParamInterface<CableCase> {};

TEST_P(CableAndExpansion, ReadForThePanelsAndTheKR310)
{
    const CableCase& c = GetParam();
    // Both flags are set beforehand, so each case shows which of them the model's detection
    // changes. A 7 left in FpgaImageFlag means it was not touched.
    core::project().FastCableFlag = true;
    core::project().FpgaImageFlag = 7;
    ctlsim::Config cfg = model(c.model);
    c.configure(cfg);
    start(cfg);

    detect();

    const plclink::DetectionResult& d = plclink::detection();
    EXPECT_TRUE(d.DeviceDetected);
    EXPECT_EQ(core::project().FastCableFlag, c.fastCable);
    EXPECT_EQ(core::project().FpgaImageFlag, c.fpgaImageFlag);
    EXPECT_EQ(d.DetectedDescription, QString::fromLatin1(c.description));
    // Only the MT640 with boot version 3 shows a box: LangText(848), titled LangText(114), with OK
    // only.
    if (c.bootMessage) {
        ASSERT_EQ(scripted->calls().size(), 1u);
        EXPECT_EQ(scripted->calls()[0].prompt, text(848));
        EXPECT_EQ(scripted->calls()[0].title, text(114));
        EXPECT_EQ(scripted->calls()[0].buttons, dialogs::vbOKOnly);
    } else {
        EXPECT_TRUE(scripted->calls().empty());
    }
}

// The MT560 reads its expansion into FpgaImageFlag and the description, and an unreadable register
// 15 counts as an expansion. The KR310 reads the cable: an unreadable register 8 counts as normal,
// and the value 2 leaves the flag as it was. The KR470A reads no cable.
INSTANTIATE_TEST_SUITE_P(
    Table, CableAndExpansion,
    ::testing::Values(
        CableCase{"mt560_with_expansion", "MT560", [](ctlsim::Config& c) { c.expansion = true; }, false, 1, " (EXP) MT560", false},
        CableCase{"mt560_without_expansion", "MT560", [](ctlsim::Config&) {}, false, 0, "MT560", false},
        CableCase{"mt560_expansion_unreadable", "MT560", [](ctlsim::Config& c) { c.faults.registerExceptions = {{15, 2}}; }, false, 1,
                  " (EXP) MT560", false},
        CableCase{"kr310_fast_cable", "KR310", [](ctlsim::Config& c) { c.fastCable = true; }, true, 7, "KR310", false},
        CableCase{"kr310_normal_cable", "KR310", [](ctlsim::Config&) {}, false, 7, "KR310", false},
        CableCase{"kr310_cable_unreadable_counts_as_normal", "KR310",
                  [](ctlsim::Config& c) { c.fastCable = true; c.faults.registerExceptions = {{8, 2}}; }, false, 7, "KR310", false},
        CableCase{"kr310_cable_value_2_leaves_the_flag", "KR310", [](ctlsim::Config& c) { c.presets = {{8, 2}}; }, true, 7, "KR310",
                  false},
        CableCase{"kr470_cable_not_read", "KR470A", [](ctlsim::Config& c) { c.fastCable = false; }, true, 7, "KR470A-x0", false},
        CableCase{"mt640_boot_version_3", "MT640", [](ctlsim::Config& c) { c.bootVersion = 3; c.fastCable = true; }, true, 7, "MT640",
                  true},
        CableCase{"mt640_boot_version_4", "MT640", [](ctlsim::Config& c) { c.bootVersion = 4; }, false, 7, "MT640", false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Port protocols --------------------------------------------------------------------------

struct ProtocolCase {
    const char* name;
    const char* model;
    std::array<int, 3> indexes;
    std::array<const char*, 3> protocols;
    std::array<const char*, 3> labels;
};

void PrintTo(const ProtocolCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortProtocols : public Detection, public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(PortProtocols, FromTheModelsProtocolTables)
{
    const ProtocolCase& c = GetParam();
    previousDetection();
    ctlsim::Config cfg = model(c.model);
    // Each port's protocol index, which the catalogue's protocol tables look up.
    for (int i = 0; i < 3; ++i)
        cfg.protocols[i] = c.indexes[size_t(i)];
    start(cfg);

    detect();

    const plclink::DetectionResult& d = plclink::detection();
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(d.DeviceProtocolSer[n], QString::fromLatin1(c.protocols[n])) << "SER" << n + 1;
        EXPECT_EQ(d.DevicePortLabelSer[n], QString::fromLatin1(c.labels[n])) << "SER" << n + 1;
    }
}

// An index without a row gives an empty protocol. A model without a third port table gives an
// empty protocol and an empty label for SER3.
INSTANTIATE_TEST_SUITE_P(
    Table, PortProtocols,
    ::testing::Values(
        ProtocolCase{"three_ports", "MT640", {1, 0, 1}, {"MODBUS-MASTER", "MODBUS-SLAVE", "MODBUS-MASTER"},
                     {"SER1 (RS232)", "SER2 (RS485)", "SER3 (RS485)"}},
        ProtocolCase{"free_port_and_an_index_without_a_row", "MT560", {2, 5, 0}, {"FREE-PORT", "", "MODBUS-SLAVE"},
                     {"SER1 (RS232)", "SER2 (RS485)", "SER3 (RS485)"}},
        ProtocolCase{"no_third_port_table", "KR470A", {0, 1, 1}, {"MODBUS-SLAVE", "MODBUS-MASTER", ""},
                     {"SER1 (RS232)", "SER2 (RS485)", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Detection, AProtocolTableNameThatIsNoPlainNameIsNotQueried)
{
    // The catalogue's SER1 table name holds a quote and a second statement.
    const QString hostile = QStringLiteral("Protocolli_SER1\"; DROP TABLE Protocolli_SER2; --");
    open(QStringLiteral("var.mdb"))
        ->Execute(QStringLiteral("UPDATE PLC_Supportati SET \"Nome Tabella Protocolli SER1\" = ? WHERE IDPLC = 2"), {hostile});
    start(model("KR470A"));

    detect();

    const plclink::DetectionResult& d = plclink::detection();
    EXPECT_TRUE(d.DeviceDetected);
    // SER1's protocol is left empty, while SER2's is still read. Protocolli_SER2 still exists
    // afterwards.
    EXPECT_EQ(d.DeviceProtocolSer[0], QString());
    EXPECT_EQ(d.DeviceProtocolSer[1], QStringLiteral("MODBUS-SLAVE"));
    EXPECT_TRUE(open(QStringLiteral("var.mdb"))->TableExists(QStringLiteral("Protocolli_SER2")));
}

TEST_F(Detection, AnUnreadableCatalogueCountsAsOneWithoutTheRowAndIsLogged)
{
    // The texts stay open on the installed copy; the catalogue the detection opens is garbage.
    testsupport::TempDir other;
    // A 4096-byte file of 'x' stands where the catalogue is opened. AppPath is pointed at its
    // folder.
    QFile garbage(other.file(QStringLiteral("FileInc/var.mdb")));
    ASSERT_TRUE(QDir().mkpath(other.file(QStringLiteral("FileInc"))));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    core::app().AppPath = other.path();
    start(model("KR470A"));

    detect();

    const plclink::DetectionResult& d = plclink::detection();
    EXPECT_TRUE(d.DeviceDetected);
    // With no readable catalogue, the identifier's number becomes the model and the description
    // takes the unknown-identifier form.
    EXPECT_EQ(d.DetectedModel, QStringLiteral("2"));
    EXPECT_EQ(d.DetectedDescription, QStringLiteral("ID2 ' THIS IS NOT PLC '"));
    EXPECT_EQ(d.DetectedProgramName, QStringLiteral("'c' ???"));
    QFile log(C_File::LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The failure is written to the log file, under the window's name.
    EXPECT_TRUE(log.readAll().contains("FormAnalisiDispositivo"));
}

// --- The hidden window -----------------------------------------------------------------------

// A request within the second the window stays loaded runs a detection of its own: the address
// list shows another slave now, and the caller reads what that controller is.
TEST_F(Detection, ARequestWithinTheSecondDetectsAfreshAndTheTimerUnloadsTheWindow)
{
    // Restores the default waits, checks that they are 300 ms each, then puts back the loaded
    // ones.
    FormAnalisiDispositivo::timing() = FormAnalisiDispositivo::Timing{};
    EXPECT_EQ(FormAnalisiDispositivo::timing().replyTimeoutMs, 300);
    EXPECT_EQ(FormAnalisiDispositivo::timing().auxTimeoutMs, 300);
    loadedMachineWaits();
    core::settings().MultiPlcMode = true;
    mainUi.addressText = QStringLiteral("7");
    ctlsim::Config cfg = model("KR470A");
    cfg.slave = 7;
    ctlsim::Config other = model("KR480x1");
    other.slave = 8;
    // Two controllers share the line: a KR470A at slave 7 and a KR480x1 at slave 8.
    cfg.neighbours.push_back(other);
    start(cfg);

    detect();

    ASSERT_TRUE(FormAnalisiDispositivo::IsLoaded());
    const FormAnalisiDispositivo* first = FormAnalisiDispositivo::instance();
    // The window stays loaded but hidden after the detection, with a one-second timer set to
    // unload it.
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Determinazione BaudRate"));
    EXPECT_TRUE(first->TimerQuit->isActive());
    EXPECT_EQ(first->TimerQuit->interval(), 1000);
    // The hourglass is turned on and then off once per detection.
    EXPECT_EQ(mainUi.hourglass, (std::vector<bool>{true, false}));
    EXPECT_FALSE(portOpen());
    // The port keeps the timeouts the detection set.
    EXPECT_EQ(plclink::CommonSMRX().ReplyTimeout(), testsupport::kLoadedAnswerMs);
    EXPECT_EQ(plclink::CommonSMRX().AuxTimeout(), testsupport::kLoadedAnswerMs);
    EXPECT_EQ(plclink::detection().DetectedModel, QStringLiteral("KR470A"));

    (*sim)->clearLog();
    // The second detection runs while the window is still loaded. It must ask slave 8 and send
    // nothing to slave 7.
    mainUi.addressText = QStringLiteral("8");
    detect();

    ASSERT_TRUE(FormAnalisiDispositivo::IsLoaded());
    const plclink::DetectionResult& d = plclink::detection();
    EXPECT_EQ(d.DetectedModel, QStringLiteral("KR480x1")) << "the caller read the earlier result";
    EXPECT_EQ(d.SlAdd, 8);
    const std::vector<std::string> asked = requests();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "fn3 s8 r0 n1"), asked.end());
    for (const std::string& r : asked)
        EXPECT_EQ(r.find(" s7 "), std::string::npos) << r;
    EXPECT_EQ(mainUi.hourglass, (std::vector<bool>{true, false, true, false}));
    FormAnalisiDispositivo& w = *FormAnalisiDispositivo::instance();
    // The timer was restarted by the second detection.
    EXPECT_TRUE(w.TimerQuit->isActive()) << "its second counts from this detection";

    // Calling the timer's handler directly unloads the window at once.
    w.TimerQuit_Timer();
    EXPECT_FALSE(FormAnalisiDispositivo::IsLoaded());
    EXPECT_EQ(plclink::detection().SlAdd, 8) << "the address outlives the window";
}

TEST_F(Detection, FiftyDetectionsInARowOnAPacedLineFindTheSameController)
{
    // Starts from the program's default waits.
    FormAnalisiDispositivo::timing() = FormAnalisiDispositivo::Timing{}; // the program's waits...
    // ...but for the replies', which a loaded machine can eat: five hundred of them, all answered.
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kAnsweredReplyMs;
    FormAnalisiDispositivo::timing().auxTimeoutMs = testsupport::kAnsweredReplyMs;
    selectModel(QStringLiteral("KR480x1"));
    core::project().SerialSettings = QStringLiteral("19200,n,8,1");
    ctlsim::Config cfg = model("KR480x1");
    cfg.lineSpeed = 19200;
    cfg.firmwareVersion = 123;
    cfg.protocols[1] = 1;
    cfg.programName = QStringLiteral(".lxpPlant 1A2B");
    start(cfg);

    std::optional<std::array<QString, 3>> protocols; // as the first run found them
    for (int run = 1; run <= 50; ++run) {
        SCOPED_TRACE(run);
        // The result is cleared before each run, so every field checked comes from that run.
        plclink::detection() = plclink::DetectionResult{};
        detect();
        const plclink::DetectionResult& d = plclink::detection();
        ASSERT_TRUE(d.DeviceDetected);
        EXPECT_EQ(d.DetectedModel, QStringLiteral("KR480x1"));
        EXPECT_EQ(d.DeviceFirmwareVersion, 123);
        EXPECT_EQ(d.DetectedProgramName, QStringLiteral("Plant  [ChkSum: 1A2B]"));
        // The protocols the first run finds become the reference for the other 49.
        if (!protocols)
            protocols = d.DeviceProtocolSer;
        EXPECT_EQ(d.DeviceProtocolSer, *protocols);
        EXPECT_EQ(core::project().SerialSettings, QStringLiteral("19200,n,8,1"));
        EXPECT_FALSE(portOpen());
        // Unloads the window after every run, so each detection starts from a fresh load.
        FormAnalisiDispositivo::instance()->TimerQuit_Timer();
    }
    EXPECT_FALSE(protocols->at(0).isEmpty()) << "SER1's protocol named from the catalogue";
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(Detection, MultiWordReadsAboveOneHundredOrPastTheArraySendNothing)
{
    start(model("KR470A"));
    detect();
    FormAnalisiDispositivo& w = *FormAnalisiDispositivo::instance();
    // The detection closed the port, so it is opened by hand for the direct reads.
    plclink::CommonSMRX().setPortOpen(true);
    (*sim)->clearLog();
    std::vector<int16_t> values(101, -1);
    // A count over 100, or a count larger than the array's size, is refused before anything is
    // sent.
    EXPECT_FALSE(w.LeggiMultiWord(255, 1, 101, values.data(), 101));
    EXPECT_FALSE(w.LeggiMultiWord(255, 1, 10, values.data(), 9));
    EXPECT_TRUE(requests().empty());
    // 100 words from register 1 fit and are read. values[0] holds register 1, and the 101st slot
    // keeps its -1.
    EXPECT_TRUE(w.LeggiMultiWord(255, 1, 100, values.data(), 100));
    EXPECT_EQ(values[0], 100) << "register 1, the firmware version";
    EXPECT_EQ(values[100], -1);
    plclink::CommonSMRX().setPortOpen(false);
}

} // namespace
} // namespace linktest
