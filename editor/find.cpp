/*
 * Runs the find window's search and jump on the shared sheet without changing it. findInSheet
 * tests each cell's name, parameter and comment texts and builds the rows of both grids. The
 * coordinates text that findCoordinates writes into a row is what parseFindCoordinates reads back
 * when that row is clicked. findJump then turns the parsed cell into a first visible row and a
 * cursor index.
 */
#include "editor/find.h"

#include "core/sheet.h"
#include "platform/vb/fixedstring.h"

#include <algorithm>

namespace editor {
namespace {

bool containsText(const QString& where, const QString& text)
{
    return where.contains(text, Qt::CaseInsensitive);
}

} // namespace

QString findCoordinates(int32_t row, int16_t col)
{
    return QStringLiteral("R%1-C%2").arg(row).arg(col);
}

std::optional<FindCell> parseFindCoordinates(const QString& text)
{
    // The row digits lie between the leading letter and the dash, and the column digits after
    // "-C": "R12-C3" has its dash at 3 and gives row 12, column 3. A dash before index 2 leaves no
    // room for row digits.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 2)
        return std::nullopt;
    bool rowOk = false, colOk = false;
    const int row = text.mid(1, dash - 1).toInt(&rowOk);
    const int col = text.mid(dash + 2).toInt(&colOk);
    if (!rowOk || !colOk || col < INT16_MIN || col > INT16_MAX)
        return std::nullopt;
    return FindCell{row, int16_t(col)};
}

FindResult findInSheet(const QString& text, const FindOptions& options)
{
    FindResult result;
    if (text.isEmpty())
        return result;
    const core::Sheet& s = core::sheet();
    for (int32_t r = 0; r < s.SheetRows; ++r) {
        for (int16_t c = 0; c < core::SheetColumns; ++c) {
            const int16_t kind = s.IndiceBitMapCella_RC(r, c);
            const bool instruction = s.IndiceTipoFunzioneLogicaCella_RC(r, c) != -1;
            const QString& name = s.TestoFunzioneLogicaEnumero_RC(r, c);
            const QString& parameters = s.TestoParametriFunzioneLogica_RC(r, c);
            const QString& comment = s.TestoDescrizioneCella_RC(r, c);

            // Names and parameters are tested only on cells with a logic function type. The name
            // must match whole, apart from blanks and in any case; parameters and comments need
            // only contain the text.
            const bool byName = options.names && instruction
                && vb::trimBlanksView(name).compare(text, Qt::CaseInsensitive) == 0;
            const bool byParameter = options.parameters && instruction && containsText(parameters, text);
            // Comments count only on empty cells. The name text is tested as well, since it holds
            // characters 65 to 80 of the comment, but each part is tested on its own.
            const bool byComment = options.comments && kind == core::BLANK
                && (containsText(comment, text) || containsText(name, text));

            if (byName || byParameter) {
                std::vector<FindRow>& grid = kind == core::BOB ? result.coils : result.elements;
                const QString element = vb::trimBlanks(name) + vb::trimBlanks(parameters);
                const QString shownComment = vb::trimBlanks(comment);
                // A cell that passes both tests gives two rows, and only the name row of an NC
                // cell gets the leading slash.
                if (byName)
                    grid.push_back({findCoordinates(r, c), kind == core::NC ? QLatin1Char('/') + element : element, shownComment});
                if (byParameter)
                    grid.push_back({findCoordinates(r, c), element, shownComment});
                result.elementFound = true;
            }
            if (byComment) {
                result.elements.push_back({findCoordinates(r, c), QString(), vb::trimBlanks(comment)});
                if (!options.names && !options.parameters)
                    result.commentsOnly = true;
            }
        }
    }
    return result;
}

std::optional<FindJump> findJump(const FindCell& cell, int16_t visibleRows, int32_t sheetRows)
{
    if (visibleRows < 1 || cell.row < 0 || cell.row >= sheetRows || cell.col < 0 || cell.col >= core::SheetColumns)
        return std::nullopt;
    const double half = visibleRows / 2.0;
    const int32_t page = visibleRows - visibleRows % 2;
    FindJump jump;
    int32_t pageRow = 0;
    // With 15 visible rows and 100 sheet rows, half is 7.5 and page is 14. Row 40 gives first row
    // 33 and page row 7, so column 3 gives index 7 × 18 + 3 = 129. Row 5 gives first row 0, and
    // row 95 gives first row 85 and page row 10.
    if (cell.row >= half && cell.row <= sheetRows - half) {
        jump.firstRow = cell.row - page / 2;
        pageRow = page / 2;
    } else if (cell.row < half) {
        jump.firstRow = 0;
        pageRow = cell.row;
    } else {
        jump.firstRow = std::max<int32_t>(sheetRows - visibleRows, 0);
        pageRow = cell.row - jump.firstRow;
    }
    jump.cellIndex = int16_t(pageRow * core::SheetColumns + cell.col);
    return jump;
}

} // namespace editor
