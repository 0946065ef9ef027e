// The data-table refresh against a simulated controller: the requests a tick sends for the
// visible rows, the texts it shows (lookups, scale, pattern, display modes), a failed read, the
// tab click, and the ticks that must not run inside another tick, a request or a box.
#include "link/commonsmrx.h"
#include "link/displayformats.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"

#include "core/texts.h"
#include "platform/comm/portwait.h"
#include "platform/forms/graphicbutton.h"
#include "platform/grid/flexgrid.h"
#include "platform/vb/runtime.h"
#include "platform/sstab/sstab.h"
#include "tests/link/fixture.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/simcontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace linktest {
namespace {

using testsupport::SimulatedController;

// A read as the simulated controller logs it: the first register and how many registers follow.
struct Request {
    int first;
    int count;
    bool operator==(const Request&) const = default;
};

// Lets googletest print a mismatching request as {first, count}.
void PrintTo(const Request& r, std::ostream* os)
{
    *os << "{" << r.first << ", " << r.count << "}";
}

// One data-table row as the fixture table stores it. mode: a display mode number, -1 for a
// name that is no mode.
struct Row {
    int32_t reg;
    int mode = 1;
    const char* lookup = "";
    const char* pattern = "";
    int keyKind = 0; // 0 none, else the number of the text stored in Bit_Cifra (397, 398), -1 "Byte"
    // In the cases below, a factor of 0 leaves the read value unscaled.
    double factor = 0;
    // position picks the bit for key kind 397, or the decimal digit counted from the units at 0
    // for key kind 398. Bit 3 of 8 is 1 and shows k1; digit 2 of 2765 is 7 and shows k7.
    int position = 0;
};

// Each test talks to a simulated KR470A on its own port. SetUp points the settings at that port,
// then fills the detection as a KR470A running its main program with the project's identifier
// before holding it.
class Refresh : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        ASSERT_TRUE(sim.started());
        // The C locale becomes the default. Tests that need another locale set it themselves, and
        // TearDown puts C back.
        QLocale::setDefault(QLocale::c());
        core::settings().ComPortNumber = int16_t(sim.comPort());
        plclink::DetectionResult& d = plclink::detection();
        d.DetectedModel = QStringLiteral("KR470A");
        d.DeviceDetected = true;
        d.DeviceRunsMainProgram = true;
        d.DeviceInBootSoftware = false;
        // Register 0 must match the project's identifier; the tests that set register 0 to IdPlc +
        // 1 stand for a different controller.
        d.DeviceIdPlc = int16_t(core::project().IdPlc);
        plclink::holdDetectedController();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ProgramFolder::TearDown();
    }

    // The System table of the user-data database holds these rows (IndiceOrdinamento 1, 2, ...)
    // and the lookup table TabProva keys 0 to 9 as "k0" to "k9" without "k5".
    void storeRows(const std::vector<Row>& rows)
    {
        std::unique_ptr<dao::Database> db = open(QStringLiteral("DatiKR470A_ita.mdb"));
        // The table is emptied first so that the grid has exactly the given rows.
        db->Execute(QStringLiteral("DELETE FROM TabSistema"));
        db->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS TabProva (\"Indice\" INTEGER NOT NULL, \"Stringa\" TEXT)"));
        db->Execute(QStringLiteral("DELETE FROM TabProva"));
        // Key 5 is left out so that a value of 5 meets a missing key.
        for (int k = 0; k <= 9; ++k)
            if (k != 5)
                db->Execute(QStringLiteral("INSERT INTO TabProva VALUES (?, ?)"), {k, QStringLiteral("k%1").arg(k)});
        int index = 1;
        for (const Row& r : rows) {
            // A negative mode stores a name that matches no display mode. A key kind of 0 stores
            // an empty text, a negative one stores "Byte", and any other stores the language text
            // of that number.
            const QString mode = r.mode < 0 ? QStringLiteral("no such mode")
                                            : text(plclink::DisplayModeTextNumber(plclink::DisplayMode(r.mode)));
            const QString keyKind = r.keyKind == 0 ? QString() : r.keyKind < 0 ? QStringLiteral("Byte") : text(int16_t(r.keyKind));
            db->Execute(QStringLiteral("INSERT INTO TabSistema VALUES (?, ?, ?, ?, 8, ?, ?, ?, ?, ?)"),
                        {index, QStringLiteral("row %1").arg(index), r.reg, mode, QString::fromLatin1(r.lookup),
                         QString::fromLatin1(r.pattern), keyKind, r.factor, r.position});
            ++index;
        }
    }

    // The window on-line on the System tab, the log cleared.
    FormLeggiDatiPLC& onLine(int topRow = 1)
    {
        FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
        // Going off line first makes every call start from off line, whatever state the loaded
        // window was left in.
        w.SetOffLine();
        w.SetOnLine();
        EXPECT_FALSE(w.OfflineFlag);
        EXPECT_TRUE(w.TmrRefresh->isActive());
        // Ticks come from the tests alone.
        w.TmrRefresh->stop();
        // Rows above topRow scroll out of sight.
        if (topRow > 1)
            w.mfgPrinc[0]->setTopRow(topRow);
        // The log is cleared so that requests() returns only what later ticks send.
        sim->clearLog();
        return w;
    }

    // Only Modbus entries count, and each must be function 3 to slave 255, so any write or other
    // address during a refresh fails the test.
    std::vector<Request> requests()
    {
        std::vector<Request> out;
        for (const ctlsim::LogEntry& e : sim->log()) {
            if (e.kind != ctlsim::LogEntry::Kind::Modbus)
                continue;
            EXPECT_EQ(e.function, 3);
            EXPECT_EQ(e.slave, 255);
            out.push_back({e.first, e.count});
        }
        return out;
    }

    // Returns column 1 of every row below the header, so entry i is grid row i + 1.
    static QStringList values(const FormLeggiDatiPLC& w, int tab = 0)
    {
        QStringList out;
        const grid::FlexGrid& g = *w.mfgPrinc[size_t(tab)];
        for (int r = 1; r < g.Rows(); ++r)
            out << g.TextMatrix(r, 1);
        return out;
    }

    static QString text(int16_t n) { return Variabili_A::LangText(n); }

    SimulatedController sim{testsupport::pacedConfig("KR470A")};
};

// One row per register, each in the default mode 1 with no lookup, pattern or factor.
std::vector<Row> registersOf(std::initializer_list<int32_t> regs)
{
    std::vector<Row> rows;
    for (int32_t r : regs)
        rows.push_back({r});
    return rows;
}

// Builds count rows whose registers run from "from" to from + span - 1, then start over. For
// example, cycling(18, 100, 11) gives 100 to 110, then 100 to 106.
std::vector<Row> cycling(int count, int32_t from, int span)
{
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({from + i % span});
    return rows;
}

// --- Requests and texts ------------------------------------------------------------------------

struct TickCase {
    const char* name;
    std::vector<Row> rows;
    std::vector<std::pair<int, uint16_t>> presets;
    std::vector<Request> expectedRequests;
    std::map<int, QString> expectedTexts; // grid row -> column 1
    int topRow = 1;
    const char* locale = "it_IT";
};

void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<Request> oneEach(std::vector<int> regs)
{
    std::vector<Request> out;
    for (int r : regs)
        out.push_back({r, 1});
    return out;
}

// Alternates registers 100 and 130, which are 30 apart; the expectations below read these one row
// at a time.
std::vector<Row> alternating(int count)
{
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({i % 2 == 0 ? 100 : 130});
    return rows;
}

// Eighteen rows of register 200, except that row 17 reads 205 in the given mode and row 18 reads
// 206. With 205 as the high word, 1 and 0 give 65536 in signed 32, and 0x12 and 0x34 give
// 0x00120034 in hex 32. The block read runs from 200 through 206, seven registers.
std::vector<Row> withLast32(int mode)
{
    std::vector<Row> rows = cycling(18, 200, 1);
    rows[16] = {205, mode};
    rows[17] = {206};
    return rows;
}

// Twenty rows over registers 100 to 110, then 100 to 108. Scrolled to row 4, row 4 reads 103 and
// row 20 reads 108.
std::vector<Row> spreadToTheEnd()
{
    std::vector<Row> rows = cycling(20, 100, 11);
    return rows;
}

// The registers of rows 4 to 20 of spreadToTheEnd, one request each, then register 0.
std::vector<int> endRegisters()
{
    std::vector<int> regs;
    for (int row = 4; row <= 20; ++row)
        regs.push_back(100 + (row - 1) % 11);
    regs.push_back(0);
    return regs;
}

// Each case gives the stored rows, the registers preset in the simulator, the requests one tick
// must send, and the texts of some grid rows. Registers 70000 and -1 are never requested and show
// empty. A value of 5, or a missing or ill-named table, shows "Valore non previsto". With mode 16,
// a factor of 0.1 turns 123 into 12,3 or 12.3 by locale, while mode 0 shows 123. 0xFFF6 is -10,
// hence -1,0. The non-mode row scales 3 by 0.5 to 1,5.
const TickCase kTicks[] = {
    {"registers_100_to_110_one_block", cycling(18, 100, 11), {{100, 7}, {110, 9}}, {{0, 1}, {100, 11}},
     {{1, QStringLiteral("7")}, {11, QStringLiteral("9")}, {12, QStringLiteral("7")}}},
    {"registers_100_and_130_row_by_row", alternating(18), {{100, 1}, {130, 2}}, oneEach({0, 100, 130, 100, 130, 100, 130, 100, 130, 100, 130, 100, 130, 100, 130, 100, 130, 100, 130}),
     {{1, QStringLiteral("1")}, {2, QStringLiteral("2")}, {17, QStringLiteral("1")}}},
    {"scrolled_to_the_end_register_0_joins", spreadToTheEnd(), {{103, 3}, {108, 8}}, oneEach(endRegisters()),
     {{4, QStringLiteral("3")}, {20, QStringLiteral("8")}, {1, QString()}},
     4},
    {"signed32_last_visible_row_takes_the_extra_row", withLast32(2), {{205, 1}, {206, 0}}, {{0, 1}, {200, 7}}, {{17, QStringLiteral("65536")}}},
    {"hex32_last_visible_row_takes_the_extra_row", withLast32(5), {{205, 0x12}, {206, 0x34}}, {{0, 1}, {200, 7}},
     {{17, QStringLiteral("0x00120034")}}},
    {"registers_beyond_16_bits_show_nothing", registersOf({100, 70000, 101, -1}), {{100, 4}, {101, 5}}, oneEach({100, 101, 0}),
     {{1, QStringLiteral("4")}, {2, QString()}, {3, QStringLiteral("5")}, {4, QString()}}},
    {"bit_3_of_8_and_of_7",
     {{300, 0, "TabProva", "", 397, 0, 3}, {301, 0, "TabProva", "", 397, 0, 3}},
     {{300, 8}, {301, 7}},
     oneEach({300, 301, 0}),
     {{1, QStringLiteral("k1")}, {2, QStringLiteral("k0")}}},
    {"digit_of_a_decimal_value", {{300, 0, "TabProva", "", 398, 0, 2}, {301, 0, "TabProva", "", 0}}, {{300, 2765}, {301, 9}}, oneEach({300, 301, 0}),
     {{1, QStringLiteral("k7")}, {2, QStringLiteral("k9")}}},
    {"unknown_key_kind_and_missing_key",
     {{300, 0, "TabProva", "", -1}, {301, 0, "TabProva", "", 0}, {302, 0, "TabMancante", "", 0}, {303, 0, "Tab;Prova", "", 0}},
     {{301, 5}, {302, 1}, {303, 1}},
     oneEach({300, 301, 302, 303, 0}),
     {{1, QString()}, {2, QStringLiteral("Valore non previsto")}, {3, QStringLiteral("Valore non previsto")}, {4, QStringLiteral("Valore non previsto")}}},
    {"scale_italian", {{300, 16, "", "", 0, 0.1}, {301, 0, "", "", 0, 0.1}}, {{300, 123}, {301, 123}}, oneEach({300, 301, 0}),
     {{1, QStringLiteral("12,3")}, {2, QStringLiteral("123")}}},
    {"scale_english", {{300, 16, "", "", 0, 0.1}, {301, 0, "", "", 0, 0.1}}, {{300, 123}, {301, 123}}, oneEach({300, 301, 0}),
     {{1, QStringLiteral("12.3")}, {2, QStringLiteral("123")}}, 1, "en_US"},
    {"analog_pattern_and_grouping",
     {{300, 16, "", "0.0", 0, 0.1}, {301, 16, "", "0.0", 0, 0.1}, {302, 16, "", "#,##0", 0, 0}, {303, -1, "", "", 0, 0.5}},
     {{300, 1234}, {301, 0xFFF6}, {302, 12345}, {303, 3}},
     oneEach({300, 301, 302, 303, 0}),
     {{1, QStringLiteral("123,4")}, {2, QStringLiteral("-1,0")}, {3, QStringLiteral("12.345")}, {4, QStringLiteral("1,5")}}},
};

class RefreshTicks : public Refresh, public ::testing::WithParamInterface<TickCase> {};

TEST_P(RefreshTicks, SendTheRequestsOfTheVisibleRowsAndShowTheirTexts)
{
    const TickCase& c = GetParam();
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    storeRows(c.rows);
    for (const auto& [reg, value] : c.presets)
        sim->setReg(reg, value);
    FormLeggiDatiPLC& w = onLine(c.topRow);
    // The grid holds a header row plus one row per stored row, whether scrolled out or not.
    ASSERT_EQ(w.mfgPrinc[0]->Rows(), int(c.rows.size()) + 1);

    // The tick runs by hand, since onLine stopped the timer.
    w.TmrRefresh_Timer();
    EXPECT_EQ(requests(), c.expectedRequests);
    const QStringList shown = values(w);
    for (const auto& [row, expected] : c.expectedTexts)
        EXPECT_EQ(shown[row - 1], expected) << "row " << row;
    EXPECT_FALSE(w.OfflineFlag);
    // A good tick opens no box.
    EXPECT_TRUE(scripted->calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RefreshTicks, ::testing::ValuesIn(kTicks), [](const auto& info) { return std::string(info.param.name); });

// Uses the rows installed with the database, not stored by the test: the run bit set, registers 2
// and 3 looked up in TabProtocolli, a binary row at 100 and a 32-bit pair at 2004 and 2005.
TEST_F(Refresh, TheInstalledSystemTabOfAKR470A)
{
    sim->setReg(2000, 1);     // running: bit 0
    sim->setReg(2, 1);
    sim->setReg(3, 0);
    sim->setReg(100, 0x00A5);
    sim->setReg(2004, 0xFFFF);
    sim->setReg(2005, 0xFFFE);
    FormLeggiDatiPLC& w = onLine();
    ASSERT_EQ(w.SSTabPrinc->Caption(), QStringLiteral("System"));
    w.TmrRefresh_Timer();
    // Every request reads one register, with register 0 last.
    EXPECT_EQ(requests(), oneEach({2000, 1, 6, 2, 3, 12, 2001, 2002, 100, 110, 2004, 2005, 0}));

    const std::unique_ptr<dao::Database> db = open(QStringLiteral("DatiKR470A_ita.mdb"));
    auto lookup = [&db](const char* table, int key) {
        return db->OpenQuery(QStringLiteral("SELECT Stringa FROM %1 WHERE Indice = ?").arg(QString::fromLatin1(table)), {key})->Field(0).toString();
    };
    const QStringList shown = values(w);
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown[0], lookup("TabRunStop", 1));
    EXPECT_EQ(shown[1], QStringLiteral("0x0064")); // firmware 100
    EXPECT_EQ(shown[2], QStringLiteral("0x0004"));
    EXPECT_EQ(shown[3], lookup("TabProtocolli", 1));
    EXPECT_EQ(shown[4], lookup("TabProtocolli", 0));
    EXPECT_EQ(shown[8], QStringLiteral("0000000010100101b"));
    EXPECT_EQ(shown[10], QStringLiteral("-2")); // 0xFFFF high, 0xFFFE low
    EXPECT_EQ(shown[11], QString()) << "hidden";
    EXPECT_FALSE(shown[0].isEmpty());
    EXPECT_EQ(w.mfgPrinc[0]->Row(), 12);
    EXPECT_EQ(w.mfgPrinc[0]->Col(), 1);

    // The controller stops: the next tick shows it.
    sim->setReg(2000, 2);
    w.TmrRefresh_Timer();
    EXPECT_EQ(values(w)[0], lookup("TabRunStop", 0));
    EXPECT_TRUE(scripted->calls().empty());
}

// The clock command writes the weekday the clock tab names: 1 Monday to 7 Sunday, whatever the
// desktop's first day of the week (Sunday in the United States and Portugal, Monday in Italy).
TEST_F(Refresh, TheClockWritesTheWeekdayTheClockTabNames)
{
    // A fixed clock, on a Tuesday, serves every locale in the loop.
    vb::setNowForTests([] { return QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)); }); // a Tuesday
    for (const char* name : {"en_US", "pt_PT", "it_IT"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
        w.SetOffLine();
        sim->clearLog();
        // The weekday is the seventh clock word: 2075, the KR470A clock base, plus 6 gives
        // register 2081, written with function 6.
        ASSERT_TRUE(w.SinkOrologioPLC(255));
        std::vector<int> weekdays;
        for (const ctlsim::LogEntry& e : sim->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 6 && e.first == 2081)
                weekdays.insert(weekdays.end(), e.values.begin(), e.values.end());
        EXPECT_EQ(weekdays, std::vector<int>{2});

        // The clock tab names the weekday by TabGiorni key 2, in whichever language the database
        // holds.
        const std::unique_ptr<dao::Database> db = open(w.NomeDatabase);
        const QString tuesday = db->OpenQuery(QStringLiteral("SELECT Stringa FROM TabGiorni WHERE Indice = 2"))->Field(0).toString();
        EXPECT_TRUE(tuesday == QLatin1String("Martedi") || tuesday == QLatin1String("Tuesday")) << tuesday.toStdString();
        onLine();
        // Tab 2 is the clock tab, and its seventh row must show that same name.
        w.SSTabPrinc->setTab(2);
        w.TmrRefresh_Timer();
        const QStringList clockTab = values(w, 2);
        ASSERT_EQ(clockTab.size(), 7);
        EXPECT_EQ(clockTab[6], tuesday);
        w.SetOffLine();
    }
    vb::setNowForTests({});
}

// --- Another controller under the table --------------------------------------------------------

// Rows that never read register 0, and the controller exchanged for another model after the first
// tick: the table reads the identifier again within ten ticks, goes off line with one box (303)
// and asks nothing more.
TEST_F(Refresh, AControllerExchangedUnderRowsWithoutTheIdentifierIsSeenWithinTenTicks)
{
    // Only registers 100 to 110, so no row reads the identifier.
    storeRows(cycling(18, 100, 11));
    FormLeggiDatiPLC& w = onLine();
    w.TmrRefresh_Timer();
    ASSERT_EQ(requests(), (std::vector<Request>{{0, 1}, {100, 11}}));
    // An identifier other than the project's stands for a different controller.
    sim->setReg(0, uint16_t(core::project().IdPlc + 1));
    scripted->answerMsgBox(dialogs::vbOK);
    int ticks = 0;
    // At most 20 ticks, so a table that never notices cannot hang the test; it must notice within
    // 10.
    while (!w.OfflineFlag && ticks < 20) {
        w.TmrRefresh_Timer();
        ++ticks;
    }
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_LE(ticks, 10);
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(303)});
    sim->clearLog();
    // Off line, a tick sends nothing.
    w.TmrRefresh_Timer();
    EXPECT_TRUE(requests().empty());
}

// The table taken off line after a few ticks, and the controller exchanged for another model
// meanwhile: back on line, the first tick reads the identifier before any row, so no row shows the
// other controller's words; the table goes off line with one box (303).
TEST_F(Refresh, BackOnLineTheFirstTickReadsTheIdentifierBeforeAnyRow)
{
    storeRows(cycling(18, 100, 11));
    sim->setReg(100, 7);
    FormLeggiDatiPLC& w = onLine();
    // A few ticks run on line, so the first tick's identifier read is already behind.
    for (int tick = 0; tick < 3; ++tick)
        w.TmrRefresh_Timer();
    ASSERT_EQ(values(w)[0], QStringLiteral("7"));
    w.SetOffLine();
    sim->setReg(0, uint16_t(core::project().IdPlc + 1));
    sim->setReg(100, 9);
    scripted->answerMsgBox(dialogs::vbOK);
    w.SetOnLine();
    ASSERT_FALSE(w.OfflineFlag);
    // SetOnLine starts the timer, so it is stopped here so that only the hand-run tick reads.
    w.TmrRefresh->stop();
    sim->clearLog();
    w.TmrRefresh_Timer();
    // Only the identifier is read: on a mismatch, the tick stops before any row.
    EXPECT_EQ(requests(), (std::vector<Request>{{0, 1}}));
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(303)});
    // The new controller's 9 in register 100 never reaches the grid.
    EXPECT_FALSE(values(w).contains(QStringLiteral("9")));
}

// --- A failed read -----------------------------------------------------------------------------

TEST_F(Refresh, AReadThatFailsMidwayReportsOnceAndTakesTheWindowOffLine)
{
    storeRows(alternating(18));
    FormLeggiDatiPLC& w = onLine();
    // The timer runs so the test can see the failure stop it.
    w.TmrRefresh->start();
    // Every row is marked so the test can see the failure empty them.
    for (int r = 1; r < w.mfgPrinc[0]->Rows(); ++r)
        w.mfgPrinc[0]->setTextMatrix(r, 1, QStringLiteral("old"));
    // The answered reads wait with a loaded machine's margin; the silence costs six short
    // time-outs.
    plclink::CommonSMRX().setReplyTimeout(testsupport::kLoadedAnswerMs);
    int reads = 0;
    // The hook runs at each refresh read. At the third, the simulator falls silent and the
    // time-out shrinks to 50 ms, so the failure comes quickly.
    w.refreshReadHook = [&] {
        if (++reads == 3) {
            sim->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
            plclink::CommonSMRX().setReplyTimeout(50);
        }
    };
    scripted->answerMsgBox(dialogs::vbOK);
    w.TmrRefresh_Timer();
    w.refreshReadHook = nullptr;

    const std::vector<Request> sent = requests();
    // The identifier first (the tick's first on line), then the rows until the third request.
    EXPECT_EQ(sent, (std::vector<Request>{{0, 1}, {100, 1}, {130, 1}, {130, 1}, {130, 1}, {130, 1}, {130, 1}, {130, 1}}));
    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].prompt, text(400));
    EXPECT_EQ(scripted->calls()[0].title, text(399));
    EXPECT_EQ(values(w), QStringList(18, QString())) << "the rows read before are not shown";
    EXPECT_FALSE(w.TmrRefresh->isActive());
    EXPECT_TRUE(w.OfflineFlag);
    // The shared master was dropped with the failure.
    EXPECT_FALSE(plclink::CommonSMRXLoaded());

    // The next use makes a new master (the old one was dropped above), which works.
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 0; });
    int16_t word = 0;
    // With the silence off again, a single read of register 0 succeeds.
    EXPECT_TRUE(w.ReadWordmbs(0, 255, word));
    EXPECT_EQ(word, 2);
}

// --- On-line and off-line on a line with real timing --------------------------------------------

TEST_F(Refresh, OnLineAndOffLineTwentyTimesReadsEachTimeAndLeavesThePortClosed)
{
    storeRows(registersOf({100}));
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    w.resize(500, 400);
    w.show();
    w.SetOffLine();
    // The number of descriptors the simulator sees while the port is closed.
    const int idle = sim.terminalDescriptors();
    grid::FlexGrid& g = *w.mfgPrinc[0];
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        sim->setReg(100, uint16_t(round));
        // A double click on the grid goes on line, and the next one goes off line.
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
        ASSERT_FALSE(w.OfflineFlag);
        // On line, the port holds one more descriptor.
        EXPECT_EQ(sim.terminalDescriptors(), idle + 1);
        w.TmrRefresh_Timer();
        // Each round writes its own value, so a stale reading would show the previous round's
        // number.
        EXPECT_EQ(values(w)[0], QString::number(round));
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
        ASSERT_TRUE(w.OfflineFlag);
        EXPECT_FALSE(plclink::CommonSMRX().PortOpen());
        EXPECT_EQ(sim.terminalDescriptors(), idle) << "no descriptor of the line left open";
    }
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(Refresh, TakenOffLineWhileAReadWaitsThePortEndsClosedAndOnLineWorksAgain)
{
    storeRows(registersOf({100}));
    sim->setReg(100, 7);
    FormLeggiDatiPLC& w = onLine();
    // onLine left the port open, so a closed port means one descriptor fewer.
    const int idle = sim.terminalDescriptors() - 1;
    plclink::CommonSMRX().setReplyTimeout(testsupport::kLoadedAnswerMs);
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 1; }); // the read waits
    // 30 ms in, while the read waits, the window goes off line from the event loop.
    QTimer::singleShot(30, &w, [&w] { w.SetOffLine(); });
    w.TmrRefresh_Timer();
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_FALSE(plclink::CommonSMRX().PortOpen());
    EXPECT_EQ(sim.terminalDescriptors(), idle);
    EXPECT_TRUE(scripted->calls().empty()) << "going off-line is no failed read";

    w.SetOnLine();
    ASSERT_FALSE(w.OfflineFlag);
    w.TmrRefresh_Timer();
    // Once the port is open again, the read shows 7.
    EXPECT_EQ(values(w)[0], QStringLiteral("7"));
}

// What the user does while a refresh read waits on the line runs once the read has ended, so a
// command never finds the port taken by the read.
struct InputCase {
    const char* name;
    std::function<void(FormLeggiDatiPLC&)> input;
    std::function<void(FormLeggiDatiPLC&)> check;
};

void PrintTo(const InputCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputDuringARead : public Refresh, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputDuringARead, RunsOnceTheReadHasEnded)
{
    storeRows(registersOf({100, 130}));
    sim->setReg(100, 41);
    FormLeggiDatiPLC& w = onLine();
    w.resize(500, 400);
    w.show();
    plclink::CommonSMRX().setReplyTimeout(testsupport::kLoadedAnswerMs);
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = 1; }); // the read waits
    bool during = false;
    // The input comes 30 ms into the waiting read, and during records whether it took effect at
    // once.
    QTimer::singleShot(30, &w, [&] {
        GetParam().input(w);
        during = w.OfflineFlag;
    });
    w.TmrRefresh_Timer();
    EXPECT_FALSE(during) << "nothing ran inside the read";
    EXPECT_EQ(values(w)[0], QStringLiteral("41")) << "the read ended as it would have";
    // The input held back during the read runs now.
    QCoreApplication::processEvents();
    GetParam().check(w);
    EXPECT_TRUE(scripted->calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputDuringARead,
    ::testing::Values(
        InputCase{"double_click_goes_off_line",
                  [](FormLeggiDatiPLC& w) { QTest::mouseDClick(w.mfgPrinc[0]->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30)); },
                  [](FormLeggiDatiPLC& w) {
                      EXPECT_TRUE(w.OfflineFlag);
                      EXPECT_FALSE(plclink::CommonSMRX().PortOpen());
                  }},
        InputCase{"row_button_reads_the_value_and_closing_goes_back_on_line",
                  [](FormLeggiDatiPLC& w) { QTest::mousePress(w.cmdEditDatabase[0], Qt::LeftButton); },
                  [](FormLeggiDatiPLC& w) {
                      // The row button opens the user-data form with register 100's value.
                      ASSERT_FALSE(w.frmUserData->isHidden());
                      EXPECT_EQ(w.txtbox1->text(), QStringLiteral("41"));
                      QTest::mouseRelease(w.cmdEditDatabase[0], Qt::LeftButton);
                      QTest::mouseClick(w.cmdQuitUserDataForm, Qt::LeftButton);
                      EXPECT_TRUE(w.frmUserData->isHidden());
                      EXPECT_FALSE(w.OfflineFlag);
                      EXPECT_TRUE(plclink::CommonSMRX().PortOpen());
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Tab click ---------------------------------------------------------------------------------

TEST_F(Refresh, AfterATabClickTheNextTickEmptiesTheNewGridFirst)
{
    FormLeggiDatiPLC& w = onLine();
    // Tab 1 is the analog tab.
    w.SSTabPrinc->setTab(1);
    ASSERT_EQ(w.CurrentTab, 1);
    grid::FlexGrid& analog = *w.mfgPrinc[1];
    analog.setTextMatrix(1, 1, QStringLiteral("stale"));
    QStringList atFirstRead;
    // At the tick's first read, the analog grid must already be empty.
    w.refreshReadHook = [&] {
        if (atFirstRead.isEmpty())
            atFirstRead = values(w, 1);
    };
    // The tick must show 1234 from register 2300 as 123.4.
    sim->setReg(2300, 1234);
    w.TmrRefresh_Timer();
    w.refreshReadHook = nullptr;
    EXPECT_EQ(atFirstRead, QStringList(analog.Rows() - 1, QString()));
    // The tick clears the tab-click flag.
    EXPECT_FALSE(w.TabChanged);
    EXPECT_EQ(analog.TextMatrix(1, 1), QStringLiteral("123.4")) << "the installed 0.0 pattern, C locale";
}

// --- Ticks that must not run -------------------------------------------------------------------

TEST_F(Refresh, ATickInsideABoxATickOrAnotherExchangeDoesNothing)
{
    // These boxes can run code while shown, so a tick can run inside one.
    auto owned = std::make_unique<WatchingDialogs>();
    WatchingDialogs& boxes = *owned;
    dialogs::install(std::move(owned));
    storeRows(alternating(4));
    sim->setReg(100, 1);
    sim->setReg(130, 2);
    FormLeggiDatiPLC& w = onLine();

    // Inside a tick's read.
    int nested = 0;
    // The outer tick's first read runs a second tick, which must change no text and send no
    // request.
    w.refreshReadHook = [&] {
        if (nested++ > 0)
            return;
        const QStringList before = values(w);
        const size_t sent = requests().size();
        w.TmrRefresh_Timer();
        EXPECT_EQ(values(w), before);
        EXPECT_EQ(requests().size(), sent);
    };
    w.TmrRefresh_Timer();
    w.refreshReadHook = nullptr;
    EXPECT_EQ(requests(), oneEach({100, 130, 100, 130, 0})) << "one tick's requests, no more";
    EXPECT_EQ(values(w), (QStringList{"1", "2", "1", "2"}));

    // While another owner holds the port number: a request now would be refused.
    sim->clearLog();
    w.mfgPrinc[0]->setTextMatrix(1, 1, QStringLiteral("kept"));
    {
        const int other = 0;
        // The claim under a different owner pointer lasts for the block. Meanwhile, the tick must
        // send nothing, keep "kept" and stay on line.
        const comm::PortClaim claim(core::settings().ComPortNumber, &other);
        ASSERT_TRUE(claim);
        w.TmrRefresh_Timer();
    }
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(values(w)[0], QStringLiteral("kept"));
    EXPECT_FALSE(w.OfflineFlag);

    // Inside a box of the window (a port report of a single read on-line).
    std::optional<QStringList> duringBox;
    boxes.whileShown = [&] {
        w.TmrRefresh_Timer();
        duringBox = values(w);
    };
    // These settings make the single read fail with box 401, and a tick run inside that box
    // changes nothing.
    plclink::CommonSMRX().setSettings(QStringLiteral("fast please"));
    boxes.answerMsgBox(dialogs::vbOK);
    int16_t word = 0;
    EXPECT_FALSE(w.ReadWordmbs(2000, 255, word));
    ASSERT_EQ(boxes.msgBoxPrompts(), QStringList{text(401)});
    ASSERT_TRUE(duringBox.has_value());
    EXPECT_EQ((*duringBox)[0], QStringLiteral("kept"));
    EXPECT_TRUE(requests().empty());
}

TEST_F(Refresh, Screenshot)
{
    // The folder comes from the build's LADRIX_SCREENSHOT_DIR.
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    sim->setReg(2000, 1);
    sim->setReg(100, 0x00A5);
    FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
    w.resize(420, 330);
    w.show();
    w.SetOffLine();
    w.SetOnLine();
    // The timer is stopped so that one hand-run tick fills the grid before the grab.
    w.TmrRefresh->stop();
    w.TmrRefresh_Timer();
    QCoreApplication::processEvents();
    ASSERT_FALSE(values(w)[0].isEmpty());
    ASSERT_TRUE(w.grab().toImage().save(QDir(folder).filePath(QStringLiteral("datatable_refresh_online.png"))));
}

// The value column as the user sees it: scaled values, written with the decimal separator of the
// user's locale, and whole values are numbers alike and stand flush right, in Italian, German and
// English alike.
class ValueColumn : public Refresh, public ::testing::WithParamInterface<const char*> {};

TEST_P(ValueColumn, AlignsScaledAndWholeValuesAlike)
{
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    storeRows({{300, 16, "", "", 0, 0.1}, {301, 1}, {302, 16, "", "", 0, 0.1}, {303, 16, "", "", 0, 0.1},
               {304, 1}, {305, 16, "", "", 0, 0.1}});
    // Worked through: 123 × 0.1 = 12.3; 0xFFF9 is -7, unscaled; 0xFFFB is -5, hence -0.5; 12345
    // gives 1234.5; 0x8000 is -32768, hence -3276.8.
    const uint16_t words[] = {123, 0xFFF9, 0xFFFB, 12345, 0, 0x8000};
    for (int i = 0; i < 6; ++i)
        sim->setReg(300 + i, words[i]);
    // Sized and shown first: the window lays its grids out to its size.
    FormLeggiDatiPLC& shown = FormLeggiDatiPLC::Load();
    shown.resize(420, 330);
    shown.show();
    FormLeggiDatiPLC& w = onLine();
    w.TmrRefresh_Timer();
    QCoreApplication::processEvents();
    QStringList expected{QStringLiteral("12.3"), QStringLiteral("-7"), QStringLiteral("-0.5"),
                         QStringLiteral("1234.5"), QStringLiteral("0"), QStringLiteral("-3276.8")};
    // The expected texts take the locale's decimal separator, a comma in Italian and German.
    expected.replaceInStrings(QStringLiteral("."), QLocale().decimalPoint());
    ASSERT_EQ(values(w), expected);

    grid::FlexGrid& g = *w.mfgPrinc[0];
    const QImage shot = g.viewport()->grab().toImage();
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    EXPECT_TRUE(QDir().mkpath(folder)
                && w.grab().toImage().save(QDir(folder).filePath(QStringLiteral("datatable-value-column-%1.png").arg(QLatin1String(GetParam())))));
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(expected[row].toStdString());
        // The ink of the cell's text, on the cell's own paper (the current cell's is the
        // selection's): its leftmost and rightmost columns.
        const QRect cell = g.visualRect(g.model()->index(row, 1)).adjusted(1, 1, -2, -2);
        ASSERT_TRUE(shot.rect().contains(cell));
        // The top-left pixel stands for the cell's paper.
        const QColor paper = shot.pixelColor(cell.topLeft());
        // left starts past the right edge and right before the left edge, so a cell with no ink
        // keeps left > right.
        int left = cell.right() + 1;
        int right = cell.left() - 1;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // A pixel whose lightness is more than 60 from the paper's counts as ink.
                if (std::abs(c.lightness() - paper.lightness()) > 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_LE(left, right) << "no text drawn";
        // Flush right means the gap on the right is smaller than the gap on the left, and at most
        // 8 px.
        EXPECT_GT(left - cell.left(), cell.right() - right) << "flush left: " << left - cell.left() << " px from the left, "
                                                            << cell.right() - right << " from the right";
        EXPECT_LE(cell.right() - right, 8) << "not flush right";
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, ValueColumn, ::testing::Values("it_IT", "de_DE", "en_US"));

} // namespace
} // namespace linktest
