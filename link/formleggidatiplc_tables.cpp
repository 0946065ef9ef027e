// The user-data tables of the data-table window: the table list of the model, the tab strip,
// the grids, their filling and the row buttons of the visible rows.
#include "link/formleggidatiplc.h"

#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/modulo_db.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/graphicbutton.h"
#include "platform/grid/flexgrid.h"
#include "platform/sstab/sstab.h"
#include "platform/vb/err.h"
#include "platform/vb/numeric.h"

#include <QApplication>
#include <QPixmap>

namespace {

// Loads the current model's list of user-data tables, then builds one tab and one grid per table,
// fills a grid's description column from its table, and places row buttons beside the visible
// rows. InitTabelleDataBase must run first: it sets TableNames, TabCaptions, LastTab and
// NomeDatabase, which CreaTabStreep reads to size the strip and create the grids.
// EditTableFromDatabase fills the current grid and keeps its database in dbsOrig for the refresh.
// On focus and scroll, CalcolaEstremi and AggNumcmdEditDatabase recompute the visible range,
// RowCache and the shown buttons. Grids and buttons are created on demand into mfgPrinc and
// cmdEditDatabase.
const QString kSource = QStringLiteral("FormLeggiDatiPLC");

// The hourglass while a grid fills, given back however the fill ends.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// A null field, or one whose value does not convert to an integer, never matches. A text "7"
// matches the id 7.
bool equalsId(const QVariant& field, int32_t id)
{
    bool ok = false;
    const qlonglong value = field.toLongLong(&ok);
    return !field.isNull() && ok && value == id;
}

// A field counts as empty when it is null or its text is empty.
bool emptyField(const QVariant& field)
{
    return field.isNull() || field.toString().isEmpty();
}

} // namespace

// Grows mfgPrinc up to index. Each new grid's position is captured in its handlers, so its focus,
// scroll and double-click events report which grid they came from.
grid::FlexGrid* FormLeggiDatiPLC::loadGrid(size_t index)
{
    while (mfgPrinc.size() <= index) {
        const int i = int(mfgPrinc.size());
        auto* g = new grid::FlexGrid(this);
        g->setCols(2);
        connect(g, &grid::FlexGrid::GotFocus, this, [this, i] { mfgPrinc_GotFocus(i); });
        connect(g, &grid::FlexGrid::Scroll, this, [this, i] { mfgPrinc_Scroll(i); });
        connect(g, &grid::FlexGrid::DblClick, this, [this, i] { mfgPrinc_DblClick(i); });
        g->installEventFilter(this);
        mfgPrinc.push_back(g);
    }
    return mfgPrinc[index];
}

// Grows cmdEditDatabase up to index. Each button's press passes its position, which is also its
// row offset from the first visible row.
forms::GraphicButton* FormLeggiDatiPLC::loadButton(size_t index)
{
    while (cmdEditDatabase.size() <= index) {
        auto* b = new forms::GraphicButton(this);
        b->setAccessibleName(QStringLiteral("cmdEditDatabase(%1)").arg(cmdEditDatabase.size()));
        const int j = int(cmdEditDatabase.size());
        connect(b, &QAbstractButton::pressed, this, [this, j] { cmdEditDatabase_MouseDown(j); });
        cmdEditDatabase.push_back(b);
    }
    return cmdEditDatabase[index];
}

void FormLeggiDatiPLC::hideGrids()
{
    for (grid::FlexGrid* g : mfgPrinc)
        g->hide();
}

// A CurrentTab outside the list gives an empty name rather than an out-of-range read.
QString FormLeggiDatiPLC::currentTableName() const
{
    return CurrentTab >= 0 && CurrentTab < TableNames.size() ? TableNames[CurrentTab] : QString();
}

void FormLeggiDatiPLC::InitTabelleDataBase()
{
    SSTabPrinc->setEnabled(false);
    TableNames.clear();
    TabCaptions.clear();
    const int32_t idPlc = core::project().IdPlc;
    if (idPlc == 0) {
        // No controller type yet (the main window's start): no list to read, nothing failed.
        NomeDatabase.clear();
        LastTab = 0;
        return;
    }
    std::unique_ptr<dao::Recordset> general;
    try {
        dbsOrig = dao::Database::Open(C_File::VarDatabasePath(), true);
        general = dbsOrig->OpenTable(QStringLiteral("TabellaGenerale"));
        std::unique_ptr<dao::Recordset> supported = dbsOrig->OpenTable(QStringLiteral("PLC_Supportati"));
        // An empty model list is raised like any other failure, so the catch below logs it, clears
        // the database name and reports it.
        if (supported->EOF())
            vb::raise(vb::ErrNoCurrentRecord, kSource, QStringLiteral("PLC_Supportati has no rows."));
        setWindowTitle(Variabili_A::LangText(392));
        for (; !supported->EOF(); supported->MoveNext()) {
            if (equalsId(supported->Field(QStringLiteral("IDPLC")), idPlc)) {
                setWindowTitle(supported->Field(QStringLiteral("DescrizionePLC")).toString());
                break;
            }
        }
        // Finds the TabellaGenerale row whose ID is the project's model; its columns describe the
        // model's tables.
        while (!general->EOF() && !equalsId(general->Field(QStringLiteral("ID")), idPlc))
            general->MoveNext();
        if (general->EOF())
            vb::raise(vb::ErrNoCurrentRecord, kSource, QStringLiteral("TabellaGenerale has no row for the model %1.").arg(idPlc));
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("InitTabelleDataBase"), e);
        NomeDatabase.clear();
        LastTab = 0;
        ReportTableError(Variabili_A::LangText(393), Variabili_A::LangText(394));
        return;
    }

    // From here an unreadable field counts as empty.
    QString device;
    QString stem;
    try {
        device = general->Field(QStringLiteral("Dispositivo")).toString();
        stem = general->Field(QStringLiteral("Database")).toString();
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("InitTabelleDataBase"), e);
    }
    // A stem that is not a plain file name would name a file elsewhere: no database.
    NomeDatabase = core::isPlainFileName(stem) ? stem + ModuloFS::DatabaseLanguageSuffix() + QStringLiteral(".mdb") : QString();
    LastTab = 0;
    if (device.isEmpty()) {
        NomeDatabase.clear();
        return;
    }
    const int fields = general->FieldCount();
    // Columns from index 3 come in pairs: the table name, then its caption. With 8 fields, i is 3,
    // 5 and 7, and the last pair has an empty caption because column 8 does not exist. The first
    // empty name ends the list.
    for (int i = 3; i < fields; i += 2) {
        QVariant name;
        try {
            name = general->Field(i);
        } catch (const vb::Error& e) {
            C_File::LogFailure(QStringLiteral("InitTabelleDataBase"), e);
            break;
        }
        if (emptyField(name))
            break;
        QString caption;
        if (i + 1 < fields) {
            try {
                caption = general->Field(i + 1).toString();
            } catch (const vb::Error& e) {
                C_File::LogFailure(QStringLiteral("InitTabelleDataBase"), e);
            }
        }
        TableNames << name.toString();
        TabCaptions << caption;
    }
    // LastTab is the index of the last table, and 0 when the list is empty.
    LastTab = int16_t(qMax<qsizetype>(0, TableNames.size() - 1));
}

void FormLeggiDatiPLC::CreaTabStreep()
{
    if (core::project().IdPlc == 0)
        return;
    try {
        if (!hasTables()) {
            // Nothing to show: no strip, no grid, no row button.
            SSTabPrinc->hide();
            hideGrids();
            for (forms::GraphicButton* b : cmdEditDatabase)
                b->hide();
            CurrentTab = 0;
            LayoutPending = false;
            return;
        }
        SSTabPrinc->show();
        const int tables = LastTab + 1;
        SSTabPrinc->setTabs(tables);
        // Fewer than 5 tables all sit on one row; from 5 on, the strip holds 6 per row, so 9
        // tables take two rows.
        SSTabPrinc->setTabsPerRow(tables < 5 ? tables : 6);
        SSTabPrinc->Move(10, 20, forms::screenTwips(width()) - 100, SSTabPrinc->TabHeight() * SSTabPrinc->Rows() + 10);
        for (int i = 0; i <= LastTab; ++i) {
            grid::FlexGrid* g = loadGrid(size_t(i));
            SSTabPrinc->setTab(i);
            SSTabPrinc->setCaption(TabCaptions[i]);
            g->show();
            g->setCols(2);
            const int32_t width = SSTabPrinc->Width() - 100;
            // Sizes the grid to show GridLayout[2] rows, at the heading's height less 4 each,
            // below the tab rows.
            g->Move(0, SSTabPrinc->TabHeight() * SSTabPrinc->Rows() + 15, width, (g->RowHeight(0) - 4) * GridLayout[2]);
            // GridLayout[0] is a percentage of the width: width 5000 at 30 gives a description
            // column of 1500 and a value column of 5000 - 1500 - 50 = 3450.
            const int32_t description = int32_t(vb::RoundHalfEven(width / 100.0 * GridLayout[0]));
            g->setColWidth(0, description);
            g->setColWidth(1, width - description - 50);
        }
        // Keeps the selected tab within a list that may have shrunk.
        if (CurrentTab > LastTab)
            CurrentTab = LastTab;
        SSTabPrinc->setTab(CurrentTab);
        LayoutPending = false;
    } catch (const vb::Error& e) {
        const RefreshHold hold(*this);
        dialogs::current().MsgBox(Variabili_A::LangText(395) + QLatin1Char(' ') + QString::number(e.number()) + Variabili_A::LangText(396),
                                  dialogs::vbOKOnly | dialogs::vbCritical, Variabili_A::LangText(390));
    }
}

void FormLeggiDatiPLC::EditTableFromDatabase(const QString& file, const QString& table)
{
    BusyPointer busy;
    if (!hasTables() || size_t(CurrentTab) >= mfgPrinc.size())
        return;
    // Table names come from the database: only a plain name reaches a query.
    if (!dao::IsPlainTableName(table))
        vb::raise(dao::ErrTableNotFound, kSource, QStringLiteral("\"%1\" is not a table name.").arg(table));
    // A bad file or table raises out of this method before dbsOrig is replaced, so the refresh
    // keeps the database it had.
    std::unique_ptr<dao::Database> db = dao::Database::Open(file);
    std::unique_ptr<dao::Recordset> rs = db->OpenTable(table);
    dbsOrig = std::move(db);

    grid::FlexGrid* g = mfgPrinc[size_t(CurrentTab)];
    int n = 0;
    try {
        // Counts the records to size the grid: n data rows plus the heading row.
        for (; !rs->EOF(); rs->MoveNext())
            ++n;
        g->setRows(n + 1);
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("EditTableFromDatabase"), e);
    }

    // Row buttons: one per row of a grid page.
    while (cmdEditDatabase.size() > 1) {
        delete cmdEditDatabase.back();
        cmdEditDatabase.pop_back();
    }
    // The first button shows only when the grid has at least one data row.
    cmdEditDatabase[0]->setVisible(g->Rows() > 1);
    // One button for each row of a page, but no more buttons than there are records.
    const int buttons = qMin<int>(GridLayout[2], n);
    if (buttons > 0) {
        const QPixmap picture(core::fileIncPath(QStringLiteral("freccia.bmp")));
        const QPixmap down(core::fileIncPath(QStringLiteral("freccia_inv.bmp")));
        const int32_t side = g->RowHeight(1) - 50;
        const int32_t frame = forms::screenTwips(g->frameWidth());
        for (int j = 0; j < buttons; ++j) {
            forms::GraphicButton* b = loadButton(size_t(j));
            b->setPicture(picture);
            b->setDownPicture(down);
            // Centred on data row j + 1 as the grid draws it: a fixed step of the heading's
            // height less 25 drifts off the rows, and a button would open the row below it.
            const int32_t rowTop = g->Top() + frame + g->RowHeight(0) + g->RowHeight(1) * j;
            // Puts the button's right edge 25 past the end of the description column, inside the
            // value column.
            b->Move(g->Left() + g->ColWidth(0) - side + 25, rowTop + (g->RowHeight(1) - side) / 2, side, side);
            b->show();
            b->raise();
        }
    }

    // Rows in the order of their numbers; the first missing number ends the filling.
    try {
        for (int k = 1; k < g->Rows(); ++k) {
            // Each row scans the table from its start for its number, so rows can be stored in any
            // order.
            rs->MoveFirst();
            while (!rs->EOF() && !equalsId(rs->Field(QStringLiteral("IndiceOrdinamento")), k))
                rs->MoveNext();
            if (rs->EOF())
                break;
            g->setTextMatrix(k, 0, rs->Field(QStringLiteral("Descrizione")).toString());
        }
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("EditTableFromDatabase"), e);
    }

    SSTabPrinc->setEnabled(true);
    SSTabPrinc->show();
}

// Sets the visible range from the grid's top row, capped by the page size and the grid's last row.
// With TopRow 3, a page of 10 and 8 rows, rows 3 to 7 are visible and RowCache gets 6 slots. The
// extra slot holds the row after the last one shown, which the refresh reads and buildRefreshTexts
// uses as the neighbour value of the last row.
void FormLeggiDatiPLC::CalcolaEstremi(int16_t grid)
{
    if (grid < 0 || size_t(grid) >= mfgPrinc.size())
        return;
    const grid::FlexGrid* g = mfgPrinc[size_t(grid)];
    FirstVisibleRow = int16_t(g->TopRow());
    const int last = g->Rows() - 1;
    LastVisibleRow = int16_t(FirstVisibleRow + GridLayout[2] - 1 < last ? FirstVisibleRow + GridLayout[2] - 1 : last);
    // When no data row is visible, RowCache keeps its contents, and the refresh returns because
    // LastVisibleRow is below FirstVisibleRow.
    if (LastVisibleRow >= FirstVisibleRow)
        RowCache.assign(size_t(LastVisibleRow - FirstVisibleRow + 2), RowCacheSlot{});
}

// Shows one button for each visible row, as far as loaded buttons go. A hidden strip leaves the
// buttons as they are.
void FormLeggiDatiPLC::AggNumcmdEditDatabase()
{
    if (!SSTabPrinc->Visible())
        return;
    for (forms::GraphicButton* b : cmdEditDatabase)
        b->hide();
    for (int j = 0; j <= LastVisibleRow - FirstVisibleRow && size_t(j) < cmdEditDatabase.size(); ++j)
        cmdEditDatabase[size_t(j)]->show();
}

void FormLeggiDatiPLC::mfgPrinc_GotFocus(int Index)
{
    CalcolaEstremi(int16_t(Index));
    AggNumcmdEditDatabase();
}

// A scroll changes the top row, so the range and buttons are measured again before the grid
// repaints.
void FormLeggiDatiPLC::mfgPrinc_Scroll(int Index)
{
    CalcolaEstremi(int16_t(Index));
    AggNumcmdEditDatabase();
    if (Index >= 0 && size_t(Index) < mfgPrinc.size())
        mfgPrinc[size_t(Index)]->Refresh();
}
