/*
 * Shared fixture for the sheet-window tests. The fake window, main-window link and monitor write
 * each call they receive as one line into a single Log vector, so a test checks the order of calls
 * by comparing that vector. SetUp opens the installed model database for the language texts,
 * builds a fresh sheet and view with 15 visible rows, and installs the fakes and a status bar
 * through the editor's, renderer's and core's setters. TearDown resets the program state.
 * RowsAdded ties the sheet's growth to the fake window's scroll maximum. Tests place the cursor
 * with cursorAt and then call the editor functions, which reach the fakes through the installed
 * pointers.
 */
#pragma once
// The sheet window's decisions without the window: a fake window and main window that write
// every call into one log, a monitor and a status bar that take what they are given, over a
// fresh sheet with the installed texts in English.
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/main_link.h"
#include "editor/sheet_cursor.h"
#include "editor/sheet_monitor.h"
#include "editor/sheet_window.h"
#include "editor/undo_ring.h"
#include "platform/dao/dao.h"
#include "platform/vb/err.h"
#include "render/page_ui.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scopedenv.h"
#include "tests/support/statusbar.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace editortest {

using Log = std::vector<std::string>;

// The side of a cell in twips, as the units are given it.
constexpr int kCellTwips = 480;

// The words of a separator row, one a column.
inline const std::string kSeparatorRow =
    "SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA SEPA";

// Converts a QString for the log lines and for the std::string keys of the fakes' maps.
inline std::string str(const QString& s)
{
    return s.toStdString();
}

// The sheet window as the units see it: the scroll bar's value and maximum, the pressed
// toolbar buttons, and a log line per call.
class FakeWindow : public editor::SheetWindow {
public:
    // Keeps a reference to the fixture's log, which must outlive the window; SheetUnits declares
    // log before the fakes that use it.
    explicit FakeWindow(Log& log)
        : log_(log)
    {
    }

    int32_t firstRow() const override { return first; }
    int32_t firstRowMax() const override { return max; }
    // Clamps the row to 0..max, then calls the editor's scroll handler only if the row changed.
    // first is updated before the call, so the handler's firstRow() already reads the new row.
    // Example: with first at 40, setFirstRow(40) does nothing and setFirstRow(-5) scrolls to 0.
    void setFirstRow(int32_t row) override
    {
        row = std::clamp(row, 0, max);
        if (row == first)
            return;
        first = row;
        editor::PageScrol_Change(*this);
    }
    void setScrollEnabled(bool enabled) override { log_.push_back(enabled ? "scroll on" : "scroll off"); }
    void focusScrollBar() override { log_.push_back("focus"); }
    void highlight(int16_t index) override { log_.push_back("mark " + std::to_string(index)); }
    // The line is logged before the raise, so a failed redraw still shows in the log.
    void WritePage() override
    {
        log_.push_back("WritePage");
        if (writeFails)
            vb::raise(vb::ErrSubscript, QStringLiteral("WritePage"));
    }
    bool ntFamily() const override { return nt; }
    void setMousePointer(int16_t style) override
    {
        pointer = style;
        log_.push_back("pointer " + std::to_string(style));
    }
    // A key never entered in pressed counts as not pressed.
    bool buttonPressed(const QString& key) const override
    {
        const auto it = pressed.find(str(key));
        return it != pressed.end() && it->second;
    }
    void CambiaFont(const QString& name, int16_t size, bool bold, bool italic, bool strike, bool underline) override
    {
        log_.push_back("CambiaFont " + str(name) + " " + std::to_string(size) + (bold ? " bold" : "")
                       + (italic ? " italic" : "") + (strike ? " strike" : "") + (underline ? " underline" : ""));
    }
    void F1Vcc() override { log_.push_back("F1Vcc"); }
    void F2ContattoNA() override { log_.push_back("F2ContattoNA"); }
    void F3ContattoNC() override { log_.push_back("F3ContattoNC"); }
    void F4Orizzontale() override { log_.push_back("F4Orizzontale"); }
    void F5Verticale() override { log_.push_back("F5Verticale"); }
    void F6Bobina() override { log_.push_back("F6Bobina"); }
    void CancellaCasella() override { log_.push_back("CancellaCasella"); }
    void GetStillPage(int16_t rows, int16_t columns, int32_t from) override
    {
        log_.push_back("snapshot " + std::to_string(rows) + "," + std::to_string(columns) + "," + std::to_string(from));
    }
    // Logs in the same snapshot form as GetStillPage, using one less than the page's row and
    // column counts, and then keeps the page in pages.
    void keepStillPage(editor::StillPage&& page) override
    {
        log_.push_back("snapshot " + std::to_string(page.rows() - 1) + "," + std::to_string(page.columns() - 1) + ","
                       + std::to_string(page.Inizio));
        pages.push_back(std::move(page));
    }
    // A picture that is not composite is recorded with a 9x suffix after its key.
    void setCellPicture(int16_t index, const QString& key, bool composite) override
    {
        pictures[index] = str(key) + (composite ? "" : " 9x");
    }
    void showCellLabel(int16_t index, const QString& caption, int32_t leftOffset) override
    {
        labels[index] = Label{str(caption), true, leftOffset};
    }
    // operator[] creates an entry for an index that was never shown; the caption is kept unless
    // clearCaption is set.
    void hideCellLabel(int16_t index, bool clearCaption) override
    {
        Label& l = labels[index];
        if (clearCaption)
            l.caption.clear();
        l.shown = false;
    }
    void InsertButton() override { log_.push_back("InsertButton"); }
    void DeleteButton() override { log_.push_back("DeleteButton"); }
    void F9Taglia() override { log_.push_back("F9Taglia"); }
    void F10Copia() override { log_.push_back("F10Copia"); }
    void F11Incolla() override { log_.push_back("F11Incolla"); }
    void CopiaBlocco(int32_t first, int32_t last) override
    {
        log_.push_back("CopiaBlocco " + std::to_string(first) + "," + std::to_string(last));
    }
    void CancellaBlocco(int32_t first, int32_t last) override
    {
        log_.push_back("CancellaBlocco " + std::to_string(first) + "," + std::to_string(last));
    }
    void showFind() override { log_.push_back("showFind"); }
    void Casella_DblClick(int16_t index) override { log_.push_back("Casella_DblClick " + std::to_string(index)); }
    void Casella_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y) override
    {
        log_.push_back(mouse("Casella_MouseDown", index, button, shift, x, y));
    }
    void Casella_MouseMove(int16_t index, int16_t button, int16_t shift, float x, float y) override
    {
        log_.push_back(mouse("Casella_MouseMove", index, button, shift, x, y));
    }

    // The scroll value; cursorAt writes it directly, which bypasses setFirstRow and the scroll
    // handler.
    int32_t first = 0;
    // The scroll maximum: SheetUnits sets it to the sheet's rows less the 15 visible rows, and
    // RowsAdded raises it as the sheet grows.
    int32_t max = 0;
    // The answer ntFamily() gives; it is true unless a test turns it off.
    bool nt = true;
    bool writeFails = false;
    int16_t pointer = 0;
    std::map<std::string, bool> pressed;
    struct Label {
        std::string caption;
        bool shown = false;
        int32_t left = 0;
    };
    std::map<int16_t, std::string> pictures;
    std::map<int16_t, Label> labels;
    std::vector<editor::StillPage> pages;

private:
    // Coordinates are cut to whole numbers, so a mouse line holds only integers.
    static std::string mouse(const char* name, int16_t index, int16_t button, int16_t shift, float x, float y)
    {
        return std::string(name) + " " + std::to_string(index) + " " + std::to_string(button) + " " + std::to_string(shift)
               + " " + std::to_string(int(x)) + " " + std::to_string(int(y));
    }
    Log& log_;
};

// The main window: the "Debug" button, panel 1, the tree, the menus and the variable window.
class FakeMainLink : public editor::MainLink {
public:
    explicit FakeMainLink(Log& log)
        : log_(log)
    {
    }
    bool debugPressed() const override { return debug; }
    void setStatusText(const QString& text) override { log_.push_back("status " + str(text)); }
    void rebuildProjectTree() override { log_.push_back("tree"); }
    int32_t projectTreeTop() const override { return treeTop; }
    void disableWin9xMenus() override { log_.push_back("9x menus"); }
    bool variableWindowLoaded() const override { return variablesLoaded; }
    bool variablesChanged() const override { return changed; }
    void setVariablesChanged(bool value) override
    {
        changed = value;
        log_.push_back(value ? "variables changed" : "variables unchanged");
    }
    // The rebuild clears the flag unless the rebuild is told to fail.
    void updateVariables() override
    {
        log_.push_back("update variables");
        if (rebuildClears)
            changed = false;
    }
    // Also marks the variable window as loaded, so later calls see it loaded.
    void showVariableWindow() override
    {
        variablesLoaded = true;
        log_.push_back("show variables");
    }
    void setUndoEnabled(bool enabled) override
    {
        undoEnabled = enabled;
        log_.push_back(enabled ? "undo on" : "undo off");
    }
    // The last value the editor set, kept next to its log line so a test can read it.
    bool undoEnabled = false;
    int32_t treeTop = 0;

    bool debug = false;
    bool variablesLoaded = false;
    bool changed = false;
    // When false, updateVariables leaves changed set, so a test can see a rebuild that did not
    // clear the flag.
    bool rebuildClears = true;

private:
    Log& log_;
};

class FakeMonitor : public editor::SheetMonitor {
public:
    explicit FakeMonitor(Log& log)
        : log_(log)
    {
    }
    // The "first row" line that the scroll tests expect between "scroll off" and the mark.
    void pageScrolled(int32_t firstRow) override { log_.push_back("first row " + std::to_string(firstRow)); }
    void writePage(bool ntFamily) override { log_.push_back(ntFamily ? "monitor page" : "monitor page 9x"); }

private:
    Log& log_;
};

using testsupport::StatusBar;

// The growth of the sheet reaches the window's scroll bar through the project's window link.
class RowsAdded : public core::ProjectUi {
public:
    explicit RowsAdded(FakeWindow& window)
        : window_(window)
    {
    }
    // Each row the sheet adds widens the fake scroll range by one.
    void sheetRowsAdded(int addedRows) override { window_.max += addedRows; }

private:
    FakeWindow& window_;
};

class SheetUnits : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        // The database holds the Lingue table that the texts are read from; db_ keeps it open for
        // the fixture's lifetime.
        db_ = dao::Database::Open(QDir(testsupport::installedFileInc()).filePath(QStringLiteral("var.mdb")), true);
        Variabili_A::SetLingueRecordset(db_->OpenTable(QStringLiteral("Lingue")));
        // Language index 1; the tests compare against English texts such as "Row 12  C3".
        core::settings().LanguageIndex = 1;
        core::app().CellSize = kCellTwips;
        core::InizializzaMemoriaCelle();
        core::InizializzaFoglioVariabili();
        // 15 visible rows, and a scroll maximum set so that the maximum plus the visible rows
        // equals the sheet's rows.
        core::sheetView().VisibleRows = 15;
        window.max = core::sheet().SheetRows - 15;
        // The fakes are members of this fixture and are installed by address.
        render::setPageUi(&status);
        editor::setMainLink(&link);
        editor::setSheetMonitor(&monitor);
        core::setProjectUi(&rows);
    }
    void TearDown() override { testsupport::resetProgram(); }

    // The cursor on page row pageRow, column col, with the page from first on.
    void cursorAt(int32_t first, int16_t pageRow, int16_t col)
    {
        // Sets every cursor field by hand, calling no handler and logging nothing. The cell index
        // is pageRow × 18 + col, so (4, 7) gives 79, and the sheet row is first + pageRow.
        // Highlight and selection are set to match.
        core::SheetView& v = core::sheetView();
        window.first = first;
        v.CurPageRow = pageRow;
        v.CurCol = col;
        v.CurRow = first + pageRow;
        v.CurCellIndex = int16_t(pageRow * 18 + col);
        v.HighlightedCellIndex = v.CurCellIndex;
        v.SelRow = v.CurRow;
    }

    // The installation root of the block scratch file, the test's own.
    testsupport::TempDir root;
    // Declared after root, whose path it reads; members are built in declaration order.
    testsupport::ScopedEnv rootEnv{"LADRIX40_ROOT", root.path()};
    // Declared before the fakes, which each hold a reference to it.
    Log log;
    FakeWindow window{log};
    FakeMainLink link{log};
    FakeMonitor monitor{log};
    StatusBar status;
    // Declared after window, which it holds by reference.
    RowsAdded rows{window};

private:
    std::unique_ptr<dao::Database> db_;
};

} // namespace editortest
