#pragma once
// The input of the ladder sheet window: the key dispatch, the sheet toolbar, the growth of the
// sheet by a page, and the events of the cell labels. Decisions only; the window and the main
// window are reached through SheetWindow and MainLink.
#include "editor/sheet_window.h"

#include <QString>
#include <cstdint>

namespace editor {

// The key codes the dispatch knows.
enum KeyCodes : int16_t {
    vbKeyBack = 8,
    vbKeyReturn = 13,
    vbKeyEscape = 27,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyF1 = 112,
    vbKeyF2,
    vbKeyF3,
    vbKeyF4,
    vbKeyF5,
    vbKeyF6,
    vbKeyF7,
    vbKeyF8,
    vbKeyF9,
    vbKeyF10,
    vbKeyF11,
    vbKeyF12,
};

// A key the window saw before the control with the focus. KeyCode comes back 0 when the key
// was used up and goes no further. Shift is not looked at: Shift and Ctrl keys act as plain
// ones. While a contact or coil dialog is open every key is dropped.
void Form_KeyDown(SheetWindow& w, int16_t& KeyCode, int16_t Shift);

// A button of the sheet toolbar, by its key ("vcc", "na", "nc", "hor", "ver", "bob", "F7" to
// "F15"). The two-state buttons are read after the click has switched them.
void ToolbarSheet_ButtonClick(SheetWindow& w, const QString& key);

// The sheet grows by a page of empty rows at its end, up to the largest sheet there can be.
void IncrSheetSize(SheetWindow& w);

// Events of the cell labels and the click of a cell picture.
void CasellaText_MouseDown(SheetWindow& w, int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
void CasellaText_MouseMove(SheetWindow& w, int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
void CasellaText_DblClick(SheetWindow& w, int16_t Index);
void Casella_Click(SheetWindow& w);

} // namespace editor
