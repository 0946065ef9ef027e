/*
 * Lays out and runs the find window: a frame of three checks choosing the tests, a search box with
 * its button, and two three-column grids (elements and comments above, coils below). The load
 * places the window against the screen's right edge, fills the box from the current cell, sizes
 * the grid columns and sets the captions. The columns come after the placing because they are
 * taken from the grid width it gives. A search clears both grids, fills them from findInSheet and
 * switches which labels and grid show. A click or Enter on a result row parses its coordinates and
 * moves the sheet there.
 */
#include "editor/formfinde.h"

#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/find.h"
#include "editor/formsheet.h"
#include "editor/main_link.h"
#include "platform/shell/moduloapi.h"
#include "platform/vb/err.h"
#include "platform/vb/fixedstring.h"
#include "platform/vb/numeric.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QScreen>
#include <cmath>

namespace {

QFont sansSerif(double points, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A place in twips with fractions, as the layout rules compute it.
struct Place {
    // Doubles, because the layout rules scale by 0.95, 1.1 and 0.3 and round only when a control
    // is placed.
    double left, top, width, height;
};

template <class Control>
void put(Control* control, const Place& p)
{
    control->Move(qRound(p.left), qRound(p.top), qRound(p.width), qRound(p.height));
}

// The design places.
constexpr Place kFrame{120, 120, 1935, 1335};
constexpr Place kText{2760, 480, 1965, 315};
constexpr Place kButton{4830, 480, 1485, 360};
constexpr Place kLabelElements{600, 1560, 975, 255};
constexpr Place kLabelComments{1920, 1560, 1455, 255};
constexpr Place kGrid{120, 1920, 6255, 1935};
constexpr Place kLabelCoils{600, 3960, 1575, 255};
constexpr Place kGrid2{120, 4320, 6255, 1935};
constexpr int32_t kDesignWidth = 6525;
constexpr int32_t kDesignHeight = 6390;

void fill(grid::FlexGrid& grid, const std::vector<editor::FindRow>& rows)
{
    // The grid keeps its fixed rows and gets one row per result, written from the first row after
    // them; an empty list leaves only the fixed rows.
    grid.setRows(grid::FlexGrid::FixedRows + int(rows.size()));
    int r = grid::FlexGrid::FixedRows;
    for (const editor::FindRow& row : rows) {
        grid.setTextMatrix(r, 0, row.coordinates);
        grid.setTextMatrix(r, 1, row.element);
        grid.setTextMatrix(r, 2, row.comment);
        ++r;
    }
}

} // namespace

FormFindE::FormFindE()
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    setFont(sansSerif(13.5, true));
    const QFont small = sansSerif(8.25, false);
    const QFont labels = sansSerif(9.75, true);

    FrameCerca = new forms::Placed<QGroupBox>(this);
    FrameCerca->setFont(small);
    CheckIstr = new forms::Placed<QCheckBox>(FrameCerca);
    // As wide as the frame allows: the captions are longer in some languages.
    CheckIstr->Move(120, 240, 1755, 255);
    // Names are searched by default; the other two tests run only when checked.
    CheckIstr->setChecked(true);
    CheckArg = new forms::Placed<QCheckBox>(FrameCerca);
    CheckArg->Move(120, 600, 1755, 255);
    CheckDescr = new forms::Placed<QCheckBox>(FrameCerca);
    CheckDescr->Move(120, 960, 1755, 255);
    Text1 = new forms::Placed<QLineEdit>(this);
    Text1->setFont(small);
    BttnFind = new forms::Placed<QPushButton>(this);
    BttnFind->setFont(small);
    BttnFind->setAutoDefault(false);
    LabelContatti = new forms::Placed<QLabel>(this);
    LabelDescr = new forms::Placed<QLabel>(this);
    // The comment label starts hidden; a search that finds only comments swaps it in for the
    // elements label.
    LabelDescr->hide();
    LabelBobine = new forms::Placed<QLabel>(this);
    for (QLabel* label : {static_cast<QLabel*>(LabelContatti), static_cast<QLabel*>(LabelDescr), static_cast<QLabel*>(LabelBobine)})
        label->setFont(labels);
    MSFlexGridFind = new grid::FlexGrid(this);
    MSFlexGridFind->setCols(3);
    MSFlexGridFind2 = new grid::FlexGrid(this);
    MSFlexGridFind2->setCols(3);
    for (grid::FlexGrid* g : {MSFlexGridFind, MSFlexGridFind2}) {
        // The coordinates must fit their seventh of the grid: a narrow face where there is one.
        QFont narrow = small;
        narrow.setStretch(QFont::Condensed);
        g->setFont(narrow);
        g->setTextElideMode(Qt::ElideNone);
        // The filter lets Return and Enter on a grid act as a click.
        g->installEventFilter(this);
        // Rows as high as the grid's font, as the grid sizes them.
        g->setRowHeight(-1, qRound(QFontMetrics(g->font()).height() * forms::screenTwipsPerPixel()) + 60);
    }
    placeDesign();

    setTabOrder(CheckIstr, CheckArg);
    setTabOrder(CheckArg, CheckDescr);
    setTabOrder(CheckDescr, Text1);
    setTabOrder(Text1, BttnFind);
    setTabOrder(BttnFind, MSFlexGridFind);
    setTabOrder(MSFlexGridFind, MSFlexGridFind2);

    connect(BttnFind, &QPushButton::clicked, this, &FormFindE::BttnFind_Click);
    connect(MSFlexGridFind, &grid::FlexGrid::Click, this, &FormFindE::MSFlexGridFind_Click);
    connect(MSFlexGridFind2, &grid::FlexGrid::Click, this, &FormFindE::MSFlexGridFind2_Click);
}

void FormFindE::placeDesign()
{
    put(FrameCerca, kFrame);
    put(Text1, kText);
    put(BttnFind, kButton);
    put(LabelContatti, kLabelElements);
    put(LabelDescr, kLabelComments);
    put(MSFlexGridFind, kGrid);
    put(LabelBobine, kLabelCoils);
    put(MSFlexGridFind2, kGrid2);
    Width = kDesignWidth;
    Height = kDesignHeight;
}

void FormFindE::Form_Load()
{
    const QScreen* shownOn = screen();
    // A missing screen is taken as 1024 pixels wide, which selects the first branch of arrange.
    arrange(shownOn ? shownOn->geometry().width() : 1024, editor::mainLink().projectTreeTop());
    ModuloAPI::SetTopMost(hWnd(), -1);

    const core::SheetView& v = core::sheetView();
    // The box starts with the trimmed name text of the cell at SelRow and CurCol.
    Text1->setText(vb::trimBlanks(core::sheet().TestoFunzioneLogicaEnumero_RC(v.SelRow, v.CurCol)));
    // The columns are set after arrange, from the grid width it gave.
    setUpGrids();
    setCaptions();
}

void FormFindE::arrange(int screenWidthPixels, int32_t treeTop)
{
    // Starting from the design places and size makes each call give the same result for the same
    // screen width and tree top.
    placeDesign();
    const double tpp = forms::screenTwipsPerPixel();
    const double screenWidth = std::round(screenWidthPixels * tpp);
    double top = Top;
    double height = Height;
    const double width = Width;
    // The grids' places count from the window's own left edge, not from its place on the
    // screen, which would push them out of a window that does not start at the screen's edge.
    const double left = 0;
    // On a screen exactly 1024 pixels wide the design stacking stays, the window's top is 5% of
    // the screen width and the grids widen to 95% of the window. At 15 twips per pixel that gives
    // top 768 and grids 6199 wide.
    if (screenWidthPixels == 1024) {
        top = 0.05 * screenWidth;
        put(MSFlexGridFind, {kGrid.left, kGrid.top, 0.95 * width, kGrid.height});
        put(MSFlexGridFind2, {kGrid2.left, kGrid2.top, 0.95 * width, kGrid2.height});
    } else {
        // Elsewhere the window starts at the tree's top and the labels and grids are stacked
        // again. With top 0 the labels sit at 1589, the first grid at 1869 and 1917 high, the
        // coils label at 3812 and the second grid at 4092, and the window is 6392 high.
        top = treeTop;
        const Place elements{kGrid.left, kFrame.top + top + 1.1 * kFrame.height, kLabelElements.width, kLabelElements.height};
        put(LabelContatti, elements);
        put(LabelDescr, {kGrid.left + elements.width, elements.top, kLabelComments.width, kLabelComments.height});
        const Place grid{left + 0.025 * width, elements.top + top + 1.1 * elements.height, 0.95 * width, 0.3 * height};
        put(MSFlexGridFind, grid);
        const double coilsTop = grid.top + grid.height + 0.1 * kLabelCoils.height;
        const Place grid2{left + 0.025 * width, coilsTop + 1.1 * kLabelCoils.height, 0.95 * width, 0.3 * height};
        put(LabelBobine, {grid2.left, coilsTop, kLabelCoils.width, kLabelCoils.height});
        put(MSFlexGridFind2, grid2);
        height = grid2.top + 1.2 * grid2.height;
    }
    Top = qRound(top);
    Height = qRound(height);
    // The window's right edge meets the screen's right edge: 1280 pixels at 15 twips per pixel
    // gives left 19200 − 6525 = 12675.
    Left = qRound(screenWidth) - Width;
    applyPlace();
}

void FormFindE::applyPlace()
{
    const QRect place = forms::pixelRect(Left, Top, Width, Height);
    setFixedSize(place.size());
    move(place.topLeft());
}

void FormFindE::setUpGrids()
{
    const int32_t width = MSFlexGridFind->Width();
    // The first column takes a seventh, the second half and the third the rest, so the three
    // always fill the grid: a width of 6200 gives 886, 3100 and 2214.
    const int32_t first = vb::CLng(width / 7.0);
    const int32_t second = vb::CLng(width / 2.0);
    for (grid::FlexGrid* g : {MSFlexGridFind, MSFlexGridFind2}) {
        g->setColWidth(0, first);
        g->setColWidth(1, second);
        g->setColWidth(2, width - (first + second));
        // Each grid has a header row plus one empty row until a search fills it.
        g->setRows(2);
        g->setTextMatrix(0, 0, QStringLiteral("Coord"));
        g->setTextMatrix(0, 1, Variabili_A::LangText(790));
        g->setTextMatrix(0, 2, Variabili_A::LangText(677));
        g->setColAlignment(2, grid::flexAlignLeftCenter);
    }
}

void FormFindE::setCaptions()
{
    FrameCerca->setTitle(Variabili_A::LangText(674));
    CheckIstr->setText(Variabili_A::LangText(79) + QLatin1Char('/') + Variabili_A::LangText(791));
    CheckArg->setText(Variabili_A::LangText(676));
    CheckDescr->setText(Variabili_A::LangText(81));
    BttnFind->setText(Variabili_A::LangText(673));
    LabelContatti->setText(Variabili_A::LangText(678));
    LabelDescr->setText(Variabili_A::LangText(81));
    LabelBobine->setText(Variabili_A::LangText(679));
    setWindowTitle(Variabili_A::LangText(673));
    // A title longer than its design width is shown whole; the labels it could reach are never
    // shown with it.
    const double tpp = forms::screenTwipsPerPixel();
    for (forms::Placed<QLabel>* label : {LabelContatti, LabelDescr, LabelBobine}) {
        const int32_t needed = qRound(label->sizeHint().width() * tpp);
        // Labels only widen to fit their text; they never narrow below their design width.
        if (needed > label->Width())
            label->setWidth(needed);
    }
}

void FormFindE::BttnFind_Click()
{
    // Both grids are cut to their header row first, so an empty search text leaves them empty.
    MSFlexGridFind->setRows(1);
    MSFlexGridFind2->setRows(1);
    const QString text = Text1->text();
    if (text.isEmpty())
        return;
    const editor::FindResult found =
        editor::findInSheet(text, {CheckIstr->isChecked(), CheckArg->isChecked(), CheckDescr->isChecked()});
    fill(*MSFlexGridFind, found.elements);
    fill(*MSFlexGridFind2, found.coils);
    // When neither flag is set, the labels and the coil grid keep the visibility the previous
    // search gave them.
    if (found.elementFound) {
        MSFlexGridFind2->show();
        LabelBobine->show();
        LabelContatti->show();
        LabelDescr->hide();
    } else if (found.commentsOnly) {
        MSFlexGridFind2->hide();
        LabelBobine->hide();
        LabelContatti->hide();
        LabelDescr->show();
    }
}

void FormFindE::MSFlexGridFind_Click() { jumpFrom(*MSFlexGridFind); }
void FormFindE::MSFlexGridFind2_Click() { jumpFrom(*MSFlexGridFind2); }

void FormFindE::jumpFrom(grid::FlexGrid& grid)
{
    // The header row holds no coordinates.
    if (grid.Row() == 0)
        return;
    // Column 0 is selected so that Text reads the current row's coordinates.
    grid.setCol(0);
    const std::optional<editor::FindCell> cell = editor::parseFindCoordinates(grid.Text());
    FormSheet* sheet = FormSheet::instance();
    // There is no jump when the text parses to no cell or when the sheet window is not open.
    if (!cell || !sheet)
        return;
    // The page as high as it is now: the sheet window may have changed size since the load.
    const std::optional<editor::FindJump> jump = editor::findJump(*cell, core::sheetView().VisibleRows, core::sheet().SheetRows);
    if (!jump)
        return;
    try {
        sheet->setFirstRow(jump->firstRow);
        sheet->SelezionaCasella_Click(jump->cellIndex);
    } catch (const vb::Error& e) {
        // The jump does what it can and stops without a word; the trace says where.
        qInfo("find jump to %s stopped: %s", qPrintable(grid.Text()), qPrintable(e.description()));
    }
}

bool FormFindE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter on a grid act as a click on its current row and go no further; every
        // other event passes on to the form.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == MSFlexGridFind) {
                MSFlexGridFind_Click();
                return true;
            }
            if (watched == MSFlexGridFind2) {
                MSFlexGridFind2_Click();
                return true;
            }
        }
    }
    return Form::eventFilter(watched, event);
}
