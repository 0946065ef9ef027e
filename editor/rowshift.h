#pragma once
// F7 and F8: the rung block at SelRow moves down one row (opening an empty row there) or up
// into the free row above it. Rows are neither created nor destroyed; the node numbers stay
// where they are, for the compiler writes them again. No undo snapshot, the build state kept.
// Window-free over core::sheet().
#include "editor/sheet_window.h"

#include <cstdint>

namespace editor {

// Each answers whether rows moved (a refusal is silent).
bool InsertButton(SheetWindow& w);
// After the move SelRow names the cursor row again, so that the clipboards act on the row the
// user sees.
bool DeleteButton(SheetWindow& w);

// The first row F from start on such that F and F + 1 are free with an occupied row between
// start and F; the sheet's last-but-one row when there is none, start - 1 past it.
int32_t CercaRigaLiberaDopoBlocco(int32_t start);
// All 18 cells blank and without a comment.
bool VerificaSeUltimaRigaLibera(int32_t row);

} // namespace editor
