#pragma once
// The cell primitives of the ladder sheet at the cursor: rail, contacts, coil, the horizontal
// and vertical wire steps with the junction glyphs they choose, and clearing a cell. They hold
// the column rules; a refusal is silent. Only the cursor cell's picture and label are redrawn.
// The callers take the undo snapshot.
#include "editor/sheet_window.h"

namespace editor {

void F1Vcc(SheetWindow& w);
void F2ContattoNA(SheetWindow& w);
void F3ContattoNC(SheetWindow& w);
void F4Orizzontale(SheetWindow& w);
void F5Verticale(SheetWindow& w);
void F6Bobina(SheetWindow& w);
void MettiFilo(SheetWindow& w);
void MettiFiloV(SheetWindow& w);
void MettiNodo(SheetWindow& w);
void MettiNodoV(SheetWindow& w);
void MettiNodoVD(SheetWindow& w);
void MettiCurva1(SheetWindow& w);
void MettiCurva2(SheetWindow& w);
// Clears whatever stands in the cursor cell, a separator cell included.
void CancellaCasella(SheetWindow& w);

// Label places, from the cell's left edge in twips.
constexpr int32_t RailLabelOffset = 250;
constexpr int32_t ElementLabelOffset = 100;

} // namespace editor
