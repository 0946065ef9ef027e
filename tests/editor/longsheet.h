#pragma once
// A long empty sheet made directly, for the cases that search or scroll it: the arrays the
// editor reads, every cell blank, without the cost of growing the sheet page by page.
#include "core/sheet.h"

namespace editortest {

inline void allocateBlankSheet(int rows)
{
    core::Sheet& s = core::sheet();
    s.IndiceBitMapCella_RC.allocate(rows);
    s.TestoFunzioneLogicaEnumero_RC.allocate(rows);
    s.IndiceTipoFunzioneLogicaCella_RC.allocate(rows);
    s.NumeroFunzioneLogicaCella_RC.allocate(rows);
    s.TestoDescrizioneCella_RC.allocate(rows);
    s.TestoParametriFunzioneLogica_RC.allocate(rows);
    s.ValoreParametro_NRC0.allocate(rows);
    s.TipoParametro_NRC0.allocate(rows);
    s.AuxALParametro_NRC0.allocate(rows);
    s.NumeroNodo.allocate(rows);
    s.TestoNomeFunzione_RC.allocate(rows);
    s.TestoNomeParametro_NRC.allocate(rows);
    s.TreeNodeRow.assign(size_t(rows) + 1, 0);
    s.SheetRows = int16_t(rows);
    // The fixed-width texts start blank; the kinds and types are set here.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < core::SheetColumns; ++c) {
            s.IndiceBitMapCella_RC(r, c) = core::BLANK;
            s.IndiceTipoFunzioneLogicaCella_RC(r, c) = -1;
            for (int slot = 0; slot < core::ParamSlots; ++slot)
                s.AuxALParametro_NRC0(slot, r, c) = -1;
        }
    }
}

} // namespace editortest
