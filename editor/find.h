#pragma once
// The sheet search of the find window and the jump to one of its results, without the window:
// the search reads the shared sheet arrays and returns the rows of both result grids in the
// order it meets them; the jump works out the first visible row and the cursor's grid index.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace editor {

// Which tests the search applies: element names, parameter texts, comments of empty cells.
struct FindOptions {
    bool names = true;
    bool parameters = false;
    bool comments = false;
};

// One result row of a grid: its three columns.
struct FindRow {
    QString coordinates; // "R12-C3"
    QString element;
    QString comment;
};

struct FindResult {
    std::vector<FindRow> elements; // all but coils, and the comment results
    std::vector<FindRow> coils;
    // A cell passed the name or the parameter test: the element grids and their labels show.
    bool elementFound = false;
    // A cell passed the comment test while neither the name nor the parameter test was asked:
    // the coil grid and its label hide and the comment label shows.
    bool commentsOnly = false;
};

// Visits every cell row by row, columns 0 to 17. An empty text finds nothing.
FindResult findInSheet(const QString& text, const FindOptions& options);

// "R" row "-C" column, in plain decimal.
QString findCoordinates(int32_t row, int16_t col);
// The row and column of a coordinates text; nothing when the text holds none.
struct FindCell {
    int32_t row = 0;
    int16_t col = 0;
};
std::optional<FindCell> parseFindCoordinates(const QString& text);

// Where the sheet shows a found cell: its first visible row and the cursor's grid index (page
// row × 18 + column). The found cell stands in the middle of the page (page row P / 2, P the
// visible rows rounded down to even) unless it lies in the first or last half page. Nothing
// for a cell outside the sheet.
struct FindJump {
    int32_t firstRow = 0;
    int16_t cellIndex = 0;
};
std::optional<FindJump> findJump(const FindCell& cell, int16_t visibleRows, int32_t sheetRows);

} // namespace editor
