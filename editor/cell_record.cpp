/*
 * Moves one cell between the sheet's parallel arrays and a CellRecord: read gathers the cell
 * arrays, every parameter slot and the node number into one value, write puts all of them back,
 * and writeKeepingNode does the same but leaves the node number the target cell already has.
 */
#include "editor/cell_record.h"

namespace editor {

CellRecord CellRecord::read(int32_t row, int col)
{
    const core::Sheet& s = core::sheet();
    CellRecord c;
    c.kind = s.IndiceBitMapCella_RC(row, col);
    c.code = s.TestoFunzioneLogicaEnumero_RC(row, col);
    c.type = s.IndiceTipoFunzioneLogicaCella_RC(row, col);
    c.number = s.NumeroFunzioneLogicaCella_RC(row, col);
    c.comment = s.TestoDescrizioneCella_RC(row, col);
    c.parameters = s.TestoParametriFunzioneLogica_RC(row, col);
    c.name = s.TestoNomeFunzione_RC(row, col);
    // Each of the core::ParamSlots slots adds four entries: value, type, aux identifier and name.
    for (int k = 0; k < core::ParamSlots; ++k) {
        c.value[size_t(k)] = s.ValoreParametro_NRC0(k, row, col);
        c.valueType[size_t(k)] = s.TipoParametro_NRC0(k, row, col);
        c.aux[size_t(k)] = s.AuxALParametro_NRC0(k, row, col);
        c.paramName[size_t(k)] = s.TestoNomeParametro_NRC(k, row, col);
    }
    c.node = s.NumeroNodo(row, col);
    return c;
}

void CellRecord::writeKeepingNode(int32_t row, int col) const
{
    core::Sheet& s = core::sheet();
    s.IndiceBitMapCella_RC(row, col) = kind;
    s.TestoFunzioneLogicaEnumero_RC(row, col) = code;
    s.IndiceTipoFunzioneLogicaCella_RC(row, col) = type;
    s.NumeroFunzioneLogicaCella_RC(row, col) = number;
    s.TestoDescrizioneCella_RC(row, col) = comment;
    s.TestoParametriFunzioneLogica_RC(row, col) = parameters;
    s.TestoNomeFunzione_RC(row, col) = name;
    for (int k = 0; k < core::ParamSlots; ++k) {
        s.ValoreParametro_NRC0(k, row, col) = value[size_t(k)];
        s.TipoParametro_NRC0(k, row, col) = valueType[size_t(k)];
        s.AuxALParametro_NRC0(k, row, col) = aux[size_t(k)];
        s.TestoNomeParametro_NRC(k, row, col) = paramName[size_t(k)];
    }
}

void CellRecord::write(int32_t row, int col) const
{
    // The shared copy comes first and the node number follows, so the two writers differ only in
    // that one array.
    writeKeepingNode(row, col);
    core::sheet().NumeroNodo(row, col) = node;
}

} // namespace editor
