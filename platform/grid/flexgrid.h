#pragma once
// The grid control of the suite's windows: a table of texts whose row 0 is a fixed heading row
// that never scrolls, with the current cell, column widths and cell places in twips, the
// grid's sorts and per-cell colours. Rows and columns count as the windows' code counts them:
// row 0 the heading, entries from row 1. Everything reads and writes without a screen.
//
// Changes of the row count are shown in one go when the window next asks for a place or the
// event loop runs, so filling thousands of rows costs no more than filling the texts.
#include "platform/forms/placed.h"
#include "platform/grid/gridorder.h"

#include <QStringList>
#include <QTableView>
#include <cstdint>
#include <vector>

namespace grid {

class GridModel;

// Cell text alignment, numbered as the grid's ColAlignment takes it.
enum Alignment : int {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9, // text left, numbers right, vertically centred
};

// The grid's own error numbers: a row or column outside the grid.
enum GridError : int32_t {
    ErrInvalidRow = 30009,
    ErrInvalidCol = 30010,
};

class FlexGrid : public forms::Placed<QTableView> {
    Q_OBJECT
public:
    static constexpr int FixedRows = 1;
    // A default column's width and a default row's height, in twips.
    static constexpr int32_t DefaultColWidth = 960;
    static constexpr int32_t DefaultRowHeight = 255;

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Rows and columns, the heading row included; a new grid has 2 of each. Fewer rows drop
    // the last ones; new rows and columns are empty. At least the heading row and one column.
    int Rows() const { return rows_; }
    void setRows(int rows);
    int Cols() const { return cols_; }
    void setCols(int cols);

    // The current cell. Another cell raises EnterCell; a value outside the grid raises 30009 or
    // 30010 and changes nothing. Fewer rows or columns than the current cell's move it back.
    int Row() const { return row_; }
    void setRow(int row);
    int Col() const { return col_; }
    void setCol(int col);

    // A cell outside the grid raises 30009 or 30010.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The current cell's text.
    QString Text() const { return TextMatrix(row_, col_); }
    void setText(const QString& text) { setTextMatrix(row_, col_, text); }
    // Appends a row holding these texts from column 0 on.
    void AddItem(const QStringList& cells);

    // Widths and heights in twips; RowHeight(-1) set gives every row that height.
    int32_t ColWidth(int col) const;
    void setColWidth(int col, int32_t twips);
    int32_t RowHeight(int row) const;
    void setRowHeight(int row, int32_t twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);

    // The first entry row shown below the heading.
    int TopRow() const;
    void setTopRow(int row);

    // The current cell's place and size in twips from the grid's top-left corner. Reading the
    // place first scrolls the cell into view, as the grid does.
    int32_t CellLeft();
    int32_t CellTop();
    int32_t CellWidth() const;
    int32_t CellHeight() const;

    // Sorts rows firstRow to lastRow (either order) by the texts of column col; rows that
    // compare equal keep their order; the texts' colours travel with them. The current cell
    // stays at its row and column. Rows outside the grid raise 30009.
    void Sort(SortOrder order, int firstRow, int lastRow, int col);

    // Colours as 24-bit RGB values with red in the low byte; -1 for a cell: the grid's colour.
    int32_t CellForeColor() const;
    void setCellForeColor(int32_t rgb);
    int32_t CellBackColor() const;
    void setCellBackColor(int32_t rgb);
    int32_t CellForeColorAt(int row, int col) const;
    int32_t CellBackColorAt(int row, int col) const;
    int32_t BackColor() const { return backColor_; }
    void setBackColor(int32_t rgb);
    int32_t BackColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(int32_t rgb);

    // Shows what changed and repaints the grid now.
    void Refresh();

    // The rectangle of a cell in the grid's own pixels, without scrolling (empty when hidden).
    QRect cellRect(int row, int col);

signals:
    void EnterCell();
    // The shown rows or columns moved.
    void Scroll();
    // The grid received the keyboard focus.
    void GotFocus();
    // A mouse button pressed over the grid: button and shift as the mouse reports them, place in
    // twips from the grid's top-left corner.
    void MouseDown(int button, int shift, double x, double y);
    // The left button released over a cell, after the press made it the current cell.
    void Click();
    // A double click anywhere on the grid.
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class GridModel;
    struct Cell {
        QString text;
        int32_t fore = -1;
        int32_t back = -1;
    };
    Cell& cell(int row, int col) { return cells_[size_t(row) * size_t(cols_) + size_t(col)]; }
    const Cell& cell(int row, int col) const { return cells_[size_t(row) * size_t(cols_) + size_t(col)]; }
    void checkCell(int row, int col) const;
    void reshape(int rows, int cols);
    // Shows what changed in the row and column counts.
    void sync();
    void scheduleSync();
    void applySizes();
    void showCurrent();
    void onCurrentChanged(const QModelIndex& current);
    void onScrolled();
    void ensureCurrentVisible();
    double twipsPerPixel() const;
    int pixels(int32_t twips) const;

    GridModel* model_ = nullptr;
    std::vector<Cell> cells_;
    int rows_ = 0;
    int cols_ = 0;
    int row_ = 1;
    int col_ = 0;
    std::vector<int32_t> colWidth_;
    std::vector<int> colAlignment_;
    std::vector<int32_t> rowHeight_;
    int32_t backColor_ = 0xFFFFFF;
    int32_t backColorFixed_ = 0xC0C0C0;
    bool pending_ = false;
    bool syncQueued_ = false;
    bool syncing_ = false;
};

} // namespace grid
