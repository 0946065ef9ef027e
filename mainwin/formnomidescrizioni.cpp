/*
 * Shows the shared variable table as an editable grid and keeps the two in step. CmdUpdate_Click
 * rebuilds the table through Modulo_SchedaVar and refills the grid from it; a filter button
 * instead refills the grid with one key's rows of the existing table. The borderless MobileEdit is
 * laid over the current cell, and each text change is written to that cell and to the table, while
 * Rename_All pushes every grid row's texts to the table before a refill or a cell move. The
 * window's place is kept in twips in Left, Top, Width and Height and applied to its MDI frame, and
 * moves of the frame are read back into those fields.
 */
#include "mainwin/formnomidescrizioni.h"

#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "link/formleggidatiplc.h"
#include "mainwin/formtreeview.h"
#include "mainwin/mdiformmain.h"
#include "mainwin/toolbaricons.h"
#include "monitor/formdebug.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/cp1252text.h"
#include "platform/grid/flexgrid.h"
#include "platform/vb/err.h"
#include "platform/vb/runtime.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace formnomidescrizioni {

// Toolbar1: the filter buttons in rows that wrap when the window is too narrow for one.
class FilterBar : public QWidget {
public:
    explicit FilterBar(QWidget* parent)
        : QWidget(parent)
    {
    }

    QToolButton* add(const QString& key)
    {
        auto* b = new QToolButton(this);
        b->setObjectName(key);
        b->setText(key);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        buttons_.push_back(b);
        return b;
    }
    const std::vector<QToolButton*>& buttons() const { return buttons_; }

    // The height the buttons need at a width, in pixels.
    int heightFor(int width) const { return place(width, false); }
    void arrange() { place(width(), true); }

protected:
    // The buttons are re-placed at every new width, so the wrapping follows the window.
    void resizeEvent(QResizeEvent*) override { arrange(); }

private:
    // Flows the buttons left to right and starts a new row when the next one would cross the right
    // margin; with move false it only measures. Example with width 100 and 40-pixel buttons: x
    // runs 2, then 42, then 82+40 passes 98, so the third button starts a row below. With no
    // buttons the height is 4.
    int place(int width, bool move) const
    {
        constexpr int margin = 2;
        int x = margin;
        int y = margin;
        int rowHeight = 0;
        for (QToolButton* b : buttons_) {
            const QSize size = b->sizeHint();
            // The x > margin test keeps a button wider than the whole row on the current row
            // instead of leaving an empty row above it.
            if (x > margin && x + size.width() > width - margin) {
                x = margin;
                y += rowHeight;
                rowHeight = 0;
            }
            if (move)
                b->setGeometry(QRect(QPoint(x, y), size));
            x += size.width();
            rowHeight = qMax(rowHeight, size.height());
        }
        return y + rowHeight + margin;
    }

    std::vector<QToolButton*> buttons_;
};

namespace {

// The in-grid editor: its keys go to the window's handlers before they reach the text.
class MobileEdit : public QLineEdit {
public:
    MobileEdit(FormNomiDescrizioni& form, QWidget* parent)
        : QLineEdit(parent)
        , form_(form)
    {
    }

protected:
    bool event(QEvent* e) override
    {
        // Tab is a key of the editor, not a move to the next control.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
            // QWidget::event would use Tab to move focus before keyPressEvent runs, so Tab is sent
            // straight to the handler here.
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
        return QLineEdit::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        int ascii = asciiOf(*e);
        if (ascii != 0) {
            // The handler sees the key before the text changes, and it may set the code to 0 to
            // keep the key from the text.
            form_.TxtMobile_KeyPress(ascii);
            // Tab stops here in every case, so the text never receives a tab character.
            if (ascii == 0 || ascii == 9)
                return;
        }
        QLineEdit::keyPressEvent(e);
    }

    void keyReleaseEvent(QKeyEvent* e) override
    {
        QLineEdit::keyReleaseEvent(e);
        // Auto-repeat releases are skipped, so a held arrow moves the grid once, at the real
        // release.
        if (!e->isAutoRepeat())
            form_.TxtMobile_KeyUp(keyCodeOf(e->key()), shiftOf(e->modifiers()));
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // The base press places the cursor first; then the window's frame is made the active
        // subwindow.
        QLineEdit::mousePressEvent(e);
        form_.TxtMobile_Click();
    }

private:
    // The character a key types, as the key-press handler counts it; 0 for keys that type none.
    static int asciiOf(const QKeyEvent& e)
    {
        switch (e.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Escape: return 27;
        default: break;
        }
        // Other keys count by the first character they type: "a" gives 97. A key with no text,
        // such as an arrow, gives 0 and skips the handler.
        return e.text().isEmpty() ? 0 : e.text().at(0).unicode();
    }
    static int keyCodeOf(int key)
    {
        switch (key) {
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        // Arrows get the numbers the handlers test for. The Qt codes of printable ASCII keys equal
        // their characters, so Qt::Key_A stays 65; every other key becomes 0.
        default: return key >= 0x20 && key <= 0x7E ? key : 0;
        }
    }
    static int shiftOf(Qt::KeyboardModifiers m)
    {
        // The modifier bits are 1 for Shift, 2 for Ctrl and 4 for Alt, so Ctrl+Shift gives 3.
        return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
    }

    FormNomiDescrizioni& form_;
};

constexpr int kVbKeyLeft = 37;
constexpr int kVbKeyUp = 38;
constexpr int kVbKeyDown = 40;

// Column of each grid field.
constexpr int kName = 0;
constexpr int kAddress = 1;
constexpr int kDescription = 2;
constexpr int kNumber = 3;

} // namespace
} // namespace formnomidescrizioni

using namespace formnomidescrizioni;

FormNomiDescrizioni::FormNomiDescrizioni()
{
    setObjectName(QStringLiteral("FormNomiDescrizioni"));
    // Toolbar1 and filterBar_ point to one widget: the public member as a plain QWidget, the
    // private one with the bar's own methods.
    Toolbar1 = filterBar_ = new FilterBar(this);
    // Each button's object name is its key, which onFilterClicked reads back.
    for (const QString& key : Modulo_SchedaVar::FilterKeys())
        connect(filterBar_->add(key), &QToolButton::clicked, this, &FormNomiDescrizioni::onFilterClicked);
    GridVariabili = new grid::FlexGrid(this);
    GridVariabili->setObjectName(QStringLiteral("GridVariabili"));
    // The columns always span the grid: sideways there is nothing to scroll to.
    GridVariabili->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The design size; the load and the resize fit it to the window.
    GridVariabili->setGeometry(0, filterBar_->heightFor(400), 400, 200);
    TxtMobile = new MobileEdit(*this, this);
    TxtMobile->setObjectName(QStringLiteral("TxtMobile"));
    TxtMobile->setFrame(false);
    forms::acceptOnlyCp1252(TxtMobile);
    TxtMobile->hide();
    // This button is never shown; clicking it is one route into the rebuild.
    CmdUpdate = new QPushButton(QStringLiteral("Aggiorna"), this);
    CmdUpdate->hide();
    connect(CmdUpdate, &QPushButton::clicked, this, &FormNomiDescrizioni::CmdUpdate_Click);
    connect(GridVariabili, &grid::FlexGrid::EnterCell, this, &FormNomiDescrizioni::GridVariabili_EnterCell);
    connect(GridVariabili, &grid::FlexGrid::MouseDown, this, &FormNomiDescrizioni::GridVariabili_MouseDown);
    connect(GridVariabili, &grid::FlexGrid::Scroll, this, &FormNomiDescrizioni::GridVariabili_Scroll);
    // textChanged also fires on setText, so filling the editor on a cell change writes that same
    // text back to the cell and the table.
    connect(TxtMobile, &QLineEdit::textChanged, this, &FormNomiDescrizioni::TxtMobile_Change);
    resize(400, 300);
}

// The frame is deleted later rather than inside this destructor; a frame already gone leaves the
// QPointer null.
FormNomiDescrizioni::~FormNomiDescrizioni()
{
    // The MDI frame goes with the window.
    if (frame_)
        frame_->deleteLater();
}

// ---------------------------------------------------------------------------------------------
// How the other windows reach it

void FormNomiDescrizioni::ShowFromToolbar()
{
    // Show loads the form when needed and returns it. The frame is then raised and activated so
    // the window comes to the front.
    FormNomiDescrizioni& form = Show();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form.frame_.data())) {
        frame->raise();
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    }
    // Setting the flag makes the rebuild below always run.
    core::variableWindow().VariabileModificata = true;
    form.CmdUpdate_Click();
}

void FormNomiDescrizioni::ShowForSymbolView()
{
    // This is checked before Show loads the window: a window that is already loaded rebuilds only
    // if something else marked the table changed.
    if (!IsLoaded())
        core::variableWindow().VariabileModificata = true;
    Show().CmdUpdate_Click();
}

void FormNomiDescrizioni::CmdUpdate_Press()
{
    // Load is used without Show, so the rebuild can run while the window stays hidden.
    Load().CmdUpdate_Click();
}

void FormNomiDescrizioni::UpdateIfLoaded()
{
    // Both the live instance and the loaded flag must be set, and Form_Unload clears the flag.
    if (FormNomiDescrizioni* form = instance(); form && core::variableWindow().FormNomiDescrizioniCaricato)
        form->CmdUpdate_Click();
}

// ---------------------------------------------------------------------------------------------
// Load, unload and docking

double FormNomiDescrizioni::twipsPerPixel() const
{
    return forms::screenTwipsPerPixel();
}

void FormNomiDescrizioni::Form_Load()
{
    core::VariableWindowState& flags = core::variableWindow();
    // This holds off layoutGrid in Form_Resize while the place is set below; it is cleared before
    // the editor is placed.
    LoadingLayout = true;
    flags.FormNomiDescrizioniCaricato = true;
    // An empty table is reset so the grid has a table to read.
    if (Modulo_SchedaVar::VarTable().empty())
        Modulo_SchedaVar::ResetVarTable();

    setWindowTitle(Variabili_A::LangText(672));
    setWindowIcon(mainwin::toolbarIcon(QStringLiteral("Desc")));
    CurrentFilterKey = QStringLiteral("ALL");
    SavedGridRow = 1;
    LeftKeyPending = true;
    TxtMobile->hide();
    TxtMobile->setFont(GridVariabili->font());

    grid::FlexGrid& g = *GridVariabili;
    g.setCols(4);
    const int32_t gridWidth = qRound(g.width() * twipsPerPixel());
    // Widths are in twips: the name and the address take a quarter each and the description half.
    // The number column is 0 wide, hidden but kept for sorting. At 15 twips per pixel, a 400-pixel
    // grid gives 1500, 1500, 3000 and 0.
    const int32_t widths[4] = {gridWidth / 4, gridWidth / 4, gridWidth / 2, 0};
    const int16_t headings[3] = {681, 682, 683};
    for (int c = 0; c < 4; ++c) {
        g.setColWidth(c, widths[c]);
        g.setTextMatrix(0, c, c < 3 ? Variabili_A::LangText(headings[c]) : QString());
    }
    g.setColAlignment(kName, grid::flexAlignLeftCenter);
    g.setColAlignment(kDescription, grid::flexAlignLeftCenter);

    if (MDIFormMain* main = MDIFormMain::instance()) {
        // The window goes into an MDI subwindow without minimize or maximize buttons, and
        // takeFrame then follows that frame's moves.
        QMdiSubWindow* frame = main->Client->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                                     | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        takeFrame(frame);
    }

    const FormSheet& sheet = FormSheet::Load();
    // The window fills the main window's width to the right of the sheet window.
    Width = scaleWidth() - sheet.Left - sheet.Width;
    Left = sheet.Left + sheet.Width;
    const FormTreeView* tree = FormTreeView::instance();
    // With no tree both values are 0, so the window starts at the top with the sheet's height.
    const int32_t treeHeight = tree ? tree->Height : 0;
    const int32_t treeBottom = tree ? tree->Top + tree->Height : 0;
    const FormLeggiDatiPLC* tables = FormLeggiDatiPLC::instance();
    // There are three placements. If the tables window is open and more than 500 twips separate
    // the tree's bottom from the tables window's top, the window fills that gap. If the tables
    // window is open with a smaller gap, the window takes the tables window's own place. If it is
    // closed, the window runs from the tree's bottom down by the sheet height less the tree
    // height. Example: tree bottom 3000 and tables top 6000 give Top 3000 and Height 3000.
    if (tables && tables->isOpen && tables->Top - treeBottom > 500) {
        Top = treeBottom;
        Height = tables->Top - Top;
    } else if (tables && tables->isOpen) {
        Top = tables->Top;
        Height = tables->Height;
    } else {
        Top = treeBottom;
        Height = sheet.Height - treeHeight;
    }
    applyPlace();

    LoadingLayout = false;
    g.setRow(1);
    g.setCol(kName);
    // The editor goes on the name cell of the first data row.
    Place_Editor();
}

void FormNomiDescrizioni::Form_Unload(int&)
{
    core::variableWindow().FormNomiDescrizioniCaricato = false;
    // Unloading also turns off the sheet's symbol names and gives the symbol view back to the main
    // window.
    core::sheetView().ShowSymbolNames = false;
    if (MDIFormMain* main = MDIFormMain::instance())
        main->releaseSymbolView();
}

void FormNomiDescrizioni::Form_Resize()
{
    // The frame may tell its new size to the window before it tells this window's filter.
    if (frame_ && !placing_)
        takePlaceFromFrame();
    // With the monitor's PrecFormNDescr clear, the window shrinks to nothing at the right edge,
    // where Left equals the scale width, and its frame goes behind the other subwindows.
    if (!FormDebug::values().PrecFormNDescr) {
        // The monitor keeps the window loaded out of sight.
        Width = 0;
        Height = 0;
        Left = scaleWidth() - Width;
        applyPlace();
        if (frame_)
            frame_->lower();
        return;
    }
    // During Form_Load the layout waits; after it, the columns refit to the new width.
    if (!LoadingLayout) {
        layoutGrid();
        // Form_Paint is needed only on narrowing: the toolbar may wrap into more rows and push the
        // grid and the editor down.
        if (Width < LastWidth)
            Form_Paint();
    }
    LastWidth = Width;
}

void FormNomiDescrizioni::layoutGrid()
{
    Toolbar1->setGeometry(0, 0, width(), filterBar_->heightFor(width()));
    const int top = Toolbar1->y() + Toolbar1->height();
    // A toolbar taller than the window leaves the grid 0 high rather than negative.
    GridVariabili->setGeometry(0, top, width(), top < height() ? height() - top : 0);
    // Column widths are in twips while the geometry is in pixels, hence the conversion. The split
    // matches Form_Load.
    const int32_t gridWidth = qRound(GridVariabili->width() * twipsPerPixel());
    GridVariabili->setColWidth(kName, gridWidth / 4);
    GridVariabili->setColWidth(kAddress, gridWidth / 4);
    GridVariabili->setColWidth(kDescription, gridWidth / 2);
}

void FormNomiDescrizioni::Form_Paint()
{
    // The toolbar takes the height of its rows of buttons, which a narrower window may wrap.
    Toolbar1->setGeometry(0, 0, width(), filterBar_->heightFor(width()));
    const int top = Toolbar1->y() + Toolbar1->height();
    // The grid keeps its x and its width; only its top and height follow the toolbar.
    GridVariabili->setGeometry(GridVariabili->x(), top, GridVariabili->width(), top < height() ? height() - top : 0);
    Place_Editor();
}

int32_t FormNomiDescrizioni::Toolbar1Height() const
{
    return qRound(Toolbar1->height() * twipsPerPixel());
}

void FormNomiDescrizioni::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

bool FormNomiDescrizioni::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
        // Joining an MDI area reparents the window into its QMdiSubWindow, which is then tracked.
        // Any other parent gives null and drops the frame.
        takeFrame(qobject_cast<QMdiSubWindow*>(parentWidget()));
        break;
    // Shown and hidden as a child window: with its frame.
    case QEvent::ShowToParent:
        // A child window's own show and hide leave its frame as it is, so the frame is shown and
        // hidden along with the window.
        if (frame_)
            frame_->show();
        break;
    case QEvent::HideToParent:
        if (frame_)
            frame_->hide();
        break;
    default:
        break;
    }
    return forms::Form<FormNomiDescrizioni>::event(e);
}

bool FormNomiDescrizioni::eventFilter(QObject* watched, QEvent* e)
{
    // Geometry set by applyPlace is skipped, so only moves the user makes change Left, Top, Width
    // and Height.
    if (watched == frame_ && !placing_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move))
        takePlaceFromFrame();
    return QWidget::eventFilter(watched, e);
}

void FormNomiDescrizioni::takeFrame(QWidget* frame)
{
    // The same frame returns early, so the filter is never installed twice.
    if (frame == frame_)
        return;
    if (frame_)
        frame_->removeEventFilter(this);
    frame_ = frame;
    if (frame_)
        frame_->installEventFilter(this);
}

void FormNomiDescrizioni::applyPlace()
{
    const QRect place = forms::pixelRect(Left, Top, Width, Height);
    // placing_ spans the setGeometry call so the Resize and Move events it causes are not read
    // back into the twip fields.
    placing_ = true;
    if (frame_)
        frame_->setGeometry(place);
    else
        setGeometry(place);
    placing_ = false;
}

void FormNomiDescrizioni::takePlaceFromFrame()
{
    // Only the edges the user moved change.
    forms::takeChangedEdges(frame_->geometry(), Left, Top, Width, Height);
}

int32_t FormNomiDescrizioni::scaleWidth() const
{
    const MDIFormMain* main = MDIFormMain::instance();
    // Without the main window, the app's LayoutWidth is used.
    return main ? main->ScaleWidth() : core::app().LayoutWidth;
}

// ---------------------------------------------------------------------------------------------
// The rebuild and the filter

void FormNomiDescrizioni::CmdUpdate_Click()
{
    core::VariableWindowState& flags = core::variableWindow();
    // Without a change marked the call does nothing, so callers may call it freely.
    if (!flags.VariabileModificata)
        return;
    grid::FlexGrid& g = *GridVariabili;
    SavedGridRow = int16_t(g.Row());
    // Grid edits go to the table first so the rebuild keeps them.
    Rename_All();
    try {
        Modulo_SchedaVar::RebuildVarTable();
    } catch (const vb::Error& e) {
        // Table, names, display texts and grid stay as they were; the flag asks again next time.
        dialogs::current().MsgBox(Variabili_A::LangText(972) + QStringLiteral("\n") + e.description(),
                                  dialogs::vbOKOnly | dialogs::vbExclamation);
        // The flag stays set, so the next call tries the rebuild again.
        return;
    }
    // Only the heading row is kept before the refill.
    g.setRows(1);
    g.setRow(0);
    g.setCol(kAddress);
    std::vector<Modulo_SchedaVar::VarRow> rows;
    const std::vector<VarTableEntry>& table = Modulo_SchedaVar::VarTable();
    rows.reserve(table.size());
    // Table entry 0 has no grid row, so a 5-entry table gives 4 rows.
    for (size_t i = 1; i < table.size(); ++i)
        rows.push_back(Modulo_SchedaVar::TrimmedRowOf(table[i]));
    addRows(rows);
    Sort_Grid();
    g.setCol(kName);
    // A key other than ALL is refiltered from the new table. ALL never reaches here, since
    // clicking ALL calls back into this method.
    if (CurrentFilterKey != QLatin1String("ALL"))
        Refresh_Filter();
    // A saved row past the new end, such as 10 with 5 rows, is not restored.
    if (SavedGridRow < g.Rows())
        g.setRow(SavedGridRow);
    flags.VariabileModificata = false;
    if (FormSheet* sheet = FormSheet::instance())
        sheet->WritePage();
}

void FormNomiDescrizioni::addRows(const std::vector<Modulo_SchedaVar::VarRow>& rows)
{
    for (const Modulo_SchedaVar::VarRow& r : rows)
        GridVariabili->AddItem({r.Nome, r.Indirizzo, r.Descrizione, r.Numero});
}

void FormNomiDescrizioni::onFilterClicked()
{
    if (auto* button = qobject_cast<QAbstractButton*>(sender()))
        Toolbar1_ButtonClick(button->objectName());
}

void FormNomiDescrizioni::Toolbar1_ButtonClick(const QString& key)
{
    // The key is stored first so a later rebuild applies it again.
    CurrentFilterKey = key;
    // Grid edits reach the table before the grid is emptied.
    Rename_All();
    if (key == QLatin1String("ALL")) {
        // The rebuild empties and fills the grid; a failed one leaves it as it is.
        core::variableWindow().VariabileModificata = true;
        CmdUpdate_Click();
        return;
    }
    grid::FlexGrid& g = *GridVariabili;
    g.setRows(1);
    // The grid refills from the existing table without a rebuild.
    addRows(Modulo_SchedaVar::RowsForKey(Modulo_SchedaVar::VarTable(), key));
    Sort_Grid();
    // With no matching rows only the heading remains, so the editor is hidden.
    if (g.Rows() == 1) {
        TxtMobile->hide();
        return;
    }
    g.setRow(1);
    g.setCol(kName);
}

void FormNomiDescrizioni::Refresh_Filter()
{
    // A key not among the buttons' keys leaves the grid as it is.
    for (const QString& key : Modulo_SchedaVar::FilterKeys())
        if (key == CurrentFilterKey)
            Toolbar1_ButtonClick(key);
}

void FormNomiDescrizioni::Sort_Grid()
{
    grid::FlexGrid& g = *GridVariabili;
    // There is nothing to sort with only the heading row, or when the first row has no address.
    if (g.Rows() <= grid::FlexGrid::FixedRows || g.TextMatrix(1, kAddress).isEmpty())
        return;
    const int last = g.Rows() - 1;
    // Addresses sort as text first; then each run of one area sorts by the hidden number column.
    g.Sort(grid::flexSortGenericAscending, 1, last, kAddress);
    QStringList addresses;
    addresses.reserve(last);
    for (int r = 1; r <= last; ++r)
        addresses.append(g.TextMatrix(r, kAddress));
    // AreaRuns gives indices into addresses, which start at grid row 1, hence the +1: a run from 0
    // to 2 covers rows 1 to 3.
    for (const auto& [first, end] : Modulo_SchedaVar::AreaRuns(addresses))
        g.Sort(grid::flexSortNumericAscending, first + 1, end + 1, kNumber);
}

bool FormNomiDescrizioni::Same_Area(const QString& a, const QString& b)
{
    return Modulo_SchedaVar::SameArea(a, b);
}

void FormNomiDescrizioni::Rename_All()
{
    const grid::FlexGrid& g = *GridVariabili;
    std::vector<Modulo_SchedaVar::VarRow> rows;
    rows.reserve(size_t(g.Rows()));
    // The number column is left empty: only the name, address and description are passed.
    for (int r = 1; r < g.Rows(); ++r)
        rows.push_back({g.TextMatrix(r, kName), g.TextMatrix(r, kAddress), g.TextMatrix(r, kDescription), QString()});
    Modulo_SchedaVar::ApplyRowNames(Modulo_SchedaVar::VarTable(), rows);
}

QAbstractButton* FormNomiDescrizioni::Toolbar1Button(const QString& key) const
{
    for (QToolButton* b : filterBar_->buttons())
        if (b->objectName() == key)
            return b;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The grid and its editor

void FormNomiDescrizioni::Place_Editor()
{
    grid::FlexGrid& g = *GridVariabili;
    const double tpp = twipsPerPixel();
    // Cell positions come in twips relative to the grid. So the grid's pixel origin is turned into
    // twips, the cell offset is added, and the sum is turned back into pixels.
    const int32_t left = qRound(g.x() * tpp) + g.CellLeft();
    const int32_t top = qRound(g.y() * tpp) + g.CellTop();
    TxtMobile->setGeometry(qRound(left / tpp), qRound(top / tpp), qRound(g.CellWidth() / tpp), qRound(g.CellHeight() / tpp));
    // The editor never shows on the heading row.
    TxtMobile->setVisible(g.Row() > 0);
    // Addresses can be read but not typed over.
    TxtMobile->setReadOnly(g.Col() == kAddress);
    TxtMobile->raise();
    TxtMobile->setFocus();
    TxtMobile->setCursorPosition(int(TxtMobile->text().size()));
    // Pending events run before returning, so the editor shows at its new place at once.
    vb::DoEvents();
}

void FormNomiDescrizioni::GridVariabili_EnterCell()
{
    const grid::FlexGrid& g = *GridVariabili;
    if (g.Row() == 0) {
        TxtMobile->hide();
        return;
    }
    // The hidden number column leaves the editor where it was.
    if (g.Col() == kNumber)
        return;
    TxtMobile->setText(g.Text());
    Place_Editor();
}

void FormNomiDescrizioni::GridVariabili_MouseDown(int, int, double, double)
{
    // Texts reach the table before the click moves the current cell.
    Rename_All();
}

void FormNomiDescrizioni::GridVariabili_Scroll()
{
    // The cell has moved out from under the editor; the editor shows again at the next EnterCell.
    TxtMobile->hide();
}

void FormNomiDescrizioni::TxtMobile_Change()
{
    // The heading row never takes the editor's text.
    grid::FlexGrid& g = *GridVariabili;
    const int row = g.Row();
    if (row == 0)
        return;
    g.setText(TxtMobile->text());
    // The table follows at once, so a save right after typing keeps the last characters too.
    Modulo_SchedaVar::ApplyRowNames(Modulo_SchedaVar::VarTable(),
                                    {{g.TextMatrix(row, kName), g.TextMatrix(row, kAddress), g.TextMatrix(row, kDescription), {}}});
}

void FormNomiDescrizioni::TxtMobile_Click()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(frame_.data()))
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
}

void FormNomiDescrizioni::TxtMobile_KeyUp(int KeyCode, int)
{
    grid::FlexGrid& g = *GridVariabili;
    const int row = g.Row();
    // Down stops at the last row and Up at row 1. Each writes the grid to the table before moving.
    if (KeyCode == kVbKeyDown && row < g.Rows() - 1) {
        Rename_All();
        g.setRow(row + 1);
    } else if (KeyCode == kVbKeyUp && row > 1) {
        Rename_All();
        g.setRow(row - 1);
    } else if (KeyCode == kVbKeyLeft && TxtMobile->cursorPosition() == 0) {
        // A Left release at position 0 is swallowed once, so the press that moved the cursor to 0
        // does not also leave the cell; the next Left at 0 does. Form_Load starts the flag true.
        if (LeftKeyPending) {
            LeftKeyPending = false;
            return;
        }
        LeftKeyPending = true;
        Rename_All();
        // Left walks back from the name to the previous row's description, from the description to
        // the address, and from the address to the name. At row 1 the name cell stays.
        switch (g.Col()) {
        case kName:
            if (row > 1) {
                g.setRow(row - 1);
                g.setCol(kDescription);
            }
            break;
        case kDescription: g.setCol(kAddress); break;
        case kAddress: g.setCol(kName); break;
        default: break;
        }
    }
}

void FormNomiDescrizioni::TxtMobile_KeyPress(int& KeyAscii)
{
    grid::FlexGrid& g = *GridVariabili;
    Rename_All();
    // Enter and Tab go forward from the name to the address, from the address to the description,
    // and from the description to the next row's name, except on the last row.
    if (KeyAscii == 13 || KeyAscii == 9) {
        Rename_All();
        switch (g.Col()) {
        case kName: g.setCol(kAddress); break;
        case kAddress: g.setCol(kDescription); break;
        case kDescription:
            if (g.Row() < g.Rows() - 1) {
                g.setRow(g.Row() + 1);
                g.setCol(kName);
            }
            break;
        default: break;
        }
    } else if (KeyAscii == 8 && TxtMobile->cursorPosition() == 0) {
        // A Left arrow stroke after this key, as if typed.
        QCoreApplication::postEvent(TxtMobile, new QKeyEvent(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier));
        // The posted keys come back through keyPressEvent, which leaves them to the line edit, and
        // then reach TxtMobile_KeyUp with the cursor at 0.
        QCoreApplication::postEvent(TxtMobile, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier));
    }
    // Every key that reaches this handler, Enter and Esc included, marks the table and the project
    // changed and the build out of date.
    core::variableWindow().VariabileModificata = true;
    core::markProjectEdited();
    core::project().BuildState = core::NotBuilt;
}
