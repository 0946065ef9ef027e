#include "core/sheet.h"

#include "core/project_ui.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"

#include <algorithm>

namespace core {

void raiseSubscript(int row, int col)
{
    vb::raise(vb::ErrSubscript, QStringLiteral("Sheet"),
              QStringLiteral("Subscript out of range (row %1, column %2)").arg(row).arg(col));
}

Sheet& sheet()
{
    return vb::programWide<Sheet>();
}

void InizializzaMemoriaCelle()
{
    Sheet& s = sheet();
    s = Sheet{};
    s.SheetRows = StartSheetRows;
    const int rows = StartSheetRows;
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
}

void emptyCell(Sheet& s, int row, int col, const Emptying& what)
{
    s.IndiceBitMapCella_RC(row, col) = what.kind;
    s.IndiceTipoFunzioneLogicaCella_RC(row, col) = -1;
    s.NumeroFunzioneLogicaCella_RC(row, col) = 0;
    for (int slot = 0; slot < what.clearedSlots; ++slot) {
        s.ValoreParametro_NRC0(slot, row, col) = what.slotValue;
        s.TipoParametro_NRC0(slot, row, col) = what.slotSubRange;
        s.AuxALParametro_NRC0(slot, row, col) = -1;
        if (what.symbol)
            s.TestoNomeParametro_NRC(slot, row, col) = QString();
    }
    if (what.texts) {
        s.TestoFunzioneLogicaEnumero_RC(row, col) = QString();
        s.TestoDescrizioneCella_RC(row, col) = QString();
    }
    if (what.parameterText)
        s.TestoParametriFunzioneLogica_RC(row, col) = QString();
    if (what.symbol)
        s.TestoNomeFunzione_RC(row, col) = QString();
    if (what.node)
        s.NumeroNodo(row, col) = 0;
}

void InizializzaFoglioVariabili()
{
    Sheet& s = sheet();
    for (int r = 0; r < s.SheetRows; ++r)
        for (int c = 0; c < SheetColumns; ++c)
            emptyCell(s, r, c, {.clearedSlots = 3, .texts = true, .parameterText = true}); // slot 3 stays
}

} // namespace core

namespace Variabili_A {

void GrowSheet(int16_t n)
{
    core::growSheetRows(n);
    core::projectUi().sheetRowsAdded(n);
}

} // namespace Variabili_A

namespace core {

void growSheetRows(int16_t n)
{
    Sheet& s = sheet();
    if (n < 0)
        vb::raise(vb::ErrInvalidCall, QStringLiteral("GrowSheet"),
                  QStringLiteral("The sheet cannot grow by a negative number of rows (%1).").arg(n));
    const int oldRows = s.SheetRows;
    const int newRows = oldRows + n;
    if (newRows > MaxSheetRows)
        vb::raise(vb::ErrOverflow, QStringLiteral("GrowSheet"),
                  QStringLiteral("The sheet cannot grow beyond %1 rows (it has %2, %3 more were asked).")
                      .arg(MaxSheetRows).arg(oldRows).arg(n));

    // The arrays are stored row by row, so resizing keeps rows 0 to oldRows - 1 in place.
    s.IndiceBitMapCella_RC.grow(newRows);
    s.TestoFunzioneLogicaEnumero_RC.grow(newRows);
    s.IndiceTipoFunzioneLogicaCella_RC.grow(newRows);
    s.NumeroFunzioneLogicaCella_RC.grow(newRows);
    s.TestoDescrizioneCella_RC.grow(newRows);
    s.TestoParametriFunzioneLogica_RC.grow(newRows);
    s.ValoreParametro_NRC0.grow(newRows);
    s.TipoParametro_NRC0.grow(newRows);
    s.AuxALParametro_NRC0.grow(newRows);
    s.NumeroNodo.grow(newRows);
    s.TestoNomeFunzione_RC.grow(newRows);
    s.TestoNomeParametro_NRC.grow(newRows);
    // After a growth the tree rows match the sheet rows one to one (the allocation gave one
    // more); only rows 0 to oldRows - 1 keep their entries.
    s.TreeNodeRow.resize(size_t(newRows), 0);
    std::fill(s.TreeNodeRow.begin() + oldRows, s.TreeNodeRow.end(), int16_t(0));

    // The new rows' texts, slot 3 and node numbers came blank or zero from the growth; setting
    // the texts again would add a third to opening a sheet grown to its limit.
    for (int r = oldRows; r < newRows; ++r)
        for (int c = 0; c < SheetColumns; ++c)
            emptyCell(s, r, c, {.clearedSlots = 3});
    s.SheetRows = static_cast<int16_t>(newRows);
}

} // namespace core
