#pragma once
// The online monitor's hidden window: monitoring lasts as long as it is loaded. It holds the
// memory-area maps, the watch items the monitor's page writers collect, the poll plan built
// from them, and the poll tick that reads the controller and works out the active cells. It
// reads through a RegisterReader (its own Modbus master SMRXDebug unless a test installs one)
// and writes live values through the PageView the sheet window installs.
#include "editor/sheet_monitor.h"
#include "link/link_services.h"
#include "monitor/areamap.h"
#include "monitor/register_reader.h"
#include "monitor/watchitems.h"
#include "platform/forms/form.h"
#include "platform/smrx/smrx.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

class QAction;

// The monitor's public values.
struct FormDebugValues {
    // True outside monitoring; the variable window shrinks itself while it is false.
    bool PrecFormNDescr = true;
    // The first sheet row shown, written by the sheet window at every scroll.
    int32_t ValoreScroll = 0;
};

namespace monitor {

// The poll timer's Enabled state as the monitor sets it. In the program an enabled timer fires
// every 10 ms; tests switch the firing off (setFiresForTests) and call the tick themselves.
class PollTimer {
public:
    PollTimer();
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    int Interval() const { return 10; }
    QTimer& timer() { return timer_; }
    // False: an enabled timer never fires (the program-wide reset makes it fire again).
    static void setFiresForTests(bool fires);

private:
    QTimer timer_;
    bool enabled_ = false;
};

// Text number of a link error code: 1 has 2301, 2 to 11 have 761 to 770, 20 to 27 have 771 to
// 778; 0 for a code the monitor does not know.
int16_t linkErrorTextNumber(int16_t code);

} // namespace monitor

class FormDebug : public forms::Form<FormDebug> {
    Q_OBJECT
public:
    FormDebug();
    ~FormDebug() override;

    static FormDebugValues& values();

    // What the sheet window tells the monitor; the main window installs it into the sheet window.
    static editor::SheetMonitor& sheetListener();

    // ---- start and end ----
    // May monitoring start? The port must open (else the port's message, text 401). A
    // controller of the project's model running its main program must
    // have been detected (else text 391, or 667 for boot software only) and the model's area
    // table must be usable (else text 2302); a program without the sheet's checksum only warns
    // (texts 114 and 856). Nothing is locked by a refusal. The maps it loaded are the ones
    // Form_Load takes.
    static bool CheckConnectedPLC();
    // Starts monitoring: locks the editor and the main window's commands, places the marks,
    // opens the link and draws the first live page. A stop during the link step ends the start
    // there; the release of "Debug" unloads the window once the load has returned.
    void Form_Load() override;
    // Ends monitoring: enables exactly what the start disabled ("Undo" by the undo ring), closes
    // the link and redraws the sheet without live states.
    void Form_Unload(int& Cancel) override;

    // Monitoring ending while a tick waits for the controller ends the wait (the reads' abort)
    // and unloads the window once the tick has returned: the unload asked for now is cancelled.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

    // ---- link ----
    smrx::SMRX SMRXDebug;
    // The reader of every read; nullptr: SMRXDebug.
    void setRegisterReader(monitor::RegisterReader* reader);
    monitor::RegisterReader& reader();

    // Reads Num (1 or 2) registers from WordAdd (0..65535) into RegData, asking at most six
    // times with the port reopened between attempts and the slave address read anew for each.
    // A register or count out of range is refused with 27 and nothing sent; a busy port (28),
    // an aborted read (29) or a lost line (30) ends at once. The code of a failure is in
    // LastReadError().
    bool MbInputRead(int32_t WordAdd, int16_t Num, int16_t* RegData);
    // 0 after a success; else the status of the last attempt, 21 when the port could not be
    // reopened before it.
    int16_t LastReadError() const { return lastReadError_; }

    // The link error policy: 0 clears the count; known codes are counted and the eleventh in a
    // row stops monitoring with the code's text; any other code stops it at once without a
    // message. The stop disables the timer and empties the plan and the active lists at once;
    // the message and the release of "Debug" run after the caller has returned.
    bool ModBusOK(int16_t Errore);
    int16_t LinkErrorCount = 0;

    // ---- memory-area maps ----
    monitor::AreaMapping AreaMap;
    monitor::AreaBases ModelAreaBases;
    // Fills both maps for PlcType; false, after a message (text 2302), when the model's area
    // table is missing or unusable: monitoring must not start.
    bool SetPLC();

    // ---- watch items ----
    QStringList FlagNames;
    int16_t FlagNameCount = 0;
    std::vector<monitor::NodeItem> NodeItems;
    std::vector<monitor::BitContactItem> BitContactItems;
    std::vector<monitor::IfItem> IfItems;
    std::vector<monitor::BlockItem> BlockItems;
    bool SequentialMode = false;
    // The page writers' first step: every watch list empty.
    void EmptyWatchLists();
    void InsertBIT(int32_t Row_, int32_t Column);
    void InsertNode(int32_t Row_, int32_t Column, int32_t OffSet);
    void InsertIF(int32_t Row_, int32_t Column);
    void InsertCoil(int32_t Row_, int32_t Column);

    // ---- page writers ----
    // Draw the visible page of the sheet with live pictures and collect its watch items, then
    // build the poll plan: code view and symbol view, each for the NT family and for 9x.
    void WritePageDebug();
    void WritePageDebug_OldSys();
    void WritePageDebVar();
    void WritePageDebVar_OldSys();

    // ---- poll plan ----
    std::vector<int32_t> FlagRegisters;
    QStringList FlagAreas;
    std::vector<int32_t> FlagWordIndexes;
    std::vector<int32_t> NodeRegisters;
    std::vector<monitor::RegisterGroup> BitContactGroups;
    std::vector<monitor::RegisterGroup> IfGroups;
    std::vector<monitor::RegisterGroup> BlockGroups;
    // Builds the plan from the watch items and the maps, then enables TimerDebug. Operands the
    // maps give no register (an area without base or row, a register outside 0..65535) are
    // left out: never read, never marked.
    void ModbusReg();

    // ---- tick ----
    monitor::PollTimer TimerDebug;
    int32_t VarTableLast = 0;
    std::vector<int32_t> ActiveCells;
    std::vector<int32_t> PreviousActiveCells;
    // One tick. A read that fails its six attempts ends it: the active cells stay those of the
    // previous tick, nothing is written and the page shows the link as lost, however long it
    // lasts (failed reads never end monitoring, but a line that is gone, 30, ends it with its
    // message); a tick whose reads all succeeded passes 0 to
    // ModBusOK and clears the lost state. A tick
    // that starts while another waits returns at once; one whose page was redrawn, or whose
    // monitoring ended, while it waited stops after that read, touching nothing.
    void TimerDebug_Timer();
    bool TrovaFlagAttivi();
    bool TrovaNodiAttivi();
    bool TrovaContBIT_Attivi();
    bool TrovaContattiIF_Attivi();
    bool UpdateBlockValues();
    void ApplyActiveChanges();
    // True from a failed tick to the next complete one.
    bool LinkLost() const { return linkLost_; }

private:
    // How a read of a scan ended.
    enum class TickEnd { Running, LinkLost, Interrupted };
    bool readWords(int32_t reg, bool twoWords, int32_t& value);
    void finishStop();
    // Ends monitoring with stopMessage_ (none when empty) once the caller has returned.
    void stopMonitoring();
    void lockProgram();
    void unlockProgram();
    // One cell whose state changed: its mark and, with highlighting, its picture.
    void markChange(int32_t cell, bool active, bool highlight);
    void unloadAfterTick();
    void emptyPlan();
    void labelCell(int32_t cell, const QString& text, bool moveInLastColumn);
    // One live page pass of the writers: by symbolic name or by code, NT family or 9x.
    void writeLivePage(bool symbols, bool ntFamily);
    void collectCell(int16_t kind, int32_t row, int32_t col);
    void appendCellsOfVariable(const QString& name);

    // One read of MbInputRead, its attempts and their policy.
    bool readInputRegisters(int16_t reg, int16_t Num, int16_t* RegData);
    // An identifier read answered another model: monitoring ends with text 303.
    void stopOnOtherModel();

    monitor::SmrxReader smrxReader_;
    monitor::RegisterReader* reader_ = nullptr;
    // The identifier is read before the first read and then before every hundredth (a second or
    // two at 19200 bit/s), besides every read of register 0 itself.
    plclink::IdentifierWatch identifierWatch_{100};
    int16_t lastReadError_ = 0;
    // Bumped whenever the watch items or the plan are replaced or emptied.
    uint64_t planGeneration_ = 0;
    // Page passes running (a pass that scrolls runs another inside it) and passes finished.
    int passDepth_ = 0;
    uint64_t passesDone_ = 0;
    bool inTick_ = false;
    TickEnd tickEnd_ = TickEnd::Running;
    uint64_t tickGeneration_ = 0;
    bool unloadAfterTick_ = false;
    bool linkLost_ = false;
    bool stopPending_ = false;
    QString stopMessage_;
    // First VarTable entry (1 .. VarTableLast) by address text, built with the plan.
    QHash<QString, int> varIndex_;
    // Form_Load is running: a stop's release waits for its end.
    bool loading_ = false;
    bool releaseAfterLoad_ = false;
    // What the start disabled, so that the end enables that and nothing more.
    QStringList lockedButtons_;
    QStringList lockedMenus_;
    std::vector<QPointer<QAction>> lockedSheetButtons_;
    bool lockedDataTable_ = false;
    bool lockedAddressList_ = false;
};
