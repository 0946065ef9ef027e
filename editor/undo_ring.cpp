/*
 * Copies sheet rows cell by cell into a StillPage, keeps them in a twelve-slot ring, and writes
 * them back newest first on undo. keep writes at writeIndex_ and points readIndex_ at that slot.
 * An undo restores the readIndex_ slot and steps both indices back one, while kept_ counts what
 * can still be undone. The "Undo" button follows kept_ through mainLink.
 */
#include "editor/undo_ring.h"

#include "core/state.h"
#include "editor/main_link.h"

#include <algorithm>

namespace editor {

StillPage StillPage::copy(int16_t numRighe, int16_t numColonne, int32_t inizio)
{
    StillPage p;
    p.Inizio = inizio;
    // For example, numRighe 3 at inizio 98 on a 100-row sheet asks for 4 rows but gets 2. An
    // inizio past the last row gives 0 rows and an empty copy.
    p.rows_ = std::clamp(int(numRighe) + 1, 0, std::max(0, core::sheet().SheetRows - int(inizio)));
    p.columns_ = std::clamp(int(numColonne) + 1, 0, core::SheetColumns);
    p.cells_.reserve(size_t(p.rows_) * size_t(p.columns_));
    for (int i = 0; i < p.rows_; ++i)
        for (int j = 0; j < p.columns_; ++j)
            p.cells_.push_back(CellRecord::read(inizio + i, j));
    return p;
}

void StillPage::restore() const
{
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j)
            cells_[size_t(i * columns_ + j)].write(Inizio + i, j);
}

bool StillPage::matchesSheet() const
{
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j)
            if (!(cells_[size_t(i * columns_ + j)] == CellRecord::read(Inizio + i, j)))
                return false;
    return true;
}

void UndoRing::keep(StillPage page)
{
    UndoBuffer[size_t(writeIndex_)] = std::move(page);
    readIndex_ = writeIndex_;
    writeIndex_ = int16_t((writeIndex_ + 1) % Slots);
    // kept_ stops at Kept while the ring has Slots slots, so after 15 keeps only the newest 11 can
    // be undone.
    kept_ = std::min(kept_ + 1, Kept);
    mainLink().setUndoEnabled(true);
}

void UndoRing::SetStillPage(SheetWindow& w) const
{
    const StillPage& page = UndoBuffer[size_t(readIndex_)];
    page.restore();
    w.setFirstRow(std::min(page.Inizio, w.firstRowMax()));
}

void UndoRing::UndoUpdate()
{
    writeIndex_ = readIndex_;
    // Adding Slots before the modulo makes the step back from slot 0 land on 11 instead of a
    // negative index.
    readIndex_ = int16_t((readIndex_ + Slots - 1) % Slots);
    if (--kept_ <= 0)
        ResetUndo();
}

void UndoRing::UnFa(SheetWindow& w)
{
    if (EmptyBuffer())
        return;
    // What the undo gives back is work the file may not hold: the save question and the
    // auto-save must see it.
    const bool changesSheet = !UndoBuffer[size_t(readIndex_)].matchesSheet();
    SetStillPage(w);
    UndoUpdate();
    if (changesSheet)
        core::markProjectEdited();
    // The restored cells are another program than the last build.
    core::project().BuildState = core::NotBuilt;
    MainLink& link = mainLink();
    link.setVariablesChanged(true);
    if (link.variableWindowLoaded())
        link.updateVariables();
    w.WritePage();
    // UndoUpdate has reset the ring when the last kept snapshot was used, so the button goes off
    // with it.
    if (EmptyBuffer())
        link.setUndoEnabled(false);
}

void UndoRing::ResetUndo()
{
    writeIndex_ = 0;
    readIndex_ = 0;
    kept_ = 0;
}

void UndoRing::rowsMoved()
{
    ResetUndo();
    mainLink().setUndoEnabled(false);
}

} // namespace editor
