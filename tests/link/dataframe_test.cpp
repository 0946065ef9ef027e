// The data-table window's frame against a simulated controller: creation and place, the
// on-line and off-line switch, the tab click, the table and port reports, and the register
// access of the RUN, STOP, clock and value-editor commands.
#include "link/commonsmrx.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"

#include "core/texts.h"
#include "platform/grid/flexgrid.h"
#include "platform/sstab/sstab.h"
#include "tests/link/fixture.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/scopedenv.h"
#include "tests/support/simcontroller.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace linktest {
namespace {

using testsupport::SimulatedController;

// Fixture that starts a simulated KR470A controller for each test and points the settings' COM
// port number at it, so the window's port talks to the simulator; its helpers fake a detection,
// filter the simulator's log and read the shared master's state.
class DataFrame : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        // A fatal failure in SetUp skips the test body, so no test runs against a simulator that
        // failed to start.
        ASSERT_TRUE(sim.started());
        core::settings().ComPortNumber = int16_t(sim.comPort());
    }

    // A detection that found the project's controller running its program.
    static void detected()
    {
        // Fills the shared detection result as a successful one: controller found, main program
        // running, not in boot software, and an identifier copied from the project's IdPlc so
        // model and project agree.
        plclink::DetectionResult& d = plclink::detection();
        d.DetectedModel = QStringLiteral("KR470A");
        d.DeviceDetected = true;
        d.DeviceRunsMainProgram = true;
        d.DeviceInBootSoftware = false;
        d.DeviceIdPlc = int16_t(core::project().IdPlc);
        plclink::holdDetectedController();
    }

    // The Modbus requests the controller received since the log was last cleared.
    std::vector<ctlsim::LogEntry> requests()
    {
        std::vector<ctlsim::LogEntry> out;
        // The log also holds entries of other kinds; only Modbus requests are kept, in the order
        // received.
        for (const ctlsim::LogEntry& e : sim->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus)
                out.push_back(e);
        return out;
    }

    // The loaded check comes first, so asking whether the port is open does not go through
    // CommonSMRX() while no shared master exists; with none, the port counts as closed.
    static bool portOpen() { return plclink::CommonSMRXLoaded() && plclink::CommonSMRX().PortOpen(); }

    static QString text(int16_t n) { return Variabili_A::LangText(n); }

    // Built per test with the paced KR470A configuration; tests change its registers and faults
    // through sim-> and read its request log.
    SimulatedController sim{testsupport::pacedConfig("KR470A")};
};

// --- Register access ---------------------------------------------------------------------------

struct RegisterWriteCase {
    // Used as the generated test name and, through PrintTo, in failure messages.
    const char* name;
    int32_t value;
    int32_t reg;
    std::optional<uint16_t> wireValue; // none: nothing is sent
};

// Prints only the case name, so a failing case is reported by its name.
void PrintTo(const RegisterWriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs each register-write case on the DataFrame fixture.
class RegisterWrites : public DataFrame, public ::testing::WithParamInterface<RegisterWriteCase> {};

TEST_P(RegisterWrites, ValuesAndRegistersTravelAsTheirLow16Bits)
{
    const RegisterWriteCase& c = GetParam();
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    sim->clearLog();
    // The return value must equal whether a request went out: true only for the cases that have a
    // wire value.
    EXPECT_EQ(w.WriteWordModBus(c.value, c.reg, 255), c.wireValue.has_value());
    // After clearLog, the log holds only what this write sent.
    const std::vector<ctlsim::LogEntry> sent = requests();
    if (!c.wireValue) {
        EXPECT_TRUE(sent.empty());
    } else {
        ASSERT_EQ(sent.size(), 1u);
        // Function 6 writes one holding register; the slave address is the 255 passed to the call.
        EXPECT_EQ(sent[0].function, 6);
        EXPECT_EQ(sent[0].slave, 255);
        EXPECT_EQ(sent[0].first, c.reg);
        EXPECT_EQ(sent[0].values, std::vector<uint16_t>{*c.wireValue});
        // The simulator's register must hold the low 16 bits, e.g. 40000 is stored as 0x9C40 and
        // -1 as 0xFFFF.
        EXPECT_EQ(sim->reg(c.reg), *c.wireValue);
    }
    // Neither a sent nor a refused write shows a message box.
    EXPECT_TRUE(scripted->calls().empty());
    EXPECT_FALSE(portOpen()) << "off-line the port is opened for the one request";
}

// Accepted values run from -32768 to 65535 and registers from 0 to 65535; each case just outside
// those ranges (65536, -32769, registers 65536, 70000 and -1) must send nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, RegisterWrites,
    ::testing::Values(RegisterWriteCase{"value_40000_as_0x9C40", 40000, 2000, 0x9C40}, RegisterWriteCase{"minus_1_as_0xFFFF", -1, 2001, 0xFFFF},
                      RegisterWriteCase{"value_65535_as_0xFFFF", 65535, 2002, 0xFFFF},
                      RegisterWriteCase{"minus_32768_as_0x8000", -32768, 2003, 0x8000},
                      RegisterWriteCase{"register_50000_above_0x8000", 5, 50000, 5}, RegisterWriteCase{"register_65535", 9, 65535, 9},
                      RegisterWriteCase{"value_65536_not_sent", 65536, 2004, std::nullopt},
                      RegisterWriteCase{"value_minus_32769_not_sent", -32769, 2004, std::nullopt},
                      RegisterWriteCase{"register_70000_not_sent", 1, 70000, std::nullopt},
                      RegisterWriteCase{"register_65536_not_sent", 1, 65536, std::nullopt},
                      RegisterWriteCase{"register_minus_1_not_sent", 1, -1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFrame, ReadsReachTheRegisterTheyNameAndNoOther)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    sim->setReg(11, 1); // the name area answers only while asked for
    // A register above 0x7FFF, so the address must go out unsigned and the word come back with all
    // its bits.
    sim->setReg(0x8010, 0xABCD);
    // 70000 & 0xFFFF is 4464; a read that wrapped the register number would find 1234 there.
    sim->setReg(70000 & 0xFFFF, 1234);
    sim->clearLog();

    int16_t word = 0;
    // A single-register read sends function 3 with a count of 1.
    ASSERT_TRUE(w.ReadWordmbs(0x8010, 255, word));
    EXPECT_EQ(uint16_t(word), 0xABCD);
    std::vector<ctlsim::LogEntry> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].function, 3);
    EXPECT_EQ(sent[0].first, 0x8010);
    EXPECT_EQ(sent[0].count, 1);

    // Register 70000 would be read as register 4464: refused before anything is sent.
    sim->clearLog();
    // On refusal the output word keeps its previous value, 77 here.
    word = 77;
    EXPECT_FALSE(w.ReadWordmbs(70000, 255, word));
    EXPECT_EQ(word, 77);
    // MbRead resizes its output to count + 1 zeroed words even when it refuses: two words asked
    // for give three zeros, whatever the vector held before.
    std::vector<int16_t> block{9, 9};
    EXPECT_FALSE(w.MbRead(70000, 2, block));
    EXPECT_EQ(block, (std::vector<int16_t>{0, 0, 0}));
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(scripted->calls().empty());
}

// Checks that a single read or write opens the port just for itself off-line and keeps it open
// on-line.
TEST_F(DataFrame, SingleRequestsLeaveThePortAsTheyFoundIt)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    int16_t word = 0;
    ASSERT_TRUE(w.ReadWordmbs(0, 255, word));
    EXPECT_EQ(word, 2); // the KR470A identifier
    EXPECT_FALSE(portOpen());
    // The off-line reply time-out is 600; on-line it becomes 1200.
    EXPECT_EQ(plclink::CommonSMRX().ReplyTimeout(), 600);
    EXPECT_TRUE(w.WriteWordModBus(1, 2000, 255));
    EXPECT_FALSE(portOpen());

    // On-line the port stays open across requests, and the window does not drop back off-line
    // after them.
    detected();
    w.SetOnLine();
    ASSERT_TRUE(portOpen());
    EXPECT_TRUE(w.ReadWordmbs(2000, 255, word));
    EXPECT_EQ(word, 1);
    EXPECT_TRUE(portOpen());
    EXPECT_TRUE(w.WriteWordModBus(0, 2000, 255));
    EXPECT_TRUE(portOpen());
    EXPECT_EQ(plclink::CommonSMRX().ReplyTimeout(), 1200);
    EXPECT_FALSE(w.OfflineFlag);
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(DataFrame, AnUnacknowledgedWriteReturnsFalseWithoutAMessage)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    // silence = 1 leaves one request unanswered, so the first write fails without any box and the
    // next one gets through.
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 1; });
    EXPECT_FALSE(w.WriteWordModBus(3, 2000, 255));
    EXPECT_TRUE(w.WriteWordModBus(4, 2000, 255));
    EXPECT_EQ(sim->reg(2000), 4);
    EXPECT_TRUE(scripted->calls().empty());

    // Without serial settings nothing is sent.
    core::project().SerialSettings.clear();
    sim->clearLog();
    EXPECT_FALSE(w.WriteWordModBus(5, 2000, 255));
    EXPECT_TRUE(requests().empty());
}

// Block reads on-line try up to six times; between two tries the port is closed and opened again,
// counted by PortOpenings.
TEST_F(DataFrame, BlockReadTriesSixTimesCyclingThePortBetween)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    detected();
    w.SetOnLine();
    ASSERT_TRUE(portOpen());
    smrx::SMRX& port = plclink::CommonSMRX();

    for (int r = 0; r < 3; ++r)
        sim->setReg(100 + r, uint16_t(0xFFF0 + r));
    struct Case {
        const char* what;
        int silent;
        bool read;
        size_t requestsSent;
        int cycles;
    };
    // silent is how many requests go unanswered (-1: all of them); tries = silent + 1 up to six,
    // and port cycles = tries - 1, e.g. two silent gives three requests and two cycles.
    const Case cases[] = {
        {"answered at once", 0, true, 1, 0},
        {"answered at the third try", 2, true, 3, 2},
        {"answered at the sixth try", 5, true, 6, 5},
        {"a silent controller", -1, false, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->changeFaults([&c](ctlsim::Faults& f) { f.silence = c.silent; });
        // A try that is answered waits with a loaded machine's margin, else a late answer would
        // make one try more; where nothing answers, six short time-outs.
        port.setReplyTimeout(c.read ? testsupport::kLoadedAnswerMs : 60);
        sim->clearLog();
        // Baseline, so only the reopenings of this read are counted.
        const int32_t openings = port.PortOpenings();
        std::vector<int16_t> data;
        EXPECT_EQ(w.MbRead(100, 3, data), c.read);
        // Three words asked for give four entries, the last one always 0; a failed read leaves all
        // four at 0.
        ASSERT_EQ(data.size(), 4u);
        EXPECT_EQ(data, c.read ? (std::vector<int16_t>{-16, -15, -14, 0}) : std::vector<int16_t>(4, 0));
        const std::vector<ctlsim::LogEntry> sent = requests();
        EXPECT_EQ(sent.size(), c.requestsSent);
        for (const ctlsim::LogEntry& e : sent) {
            EXPECT_EQ(e.function, 3);
            EXPECT_EQ(e.slave, 255);
            EXPECT_EQ(e.first, 100);
            EXPECT_EQ(e.count, 3);
        }
        // On-line the port is open again after the last cycle, whether the read succeeded or not.
        EXPECT_EQ(port.PortOpenings() - openings, c.cycles);
        EXPECT_TRUE(port.PortOpen());
    }
    // Lifts the silence so nothing after the loop finds the controller mute.
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
    EXPECT_TRUE(scripted->calls().empty()) << "the caller reports";
}

TEST_F(DataFrame, APortMappedToAMissingDeviceIsReportedAndLeavesTheWindowOffLine)
{
    // Maps COM9 to a path that does not exist, so opening that port fails.
    const testsupport::ScopedEnv missing("LADRIX_COM9", dir.file(QStringLiteral("no-such-device")));
    core::settings().ComPortNumber = 9;
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    detected();

    // SetOnLine returns nothing; its lambda returns false so the same check covers all three uses.
    const std::vector<std::pair<const char*, std::function<bool()>>> uses = {
        {"going on-line", [&w] { w.SetOnLine(); return false; }},
        {"a single read", [&w] { int16_t v = 0; return w.ReadWordmbs(2000, 255, v); }},
        {"a single write", [&w] { return w.WriteWordModBus(1, 2000, 255); }},
    };
    for (const auto& [what, use] : uses) {
        SCOPED_TRACE(what);
        const size_t before = scripted->calls().size();
        // Each use must show exactly one box, answered with OK.
        scripted->answerMsgBox(dialogs::vbOK);
        EXPECT_FALSE(use());
        ASSERT_EQ(scripted->calls().size(), before + 1);
        // The critical box with texts 401 and 390 is the report, and after it the window is
        // off-line with the port closed and the refresh stopped.
        EXPECT_EQ(scripted->calls().back().prompt, text(401));
        EXPECT_EQ(scripted->calls().back().title, text(390));
        EXPECT_EQ(scripted->calls().back().buttons, dialogs::vbOKOnly | dialogs::vbCritical);
        EXPECT_TRUE(w.OfflineFlag);
        EXPECT_FALSE(portOpen());
        EXPECT_FALSE(w.TmrRefresh->isActive());
    }
    // No box beyond the scripted ones appeared.
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(DataFrame, APortErrorOnLineStopsTheRefreshBeforeItsBoxAndGoesOffLine)
{
    // WatchingDialogs runs whileShown while a box is up, so the refresh state can be seen at the
    // moment of the report.
    auto owned = std::make_unique<WatchingDialogs>();
    WatchingDialogs& boxes = *owned;
    dialogs::install(std::move(owned));
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    detected();
    w.SetOnLine();
    ASSERT_TRUE(w.TmrRefresh->isActive());

    // Stays empty if the box never shows, so comparing it with false also proves the box was
    // shown.
    std::optional<bool> refreshingDuringBox;
    boxes.whileShown = [&] { refreshingDuringBox = w.TmrRefresh->isActive(); };
    plclink::CommonSMRX().setSettings(QStringLiteral("fast please")); // the port now reports an error
    int16_t word = 0;
    boxes.answerMsgBox(dialogs::vbOK);
    EXPECT_FALSE(w.ReadWordmbs(2000, 255, word));
    ASSERT_EQ(boxes.msgBoxPrompts(), QStringList{text(401)});
    // The refresh timer was already stopped while the error box was on screen.
    EXPECT_EQ(refreshingDuringBox, false);
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_FALSE(portOpen());
}

// The shared master is unloaded while a request of the window is still waiting for its reply.
TEST_F(DataFrame, TheSharedMasterDroppedDuringItsRequestGoesOnceTheRequestReturns)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    const std::vector<std::pair<const char*, std::function<bool()>>> reads = {
        {"a single read", [&w] { int16_t v = 5; return w.ReadWordmbs(2000, 255, v); }},
        {"a block read", [&w] { std::vector<int16_t> data; return w.MbRead(2000, 2, data); }},
    };
    for (const auto& [what, read] : reads) {
        SCOPED_TRACE(what);
        detected();
        w.SetOnLine();
        ASSERT_TRUE(portOpen());
        plclink::CommonSMRX().setReplyTimeout(testsupport::kLoadedAnswerMs);
        // The controller answers nothing, so the read waits for its full time-out and the timer
        // gets to run meanwhile.
        sim->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
        sim->clearLog();
        // A handler run while the read waits: a table report drops the master, once the request
        // has surely reached the controller (dropped before, its reply could come after the
        // silence is lifted and be taken for the next request's).
        QTimer drop;
        // A 1 ms timer whose handler runs while the read waits for its reply.
        drop.setInterval(1);
        QObject::connect(&drop, &QTimer::timeout, [&] {
            // Waits until the request is in the simulator's log before unloading.
            if (!requests().empty() && plclink::CommonSMRXLoaded()) {
                drop.stop();
                plclink::UnloadCommonSMRX();
            }
        });
        drop.start();
        EXPECT_FALSE(read());
        drop.stop();
        // A master dropped mid-request ends the read without another try, unlike the six tries of
        // a plain silence.
        EXPECT_EQ(requests().size(), 1u) << "no retry on a dropped master";
        EXPECT_FALSE(plclink::CommonSMRXLoaded());
        sim->changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
        // The next use makes a new master: off-line requests work as before.
        w.SetOffLine();
        int16_t word = 0;
        EXPECT_TRUE(w.ReadWordmbs(0, 255, word));
        EXPECT_EQ(word, 2);
        EXPECT_FALSE(portOpen());
    }
}

// --- The frame ---------------------------------------------------------------------------------

TEST_F(DataFrame, CreationLeavesTheWindowOffLineBesideTheSheet)
{
    // IdPlc 0 is the project without a model: the window opens with no tables.
    core::project().IdPlc = 0;
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_EQ(w.windowTitle(), text(414));
    // The display modes must appear in this order, not in number order.
    const int16_t modeTexts[] = {377, 378, 379, 380, 382, 387, 384, 385, 386, 388, 660, 661, 662, 663, 664, 665};
    QStringList expected;
    for (int16_t n : modeTexts)
        expected << text(n);
    QStringList listed;
    for (int i = 0; i < w.cmbVisual->count(); ++i)
        listed << w.cmbVisual->itemText(i);
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(w.cmbVisual->isEditable());
    EXPECT_TRUE(w.frmUserData->isHidden());
    EXPECT_EQ(w.frmUserData->title(), QStringLiteral("Modifica parametri visualizzazione."));
    EXPECT_FALSE(w.TmrRefresh->isActive());
    EXPECT_EQ(w.TmrRefresh->interval(), 200);
    // The window's geometry is in twips.
    EXPECT_EQ(w.SSTabPrinc->TabHeight(), 250);
    // Right of the sheet, to the main window's right edge, its bottom on the sheet's.
    EXPECT_EQ(w.Left, 70 + 9000);
    EXPECT_EQ(w.Width, 15000 - 9000 - 70);
    EXPECT_EQ(w.Height, 0);
    EXPECT_EQ(w.Top, 7500);
    EXPECT_GT(mainUi.treeResizes, 0);
    EXPECT_TRUE(scripted->calls().empty());
    FormLeggiDatiPLC::Unload();

    // With the project's model the tables are built at once, still off-line.
    core::project().IdPlc = 2;
    FormLeggiDatiPLC& kr470a = FormLeggiDatiPLC::Load();
    EXPECT_TRUE(kr470a.OfflineFlag);
    EXPECT_TRUE(kr470a.TablesReady);
    EXPECT_EQ(kr470a.windowTitle(), open(QStringLiteral("var.mdb"))
                                        ->OpenQuery(QStringLiteral("SELECT DescrizionePLC FROM PLC_Supportati WHERE IDPLC = 2"))
                                        ->Field(0)
                                        .toString());
    // Four tabs, the first captioned System, read from the model's database named here.
    EXPECT_EQ(kr470a.SSTabPrinc->Tabs(), 4);
    EXPECT_EQ(kr470a.SSTabPrinc->Caption(), QStringLiteral("System"));
    EXPECT_EQ(kr470a.NomeDatabase, QStringLiteral("DatiKR470A_ita.mdb"));
    EXPECT_EQ(plclink::CommonSMRX().ReplyTimeout(), 600);
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(scripted->calls().empty());
}

// After the grids are built the window's height is the first grid's bottom plus two frame widths
// converted to twips.
TEST_F(DataFrame, OnceTheGridsAreBuiltTheWindowIsAsHighAsTheyNeed)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    w.SetOffLine();
    ASSERT_FALSE(w.LayoutPending);
    const grid::FlexGrid& first = *w.mfgPrinc[0];
    EXPECT_EQ(w.Height, first.Top() + first.Height() + qRound(2 * w.frameWidth() * forms::screenTwipsPerPixel()));
    EXPECT_EQ(w.Top + w.Height, 7500);
    EXPECT_TRUE(w.isOpen);
    // Once open the main window's Desc and Debug buttons and the sheet's F13 are enabled.
    EXPECT_EQ(mainUi.mainButtons[QStringLiteral("Desc")], true);
    EXPECT_EQ(mainUi.mainButtons[QStringLiteral("Debug")], true);
    EXPECT_EQ(mainUi.sheetButtons[QStringLiteral("F13")], true);

    // The sheet grew: the window docks again with the height it has.
    mainUi.sheet.Height = 9000;
    mainUi.innerWidth = 16500;
    const int32_t height = w.Height;
    // Docking again keeps the height and moves the window: Top = 9000 - height, Width = 16500 -
    // 9070 = 7430.
    w.Dock();
    EXPECT_EQ(w.Height, height);
    EXPECT_EQ(w.Top + w.Height, 9000);
    EXPECT_EQ(w.Width, 16500 - 9070);
}

TEST_F(DataFrame, OnLineOnlyAfterADetectionThatFoundTheController)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    // Without a successful detection SetOnLine does nothing and shows no box.
    w.SetOnLine();
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(scripted->calls().empty());

    struct Case {
        const char* what;
        bool detected, mainProgram, bootSoftware, mismatch;
        int16_t message;
    };
    // Each refused detection names its box: 667 for a controller in boot software only, 391 for
    // every other case.
    const Case cases[] = {
        {"no controller found", false, false, false, false, 391},
        {"boot software only", true, false, true, false, 667},
        {"another model", true, true, false, true, 391},
        {"neither program nor boot software", true, false, false, false, 391},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plclink::DetectionResult& d = plclink::detection();
        d.DeviceDetected = c.detected;
        d.DeviceRunsMainProgram = c.mainProgram;
        d.DeviceInBootSoftware = c.bootSoftware;
        // mismatch makes the answered identifier one more than the project's IdPlc.
        d.AnsweredIdPlc = int16_t(core::project().IdPlc + (c.mismatch ? 1 : 0));
        const size_t before = scripted->calls().size();
        scripted->answerMsgBox(dialogs::vbOK);
        // The double click on grid 0 is the attempt to go on-line.
        w.mfgPrinc_DblClick(0);
        ASSERT_EQ(scripted->calls().size(), before + 1);
        EXPECT_EQ(scripted->calls().back().prompt, text(c.message));
        EXPECT_EQ(scripted->calls().back().buttons, dialogs::vbOKOnly);
        EXPECT_TRUE(w.OfflineFlag);
        EXPECT_FALSE(portOpen());
    }
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(DataFrame, ADoubleClickTogglesOnLineAndBack)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    // Shown and sized, so the point (20, 30) falls inside the grid's viewport.
    w.resize(500, 400);
    w.show();
    w.SetOffLine();
    detected();
    grid::FlexGrid& g = *w.mfgPrinc[0];

    QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    EXPECT_FALSE(w.OfflineFlag);
    EXPECT_TRUE(portOpen());
    EXPECT_EQ(plclink::CommonSMRX().ReplyTimeout(), 1200);
    // Going on-line sets the reply time-out to 1200 and the port settings to 19200,n,8,1.
    EXPECT_EQ(plclink::CommonSMRX().Settings(), QStringLiteral("19200,n,8,1"));
    EXPECT_TRUE(w.TmrRefresh->isActive());
    EXPECT_EQ(mainUi.mainButtons[QStringLiteral("Debug")], false) << "no monitor while the table polls";
    // Going on-line builds the tables again, so the data-table database is open.
    EXPECT_FALSE(w.dbsOrig == nullptr) << "the tables are built again";

    QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(w.TmrRefresh->isActive());
    // Off-line the Debug button is enabled again.
    EXPECT_EQ(mainUi.mainButtons[QStringLiteral("Debug")], true);

    // Enter on the grid does what the double click does.
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_FALSE(w.OfflineFlag);
    EXPECT_TRUE(portOpen());
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(DataFrame, ATabClickOnLineEmptiesTheValuesOfTheOldAndTheNewGrid)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    w.SetOffLine();
    detected();
    w.SetOnLine();
    ASSERT_FALSE(w.OfflineFlag);
    grid::FlexGrid& system = *w.mfgPrinc[0];
    grid::FlexGrid& analog = *w.mfgPrinc[1];
    ASSERT_GT(system.Rows(), 2);
    // Plants values in the value column of both grids, to see which ones the tab click clears.
    system.setTextMatrix(1, 1, QStringLiteral("12"));
    analog.setRows(3);
    analog.setTextMatrix(2, 1, QStringLiteral("34"));

    w.SSTabPrinc->setTab(1);
    EXPECT_EQ(w.CurrentTab, 1);
    EXPECT_TRUE(w.TabChanged);
    // The grid left behind has its values emptied too.
    EXPECT_TRUE(system.TextMatrix(1, 1).isEmpty());
    ASSERT_GT(analog.Rows(), 2);
    // Row 0 is the header; from row 1 the value column is empty and the name column filled.
    for (int r = 1; r < analog.Rows(); ++r) {
        EXPECT_TRUE(analog.TextMatrix(r, 1).isEmpty()) << r;
        EXPECT_FALSE(analog.TextMatrix(r, 0).isEmpty()) << r;
    }
    EXPECT_TRUE(analog.Visible());
    EXPECT_FALSE(system.Visible());
    EXPECT_TRUE(w.TmrRefresh->isActive()) << "on-line the refresh goes on";
    EXPECT_TRUE(portOpen());

    // Off-line a tab click leaves the refresh stopped.
    w.SetOffLine();
    w.SSTabPrinc->setTab(2);
    EXPECT_EQ(w.CurrentTab, 2);
    EXPECT_FALSE(w.TmrRefresh->isActive());
}

TEST_F(DataFrame, ClosingTheWindowOnLineGoesOffLine)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    detected();
    w.SetOnLine();
    ASSERT_TRUE(portOpen());
    ASSERT_EQ(mainUi.mainButtons[QStringLiteral("Debug")], false);
    // Unloading while on-line closes the port and enables Debug again.
    ASSERT_TRUE(FormLeggiDatiPLC::Unload());
    EXPECT_FALSE(portOpen());
    EXPECT_EQ(mainUi.mainButtons[QStringLiteral("Debug")], true);
    EXPECT_FALSE(FormLeggiDatiPLC::IsLoaded());
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(DataFrame, WithoutAModelNoTabsAreBuiltAndTheWindowStaysOffLine)
{
    core::project().IdPlc = 0;
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    // With no model the tab strip and the only grid stay hidden.
    w.SetOffLine();
    EXPECT_FALSE(w.SSTabPrinc->Visible());
    ASSERT_EQ(w.mfgPrinc.size(), 1u);
    EXPECT_FALSE(w.mfgPrinc[0]->Visible());
    detected();
    // Without a model no controller is the project's: the box says so, and nothing is sent.
    scripted->answerMsgBox(dialogs::vbOK);
    w.mfgPrinc_DblClick(0);
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(w.TmrRefresh->isActive());
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(391)});
}

TEST_F(DataFrame, AModelDatabaseWithoutTheTableListIsReportedOnceAndTheWindowStaysUsable)
{
    // With the table list gone from var.mdb the Load reports it once, text 394 titled 399 + 393.
    open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("DROP TABLE TabellaGenerale"));
    scripted->answerMsgBox(dialogs::vbOK);
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    ASSERT_EQ(scripted->msgBoxPrompts(), QStringList{text(394)});
    EXPECT_EQ(scripted->calls().back().title, text(399) + text(393));
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_TRUE(w.isOpen);
    EXPECT_TRUE(w.NomeDatabase.isEmpty());
    EXPECT_FALSE(w.SSTabPrinc->Visible());
    // The reporting flag is cleared once the box is answered.
    EXPECT_FALSE(w.ReportingTableError);
    EXPECT_FALSE(plclink::CommonSMRXLoaded()) << "the report drops the shared master";

    // Going on-line reads the list again: one more report, and the port stays closed.
    detected();
    scripted->answerMsgBox(dialogs::vbOK);
    w.mfgPrinc_DblClick(0);
    EXPECT_EQ(scripted->msgBoxPrompts(), (QStringList{text(394), text(394)}));
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(w.TmrRefresh->isActive());
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(DataFrame, AMissingUserDataDatabaseIsReportedOnceAndLeavesTheGridEmpty)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    w.SetOffLine();
    ASSERT_GT(w.mfgPrinc[0]->Rows(), 1);
    // Drops the open handle before the file is deleted, so the next SetOffLine must open it again.
    w.dbsOrig.reset();
    ASSERT_TRUE(QFile::remove(fileInc(QStringLiteral("DatiKR470A_ita.mdb"))));

    scripted->answerMsgBox(dialogs::vbOK);
    w.SetOffLine();
    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].title, text(399));
    // The prompt is text 2240 followed by the table and database names.
    EXPECT_EQ(scripted->calls()[0].prompt, text(2240) + QStringLiteral(" TabSistema (DatiKR470A_ita.mdb)"));
    EXPECT_TRUE(w.OfflineFlag);
    // Only the header row remains.
    EXPECT_EQ(w.mfgPrinc[0]->Rows(), 1);
    EXPECT_FALSE(w.ReportingTableError);
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(DataFrame, TheMonitorDisablesTheWindowAsAWhole)
{
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    w.SetOffLine();
    // Disabling the window disables its grid and tab strip with it; enabling it again enables the
    // grid.
    w.setWindowEnabled(false);
    EXPECT_FALSE(w.isEnabled());
    EXPECT_FALSE(w.mfgPrinc[0]->isEnabled());
    EXPECT_FALSE(w.SSTabPrinc->isEnabled());
    w.setWindowEnabled(true);
    EXPECT_TRUE(w.mfgPrinc[0]->isEnabled());
}

} // namespace
} // namespace linktest
