#pragma once
// The data-table window: one tab and one grid per user-data table of the project's controller
// model, the row buttons beside the visible rows, and the visible range with its row cache that
// the live refresh fills. Docked right of the sheet along its bottom edge. Off-line it shows the
// tables' rows; on-line it holds the shared Modbus port open and its timer reads the controller.
// Its single-register access serves the RUN, STOP and clock commands and the value editor.
#include "link/displayformats.h"
#include "link/link_services.h"
#include "platform/comm/linkfailure.h"
#include "platform/forms/form.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
namespace dao { class Database; }
namespace forms { class GraphicButton; }
namespace grid { class FlexGrid; }
namespace sstab { class SSTab; }
namespace smrx { class SMRX; }

class FormLeggiDatiPLC : public forms::Form<FormLeggiDatiPLC, QFrame> {
    Q_OBJECT
public:
    FormLeggiDatiPLC();
    ~FormLeggiDatiPLC() override;

    // Creation: off-line, the display-mode names, then (on load) the place beside the sheet,
    // the caption and the tables. A failure while building them is reported (text 389).
    void Form_Initialize() override;
    void Form_Load() override;
    // On-line: the database closed and the window off-line; then the refresh stops for good.
    void Form_Unload(int& Cancel) override;

    // Stops polling, closes the shared port and marks the window off-line, then builds the
    // tables of the project's model again and shows the selected one. The user-data table that
    // cannot be opened is reported once, and its grid is left empty.
    void SetOffLine();
    // Nothing without a detected controller or while the shared port is open. Builds the
    // tables, opens the shared port (reply time-out 1200 ms) and starts the refresh; a port
    // that cannot be used is reported (text 401) and leaves the window off-line.
    void SetOnLine();
    // Builds the tab strip and grids of the project's model; the refresh stays stopped.
    void InitForm();
    // A double click on a grid (or Enter on it) toggles on-line and off-line; without a running
    // controller of the project's model it says why (text 391, or 667 for boot software only).
    void mfgPrinc_DblClick(int Index);
    // The monitor disables the window as a whole while it runs and enables it at its end.
    void setWindowEnabled(bool enabled);

    // --- Register access through the shared Modbus master ---
    // Register numbers outside 0..65535 are never sent (the calls fail or do nothing).

    // Reads Num registers from WordAdd at the detected slave into RegData (resized to Num + 1
    // elements, cleared): up to six tries, the port closed and reopened after each of the first
    // five failures; a line gone ends the tries at once. No message: the caller reports (the
    // cause is comm::exchange's).
    bool MbRead(int32_t WordAdd, int16_t Num, std::vector<int16_t>& RegData);
    // One register of slave AddSlave into RetWord (untouched on failure). A closed port is
    // opened for the request (reply time-out 600 ms) and closed again.
    bool ReadWordmbs(int32_t AddWord, int32_t AddSlave, int16_t& RetWord);
    // Writes DatoTx (-32768 to 65535, as its 16-bit pattern) to one register; nothing without
    // serial settings. True when the controller acknowledged the write.
    bool WriteWordModBus(int32_t DatoTx, int32_t AddWord, int32_t AddSlave);
    // Reads the identifier of the controller at slave: a command that writes, and the row editor
    // before it reads or writes, asks it first, as another controller may have been put behind
    // the port since the detection. Other lets the held controller go, so that the next command
    // detects afresh.
    enum class ModelThere { Project, Other, NotRead };
    ModelThere ReadModelThere(int32_t slave);
    // The port cannot be used: text 401, then off-line.
    void ReportPortError();
    // The master's result (smrx::ResultCode) of the last single-register request; ErrBadArgument
    // for one refused before anything went out.
    int16_t LastRequestResult = 0;

    // Keeps refresh ticks out for as long as it lives.
    class RefreshHold {
    public:
        explicit RefreshHold(FormLeggiDatiPLC& w)
            : holds_(w.refreshHolds_)
        {
            ++holds_;
        }
        ~RefreshHold() { --holds_; }
        RefreshHold(const RefreshHold&) = delete;
        RefreshHold& operator=(const RefreshHold&) = delete;

    private:
        int& holds_;
    };

    // One command of single-register requests (RUN, STOP, the clock, a value written or read):
    // once the port opened for one of them, a port that does not open for a later one went
    // away in the middle of the command. That is a lost line (comm::exchange), not a port that
    // cannot be used, and the command reports it. Its writes are recorded in its scope: a
    // failure an earlier command left, or its writes, are not this one's.
    class OneCommand {
    public:
        explicit OneCommand(FormLeggiDatiPLC& w)
            : w_(w)
            , hold_(w)
        {
            if (w_.commandDepth_++ == 0)
                w_.commandHadPort_ = false;
        }
        ~OneCommand() { --w_.commandDepth_; }
        OneCommand(const OneCommand&) = delete;
        OneCommand& operator=(const OneCommand&) = delete;

    private:
        comm::CommandScope scope_;
        FormLeggiDatiPLC& w_;
        // No refresh runs inside the command, its boxes included: it would meet the command's
        // port and tell the command's failure again as its own.
        RefreshHold hold_;
    };
    // The PC's clock into the seven clock registers of the project's model at slave ID_Plc,
    // one reading of the clock for all of them; nothing without a detected controller or for a
    // model without a clock. Stops at the first write not acknowledged and answers false;
    // written, when given, counts the registers acknowledged of clockRegisters.
    bool SinkOrologioPLC(int32_t ID_Plc, int* written = nullptr);
    static constexpr int clockRegisters = 7;

    // The refresh, every 200 ms while on-line: reads the registers of the visible rows of the
    // selected grid and shows their texts. A tick that comes while another tick, a single-register
    // request or a box of this window is under way, or while any request is in flight on the
    // shared port, does nothing: the nested event loops of boxes and waits keep the timer firing.
    QTimer* TmrRefresh = nullptr;
    void TmrRefresh_Timer();
    // A register read of the refresh failed: the value column emptied, the timer stopped, then
    // the table report (text 400, or the lost line's text) takes the window off-line and drops
    // the shared master.
    void StopRefreshOnError();
    // Runs before each register request of the refresh (tests reach into a tick with it).
    std::function<void()> refreshReadHook;
    // The refresh reads the identifier on its first tick on line and then on every tenth (about
    // every two seconds), besides every block that holds register 0.
    plclink::IdentifierWatch identifierWatch{10};
    // An identifier read of the refresh answered another model: off line, with one box (303).
    void StopRefreshOnOtherModel();

    bool RefreshHeld() const { return refreshHolds_ > 0; }

    // The row editor's frame, hidden until a row button opens it, and the controls the frame
    // fills at creation.
    QGroupBox* frmUserData = nullptr;
    QComboBox* cmbVisual = nullptr;
    QPushButton* cmdQuitUserDataForm = nullptr;
    // Saves the open row and closes the editor; a row that cannot be saved (text 376) keeps
    // the editor open.
    void cmdQuitUserDataForm_Click();

    // --- The row editor (frmuserdata.cpp) ---
    QLabel* lblTitolo = nullptr;
    QLabel* lblDescr = nullptr;
    QLineEdit* txtDescr = nullptr;
    QLabel* lblVisual = nullptr;
    QLabel* lblIndirizzo = nullptr;
    QLineEdit* txtIdWord = nullptr;
    QPushButton* cmdCopia = nullptr;
    QPushButton* cmdEliminaRecord = nullptr;
    QGroupBox* frmWriteDato = nullptr;
    QLineEdit* txtbox1 = nullptr;
    QPushButton* cmdWriteDato = nullptr;
    int16_t EditRow = 0;
    QString EditRowMode;
    // What the boxes showed when the editor opened: closing writes only the fields the user
    // changed, so a row whose mode the list lacks, or whose description is longer than the box
    // takes, keeps its stored value.
    int EditRowModeListed = -1;
    QString EditRowDescription;
    QString EditRowRegisterText;
    bool RecordDeleted = false;
    bool EditorWasOffline = true;
    // The editor reads or writes the controller: a nested off-line switch leaves it open.
    bool EditorIoRunning = false;
    // Port reports shown so far, so one exchange of several requests reports once.
    int PortReports = 0;
    // Opens the editor on grid row FirstVisibleRow + Index (text 375 when no row has it).
    void cmdEditDatabase_MouseDown(int Index);
    void cmdEliminaRecord_Click();
    void cmdCopia_Click();
    void cmbVisual_Validate();
    void txtDescr_Change();
    void cmdWriteDato_Click();
    // Reads (readFlag -1) the register's value as text in a display mode, or checks valueText
    // and writes it; refused texts show their message and write nothing.
    QString ReadWriteDato(const QString& mode, int32_t reg, int16_t readFlag, const QString& valueText);

    // True while the window does not poll the controller.
    bool OfflineFlag = true;
    // File name (no folder) of the user-data database of the model the window shows, in the
    // FileInc folder; "" when there is none.
    QString NomeDatabase;
    // var.mdb while the table list is read, the user-data database from the first grid fill on.
    std::unique_ptr<dao::Database> dbsOrig;
    // True while the window is shown.
    bool isOpen = false;

    // Place and size in the main window, in twips.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    // Once the grids are built the window is as high as they need, its bottom level with the
    // sheet's; then the project tree ends above it again.
    void Form_Resize();
    // The sheet or the main window changed: the window docks beside the sheet again, keeping
    // its height.
    void Dock();

    // --- The user-data tables and their grids ---

    // Reads the tables of the project's model from TabellaGenerale: caption, NomeDatabase,
    // TableNames, TabCaptions, LastTab. A list that cannot be read is reported (once while a
    // report is under way) and leaves the window without tables.
    void InitTabelleDataBase();
    // One tab and one grid per table; CurrentTab kept within the tables. A model without
    // tables hides the strip and every grid.
    void CreaTabStreep();
    // Fills grid CurrentTab with the descriptions of table `table` of database `file` (a full
    // path) in the order of their row numbers, and places the row buttons. A database or table
    // that cannot be opened raises, leaving the grid as it was.
    void EditTableFromDatabase(const QString& file, const QString& table);
    // The visible range of grid `grid` and a fresh RowCache for it.
    void CalcolaEstremi(int16_t grid);
    // One row button per visible row.
    void AggNumcmdEditDatabase();
    void mfgPrinc_GotFocus(int Index);
    void mfgPrinc_Scroll(int Index);

    // The controls: the tab strip, one grid per table (element 0 exists from the start, grids
    // are never unloaded) and the row buttons (button j beside grid row FirstVisibleRow + j).
    sstab::SSTab* SSTabPrinc = nullptr;
    std::vector<grid::FlexGrid*> mfgPrinc;
    std::vector<forms::GraphicButton*> cmdEditDatabase;

    QStringList TableNames;
    QStringList TabCaptions;
    int16_t LastTab = 0;
    int16_t CurrentTab = 0;
    // 0: width of the description column in percent of the grid; 2: data rows of a grid page.
    std::array<int16_t, 5> GridLayout = {63, 0, 17, 0, 0};
    int16_t FirstVisibleRow = 0;
    int16_t LastVisibleRow = 0;

    // One visible row of the selected grid, as the refresh reads and shows it.
    struct RowCacheSlot {
        int32_t IndiceOrdinamento = 0;
        QString Descrizione;
        int32_t IDWord = 0;
        QString TabellaAll;
        QString Formattazione;
        float FattoreConversione = 0;
        int16_t MascheraBit = 0;
        QString Visualizzazione;
        QString Bit_Cifra;
        int16_t AbilitaModifica = 0;
        int16_t Value = 0;
        QString Text;
    };
    // Slot k for grid row FirstVisibleRow + k, one more for the row after the last visible.
    std::vector<RowCacheSlot> RowCache;

    // The names of the display modes in the current language.
    plclink::DisplayModeNameTable DisplayModeNames;

    // --- The frame as far as the tables need it ---

    // The grids wait for their first build before the window takes their height.
    bool LayoutPending = true;
    // The tables are built: a tab click switches grids.
    bool TablesReady = false;
    // The selected tab changed since the last refresh.
    bool TabChanged = false;
    // A table report is under way: the off-line switch it starts reports nothing again.
    bool ReportingTableError = false;

    // Shows a table failure (title text 399 and the suffix, the message or text 400), goes
    // off-line and drops the shared Modbus master.
    void ReportTableError(const QString& titleSuffix, const QString& message);
    // Empties the value column of grid index.
    void ClearGridValues(int16_t index);
    // The tab strip's selection changed: the grid of the new tab replaces the old one.
    void SSTabPrinc_Click(int PreviousTab);

    // The window's caption: the model's description.
    QString Caption() const { return windowTitle(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int refreshHolds_ = 0;
    int commandDepth_ = 0;
    bool commandHadPort_ = false;
    // The port for one single-register request, opened here when closed (openedHere). False,
    // with the port closed, when it cannot be used: reported as text 401 unless it went away in
    // the middle of a command.
    bool portForOneRequest(smrx::SMRX& port, bool& openedHere);
    // A value write of total registers failed: why, and what the command's record holds, in the
    // interface's language (the port's own report aside).
    void reportWriteFailure(int total);
    // The tick's texts of the visible rows (the registers already read into RowCache).
    void buildRefreshTexts();
    // The row editor's controls inside frmUserData, and their places each time it opens.
    void createRowEditor();
    void placeRowEditor();
    // The editor's value box filled from the controller, with the port reports of the read.
    void readEditorValue();
    // The MDI frame the main window put the window in; the window itself when it has none.
    QWidget* frame();
    QPointer<QWidget> watchedFrame_;
    // The window's place given to its frame; without one the window keeps its own size.
    void applyPlace();
    bool placing_ = false;
    // The Load rule: beside the sheet, across to the main window's right edge.
    void takeDockedWidth();
    // Grid CurrentTab without rows and row buttons: its table could not be opened.
    void emptyCurrentGrid();
    grid::FlexGrid* loadGrid(size_t index);
    forms::GraphicButton* loadButton(size_t index);
    void hideGrids();
    // The model has a user-data database and lists tables in it.
    bool hasTables() const { return !NomeDatabase.isEmpty() && !TableNames.isEmpty(); }
    // The table of the selected tab, "" when the model has none.
    QString currentTableName() const;
};
