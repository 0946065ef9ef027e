#include "editor/undo_ring.h"

#include "editor/main_link.h"

#include <algorithm>

namespace editor {

StillPage::Cell StillPage::read(int32_t row, int col)
{
    const core::Sheet& s = core::sheet();
    Cell c;
    c.kind = s.IndiceBitMapCella_RC(row, col);
    c.code = s.TestoFunzioneLogicaEnumero_RC(row, col);
    c.type = s.IndiceTipoFunzioneLogicaCella_RC(row, col);
    c.number = s.NumeroFunzioneLogicaCella_RC(row, col);
    c.comment = s.TestoDescrizioneCella_RC(row, col);
    c.parameters = s.TestoParametriFunzioneLogica_RC(row, col);
    c.name = s.TestoNomeFunzione_RC(row, col);
    for (int k = 0; k < core::ParamSlots; ++k) {
        c.value[size_t(k)] = s.ValoreParametro_NRC0(k, row, col);
        c.valueType[size_t(k)] = s.TipoParametro_NRC0(k, row, col);
        c.aux[size_t(k)] = s.AuxALParametro_NRC0(k, row, col);
        c.paramName[size_t(k)] = s.TestoNomeParametro_NRC(k, row, col);
    }
    c.node = s.NumeroNodo(row, col);
    return c;
}

StillPage StillPage::copy(int16_t numRighe, int16_t numColonne, int32_t inizio)
{
    StillPage p;
    p.Inizio = inizio;
    p.rows_ = std::clamp(int(numRighe) + 1, 0, std::max(0, core::sheet().SheetRows - int(inizio)));
    p.columns_ = std::clamp(int(numColonne) + 1, 0, core::SheetColumns);
    p.cells_.reserve(size_t(p.rows_) * size_t(p.columns_));
    for (int i = 0; i < p.rows_; ++i)
        for (int j = 0; j < p.columns_; ++j)
            p.cells_.push_back(read(inizio + i, j));
    return p;
}

void StillPage::restore() const
{
    core::Sheet& s = core::sheet();
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < columns_; ++j) {
            const Cell& c = cells_[size_t(i * columns_ + j)];
            const int32_t row = Inizio + i;
            s.IndiceBitMapCella_RC(row, j) = c.kind;
            s.TestoFunzioneLogicaEnumero_RC(row, j) = c.code;
            s.IndiceTipoFunzioneLogicaCella_RC(row, j) = c.type;
            s.NumeroFunzioneLogicaCella_RC(row, j) = c.number;
            s.TestoDescrizioneCella_RC(row, j) = c.comment;
            s.TestoParametriFunzioneLogica_RC(row, j) = c.parameters;
            s.TestoNomeFunzione_RC(row, j) = c.name;
            for (int k = 0; k < core::ParamSlots; ++k) {
                s.ValoreParametro_NRC0(k, row, j) = c.value[size_t(k)];
                s.TipoParametro_NRC0(k, row, j) = c.valueType[size_t(k)];
                s.AuxALParametro_NRC0(k, row, j) = c.aux[size_t(k)];
                s.TestoNomeParametro_NRC(k, row, j) = c.paramName[size_t(k)];
            }
            s.NumeroNodo(row, j) = c.node;
        }
    }
}

bool StillPage::matchesSheet() const
{
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j)
            if (!(cells_[size_t(i * columns_ + j)] == read(Inizio + i, j)))
                return false;
    return true;
}

void UndoRing::keep(StillPage page)
{
    UndoBuffer[size_t(writeIndex_)] = std::move(page);
    readIndex_ = writeIndex_;
    writeIndex_ = int16_t((writeIndex_ + 1) % Slots);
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
    readIndex_ = int16_t((readIndex_ + Slots - 1) % Slots);
    if (--kept_ <= 0)
        ResetUndo();
}

void UndoRing::UnFa(SheetWindow& w)
{
    if (EmptyBuffer())
        return;
    SetStillPage(w);
    UndoUpdate();
    MainLink& link = mainLink();
    link.setVariablesChanged(true);
    if (link.variableWindowLoaded())
        link.updateVariables();
    w.WritePage();
    if (EmptyBuffer())
        link.setUndoEnabled(false);
}

void UndoRing::ResetUndo()
{
    writeIndex_ = 0;
    readIndex_ = 0;
    kept_ = 0;
}

} // namespace editor
