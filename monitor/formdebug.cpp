/*
 * Runs live monitoring of the controller and paints its states onto the sheet. CheckConnectedPLC
 * tests the port, the detection and the area maps before anything starts; Form_Load locks the
 * program's commands and opens the port. The Insert methods gather watch items from sheet cells,
 * and ModbusReg turns them into a plan of grouped registers and starts the timer. Each tick reads
 * every planned register into ActiveCells and, when all reads succeed, repaints only the cells
 * whose state changed. Stops run through stopMonitoring, whose message and button release are
 * queued until the current tick has returned.
 */
#include "monitor/formdebug.h"

#include "compiler/b_compiler.h"
#include "core/modulo_db.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "core/vartable.h"
#include "editor/formsheet.h"
#include "link/detection_rules.h"
#include "link/link_services.h"
#include "link/portfailure.h"
#include "monitor/page_view.h"
#include "monitor/monitor_ui.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/smrx/rtu.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "render/elementpictures.h"
#include "render/sheetgrid.h"

#include <QAction>
#include <QMetaObject>
#include <QToolBar>
#include <algorithm>
#include <unordered_set>

namespace monitor {

namespace {
// A program-wide switch, reset at the platform stage, that tests clear so the poll timer never
// starts.
struct PollTimerSwitch {
    bool Fires = true;
};

PollTimerSwitch& pollTimerSwitch()
{
    return vb::programWide<PollTimerSwitch>(vb::ResetStage::Platform);
}

// The value of one or two registers: a signed word, or a 32-bit value high word first.
int32_t valueOf(const int16_t* words, bool twoWords)
{
    // Example: words 1 and -1 give 65536 + 65535 = 131071; the uint16 casts keep the low word's
    // sign from spreading into the high half.
    if (!twoWords)
        return words[0];
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(words[0])) << 16)
                                | static_cast<uint16_t>(words[1]));
}

// A number as the live texts write it: a blank before a value of 0 or more.
QString signedText(int32_t v)
{
    // 5 becomes " 5" and -5 stays "-5".
    return v >= 0 ? QLatin1Char(' ') + QString::number(v) : QString::number(v);
}

// The decimal number of a flag name from position `from` (0-based): blanks skipped, digits read
// up to the first other character; none gives 0. Far too many digits give a number no register
// can hold.
int64_t numberFrom(const QString& name, int from)
{
    // Example: "M 17x" read from position 1 skips the blank, reads 17 and stops at the x.
    int64_t n = 0;
    for (int i = from; i < name.size(); ++i) {
        const QChar ch = name[i];
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t'))
            continue;
        // isDigit also accepts digits of other scripts, so any character above '9' ends the scan
        // as well.
        if (!ch.isDigit() || ch.unicode() > '9')
            break;
        // Capped at 2 to the 40th so that further digits cannot overflow; a capped value divided
        // by 16 still lies far beyond register 65535, so the caller's range check drops it.
        n = std::min<int64_t>(n * 10 + (ch.unicode() - '0'), int64_t{1} << 40);
    }
    return n;
}

// Index of the first group with this register and width, or -1.
int findGroup(const std::vector<RegisterGroup>& groups, int32_t reg, bool twoWords)
{
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].Register == reg && groups[g].TwoWords == twoWords)
            return static_cast<int>(g);
    return -1;
}

void addToGroup(std::vector<RegisterGroup>& groups, int32_t reg, bool twoWords, int32_t item)
{
    // Items that share a register and width share one read: two contacts on register 1004 give one
    // group holding both item indexes.
    const int g = findGroup(groups, reg, twoWords);
    if (g >= 0) {
        groups[static_cast<size_t>(g)].Items.push_back(item);
        return;
    }
    groups.push_back(RegisterGroup{reg, twoWords, {item}});
}

// The maps the start check loaded, kept for the load that follows it.
struct CheckedMaps {
    // Held is true only while maps loaded by the start check wait for Form_Load to take them.
    bool Held = false;
    AreaMapping Map;
    AreaBases Bases;
};

CheckedMaps& checkedMaps()
{
    return vb::programWide<CheckedMaps>();
}

// Both maps of the project's model; false, after text 2302, when its area table is missing or
// unusable.
bool loadMaps(AreaMapping& map, AreaBases& bases)
{
    // Cleared first, so a failure leaves an empty map and not the previous model's.
    map = AreaMapping{};
    bases = basesOf(core::settings().PlcType);
    try {
        const std::unique_ptr<dao::Database> db =
            dao::Database::Open(core::fileIncPath(ModuloFS::GetPlcDatabaseName()), true);
        map = readAreaMap(*db);
        return true;
    } catch (const vb::Error& e) {
        map = AreaMapping{};
        dialogs::current().MsgBox(Variabili_A::LangText(2302) + QStringLiteral("\r\n") + e.description(),
                                  dialogs::vbOKOnly | dialogs::vbExclamation);
        return false;
    }
}

// What monitoring disables, in this order, besides the sheet toolbar and the data tables.
const char* const kLockedButtons[] = {"New", "Open", "Save", "Print", "Compile", "Transfer", "Desc", "deb",
                                      "Start", "Stop", "StartPLC", "Pdf", "Web", "Mail", "Editor", "Undo"};
const char* const kLockedMenus[] = {"mnuFile", "MenuPorta", "MenuPlc", "menuLingua", "MenuInfo", "MenuTools"};

// Keys of the two background pictures in the sheet's image lists: the highlight and the blank
// cell.
const QString kActive = QStringLiteral("ACTIVE");
const QString kNewBlank = QStringLiteral("NEW_BLANK");
// The highlight background: cyan, as the settings keep colours.
constexpr int32_t kCyan = 0xFFFF00;

bool knownLinkError(int16_t code)
{
    // The counted link codes: ModBusOK tolerates up to ten in a row, while any other nonzero code
    // stops monitoring at once.
    return (code >= 1 && code <= 11) || (code >= 20 && code <= 27);
}

// The cell of a cell number, when it lies on the sheet.
bool cellOnSheet(int64_t cell, int& row, int& col)
{
    // A negative cell, or one past the sheet's last row, is off the sheet; the column is the
    // remainder, so every other number has one.
    if (cell < 0 || cell / core::SheetColumns >= core::sheet().IndiceBitMapCella_RC.rows())
        return false;
    row = static_cast<int>(cell / core::SheetColumns);
    col = static_cast<int>(cell % core::SheetColumns);
    return true;
}
} // namespace

PollTimer::PollTimer()
{
    timer_.setInterval(Interval());
}

// enabled_ keeps the request even when the test switch holds the timer stopped.
void PollTimer::setEnabled(bool on)
{
    enabled_ = on;
    if (on && pollTimerSwitch().Fires)
        timer_.start();
    else
        timer_.stop();
}

void PollTimer::setFiresForTests(bool fires)
{
    pollTimerSwitch().Fires = fires;
}

// Maps a link code to its language text: 1 to 2301, 2..11 to 761..770 and 20..27 to 771..778; any
// other code gives 0.
int16_t linkErrorTextNumber(int16_t code)
{
    if (code == 1)
        return 2301;
    if (code >= 2 && code <= 11)
        return static_cast<int16_t>(759 + code);
    if (code >= 20 && code <= 27)
        return static_cast<int16_t>(751 + code);
    return 0;
}

} // namespace monitor

using monitor::RegisterGroup;

namespace {
// Connects the sheet editor to the monitor: a scroll stores the first visible row that labelCell
// and markChange subtract, and a page write redraws the monitor's page in the style the flag
// chooses.
class SheetListener : public editor::SheetMonitor {
public:
    void pageScrolled(int32_t firstRow) override { FormDebug::values().ValoreScroll = firstRow; }
    void writePage(bool ntFamily) override
    {
        // Page writes can come while no monitor is loaded; they are ignored then.
        FormDebug* monitor = FormDebug::instance();
        if (!monitor)
            return;
        if (ntFamily)
            monitor->WritePageDebug();
        else
            monitor->WritePageDebug_OldSys();
    }
};
} // namespace

// The built-in reader works on SMRXDebug; setRegisterReader can put another in its place.
FormDebug::FormDebug()
    : smrxReader_(SMRXDebug)
{
    setVisible(false);
    // Ticks come only from TimerDebug's timer, which ModbusReg starts once a plan exists.
    connect(&TimerDebug.timer(), &QTimer::timeout, this, &FormDebug::TimerDebug_Timer);
}

FormDebug::~FormDebug() = default;

// Kept program-wide, outside the form, so the sheet listener can store the scroll row even while
// no form exists.
FormDebugValues& FormDebug::values()
{
    return vb::programWide<FormDebugValues>();
}

editor::SheetMonitor& FormDebug::sheetListener()
{
    static SheetListener listener;
    return listener;
}

// Closing during a tick would end the form under a running read. Instead the read is told to
// abort, the close is cancelled, and the end of the tick queues the unload.
void FormDebug::Form_QueryUnload(int& Cancel, int)
{
    if (!inTick_)
        return;
    reader().abortFlag().set();
    unloadAfterTick_ = true;
    Cancel = 1;
}

// ---- link ----

void FormDebug::setRegisterReader(monitor::RegisterReader* reader)
{
    reader_ = reader;
}

// An installed reader takes precedence; setting nullptr returns to the built-in one.
monitor::RegisterReader& FormDebug::reader()
{
    return reader_ ? *reader_ : smrxReader_;
}

// When the identifier watch says a check is due, the device identifier is read before the asked
// words: a failed identifier read restarts the watch and fails this read, and an identifier that
// recordIdentifierRead rejects stops monitoring.
bool FormDebug::MbInputRead(int32_t WordAdd, int16_t Num, int16_t* RegData)
{
    // Only 1 or 2 words, at a register in 0..65535, into a non-null buffer; anything else fails
    // with ErrBadArgument before the port is touched.
    if (WordAdd < 0 || WordAdd > monitor::LastRegister || (Num != 1 && Num != 2) || !RegData) {
        lastReadError_ = smrx::ErrBadArgument;
        return false;
    }
    constexpr int16_t identifier = plclink::ControllerRegisterMap::DeviceIdRegister;
    // A controller exchanged under the monitor must not show its words as the program's states.
    if (WordAdd != identifier && identifierWatch_.due()) {
        int16_t id = 0;
        if (!readInputRegisters(identifier, 1, &id)) {
            identifierWatch_.restart();
            return false;
        }
        if (!plclink::recordIdentifierRead(id)) {
            stopOnOtherModel();
            return false;
        }
    }
    // The cast keeps the register's 16 bits: register 40000 is passed as the int16 -25536.
    if (!readInputRegisters(static_cast<int16_t>(static_cast<uint16_t>(WordAdd)), Num, RegData))
        return false;
    // A direct read of the identifier register is recorded as well, so it too can end monitoring
    // on another model.
    if (WordAdd == identifier && !plclink::recordIdentifierRead(RegData[0])) {
        stopOnOtherModel();
        return false;
    }
    return true;
}

// ErrAborted makes readWords treat the current tick as interrupted rather than as a lost link.
void FormDebug::stopOnOtherModel()
{
    lastReadError_ = smrx::ErrAborted;
    stopMessage_ = Variabili_A::LangText(303);
    stopMonitoring();
}

// Tries up to six times. Between failures the port is closed and reopened; if the reopen fails,
// the next failure is kept as ErrPortUnavailable in place of the controller's status.
bool FormDebug::readInputRegisters(int16_t reg, int16_t Num, int16_t* RegData)
{
    constexpr int kAttempts = 6;
    bool reopenFailed = false;
    for (int attempt = 0;; ++attempt) {
        // No controller held (a detection ran elsewhere and found none): nothing is asked.
        const std::optional<int16_t> slave = plclink::heldSlave();
        if (!slave) {
            lastReadError_ = smrx::ErrBadArgument;
            return false;
        }
        const int16_t status = reader().ReadInputRegisters(*slave, reg, Num, RegData);
        if (status == smrx::ResultOk) {
            lastReadError_ = 0;
            return true;
        }
        // Neither says anything about the controller: no retry, no link error. A line gone
        // is not asked again either.
        if (status == smrx::ErrPortBusy || status == smrx::ErrAborted || status == smrx::ErrLineLost) {
            lastReadError_ = status;
            return false;
        }
        lastReadError_ = reopenFailed ? int16_t{smrx::ErrPortUnavailable} : status;
        // After the sixth failure the last error stays in lastReadError_ for the caller.
        if (attempt == kAttempts - 1)
            return false;
        reader().setPortOpen(false);
        reader().setPortOpen(true);
        reopenFailed = !reader().PortOpen();
    }
}

// Zero resets the count. A counted link code fails quietly for the first ten in a row and stops
// monitoring with its text on the eleventh; any other nonzero code stops at once without a
// message.
bool FormDebug::ModBusOK(int16_t Errore)
{
    if (Errore == 0) {
        LinkErrorCount = 0;
        return true;
    }
    if (monitor::knownLinkError(Errore)) {
        if (LinkErrorCount < 10) {
            ++LinkErrorCount;
            return false;
        }
        stopMessage_ = Variabili_A::LangText(monitor::linkErrorTextNumber(Errore));
    } else {
        stopMessage_.clear();
    }
    stopMonitoring();
    return false;
}

void FormDebug::stopMonitoring()
{
    // The timer goes first so that no tick starts during the rest of the stop; the caller may
    // be a tick, so the message and the end of monitoring wait until it has returned.
    TimerDebug.setEnabled(false);
    // Emptying the plan raises planGeneration_, so a tick still reading finds its plan gone and
    // ends as interrupted.
    emptyPlan();
    ActiveCells.clear();
    PreviousActiveCells.clear();
    // Several stops before the queued call runs share a single finishStop.
    if (!stopPending_) {
        stopPending_ = true;
        QMetaObject::invokeMethod(this, &FormDebug::finishStop, Qt::QueuedConnection);
    }
}

void FormDebug::finishStop()
{
    // During Form_Load the release waits; the load queues finishStop again once it ends.
    if (loading_) {
        releaseAfterLoad_ = true;
        return;
    }
    stopPending_ = false;
    if (!stopMessage_.isEmpty())
        dialogs::current().MsgBox(stopMessage_, dialogs::vbOKOnly);
    stopMessage_.clear();
    // The message comes before the debug button is released, and is cleared so that a later stop
    // without text shows nothing.
    monitor::monitorUi().releaseDebugButton();
}

// ---- memory-area maps ----

bool FormDebug::SetPLC()
{
    return monitor::loadMaps(AreaMap, ModelAreaBases);
}

// ---- watch items ----

void FormDebug::EmptyWatchLists()
{
    // Raising the generation makes any tick under way drop what it read, since the item indexes it
    // holds no longer apply.
    ++planGeneration_;
    FlagNames.clear();
    FlagNameCount = 0;
    NodeItems.clear();
    BitContactItems.clear();
    IfItems.clear();
    BlockItems.clear();
}

void FormDebug::InsertBIT(int32_t Row_, int32_t Column)
{
    const core::Sheet& s = core::sheet();
    // Parameter 0 gives the area and number, and the type of parameter 1 holds the bit.
    const int32_t area = s.TipoParametro_NRC0(0, Row_, Column);
    const int32_t number = s.ValoreParametro_NRC0(0, Row_, Column);
    const int32_t bit = s.TipoParametro_NRC0(1, Row_, Column);
    // Cells are numbered row by row, SheetColumns to a row.
    const int32_t cell = Row_ * core::SheetColumns + Column;
    // Contacts on the same area, number and bit share one item that lists all their cells.
    for (monitor::BitContactItem& item : BitContactItems)
        if (item.Area == area && item.Number == number && item.Bit == bit) {
            item.Cells.push_back(cell);
            return;
        }
    BitContactItems.push_back(monitor::BitContactItem{{cell}, area, number, bit, 0});
}

void FormDebug::InsertNode(int32_t Row_, int32_t Column, int32_t OffSet)
{
    // The node comes from the cell OffSet columns to the left; a column that would fall below 0
    // adds nothing.
    if (Column - OffSet < 0)
        return; // no cell to the left of column 0
    const int16_t node = core::sheet().NumeroNodo(Row_, Column - OffSet);
    const int32_t cell = Row_ * core::SheetColumns + Column;
    for (monitor::NodeItem& item : NodeItems)
        if (item.Node == node) {
            item.Cells.push_back(cell);
            return;
        }
    NodeItems.push_back(monitor::NodeItem{{cell}, node});
}

// A comparison's key is both operands, from parameters 0 and 2, and the compare kind in parameter
// 1's type; equal keys share one item.
void FormDebug::InsertIF(int32_t Row_, int32_t Column)
{
    const core::Sheet& s = core::sheet();
    monitor::IfItem key;
    key.Area1 = s.TipoParametro_NRC0(0, Row_, Column);
    key.Value1 = s.ValoreParametro_NRC0(0, Row_, Column);
    key.Area2 = s.TipoParametro_NRC0(2, Row_, Column);
    key.Value2 = s.ValoreParametro_NRC0(2, Row_, Column);
    key.CompareType = s.TipoParametro_NRC0(1, Row_, Column);
    const int32_t cell = Row_ * core::SheetColumns + Column;
    for (monitor::IfItem& item : IfItems)
        if (item.Area1 == key.Area1 && item.Value1 == key.Value1 && item.Area2 == key.Area2 && item.Value2 == key.Value2
            && item.CompareType == key.CompareType) {
            item.Cells.push_back(cell);
            return;
        }
    key.Cells.push_back(cell);
    IfItems.push_back(key);
}

void FormDebug::InsertCoil(int32_t Row_, int32_t Column)
{
    const core::Sheet& s = core::sheet();
    const QString code = s.TestoFunzioneLogicaEnumero_RC(Row_, Column).trimmed();
    // FM and MOV blocks are watched for the value of their first operand; other codes that start
    // with M, Q, B, C or T are kept as flag names for ModbusReg.
    if (code == QLatin1String("FM") || code == QLatin1String("MOV")) {
        const int32_t area = s.TipoParametro_NRC0(0, Row_, Column);
        const int32_t number = s.ValoreParametro_NRC0(0, Row_, Column);
        const int32_t cell = Row_ * core::SheetColumns + Column;
        for (monitor::BlockItem& item : BlockItems)
            if (item.Area == area && item.Number == number) {
                item.Cells.push_back(cell);
                return;
            }
        monitor::BlockItem item;
        item.Area = area;
        item.Number = number;
        item.Cells.push_back(cell);
        BlockItems.push_back(item);
        return;
    }
    // A flag used many times is appended each time; ModbusReg drops the repeated registers.
    if (!code.isEmpty() && QStringLiteral("MQBCT").contains(code[0])) {
        ++FlagNameCount;
        FlagNames.append(code);
    }
}

// ---- poll plan ----

void FormDebug::emptyPlan()
{
    ++planGeneration_;
    FlagRegisters.clear();
    FlagAreas.clear();
    FlagWordIndexes.clear();
    NodeRegisters.clear();
    BitContactGroups.clear();
    IfGroups.clear();
    BlockGroups.clear();
}

// Rebuilds the plan from the watch lists and the maps, then starts the timer; an entry that cannot
// be mapped is skipped without a message.
void FormDebug::ModbusReg()
{
    emptyPlan();
    const monitor::AreaBases& b = ModelAreaBases;

    for (const QString& name : FlagNames) {
        struct Row {
            std::optional<int32_t> base;
            const char* area;
            int from;
        };
        // at(i, text) compares the name from position i with text: "TunePOS3" matches at(1,
        // "une").
        const auto at = [&name](int i, const char* text) { return name.mid(i, int(qstrlen(text))) == QLatin1String(text); };
        std::optional<Row> row;
        // The prefix picks the base and where the number starts: "I5" reads from 1 and "II5" from
        // 2, the same for Q and QI; AL reads from 2, POS from 3 and TunePOS from 7.
        if (name.startsWith(QLatin1Char('I')))
            row = Row{b.IBase, "I", at(1, "I") ? 2 : 1};
        else if (name.startsWith(QLatin1Char('Q')))
            row = Row{b.QBase, "Q", at(1, "I") ? 2 : 1};
        else if (name.startsWith(QLatin1Char('B')))
            row = Row{b.BBase, "B", 1};
        else if (name.startsWith(QLatin1Char('T')))
            row = at(1, "une") ? Row{b.TunePOSBase, "TunePOS", 7} : Row{b.TBase, "T", 1};
        else if (name.startsWith(QLatin1Char('C')))
            row = Row{b.CBase, "C", 1};
        else if (name.startsWith(QLatin1Char('M')))
            row = Row{b.MBase, "M", 1};
        else if (name.startsWith(QLatin1Char('A')) && at(1, "L"))
            row = Row{b.ALBase, "AL", 2};
        else if (name.startsWith(QLatin1Char('P')) && at(1, "OS"))
            row = Row{b.POSBase, "POS", 3};
        if (!row || !row->base)
            continue;
        // Sixteen flags to a word, counted from 1: M1 to M16 are word 0, and M17 gives (17 - 1) /
        // 16 = 1, word 1.
        const int64_t w = (monitor::numberFrom(name, row->from) - 1) / 16;
        const int64_t reg = *row->base + w;
        if (reg < 0 || reg > monitor::LastRegister)
            continue;
        // Only the first name that reaches a register adds it, together with its area letter.
        if (std::find(FlagRegisters.begin(), FlagRegisters.end(), reg) != FlagRegisters.end())
            continue;
        FlagRegisters.push_back(static_cast<int32_t>(reg));
        FlagAreas.append(QLatin1String(row->area));
        FlagWordIndexes.push_back(static_cast<int32_t>(w));
    }

    if (b.NodeBase)
        for (const monitor::NodeItem& item : NodeItems) {
            // Node n lies in bit n % 16 of word NodeBase + n / 16: node 37 is bit 5 of NodeBase +
            // 2.
            const int32_t reg = *b.NodeBase + item.Node / 16;
            if (reg >= 0 && reg <= monitor::LastRegister
                && std::find(NodeRegisters.begin(), NodeRegisters.end(), reg) == NodeRegisters.end())
                NodeRegisters.push_back(reg);
        }

    // Area 0 is a constant: each such item gets its own negative register (-1, -2 and so on), so
    // constants never share a group with each other or with real registers.
    int32_t constant = -1;
    for (size_t l = 0; l < BitContactItems.size(); ++l) {
        monitor::BitContactItem& item = BitContactItems[l];
        int32_t reg = 0;
        if (item.Area == 0) {
            reg = constant--;
            item.ConstantValue = item.Number;
        } else if (const auto r = AreaMap.registerOf(item.Area, item.Number)) {
            reg = *r;
        } else {
            continue;
        }
        monitor::addToGroup(BitContactGroups, reg, AreaMap.twoWords(item.Area), static_cast<int32_t>(l));
    }

    for (size_t l = 0; l < BlockItems.size(); ++l) {
        monitor::BlockItem& item = BlockItems[l];
        // InPlan stays false for an item whose register cannot be found, so UpdateBlockValues
        // leaves its cells unlabelled.
        item.InPlan = false;
        // A constant block shows its number itself and takes register -1, whose group is never
        // read.
        if (item.Area == 0) {
            item.CurrentValue = item.Number;
            item.Register = -1;
        } else if (const auto r = AreaMap.registerOf(item.Area, item.Number)) {
            item.Register = *r;
        } else {
            continue;
        }
        item.InPlan = true;
        monitor::addToGroup(BlockGroups, item.Register, AreaMap.twoWords(item.Area), static_cast<int32_t>(l));
    }

    for (size_t l = 0; l < IfItems.size(); ++l) {
        monitor::IfItem& item = IfItems[l];
        const auto operand = [this](int32_t area, int32_t value, int32_t& reg, int32_t& current) {
            if (area == 0) {
                reg = -1;
                current = value;
                return true;
            }
            const auto r = AreaMap.registerOf(area, value);
            reg = r.value_or(-1);
            return r.has_value();
        };
        const bool first = operand(item.Area1, item.Value1, item.Register1, item.CurrentValue1);
        const bool second = operand(item.Area2, item.Value2, item.Register2, item.CurrentValue2);
        // A comparison joins the plan only when both operands resolve; it is added to the group of
        // each operand, so its index appears twice when both share one register.
        item.InPlan = first && second;
        if (!item.InPlan)
            continue;
        monitor::addToGroup(IfGroups, item.Register1, AreaMap.twoWords(item.Area1), static_cast<int32_t>(l));
        monitor::addToGroup(IfGroups, item.Register2, AreaMap.twoWords(item.Area2), static_cast<int32_t>(l));
    }

    // Maps each variable address to its first index in the variable table, from 1 to VarTableLast;
    // a later entry with the same address does not replace it.
    varIndex_.clear();
    const std::vector<VarTableEntry>& table = Modulo_SchedaVar::VarTable();
    // Bounded by both VarTableLast and the table's size, so the index never runs past the table.
    const int last = std::min<int64_t>(VarTableLast, static_cast<int64_t>(table.size()) - 1);
    for (int i = 1; i <= last; ++i)
        if (!varIndex_.contains(table[static_cast<size_t>(i)].Indirizzo))
            varIndex_.insert(table[static_cast<size_t>(i)].Indirizzo, i);

    // The timer starts only once every list the tick reads has been built.
    TimerDebug.setEnabled(true);
}

// ---- tick ----

bool FormDebug::readWords(int32_t reg, bool twoWords, int32_t& value)
{
    // A read ends the tick as interrupted when the plan changed under it or the port was busy or
    // aborted, and as a lost link on any other failure; the callers stop at the first false.
    int16_t words[2] = {0, 0};
    const bool ok = MbInputRead(reg, twoWords ? 2 : 1, words);
    // While the read waited, the page may have been redrawn or monitoring ended: what this
    // tick holds is gone.
    if (planGeneration_ != tickGeneration_ || lastReadError_ == smrx::ErrPortBusy || lastReadError_ == smrx::ErrAborted) {
        tickEnd_ = TickEnd::Interrupted;
        return false;
    }
    if (!ok) {
        tickEnd_ = TickEnd::LinkLost;
        return false;
    }
    value = monitor::valueOf(words, twoWords);
    return true;
}

void FormDebug::TimerDebug_Timer()
{
    // A tick can be entered again while its reads wait, so a second one returns at once.
    if (inTick_)
        return;
    inTick_ = true;
    tickEnd_ = TickEnd::Running;
    // The plan's generation is noted so that readWords can tell if the plan changed during the
    // tick.
    tickGeneration_ = planGeneration_;

    PreviousActiveCells = ActiveCells;
    ActiveCells.clear();
    // Evaluated left to right and stopped at the first failed step; in sequential mode the node
    // words are not read.
    const bool complete = TrovaFlagAttivi() && (SequentialMode || TrovaNodiAttivi()) && TrovaContBIT_Attivi()
                          && TrovaContattiIF_Attivi() && UpdateBlockValues();
    if (complete) {
        ApplyActiveChanges();
        if (linkLost_) {
            linkLost_ = false;
            monitor::pageView().linkRestored();
        }
        // ModBusOK(0) resets the link error count after a complete tick.
        ModBusOK(0);
    } else if (tickEnd_ == TickEnd::LinkLost && lastReadError_ == smrx::ErrLineLost) {
        // No answer can come back on a line that is gone: monitoring ends, and says why.
        stopMessage_ = plclink::linkFailureMessage(comm::LinkFailure::LineLost);
        stopMonitoring();
    } else if (tickEnd_ == TickEnd::LinkLost) {
        // The cells stay as the last complete tick found them, under a banner that says they
        // are not live. Monitoring goes on until the user ends it: the next tick reads again
        // and clears the banner once the controller answers.
        ActiveCells = PreviousActiveCells;
        linkLost_ = true;
        monitor::pageView().linkLost(Variabili_A::LangText(monitor::linkErrorTextNumber(lastReadError_)));
    } else if (planGeneration_ == tickGeneration_) {
        ActiveCells = PreviousActiveCells; // a busy port or an abort: as if the tick had not run
    }

    inTick_ = false;
    // A close refused during the tick is carried out now, queued, with the abort flag cleared for
    // the reads that follow.
    if (unloadAfterTick_) {
        unloadAfterTick_ = false;
        reader().abortFlag().clear();
        QMetaObject::invokeMethod(this, &FormDebug::unloadAfterTick, Qt::QueuedConnection);
    }
}

bool FormDebug::TrovaFlagAttivi()
{
    // One word per flag register; bit j of word index w is flag w * 16 + j + 1 of its area, so bit
    // 0 of word 1 of M is M17.
    for (size_t i = 0; i < FlagRegisters.size(); ++i) {
        int32_t word = 0;
        if (!readWords(FlagRegisters[i], false, word))
            return false;
        for (int j = 0; j < 16; ++j) {
            if (!(word & (1 << j)))
                continue;
            const QString number = QString::number(FlagWordIndexes[i] * 16 + j + 1);
            const QString& area = FlagAreas[static_cast<qsizetype>(i)];
            appendCellsOfVariable(area + number);
            if (area == QLatin1String("I") || area == QLatin1String("Q"))
                appendCellsOfVariable(area + QLatin1Char('I') + number);
        }
    }
    return true;
}

// Adds the sheet cells of one variable name, found through varIndex_; an unknown name adds
// nothing.
void FormDebug::appendCellsOfVariable(const QString& name)
{
    const auto found = varIndex_.constFind(name);
    if (found == varIndex_.cend())
        return;
    const std::vector<VarTableEntry>& table = Modulo_SchedaVar::VarTable();
    if (static_cast<size_t>(*found) >= table.size())
        return;
    const core::Sheet& s = core::sheet();
    for (int32_t p : table[static_cast<size_t>(*found)].Posizioni) {
        // Stored positions are one row short of sheet cells: position 5 becomes cell SheetColumns
        // + 5, row 1, column 5.
        const int64_t cell = int64_t{p} + core::SheetColumns;
        int row = 0, col = 0;
        if (!monitor::cellOnSheet(cell, row, col))
            continue; // a position the sheet does not hold
        // A cell without a logic function, a number below 0, is not marked.
        if (s.NumeroFunzioneLogicaCella_RC(row, col) < 0)
            continue;
        // BOB cells are marked only in sequential mode.
        if (s.IndiceBitMapCella_RC(row, col) == core::BOB && !SequentialMode)
            continue;
        ActiveCells.push_back(static_cast<int32_t>(cell));
    }
}

bool FormDebug::TrovaNodiAttivi()
{
    if (!ModelAreaBases.NodeBase)
        return true;
    const int32_t nodeBase = *ModelAreaBases.NodeBase;
    for (size_t i = 0; i < NodeRegisters.size(); ++i) {
        int32_t word = 0;
        if (!readWords(NodeRegisters[i], false, word))
            return false;
        if (NodeRegisters[i] == nodeBase)
            word |= 1; // node 0, the rail, always conducts
        for (int j = 0; j < 16; ++j) {
            if (!(word & (1 << j)))
                continue;
            // Back from register and bit to node: register NodeBase + 2, bit 5 is node 37.
            // InsertNode keeps one item per node, so the first match is the only one.
            const int32_t node = (NodeRegisters[i] - nodeBase) * 16 + j;
            for (const monitor::NodeItem& item : NodeItems)
                if (item.Node == node) {
                    ActiveCells.insert(ActiveCells.end(), item.Cells.begin(), item.Cells.end());
                    break;
                }
        }
    }
    return true;
}

bool FormDebug::TrovaContBIT_Attivi()
{
    for (size_t g = 0; g < BitContactGroups.size(); ++g) {
        const RegisterGroup& group = BitContactGroups[g];
        int32_t value = 0;
        if (group.Register >= 0) {
            if (!readWords(group.Register, group.TwoWords, value))
                return false;
        } else {
            // A constant group takes the value of its single item; a one-word constant is first
            // cut to a signed 16-bit value, so 40000 becomes -25536.
            const int32_t constant = BitContactItems[static_cast<size_t>(group.Items.front())].ConstantValue;
            value = group.TwoWords ? constant : static_cast<int16_t>(constant);
        }
        const int bits = group.TwoWords ? 32 : 16;
        for (int j = 0; j < bits; ++j) {
            // The unsigned value and mask let bit 31 of a two-word value be tested as well.
            if (!(static_cast<uint32_t>(value) & (1u << j)))
                continue;
            // Each item in the group lights its cells only when its own bit is set.
            for (int32_t k : BitContactGroups[g].Items) {
                const monitor::BitContactItem& item = BitContactItems[static_cast<size_t>(k)];
                if (item.Bit == j)
                    ActiveCells.insert(ActiveCells.end(), item.Cells.begin(), item.Cells.end());
            }
        }
    }
    return true;
}

bool FormDebug::TrovaContattiIF_Attivi()
{
    // Every operand is read before any is stored, so a failed read leaves the items as they were.
    std::vector<int32_t> values(IfGroups.size(), 0);
    for (size_t g = 0; g < IfGroups.size(); ++g)
        if (IfGroups[g].Register != -1 && !readWords(IfGroups[g].Register, IfGroups[g].TwoWords, values[g]))
            return false;
    // Each group's value goes to every item operand on that register; constant operands keep the
    // value ModbusReg stored.
    for (size_t g = 0; g < IfGroups.size(); ++g) {
        const RegisterGroup& group = IfGroups[g];
        if (group.Register == -1)
            continue;
        for (int32_t k : group.Items) {
            monitor::IfItem& item = IfItems[static_cast<size_t>(k)];
            if (item.Register1 == group.Register)
                item.CurrentValue1 = values[g];
            if (item.Register2 == group.Register)
                item.CurrentValue2 = values[g];
        }
    }
    // Indexed by CompareType 0 to 5, in the order of the switch below; any other type is skipped.
    static const char* const kCompareTexts[] = {" == ", " != ", " > ", " < ", " >= ", " <= "};
    for (const monitor::IfItem& item : IfItems) {
        if (!item.InPlan || item.CompareType < 0 || item.CompareType > 5)
            continue;
        const int32_t x = item.CurrentValue1;
        const int32_t y = item.CurrentValue2;
        bool on = false;
        switch (item.CompareType) {
        case 0: on = x == y; break;
        case 1: on = x != y; break;
        case 2: on = x > y; break;
        case 3: on = x < y; break;
        case 4: on = x >= y; break;
        default: on = x <= y; break;
        }
        if (on)
            ActiveCells.insert(ActiveCells.end(), item.Cells.begin(), item.Cells.end());
        // Each comparison in the plan shows its live operands, such as " 12 >= -3", whether it
        // conducts or not.
        const QString text = monitor::signedText(x) + QLatin1String(kCompareTexts[item.CompareType]) + monitor::signedText(y);
        for (int32_t cell : item.Cells)
            labelCell(cell, text, false);
    }
    return true;
}

bool FormDebug::UpdateBlockValues()
{
    // The same order as for comparisons: every read first, then the values stored, so a failed
    // read changes no item.
    std::vector<int32_t> values(BlockGroups.size(), 0);
    for (size_t g = 0; g < BlockGroups.size(); ++g)
        if (BlockGroups[g].Register != -1 && !readWords(BlockGroups[g].Register, BlockGroups[g].TwoWords, values[g]))
            return false;
    for (size_t g = 0; g < BlockGroups.size(); ++g) {
        if (BlockGroups[g].Register == -1)
            continue;
        for (int32_t k : BlockGroups[g].Items) {
            monitor::BlockItem& item = BlockItems[static_cast<size_t>(k)];
            if (item.Register == BlockGroups[g].Register)
                item.CurrentValue = values[g];
        }
    }
    const core::Sheet& s = core::sheet();
    for (const monitor::BlockItem& item : BlockItems) {
        if (!item.InPlan)
            continue;
        for (int32_t cell : item.Cells) {
            int row = 0, col = 0;
            if (!monitor::cellOnSheet(cell, row, col))
                continue;
            // Rebuilt from the block's code, its parameter text up to and including the first '=',
            // and the live value with a closing bracket: code MOV, parameters "(A=3)" and value 42
            // give "MOV(A= 42)". Without an '=' it is the code, the value and the bracket.
            const QString params = s.TestoParametriFunzioneLogica_RC(row, col).trimmed();
            const qsizetype eq = params.indexOf(QLatin1Char('='));
            const QString text = s.TestoFunzioneLogicaEnumero_RC(row, col).trimmed() + (eq < 0 ? QString() : params.left(eq + 1))
                                 + monitor::signedText(item.CurrentValue) + QLatin1Char(')');
            labelCell(cell, text, true);
        }
    }
    return true;
}

void FormDebug::labelCell(int32_t cell, const QString& text, bool moveInLastColumn)
{
    // A sheet cell becomes a slot of the visible grid by subtracting the scroll row: with
    // ValoreScroll 10, a cell on row 12 lands on grid row 2.
    const int64_t index = (int64_t{cell / core::SheetColumns} - values().ValoreScroll) * core::SheetColumns
                          + cell % core::SheetColumns;
    if (cell < 0 || index < 0 || index >= render::GridCells)
        return; // off the visible page
    monitor::PageView& view = monitor::pageView();
    const int i = static_cast<int>(index);
    // A caption that is unchanged, leading and trailing blanks aside, is left alone, so a tick
    // repaints only labels whose text changed.
    if (view.labelCaption(i).trimmed() == text.trimmed())
        return;
    view.setLabelCaption(i, text);
    // A block label in the last column is moved left by its own width, so that its right edge sits
    // at CellSize * 17 + 400.
    if (moveInLastColumn && cell % core::SheetColumns == core::SheetColumns - 1)
        view.setLabelLeft(i, int32_t{core::app().CellSize} * 17 - view.labelWidth(i) + 400);
}

void FormDebug::unloadAfterTick()
{
    Unload();
}

void FormDebug::ApplyActiveChanges()
{
    // Membership through sets: a flag used all over a large sheet puts thousands of cells in
    // both lists, and searching one list for each entry of the other would make a tick
    // quadratic. The lists' order is kept.
    const std::unordered_set<int32_t> now(ActiveCells.begin(), ActiveCells.end());
    const std::unordered_set<int32_t> before(PreviousActiveCells.begin(), PreviousActiveCells.end());
    // Background pictures change only with the highlight setting on and outside sequential mode;
    // the marks of the kinds that have them change in any case.
    const bool highlight = core::settings().HighlightActiveLines && !SequentialMode;
    for (int32_t cell : PreviousActiveCells)
        if (!now.count(cell))
            markChange(cell, false, highlight);
    for (int32_t cell : ActiveCells)
        if (!before.count(cell))
            markChange(cell, true, highlight);
}

void FormDebug::markChange(int32_t cell, bool active, bool highlight)
{
    int row = 0, col = 0;
    if (!monitor::cellOnSheet(cell, row, col))
        return;
    const int32_t pageRow = row - values().ValoreScroll;
    // Rows above the scroll, or past either the visible rows or the page's rows, have no slot and
    // are skipped.
    if (pageRow < 0 || pageRow > core::sheetView().VisibleRows - 1 || pageRow >= render::PageRows)
        return;
    const int index = pageRow * core::SheetColumns + col;
    const int16_t kind = core::sheet().IndiceBitMapCella_RC(row, col);
    monitor::PageView& view = monitor::pageView();
    const auto picture = [&](const QString& background) {
        if (!highlight)
            return;
        // NC cells are redrawn with the NA element unless the settings keep the NC symbol.
        const int element = kind == core::NC && !core::settings().KeepNcSymbol ? int{core::NA} : int{kind};
        view.setCellPicture(index, background, render::elementKeyOfKind(element));
    };
    // NA, BOB and IFF cells show the mark and the highlight while active; kinds without a case
    // change only their background.
    switch (kind) {
    case core::NA:
    case core::BOB:
    case core::IFF:
        view.showMark(index, active);
        picture(active ? monitor::kActive : monitor::kNewBlank);
        break;
    case core::NC:
    case core::NOTT:
        // Conducting while its variable is off.
        if (active) {
            view.showMark(index, false);
            picture(monitor::kNewBlank);
        } else {
            picture(monitor::kActive);
            view.showMark(index, true);
        }
        break;
    default:
        picture(active ? monitor::kActive : monitor::kNewBlank);
        break;
    }
}

// ---- start and end ----

bool FormDebug::CheckConnectedPLC()
{
    // First the port: another program holding it is the cause, whatever the last detection
    // found or did not find, and monitoring would only read nothing.
    {
        // A separate port object, opened only to test the port; the block limits it to this test.
        smrx::SMRX probe;
        probe.setCommPort(core::settings().ComPortNumber);
        probe.setSettings(core::project().SerialSettings);
        probe.setPortOpen(true);
        if (!probe.PortOpen()) {
            plclink::reportLinkFailure(comm::LinkFailure::PortUnavailable);
            return false;
        }
    }
    const plclink::DetectionResult& d = plclink::detection();
    if (!plclink::heldSlave() || !d.DeviceRunsMainProgram) {
        // Text 667 when the device is in its boot software rather than the main program, else 391.
        const int16_t text = !d.DeviceRunsMainProgram && d.DeviceInBootSoftware ? 667 : 391;
        dialogs::current().MsgBox(Variabili_A::LangText(text), dialogs::vbOKOnly);
        return false;
    }
    // Before anything is locked: a model whose area table cannot be read cannot be watched.
    monitor::CheckedMaps& maps = monitor::checkedMaps();
    // Loaded here, before anything is locked, and kept for Form_Load so that it does not read the
    // database again.
    maps.Held = monitor::loadMaps(maps.Map, maps.Bases);
    if (!maps.Held)
        return false;
    const QString checksum = B_Compiler::ProgramChecksum();
    core::projectUi().rebuildProjectTree();
    const QString& name = d.DetectedProgramName;
    const qsizetype at = name.indexOf(QLatin1String("[ChkSum:"), 0, Qt::CaseSensitive);
    // The detected program name matches when its part from "[ChkSum:" on equals the checksum
    // without its first character; a mismatch only warns, and monitoring still starts.
    if (at >= 0 && name.mid(at) == checksum.mid(1))
        return true;
    dialogs::current().MsgBox(Variabili_A::LangText(114) + QStringLiteral("\r\n") + Variabili_A::LangText(856),
                              dialogs::vbOKOnly);
    return true;
}

void FormDebug::Form_Load()
{
    // While loading_ is set, finishStop leaves the release of a stop raised during the load to the
    // end of the load.
    loading_ = true;
    FormSheet* sheet = FormSheet::instance();
    // Scrolling is off while the load builds the page, and is turned back on only after the page
    // is drawn.
    if (sheet)
        sheet->setScrollEnabled(false);
    // Sequential mode is set by the text O-SEQ in the description of the cell at row 1, column 0.
    SequentialMode = core::sheet().TestoDescrizioneCella_RC(1, 0).trimmed() == QLatin1String("O-SEQ");
    if (sheet) {
        // The highlight picture is plain cyan, added once under ACTIVE to the image list of the
        // sheet's current light or dark state.
        sheet->PictureSfondo = imagelist::Picture{render::plainPicture(render::colorOf(monitor::kCyan)), QString()};
        imagelist::ImageList& list = sheet->ChiaroScuro ? sheet->ImageListSheetWhite : sheet->ImageListNeg;
        if (!list.Contains(monitor::kActive))
            list.Add(monitor::kActive, sheet->PictureSfondo);
    }
    // The sheet's nodes are numbered first; the node watches read them through NumeroNodo.
    B_Compiler::NumberNodes();
    // Every grid position has its mark, whatever number of rows the page shows later.
    if (sheet)
        for (int t = 0; t < render::GridCells; ++t)
            monitor::placeMark(*sheet->Grid, t, monitor::markLeft(t % render::PageColumns),
                               monitor::markTop(*sheet->Grid, t / render::PageColumns), false);
    lockProgram();

    monitor::MonitorUi& ui = monitor::monitorUi();
    // Whether the variable window was already loaded decides its treatment: a loaded one is only
    // disabled now and enabled again at unload, otherwise it is hidden now and unloaded at the
    // end.
    values().PrecFormNDescr = ui.variableWindowLoaded();
    ui.updateVariables();
    // The last index of the variable table, which ModbusReg uses to bound varIndex_.
    VarTableLast = static_cast<int32_t>(Modulo_SchedaVar::VarTable().size()) - 1;
    if (values().PrecFormNDescr)
        ui.setVariableWindowEnabled(false);
    else
        ui.hideVariableWindow();

    monitor::CheckedMaps& maps = monitor::checkedMaps();
    // Maps from CheckConnectedPLC are taken once and then cleared; without them, SetPLC reads the
    // database here.
    if (maps.Held) {
        AreaMap = maps.Map;
        ModelAreaBases = maps.Bases;
        maps = monitor::CheckedMaps{};
    } else {
        SetPLC();
    }

    SMRXDebug.setCommPort(core::settings().ComPortNumber);
    SMRXDebug.setSettings(core::project().SerialSettings);
    SMRXDebug.setReplyTimeout(150);
    SMRXDebug.setPortOpen(true);
    // A failed open goes through ModBusOK, which counts a counted link code and stops monitoring
    // on any other.
    if (const int16_t status = SMRXDebug.LastError(); status != 0)
        ModBusOK(status);

    loading_ = false;
    // A stop raised during the load ends it here, before any page is drawn.
    if (stopPending_) {
        // An uncounted code ends monitoring: no page, no plan; the release comes after the load.
        if (releaseAfterLoad_) {
            releaseAfterLoad_ = false;
            QMetaObject::invokeMethod(this, &FormDebug::finishStop, Qt::QueuedConnection);
        }
        return;
    }
    // Both lists start empty, so the first tick marks every active cell as new.
    ActiveCells.clear();
    PreviousActiveCells.clear();
    if (!sheet)
        return; // no page to draw, nothing to watch
    if (sheet->NtFs)
        WritePageDebug();
    else
        WritePageDebug_OldSys();
    sheet->setScrollEnabled(true);
}

void FormDebug::Form_Unload(int&)
{
    FormSheet* sheet = FormSheet::instance();
    if (sheet) {
        // Removes the highlight picture the load added and hides every grid mark.
        imagelist::ImageList& list = sheet->ChiaroScuro ? sheet->ImageListSheetWhite : sheet->ImageListNeg;
        if (list.Contains(monitor::kActive))
            list.Remove(monitor::kActive);
        for (int t = 0; t < render::GridCells; ++t)
            sheet->Grid->Shape(t).setVisible(false);
    }
    unlockProgram();

    monitor::MonitorUi& ui = monitor::monitorUi();
    core::variableWindow().VariabileModificata = true;
    if (values().PrecFormNDescr) {
        ui.setVariableWindowEnabled(true);
    } else {
        ui.unloadVariableWindow();
        values().PrecFormNDescr = true;
    }

    SMRXDebug.setPortOpen(false);
    TimerDebug.setEnabled(false);
    LinkErrorCount = 0;
    // A banner left by a lost link is cleared before the plain page is written again.
    if (linkLost_) {
        linkLost_ = false;
        monitor::pageView().linkRestored();
    }
    if (sheet) {
        sheet->setScrollEnabled(true);
        sheet->WritePage();
    }
}

// Disables only what is enabled now and remembers it, so unlockProgram enables exactly those items
// and leaves the ones already off alone.
void FormDebug::lockProgram()
{
    lockedSheetButtons_.clear();
    if (FormSheet* sheet = FormSheet::instance())
        for (QAction* button : sheet->ToolbarSheet->actions())
            if (button->isEnabled() && !button->isSeparator()) {
                button->setEnabled(false);
                // Held through QPointer, so a sheet button destroyed meanwhile is skipped at
                // unlock.
                lockedSheetButtons_.emplace_back(button);
            }
    monitor::MonitorUi& ui = monitor::monitorUi();
    lockedButtons_.clear();
    for (const char* key : monitor::kLockedButtons)
        if (ui.mainButtonEnabled(QLatin1String(key))) {
            ui.setMainToolbarButtonEnabled(QLatin1String(key), false);
            lockedButtons_ << QLatin1String(key);
        }
    lockedMenus_.clear();
    for (const char* name : monitor::kLockedMenus)
        if (ui.menuEnabled(QLatin1String(name))) {
            ui.setMenuEnabled(QLatin1String(name), false);
            lockedMenus_ << QLatin1String(name);
        }
    lockedAddressList_ = ui.addressListEnabled();
    if (lockedAddressList_)
        ui.setAddressListEnabled(false);
    lockedDataTable_ = false;
    if (ui.dataTablesEnabled()) {
        ui.setDataTablesEnabled(false);
        lockedDataTable_ = true;
    }
}

void FormDebug::unlockProgram()
{
    for (const QPointer<QAction>& button : lockedSheetButtons_)
        if (button)
            button->setEnabled(true);
    lockedSheetButtons_.clear();
    monitor::MonitorUi& ui = monitor::monitorUi();
    for (const QString& key : lockedButtons_)
        if (key != QLatin1String("Undo"))
            ui.setMainToolbarButtonEnabled(key, true);
    // "Undo" follows the undo ring, as every edit leaves it.
    if (const FormSheet* sheet = FormSheet::instance())
        ui.setMainToolbarButtonEnabled(QStringLiteral("Undo"), !sheet->EmptyBuffer());
    lockedButtons_.clear();
    for (const QString& name : lockedMenus_)
        ui.setMenuEnabled(name, true);
    lockedMenus_.clear();
    if (lockedAddressList_)
        ui.setAddressListEnabled(true);
    lockedAddressList_ = false;
    if (lockedDataTable_)
        ui.setDataTablesEnabled(true);
    lockedDataTable_ = false;
}
