#pragma once
// The page writers of the sheet window: each visible cell of the ladder sheet becomes a picture
// chosen by its kind and a label with its instruction, parameters and comment, by instruction
// code or by symbolic name, for the NT family or for Windows 9x. The per-cell unit (lookOf,
// showCell) is shared with the monitor's writers, which change the look before showing it.
#include "platform/imagelist/imagelist.h"
#include "render/sheetgrid.h"

#include <QString>
#include <cstdint>

namespace render {

enum class View { Code, Symbolic };
// NT: each key picture composed over "NEW_BLANK" of the background's list; Windows 9x: the
// stored picture as it is, and a coil coded "c" labelled like any other in the code view.
enum class Family { Nt, Win9x };

// Where a shown label goes, from its start (CellSize × column + 300), its cell and its width.
enum class LabelPlace {
    Start,      // comments on empty cells past column 0
    RowStart,   // comments on empty cells in column 0: from the row's left edge
    Contact,    // 200 twips left of the start, 400 when the label is 500 twips wide or more
    Coil,       // 100 twips left of the start; in column 17 ending 400 twips into the column
    Comparison, // 400 twips left of the start
    Title,      // separator titles: at the cell's left, 100 twips below its top
};

// What one cell shows, decided from the sheet arrays and the display switches alone.
struct CellLook {
    QString key; // picture key
    QString toolTip;
    bool labelShown = false;
    QString caption;
    int32_t color = 0;
    LabelPlace place = LabelPlace::Start;
};

// Whose page it is: the monitor's live page shows an NC contact by the monitor's option (as
// "NA" unless the NC symbol is kept) and labels a coil coded "c" like any other.
enum class PageOwner { Editor, Monitor };

CellLook lookOf(int32_t row, int col, View view, Family family, PageOwner owner = PageOwner::Editor);

// The pictures of one page: per key, the stored picture (9x) or its overlay on "NEW_BLANK"
// (NT), composed once per page.
class PagePictures {
public:
    PagePictures(const imagelist::ImageList& list, Family family);
    const imagelist::Picture& of(const QString& key);

private:
    const imagelist::ImageList& list_;
    Family family_;
    std::vector<std::pair<QString, imagelist::Picture>> made_;
};

// Puts a look into image and label `index` (page row × 18 + column) of the grid. Every label
// gets its cell's top, so none keeps a separator title's lowered top after a scroll.
void showCell(SheetGrid& grid, int index, const CellLook& look, PagePictures& pictures);

// One editor page: the visible rows from firstRow, then the cursor text in the status bar.
void writeEditorPage(SheetGrid& grid, int32_t firstRow, View view, Family family, const imagelist::ImageList& list);

// The display text of a cell's four parameters in the symbolic view.
QString CreaStringa(int32_t row, int col);

// A contact's or coil's text in the symbolic view: its symbolic name, else `fallback`, then
// " ( ", the display text of its parameters and " )" when they have one.
QString symbolicText(int32_t row, int col, const QString& fallback);
// A comparison's text in the symbolic view: its four parameter texts, one blank between each.
QString symbolicComparison(int32_t row, int col);

// The sheet's cell side in twips.
int32_t cellSize();

} // namespace render
