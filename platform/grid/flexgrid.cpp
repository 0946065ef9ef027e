/*
 * Implements the grid control on a QTableView. The grid keeps its own row-major cell store, column
 * widths and alignments, row heights in twips and the current cell; GridModel shows that store to
 * the view, with row 0 as the column heading and the rows from FixedRows on as the model's rows.
 * Shape changes are batched: reshape marks the grid pending and posts one private event, and sync,
 * run from that event or directly before anything that reads the view's geometry, resets the
 * model, applies the sizes and restores the scroll position and current cell. Out-of-range rows
 * and columns raise program errors, and mouse, focus and scroll events leave as the control's
 * signals, positions in twips.
 */
#include "platform/grid/flexgrid.h"

#include "platform/forms/form.h"
#include "platform/vb/err.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace grid {
namespace {

const QString kSource = QStringLiteral("MSFlexGrid");
// Registered once per process; posted to the grid to run a deferred sync.
const QEvent::Type kSyncEvent = QEvent::Type(QEvent::registerEventType());

// Shift, Ctrl and Alt as the mouse events of the windows number them: 1, 2 and 4.
int shiftOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

QColor colorOf(int32_t rgb)
{
    // The low byte is red, then green, then blue: 0x0000FF gives pure red.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// A number as the program writes it: in the user's notation (QLocale(), "12,3" in Italian) or
// with the point.
bool isNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool number = false;
    QLocale().toDouble(t, &number);
    if (!number)
        t.toDouble(&number);
    return number;
}

Qt::Alignment qtAlignment(int alignment, const QString& text)
{
    // General alignment, and any value outside 0 to flexAlignGeneral, right-aligns text that reads
    // as a number and left-aligns other text.
    if (alignment == flexAlignGeneral || alignment < 0 || alignment > flexAlignGeneral)
        return (isNumber(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    static const Qt::Alignment horizontal[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // A value v picks horizontal[v / 3] and vertical[v % 3]; 4, for example, is centred both ways.
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

} // namespace

// The rows below the heading as the view sees them. The counts it reports change only when
// the grid shows its changes (FlexGrid::sync), so the view never reads past what it knows.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(FlexGrid& grid)
        : grid_(grid)
    {
    }

    // The counts fixed at the last showAll, not the grid's live counts.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shownRows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shownCols_; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = index.row() + FlexGrid::FixedRows;
        const int col = index.column();
        // After a shrink not yet shown, the view may ask for rows past the store; those get no
        // data.
        if (!index.isValid() || row >= grid_.rows_ || col >= grid_.cols_)
            return {};
        const FlexGrid::Cell& c = grid_.cell(row, col);
        switch (role) {
        case Qt::DisplayRole:
            return c.text;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(qtAlignment(grid_.colAlignment_[size_t(col)], c.text));
        case Qt::ForegroundRole:
            // A negative colour means none was set, so the view uses its own colour.
            return c.fore < 0 ? QVariant() : QVariant(colorOf(c.fore));
        case Qt::BackgroundRole:
            return c.back < 0 ? QVariant() : QVariant(colorOf(c.back));
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the column heading has data; the vertical header is hidden.
        if (orientation != Qt::Horizontal || section >= grid_.cols_)
            return {};
        if (role == Qt::DisplayRole)
            return grid_.cell(0, section).text;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void showAll()
    {
        beginResetModel();
        // The reset makes the view drop everything it cached about the rows and columns.
        shownRows_ = grid_.rows_ - FlexGrid::FixedRows;
        shownCols_ = grid_.cols_;
        endResetModel();
    }
    bool showsAll() const { return shownRows_ == grid_.rows_ - FlexGrid::FixedRows && shownCols_ == grid_.cols_; }
    void cellChanged(int row, int col)
    {
        // Row 0 is the heading, which the view draws from headerData.
        if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, col, col);
        } else if (row - FlexGrid::FixedRows < shownRows_ && col < shownCols_) {
            const QModelIndex i = index(row - FlexGrid::FixedRows, col);
            emit dataChanged(i, i);
        }
    }
    void rowsChanged(int first, int last)
    {
        const int from = first - FlexGrid::FixedRows;
        // Clipped to the rows the view knows: if FixedRows is 1, rows 1 to 10 with 5 rows shown
        // give indexes 0 to 4.
        const int to = qMin(last - FlexGrid::FixedRows, shownRows_ - 1);
        if (from <= to && shownCols_ > 0)
            emit dataChanged(index(from, 0), index(to, shownCols_ - 1));
    }

private:
    FlexGrid& grid_;
    int shownRows_ = 0;
    int shownCols_ = 0;
};

FlexGrid::FlexGrid(QWidget* parent)
    : forms::Placed<QTableView>(parent)
{
    // The model exists before reshape and the sync at the end of the constructor, which both use
    // it.
    model_ = new GridModel(*this);
    setModel(model_);
    reshape(2, 2);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Minimum sizes of 1 and 0 let a row be one pixel high and a column of width 0 vanish.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Scrolling by whole rows makes the vertical scroll value a row count, which TopRow relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &FlexGrid::onCurrentChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FlexGrid::onScrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &FlexGrid::onScrolled);
    // Shows the starting shape at once; the event reshape posted then finds nothing pending and
    // returns.
    sync();
}

FlexGrid::~FlexGrid() = default;

double FlexGrid::twipsPerPixel() const
{
    return forms::screenTwipsPerPixel();
}

int FlexGrid::pixels(int32_t twips) const
{
    // Negative twips become 0 pixels; at 15 twips per pixel 1000 twips give 67 pixels.
    return qMax(0, qRound(twips / twipsPerPixel()));
}

void FlexGrid::checkCell(int row, int col) const
{
    if (row < 0 || row >= rows_)
        vb::raise(ErrInvalidRow, kSource, QStringLiteral("Invalid Row value %1 (the grid has %2 rows).").arg(row).arg(rows_));
    if (col < 0 || col >= cols_)
        vb::raise(ErrInvalidCol, kSource, QStringLiteral("Invalid Col value %1 (the grid has %2 columns).").arg(col).arg(cols_));
}

void FlexGrid::reshape(int rows, int cols)
{
    // At least FixedRows rows and one column, so setRows(0) keeps the heading.
    rows = qMax(rows, FixedRows);
    cols = qMax(cols, 1);
    // A new column count changes the stride of the store, so kept cells are moved to new places:
    // from 3 columns to 2, cell (1,1) moves from index 4 to 3 and cell (1,2) is dropped. With the
    // same columns, rows are only added or dropped at the end.
    if (cols != cols_) {
        std::vector<Cell> moved(size_t(rows) * size_t(cols));
        for (int r = 0; r < qMin(rows, rows_); ++r)
            for (int c = 0; c < qMin(cols, cols_); ++c)
                moved[size_t(r) * size_t(cols) + size_t(c)] = std::move(cell(r, c));
        cells_ = std::move(moved);
        colWidth_.resize(size_t(cols), DefaultColWidth);
        colAlignment_.resize(size_t(cols), flexAlignGeneral);
    } else {
        cells_.resize(size_t(rows) * size_t(cols));
    }
    // New rows take the last row's height, or the default when there are no rows yet.
    const int32_t height = rowHeight_.empty() ? DefaultRowHeight : rowHeight_.back();
    rowHeight_.resize(size_t(rows), height);
    rows_ = rows;
    cols_ = cols;
    const int oldRow = row_;
    const int oldCol = col_;
    // The current cell is pulled into the new shape, and EnterCell fires only if that moved it.
    row_ = qMin(row_, rows_ - 1);
    col_ = qMin(col_, cols_ - 1);
    // The view learns of the change later, so many AddItem calls in a row cost one model reset.
    scheduleSync();
    if (row_ != oldRow || col_ != oldCol)
        emit EnterCell();
}

void FlexGrid::setRows(int rows)
{
    if (rows != rows_)
        reshape(rows, cols_);
}

void FlexGrid::setCols(int cols)
{
    if (cols != cols_)
        reshape(rows_, cols);
}

void FlexGrid::scheduleSync()
{
    pending_ = true;
    // Only one event waits in the queue at a time; later changes only set pending_.
    if (!syncQueued_) {
        syncQueued_ = true;
        QCoreApplication::postEvent(this, new QEvent(kSyncEvent));
    }
}

bool FlexGrid::event(QEvent* e)
{
    if (e->type() == kSyncEvent) {
        syncQueued_ = false;
        sync();
        return true;
    }
    return QTableView::event(e);
}

void FlexGrid::sync()
{
    // Nothing to do when no change waits and the model already reports the grid's counts.
    if (!pending_ && model_->showsAll())
        return;
    pending_ = false;
    // While set, Scroll and the current-cell handler stay silent, since the view's changes here
    // come from code.
    syncing_ = true;
    // The model reset moves the scroll bar, so the old top row is put back afterwards.
    const int top = verticalScrollBar()->value();
    model_->showAll();
    applySizes();
    // The scroll range has to fit the new rows before the old value is restored, or that value
    // could be clamped.
    updateGeometries();
    verticalScrollBar()->setValue(top);
    showCurrent();
    syncing_ = false;
}

void FlexGrid::applySizes()
{
    QHeaderView* columns = horizontalHeader();
    for (int c = 0; c < cols_; ++c)
        columns->resizeSection(c, pixels(colWidth_[size_t(c)]));
    columns->setFixedHeight(pixels(rowHeight_[0]));
    QHeaderView* rows = verticalHeader();
    // Row 1's height becomes the default section size and only rows that differ are sized one by
    // one, so a grid of equal rows sets no per-row sizes.
    const int32_t common = rows_ > 1 ? rowHeight_[1] : DefaultRowHeight;
    rows->setDefaultSectionSize(pixels(common));
    for (int r = 1; r < rows_; ++r)
        if (rowHeight_[size_t(r)] != common)
            rows->resizeSection(r - FixedRows, pixels(rowHeight_[size_t(r)]));
}

void FlexGrid::showCurrent()
{
    // A current cell set from code scrolls nothing; reading its place does.
    const bool was = syncing_;
    const bool scrolls = hasAutoScroll();
    syncing_ = true;
    setAutoScroll(false);
    // Heading rows have no model index, and while a shape change waits the model's indexes are
    // stale, so the selection is cleared instead.
    if (row_ >= FixedRows && !pending_)
        selectionModel()->setCurrentIndex(model_->index(row_ - FixedRows, col_), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
    setAutoScroll(scrolls);
    syncing_ = was;
}

void FlexGrid::onCurrentChanged(const QModelIndex& current)
{
    // Changes made during sync or showCurrent come from code and fire no EnterCell.
    if (syncing_ || !current.isValid())
        return;
    const int row = current.row() + FixedRows;
    const int col = current.column();
    if (row == row_ && col == col_)
        return;
    row_ = row;
    col_ = col;
    emit EnterCell();
}

void FlexGrid::onScrolled()
{
    if (!syncing_)
        emit Scroll();
}

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= rows_)
        vb::raise(ErrInvalidRow, kSource, QStringLiteral("Invalid Row value %1 (the grid has %2 rows).").arg(row).arg(rows_));
    // Setting the row it already has fires nothing.
    if (row == row_)
        return;
    row_ = row;
    // A waiting shape change is shown first, so the model has the row before it is made current.
    if (row_ >= FixedRows)
        sync();
    showCurrent();
    emit EnterCell();
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= cols_)
        vb::raise(ErrInvalidCol, kSource, QStringLiteral("Invalid Col value %1 (the grid has %2 columns).").arg(col).arg(cols_));
    if (col == col_)
        return;
    col_ = col;
    showCurrent();
    emit EnterCell();
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    checkCell(row, col);
    return cell(row, col).text;
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    checkCell(row, col);
    Cell& c = cell(row, col);
    if (c.text == text)
        return;
    c.text = text;
    // Only this cell is repainted; the shape is unchanged, so no sync is needed.
    model_->cellChanged(row, col);
}

void FlexGrid::AddItem(const QStringList& cells)
{
    const int row = rows_;
    reshape(rows_ + 1, cols_);
    // Texts past the column count are dropped and missing ones leave cells empty; no model notice
    // is sent, because the sync reshape posted shows the new row.
    for (int c = 0; c < qMin<int>(cols_, int(cells.size())); ++c)
        cell(row, c).text = cells[c];
}

int32_t FlexGrid::ColWidth(int col) const
{
    checkCell(0, col);
    return colWidth_[size_t(col)];
}

void FlexGrid::setColWidth(int col, int32_t twips)
{
    checkCell(0, col);
    // Negative widths become 0, and the heading is resized at once rather than at the next sync.
    colWidth_[size_t(col)] = qMax<int32_t>(0, twips);
    horizontalHeader()->resizeSection(col, pixels(colWidth_[size_t(col)]));
}

int32_t FlexGrid::RowHeight(int row) const
{
    checkCell(row, 0);
    return rowHeight_[size_t(row)];
}

void FlexGrid::setRowHeight(int row, int32_t twips)
{
    twips = qMax<int32_t>(0, twips);
    // Row -1 sets every row, the heading included.
    if (row == -1) {
        std::fill(rowHeight_.begin(), rowHeight_.end(), twips);
    } else {
        checkCell(row, 0);
        rowHeight_[size_t(row)] = twips;
    }
    // A full sync follows, since applySizes decides which rows need a size of their own.
    pending_ = true;
    sync();
}

int FlexGrid::ColAlignment(int col) const
{
    checkCell(0, col);
    return colAlignment_[size_t(col)];
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    checkCell(0, col);
    colAlignment_[size_t(col)] = alignment;
    // Alignment is read per cell in data, so every row below the heading is repainted.
    model_->rowsChanged(FixedRows, rows_ - 1);
}

int FlexGrid::TopRow() const
{
    // With scrolling by rows the scroll value counts rows, so 0 is the first row below the
    // heading.
    return verticalScrollBar()->value() + FixedRows;
}

void FlexGrid::setTopRow(int row)
{
    if (row < FixedRows || row >= rows_)
        vb::raise(ErrInvalidRow, kSource, QStringLiteral("Invalid TopRow value %1 (the grid has %2 rows).").arg(row).arg(rows_));
    // The waiting shape and the scroll range must be current before the value is set, or a row
    // past the old range would be clamped.
    sync();
    updateGeometries();
    verticalScrollBar()->setValue(row - FixedRows);
}

void FlexGrid::ensureCurrentVisible()
{
    sync();
    updateGeometries();
    if (row_ >= FixedRows)
        scrollTo(model_->index(row_ - FixedRows, col_));
    else if (model_->rowCount(QModelIndex()) > 0)
        scrollTo(model_->index(0, col_)); // the column comes into view
}

QRect FlexGrid::cellRect(int row, int col)
{
    checkCell(row, col);
    sync();
    updateGeometries();
    const QRect view = viewport()->geometry();
    // Column positions are relative to the viewport and are moved into the grid's frame by the
    // viewport's place.
    const int left = view.left() + columnViewportPosition(col);
    const int width = columnWidth(col);
    // A heading row takes the heading's own top and height.
    if (row < FixedRows) {
        const QRect heading = horizontalHeader()->geometry();
        return QRect(left, heading.top(), width, heading.height());
    }
    const int y = rowViewportPosition(row - FixedRows);
    // A row scrolled out of view gives an empty rectangle.
    if (y < 0)
        return QRect();
    return QRect(left, view.top() + y, width, rowHeight(row - FixedRows));
}

int32_t FlexGrid::CellLeft()
{
    ensureCurrentVisible();
    // The cell is first scrolled into view, so its place lies inside the grid; the pixels then
    // become twips.
    return qRound(cellRect(row_, col_).left() * twipsPerPixel());
}

int32_t FlexGrid::CellTop()
{
    ensureCurrentVisible();
    return qRound(cellRect(row_, col_).top() * twipsPerPixel());
}

int32_t FlexGrid::CellWidth() const
{
    // The width as set in twips, not as measured on screen.
    return colWidth_[size_t(col_)];
}

int32_t FlexGrid::CellHeight() const
{
    return rowHeight_[size_t(row_)];
}

void FlexGrid::Sort(SortOrder order, int firstRow, int lastRow, int col)
{
    // Reversed bounds are swapped, so Sort(order, 5, 2, col) sorts rows 2 to 5.
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    checkCell(firstRow, col);
    checkCell(lastRow, col);
    const int count = lastRow - firstRow + 1;
    std::vector<std::pair<OrderKey, int>> keyed;
    keyed.reserve(size_t(count));
    for (int r = firstRow; r <= lastRow; ++r)
        keyed.emplace_back(OrderKey(order, cell(r, col).text), r);
    // Stable, so rows with equal keys keep their order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> by;
    by.reserve(size_t(count));
    for (const auto& k : keyed)
        by.push_back(k.second);
    std::vector<Cell> sorted;
    sorted.reserve(size_t(count) * size_t(cols_));
    // Whole rows move with their key: every column's text and colours.
    for (int r : by)
        for (int c = 0; c < cols_; ++c)
            sorted.push_back(std::move(cell(r, c)));
    // Written back over the same block, since rows firstRow to lastRow are contiguous in the
    // row-major store.
    std::move(sorted.begin(), sorted.end(), cells_.begin() + ptrdiff_t(firstRow) * cols_);
    model_->rowsChanged(firstRow, lastRow);
}

int32_t FlexGrid::CellForeColor() const
{
    return CellForeColorAt(row_, col_);
}

void FlexGrid::setCellForeColor(int32_t rgb)
{
    cell(row_, col_).fore = rgb;
    model_->cellChanged(row_, col_);
}

int32_t FlexGrid::CellBackColor() const
{
    return CellBackColorAt(row_, col_);
}

void FlexGrid::setCellBackColor(int32_t rgb)
{
    cell(row_, col_).back = rgb;
    model_->cellChanged(row_, col_);
}

int32_t FlexGrid::CellForeColorAt(int row, int col) const
{
    checkCell(row, col);
    return cell(row, col).fore;
}

int32_t FlexGrid::CellBackColorAt(int row, int col) const
{
    checkCell(row, col);
    return cell(row, col).back;
}

void FlexGrid::setBackColor(int32_t rgb)
{
    backColor_ = rgb;
    QPalette p = palette();
    // Base is the colour the view paints cells with; cells with a back colour of their own keep
    // it.
    p.setColor(QPalette::Base, colorOf(rgb));
    setPalette(p);
}

void FlexGrid::setBackColorFixed(int32_t rgb)
{
    backColorFixed_ = rgb;
    QPalette p = horizontalHeader()->palette();
    // The heading gets the colour in both its button and window roles.
    p.setColor(QPalette::Button, colorOf(rgb));
    p.setColor(QPalette::Window, colorOf(rgb));
    horizontalHeader()->setPalette(p);
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const double tpp = twipsPerPixel();
    // Mapped from the viewport into the grid's own frame, then scaled to twips: 10 pixels at 15
    // twips per pixel give 150.
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    emit MouseDown(int(event->button()), shiftOf(event->modifiers()), at.x() * tpp, at.y() * tpp);
    QTableView::mousePressEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the base handler runs; Click fires only for a left-button release over a cell,
    // after the view has handled it.
    const bool overCell = event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
    QTableView::mouseReleaseEvent(event);
    if (overCell)
        emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // DblClick fires after the view has handled the double-click.
    emit DblClick();
}

void FlexGrid::Refresh()
{
    sync();
    // repaint paints at once instead of waiting for the event loop.
    viewport()->repaint();
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    emit GotFocus();
}

void FlexGrid::showEvent(QShowEvent* event)
{
    // A shape change made before the grid is shown is applied before it is first painted.
    sync();
    QTableView::showEvent(event);
}

} // namespace grid
