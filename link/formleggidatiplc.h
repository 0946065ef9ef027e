#pragma once
// The data-table window: one tab and one grid per user-data table of the project's controller
// model, the row buttons beside the visible rows, and the visible range with its row cache that
// the live refresh fills. Its place beside the sheet and its off-line switch serve the main
// window.
#include "link/displayformats.h"
#include "platform/forms/form.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace dao { class Database; }
namespace forms { class GraphicButton; }
namespace grid { class FlexGrid; }
namespace sstab { class SSTab; }

class FormLeggiDatiPLC : public forms::Form<FormLeggiDatiPLC, QFrame> {
    Q_OBJECT
public:
    FormLeggiDatiPLC();
    ~FormLeggiDatiPLC() override;

    void Form_Initialize() override;

    // Stops polling and marks the window off-line, then builds the tables of the project's
    // model again and shows the selected one.
    void SetOffLine();
    // Until the window polls: on-line only after a detection that found a controller.
    void SetOnLine();

    // True while the window does not poll the controller.
    bool OfflineFlag = true;
    // File name (no folder) of the user-data database of the model the window shows, in the
    // FileInc folder; "" when there is none.
    QString NomeDatabase;
    // var.mdb while the table list is read, the user-data database from the first grid fill on.
    std::unique_ptr<dao::Database> dbsOrig;
    // True while the window is shown.
    bool isOpen = false;

    // Place and height in the main window, in twips.
    int32_t Top = 0;
    int32_t Height = 0;
    // The window's place or size changed: the project tree ends above it again.
    void Form_Resize();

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
    // A table report is on the screen: the off-line switch it starts reports nothing again.
    bool ReportingTableError = false;

    // Shows a table failure (title text 399 and the suffix, the message or text 400) and goes
    // off-line.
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
    // The MDI frame the main window put the window in; the window itself when it has none.
    QWidget* frame();
    QPointer<QWidget> watchedFrame_;
    grid::FlexGrid* loadGrid(size_t index);
    forms::GraphicButton* loadButton(size_t index);
    void hideGrids();
    // The model has a user-data database and lists tables in it.
    bool hasTables() const { return !NomeDatabase.isEmpty() && !TableNames.isEmpty(); }
    // The table of the selected tab, "" when the model has none.
    QString currentTableName() const;
};
