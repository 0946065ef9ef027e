// The data-table window's frame: creation, place beside the sheet, the off-line and on-line
// states and the switch between them, the tab click and the table reports.
#include "link/formleggidatiplc.h"

#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/modulo_db.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/commonsmrx.h"
#include "link/link_services.h"
#include "link/link_ui.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/graphicbutton.h"
#include "platform/grid/flexgrid.h"
#include "platform/sstab/sstab.h"
#include "platform/vb/err.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace {

// The main toolbar button that a double click disables before going on-line and that every
// off-line switch enables again at its end.
const QString kDebugButton = QStringLiteral("Debug");

// Clears a flag however the scope ends.
class FlagScope {
public:
    // Sets the flag for the life of the object, and the destructor clears it, so the flag also
    // clears when the scope is left by an exception. Copying is deleted because a copy's
    // destructor would clear the flag while the original still holds it.
    explicit FlagScope(bool& flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// Until Form_Load sets the model's text, the caption reads "Nessun Dispositivo". Grid 0 and button
// 0 are created hidden, so mfgPrinc and cmdEditDatabase each have an element from the start.
FormLeggiDatiPLC::FormLeggiDatiPLC()
{
    setWindowTitle(QStringLiteral("Nessun Dispositivo"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    SSTabPrinc = new sstab::SSTab(this);
    SSTabPrinc->hide();
    connect(SSTabPrinc, &sstab::SSTab::Click, this, &FormLeggiDatiPLC::SSTabPrinc_Click);
    loadGrid(0)->hide();
    loadButton(0)->hide();

    // The refresh timer is created at 200 ms but not started; only a successful SetOnLine starts
    // it.
    TmrRefresh = new QTimer(this);
    TmrRefresh->setInterval(200);
    connect(TmrRefresh, &QTimer::timeout, this, &FormLeggiDatiPLC::TmrRefresh_Timer);

    // The row editor fills and places the frame's other controls.
    frmUserData = new QGroupBox(QStringLiteral("Modifica parametri visualizzazione."), this);
    cmbVisual = new QComboBox(frmUserData);
    cmbVisual->setEditable(false);
    cmdQuitUserDataForm = new QPushButton(frmUserData);
    connect(cmdQuitUserDataForm, &QPushButton::clicked, this, &FormLeggiDatiPLC::cmdQuitUserDataForm_Click);
    // Builds the remaining editor controls inside frmUserData, so the frame, cmbVisual and the
    // quit button must already exist.
    createRowEditor();
    frmUserData->hide();
}

FormLeggiDatiPLC::~FormLeggiDatiPLC() = default;

// Entry 0 (63) is the description column's width in percent of the grid, and entry 2 (17) is the
// number of data rows on a grid page.
void FormLeggiDatiPLC::Form_Initialize()
{
    OfflineFlag = true;
    CurrentTab = 0;
    GridLayout = {63, 0, 17, 0, 0};
    TablesReady = false;
    DisplayModeNames = plclink::DisplayModeNamesFromTexts();
    SSTabPrinc->setTabHeight(250);
}

void FormLeggiDatiPLC::Form_Load()
{
    // LayoutPending makes the Form_Resize below skip the grids' height. With Height at 0, Top is
    // the sheet's bottom: a sheet at Top 1000 with Height 5000 gives Top 6000.
    LayoutPending = true;
    takeDockedWidth();
    Height = 0;
    const plclink::TwipsPlace sheet = plclink::linkUi().sheetPlace();
    Top = sheet.Top + sheet.Height - Height;
    applyPlace();
    Form_Resize();

    cmbVisual->clear();
    // There are sixteen display modes, 0 to 15, taken in order from DisplayModeNames.
    for (int m = 0; m <= 15; ++m)
        cmbVisual->addItem(DisplayModeNames[size_t(m)]);
    setWindowTitle(Variabili_A::LangText(414));
    // TablesReady is set only when InitForm succeeds. On failure the error is logged and box 389
    // shows the error's number; the RefreshHold keeps refresh ticks out of the box's event loop,
    // and then the window goes off-line.
    try {
        InitForm();
        TablesReady = true;
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("FormLeggiDatiPLC.Form_Initialize"), e);
        const RefreshHold hold(*this);
        dialogs::current().MsgBox(Variabili_A::LangText(389) + QLatin1Char(' ') + QString::number(e.number()),
                                  dialogs::vbOKOnly | dialogs::vbCritical, Variabili_A::LangText(390));
        SetOffLine();
    }
}

// Only an on-line window drops its database and switches off-line here. The timer is stopped in
// both cases, and isOpen is cleared after SetOffLine has set it.
void FormLeggiDatiPLC::Form_Unload(int&)
{
    if (!OfflineFlag) {
        dbsOrig.reset();
        SetOffLine();
    }
    TmrRefresh->stop();
    isOpen = false;
}

void FormLeggiDatiPLC::InitForm()
{
    core::ProjectState& project = core::project();
    // Without serial settings there is no detected controller, so the model is cleared and the
    // window stays off-line, without tables.
    if (project.SerialSettings.isEmpty()) {
        project.IdPlc = 0;
        OfflineFlag = true;
    }
    plclink::CommonSMRX().setReplyTimeout(600);
    if (project.IdPlc != 0) {
        InitTabelleDataBase();
        CreaTabStreep();
    }
    if (hasTables())
        SSTabPrinc->setTab(0);
    CurrentTab = 0;
    TablesReady = true;
    try {
        // A grid that cannot be filled here is only logged, with no box.
        EditTableFromDatabase(core::fileIncPath(NomeDatabase), currentTableName());
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("InitForm"), e);
    }
}

void FormLeggiDatiPLC::SetOffLine()
{
    // The open editor is closed first, unless the editor's own controller I/O caused this switch;
    // in that case it must stay open.
    if (!frmUserData->isHidden() && !EditorIoRunning)
        cmdQuitUserDataForm_Click();
    OfflineFlag = true;
    TablesReady = false;
    TmrRefresh->stop();
    // The shared master is closed only if it is already loaded, so going off-line never creates
    // it.
    if (plclink::CommonSMRXLoaded())
        plclink::CommonSMRX().setPortOpen(false);
    InitTabelleDataBase();
    if (core::project().IdPlc != 0) {
        CreaTabStreep();
        const QString table = currentTableName();
        try {
            EditTableFromDatabase(core::fileIncPath(NomeDatabase), table);
        } catch (const vb::Error& e) {
            // Rows of another table or model must not stay on show as if they were this one's.
            C_File::LogFailure(QStringLiteral("SetOffLine"), e);
            emptyCurrentGrid();
            ReportTableError(QString(), Variabili_A::LangText(2240) + QLatin1Char(' ') + table + QStringLiteral(" (")
                                            + NomeDatabase + QLatin1Char(')'));
        }
        // Only the selected grid is shown. Its visible range and RowCache are rebuilt, with one
        // row button per visible row.
        if (hasTables()) {
            SSTabPrinc->setTab(CurrentTab);
            hideGrids();
            mfgPrinc[size_t(CurrentTab)]->show();
            CalcolaEstremi(CurrentTab);
            AggNumcmdEditDatabase();
        }
    }
    plclink::LinkUi& ui = plclink::linkUi();
    ui.setMainToolbarButtonEnabled(QStringLiteral("Desc"), true);
    ui.setSheetToolbarButtonEnabled(QStringLiteral("F13"), true);
    isOpen = true;
    Form_Resize();
    // TablesReady is set only at the end, so tab clicks during the rebuild are ignored. The value
    // column is then emptied, because off-line shows no values.
    TablesReady = true;
    ClearGridValues(CurrentTab);
    ui.setMainToolbarButtonEnabled(kDebugButton, true);
}

void FormLeggiDatiPLC::SetOnLine()
{
    // An open port means a transfer already holds it, and no held slave means no detected
    // controller; in either case nothing changes.
    if (plclink::CommonSMRX().PortOpen() || !plclink::heldSlave())
        return;
    // OfflineFlag is cleared before the build, so a table report inside it (via SetOffLine) sets
    // the flag again, and the check below sees that.
    OfflineFlag = false;
    TablesReady = false;
    TmrRefresh->stop();
    const core::ProjectState& project = core::project();
    if (project.SerialSettings.isEmpty() || project.IdPlc == 0) {
        SetOffLine();
        return;
    }
    try {
        if (hasTables())
            SSTabPrinc->setTab(CurrentTab);
        InitTabelleDataBase();
        CreaTabStreep();
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("SetOnLine"), e);
        SetOffLine();
        return;
    }
    // A table report on the way took the window off-line: it stays so, its port closed.
    if (OfflineFlag)
        return;
    try {
        EditTableFromDatabase(core::fileIncPath(NomeDatabase), currentTableName());
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("SetOnLine"), e);
    }
    if (hasTables()) {
        hideGrids();
        mfgPrinc[size_t(CurrentTab)]->show();
        CalcolaEstremi(int16_t(SSTabPrinc->Tab()));
        AggNumcmdEditDatabase();
    }
    TablesReady = true;

    smrx::SMRX& port = plclink::CommonSMRX();
    // The port is closed before its number and settings change, and reopened with them.
    port.setPortOpen(false);
    port.setCommPort(core::settings().ComPortNumber);
    port.setSettings(project.SerialSettings);
    port.setReplyTimeout(1200);
    port.setPortOpen(true);
    if (port.LastError() != 0) {
        ReportPortError();
        // ReportPortError leaves the window off-line; the port is closed again here.
        plclink::CommonSMRX().setPortOpen(false);
        return;
    }
    // Restarted so that the first tick on-line reads the identifier.
    identifierWatch.restart();
    TmrRefresh->start();
}

void FormLeggiDatiPLC::mfgPrinc_DblClick(int)
{
    const plclink::DetectionResult& found = plclink::detection();
    if (!plclink::heldSlave() || !found.DeviceRunsMainProgram) {
        // Text 667 means the controller answers only in boot software; every other failed case
        // gets 391.
        const bool bootOnly = found.DeviceInBootSoftware && !found.DeviceRunsMainProgram;
        const RefreshHold hold(*this);
        dialogs::current().MsgBox(Variabili_A::LangText(bootOnly ? 667 : 391), dialogs::vbOKOnly);
        return;
    }
    dbsOrig.reset();
    if (OfflineFlag) {
        plclink::linkUi().setMainToolbarButtonEnabled(kDebugButton, false);
        SetOnLine();
    } else {
        SetOffLine();
    }
}

void FormLeggiDatiPLC::setWindowEnabled(bool enabled)
{
    setEnabled(enabled);
}

// A nested call, such as one started by the SetOffLine inside an outer report, returns at once.
// The outer call shows the one box and drops the shared master after its flag has cleared.
void FormLeggiDatiPLC::ReportTableError(const QString& titleSuffix, const QString& message)
{
    if (ReportingTableError)
        return;
    {
        const FlagScope reporting(ReportingTableError);
        const RefreshHold hold(*this);
        // The box's own event loop must not run a refresh tick.
        TmrRefresh->stop();
        const QString text = message.isEmpty() ? Variabili_A::LangText(400) : message;
        dialogs::current().MsgBox(text, dialogs::vbOKOnly, Variabili_A::LangText(399) + titleSuffix);
        SetOffLine();
    }
    plclink::UnloadCommonSMRX();
}

void FormLeggiDatiPLC::ClearGridValues(int16_t index)
{
    // An index outside the grids, or a grid without a value column, leaves everything unchanged.
    // Otherwise column 1 is emptied in every row.
    if (index < 0 || size_t(index) >= mfgPrinc.size())
        return;
    grid::FlexGrid* g = mfgPrinc[size_t(index)];
    if (g->Cols() < 2)
        return;
    for (int r = 0; r < g->Rows(); ++r)
        g->setTextMatrix(r, 1, QString());
}

void FormLeggiDatiPLC::emptyCurrentGrid()
{
    // The grid is cut to one row, and every row button is hidden.
    if (size_t(CurrentTab) < mfgPrinc.size())
        mfgPrinc[size_t(CurrentTab)]->setRows(1);
    for (forms::GraphicButton* b : cmdEditDatabase)
        b->hide();
}

void FormLeggiDatiPLC::SSTabPrinc_Click(int PreviousTab)
{
    // Clicks are ignored while the tables are not ready, since the builds set the tab themselves.
    if (!TablesReady)
        return;
    ClearGridValues(int16_t(PreviousTab));
    hideGrids();
    CurrentTab = int16_t(SSTabPrinc->Tab());
    // A tab without a grid leaves every grid hidden.
    if (size_t(CurrentTab) >= mfgPrinc.size())
        return;
    mfgPrinc[size_t(CurrentTab)]->show();
    const QString table = currentTableName();
    try {
        EditTableFromDatabase(core::fileIncPath(NomeDatabase), table);
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("SSTabPrinc_Click"), e);
        emptyCurrentGrid();
        ReportTableError(QString(), Variabili_A::LangText(2240) + QLatin1Char(' ') + table + QStringLiteral(" (") + NomeDatabase
                                        + QLatin1Char(')'));
        return;
    }
    CalcolaEstremi(CurrentTab);
    AggNumcmdEditDatabase();
    ClearGridValues(CurrentTab);
    // Tells the next refresh that the grid changed.
    TabChanged = true;
    // The refresh keeps its state: running on-line, stopped off-line.
}

// ---------------------------------------------------------------------------------------------
// Place

void FormLeggiDatiPLC::takeDockedWidth()
{
    const plclink::LinkUi& ui = plclink::linkUi();
    const plclink::TwipsPlace sheet = ui.sheetPlace();
    // For example, an inner width of 12000 and a sheet at Left 0 with Width 8000 give Width 4000
    // and Left 8000.
    Width = ui.mainInnerWidth() - sheet.Width - sheet.Left;
    Left = sheet.Left + sheet.Width;
}

void FormLeggiDatiPLC::Form_Resize()
{
    // While LayoutPending holds, only the project tree is resized. Otherwise the height is grid
    // 0's bottom plus the frame's extra height and two borders, converted from pixels: a frame 20
    // px taller with borders of 2 px adds 24 px.
    if (!LayoutPending && !mfgPrinc.empty()) {
        const grid::FlexGrid* first = mfgPrinc[0];
        // The frame's own height: the border the window draws and what its MDI frame adds.
        const QWidget* outer = frame();
        const int decorations = outer != this ? qMax(0, outer->height() - height()) : 0;
        Height = first->Top() + first->Height() + forms::screenTwips(decorations + 2 * frameWidth());
        const plclink::TwipsPlace sheet = plclink::linkUi().sheetPlace();
        Top = sheet.Top + sheet.Height - Height;
        applyPlace();
    }
    plclink::linkUi().resizeProjectTree();
}

void FormLeggiDatiPLC::Dock()
{
    takeDockedWidth();
    const plclink::TwipsPlace sheet = plclink::linkUi().sheetPlace();
    Top = sheet.Top + sheet.Height - Height;
    applyPlace();
    plclink::linkUi().resizeProjectTree();
}

void FormLeggiDatiPLC::applyPlace()
{
    QWidget* outer = frame();
    if (outer == this)
        return;
    // placing_ makes eventFilter ignore the Resize and Move events that this setGeometry sends, so
    // they are not taken for a user move. Negative sizes are clamped to 0.
    placing_ = true;
    outer->setGeometry(forms::pixelRect(Left, Top, qMax(0, Width), qMax(0, Height)));
    placing_ = false;
}

QWidget* FormLeggiDatiPLC::frame()
{
    QWidget* parent = parentWidget();
    // The window counts as framed only when its parent is an MDI sub-window.
    return qobject_cast<QMdiSubWindow*>(parent) ? parent : this;
}

bool FormLeggiDatiPLC::event(QEvent* event)
{
    // On reparenting, the filter moves from the old frame to the new one. The QPointer reads null
    // once a watched frame is destroyed.
    if (event->type() == QEvent::ParentChange) {
        if (watchedFrame_)
            watchedFrame_->removeEventFilter(this);
        watchedFrame_ = frame() != this ? frame() : nullptr;
        if (watchedFrame_)
            watchedFrame_->installEventFilter(this);
    }
    return forms::Form<FormLeggiDatiPLC, QFrame>::event(event);
}

bool FormLeggiDatiPLC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedFrame_ && !placing_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        // Moved from outside: the place is where the frame is now, and the tree ends above it.
        forms::takeChangedEdges(watchedFrame_->geometry(), Left, Top, Width, Height);
        plclink::linkUi().resizeProjectTree();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The loop matches only the grids in mfgPrinc; returning true consumes the key.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (size_t i = 0; i < mfgPrinc.size(); ++i) {
                if (watched == mfgPrinc[i]) {
                    // The keyboard's way to the double click.
                    mfgPrinc_DblClick(int(i));
                    return true;
                }
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}
