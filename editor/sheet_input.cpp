/*
 * Turns keys and sheet-toolbar clicks into calls on the cursor functions and on SheetWindow's
 * editing commands. The element keys F1 to F6 run inside snapshotIf, which copies the visible page
 * first and keeps the copy for undo. The toolbar's element buttons map to those keys and go
 * through the same dispatch, while the other toolbar keys call the window directly or toggle view
 * flags and redraw. The label events select the cell before passing on to the picture's mouse
 * handlers.
 */
#include "editor/sheet_input.h"

#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/main_link.h"
#include "editor/sheet_cursor.h"
#include "editor/undo_ring.h"

#include <algorithm>

namespace editor {
namespace {

constexpr int16_t kPointerDefault = 0;
constexpr int16_t kPointerHourglass = 11;

// The toolbar buttons that run the key dispatch, with their keys.
struct KeyedButton {
    const char* key;
    int16_t code;
};
// The element buttons map to F1 to F6, so a click gets the same column rules and undo snapshot as
// the key.
constexpr KeyedButton kKeyedButtons[] = {
    {"vcc", vbKeyF1}, {"na", vbKeyF2}, {"nc", vbKeyF3}, {"hor", vbKeyF4}, {"ver", vbKeyF5}, {"bob", vbKeyF6},
};

// The undo snapshot of the visible page, copied before the edit and kept when the key's
// condition held or the edit changed a cell, so that every change can be undone.
template <class Edit>
void snapshotIf(SheetWindow& w, bool condition, Edit&& edit)
{
    // The copy covers page rows 0 to VisibleRows - 1 and every column, starting at the window's
    // first row. The caller evaluates condition before edit runs, so it sees the cell as it was
    // before the edit.
    StillPage before = StillPage::copy(static_cast<int16_t>(core::sheetView().VisibleRows - 1), core::LastSheetColumn, w.firstRow());
    edit();
    // An edit that was refused under a false condition leaves the sheet as copied, and the copy is
    // dropped.
    if (condition || !before.matchesSheet())
        w.keepStillPage(std::move(before));
}

void symbolicView(SheetWindow& w)
{
    MainLink& link = mainLink();
    // The button is read after the click switched it; when F13 is down, the variable window is
    // shown and updated.
    if (w.buttonPressed(QStringLiteral("F13"))) {
        if (!link.variableWindowLoaded())
            link.setVariablesChanged(true);
        link.showVariableWindow();
        link.updateVariables();
    }
    if (link.variablesChanged())
        link.updateVariables();
    bool& names = core::sheetView().ShowSymbolNames;
    // ShowSymbolNames flips on every click, whatever the button's state.
    names = !names;
    w.WritePage();
}

void labelFont(SheetWindow& w)
{
    const core::Settings& s = core::settings();
    // With F14 down the label font comes from the settings; with it up, a fixed 8-point MS Sans
    // Serif is used.
    if (w.buttonPressed(QStringLiteral("F14")))
        w.CambiaFont(s.CellFontName, s.CellFontSize, s.CellFontBold, s.CellFontItalic, s.CellFontStrike, s.CellFontUnderline);
    else
        w.CambiaFont(QStringLiteral("MS Sans Serif"), 8, false, false, false, false);
    w.WritePage();
}

} // namespace

void Form_KeyDown(SheetWindow& w, int16_t& KeyCode, int16_t)
{
    core::SheetView& v = core::sheetView();
    if (v.CellDialogOpen) {
        // Dropped, so that the arrows do not reach the scroll bar either.
        KeyCode = 0;
        return;
    }
    const auto cursorKind = [&] { return core::sheet().IndiceBitMapCella_RC(cursorRow(w), v.CurCol); };
    const bool oddColumn = v.CurCol % 2 == 1;
    // consumed decides whether KeyCode is zeroed: Escape, F7, F8, F9, F11 and F12 act and still
    // pass on, while F10 and the other handled keys stop here.
    bool consumed = true;
    switch (KeyCode) {
    case vbKeyReturn:
        w.Casella_DblClick(v.CurCellIndex);
        break;
    case vbKeyEscape:
        if (v.InsertFilePending) {
            v.InsertFilePending = false;
            w.setMousePointer(kPointerDefault);
        }
        consumed = false;
        break;
    case vbKeyLeft:
        CursoreSinistra(w);
        break;
    case vbKeyRight:
        CursoreDestra(w);
        break;
    case vbKeyUp:
        CursoreSu(w);
        v.SelRow = cursorRow(w);
        break;
    case vbKeyDown:
        CursoreGiu(w);
        v.SelRow = cursorRow(w);
        break;
    case vbKeyF1:
        // The snapshot is always kept when column 0 had no rail. F1Vcc leaves the cursor on column
        // 0, so the step that follows moves it to column 1.
        snapshotIf(w, core::sheet().IndiceBitMapCella_RC(cursorRow(w), 0) != core::VCC, [&] { w.F1Vcc(); });
        CursoreDestra(w);
        break;
    case vbKeyF2:
        // The snapshot is kept when an odd column held another kind, or whenever the edit changed
        // something, such as the rail laid by elementColumn.
        snapshotIf(w, cursorKind() != core::NA && oddColumn, [&] { w.F2ContattoNA(); });
        break;
    case vbKeyF3:
        snapshotIf(w, cursorKind() != core::NC && oddColumn, [&] { w.F3ContattoNC(); });
        break;
    case vbKeyF4:
        // F4 keeps the snapshot when the cell was blank and F5 when it was not; the change check
        // in snapshotIf covers the other cases.
        snapshotIf(w, cursorKind() == core::BLANK, [&] { w.F4Orizzontale(); });
        break;
    case vbKeyF5:
        snapshotIf(w, cursorKind() != core::BLANK, [&] { w.F5Verticale(); });
        break;
    case vbKeyF6:
        snapshotIf(w, cursorKind() != core::BOB && oddColumn, [&] { w.F6Bobina(); });
        break;
    case vbKeyF7:
        // SelRow is set to the cursor row so that InsertButton moves the block the user is on.
        v.SelRow = cursorRow(w);
        w.InsertButton();
        consumed = false;
        break;
    case vbKeyF8:
        v.SelRow = cursorRow(w);
        w.DeleteButton();
        consumed = false;
        break;
    case vbKeyF9:
        w.F9Taglia();
        consumed = false;
        break;
    case vbKeyF10:
        w.F10Copia();
        break;
    case vbKeyF11:
        w.F11Incolla();
        consumed = false;
        break;
    case vbKeyF12:
        w.showFind();
        consumed = false;
        break;
    case vbKeyBack:
        // After clearing, the cursor steps in the direction of the last horizontal step.
        w.CancellaCasella();
        if (v.LastStepRight)
            CursoreDestra(w);
        else
            CursoreSinistra(w);
        break;
    default:
        consumed = false;
        break;
    }
    if (consumed)
        KeyCode = 0;
}

void ToolbarSheet_ButtonClick(SheetWindow& w, const QString& key)
{
    for (const KeyedButton& b : kKeyedButtons) {
        if (key == QLatin1String(b.key)) {
            int16_t code = b.code;
            Form_KeyDown(w, code, 0);
            return;
        }
    }
    core::SheetView& v = core::sheetView();
    if (key == QLatin1String("F7")) {
        // On the last visible row with the page scrolled to its end, F7 adds a page of rows
        // instead of inserting one.
        if (v.CurPageRow == v.VisibleRows - 1 && w.firstRow() == w.firstRowMax()) {
            IncrSheetSize(w);
        } else {
            v.SelRow = cursorRow(w);
            w.InsertButton();
        }
    } else if (key == QLatin1String("F8")) {
        v.SelRow = cursorRow(w);
        w.DeleteButton();
    } else if (key == QLatin1String("F9")) {
        w.F9Taglia();
    } else if (key == QLatin1String("F10")) {
        w.F10Copia();
    } else if (key == QLatin1String("F11")) {
        w.F11Incolla();
    } else if (key == QLatin1String("F12")) {
        w.showFind();
    } else if (key == QLatin1String("F13")) {
        symbolicView(w);
    } else if (key == QLatin1String("F14")) {
        labelFont(w);
    } else if (key == QLatin1String("F15")) {
        bool& hide = core::sheetView().HideComments;
        hide = !hide;
        w.WritePage();
    }
}

namespace {
void growByAPage()
{
    // room is the number of rows the sheet can still gain.
    const int room = core::MaxSheetRows - core::sheet().SheetRows;
    if (room <= 0) {
        // With no room left, a language text goes to the status bar and the sheet stays as it is.
        mainLink().setStatusText(Variabili_A::LangText(941));
        return;
    }
    // Near the largest sheet, the growth stops there.
    Variabili_A::GrowSheet(static_cast<int16_t>(std::min<int>(core::sheetView().VisibleRows, room)));
}
} // namespace

void IncrSheetSize(SheetWindow& w)
{
    w.setMousePointer(kPointerHourglass);
    try {
        growByAPage();
    } catch (...) {
        // The pointer comes back however the growth ends.
        w.setMousePointer(kPointerDefault);
        throw;
    }
    w.setMousePointer(kPointerDefault);
}

void CasellaText_MouseDown(SheetWindow& w, int16_t Index, int16_t Button, int16_t Shift, float X, float Y)
{
    // While the main toolbar's Debug button is down, a label press neither selects nor edits.
    if (mainLink().debugPressed())
        return;
    SelezionaCasella_Click(w, Index);
    // The right button starts an erase stroke as on the picture; the left one only selects.
    if (Button & 2)
        w.Casella_MouseDown(Index, Button, Shift, X, Y);
}

void CasellaText_MouseMove(SheetWindow& w, int16_t Index, int16_t Button, int16_t Shift, float X, float Y)
{
    // Only a drag with the right button is passed on; a left drag over a label does nothing.
    if (Button & 2)
        w.Casella_MouseMove(Index, Button, Shift, X, Y);
}

void CasellaText_DblClick(SheetWindow& w, int16_t Index)
{
    if (mainLink().debugPressed())
        return;
    SelezionaCasella_Click(w, Index);
    w.Casella_DblClick(Index);
}

void Casella_Click(SheetWindow& w)
{
    MainLink& link = mainLink();
    // The variables are refreshed only outside Debug and only while their window is loaded.
    if (!link.debugPressed() && link.variableWindowLoaded())
        link.updateVariables();
}

} // namespace editor
