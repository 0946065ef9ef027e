#pragma once
// A long generated ladder sheet for the compiler's benchmarks.
#include "core/sheet.h"

#include <QString>

namespace benchsupport {

// A cell of that kind; an element's code text shows its operand number after the code, as the
// element dialogs write it (the compile refuses a text that shows another).
inline void putLadderCell(int r, int c, int16_t kind, const char* code = "", int16_t operand = 0)
{
    core::Sheet& s = core::sheet();
    s.IndiceBitMapCella_RC(r, c) = kind;
    s.TestoFunzioneLogicaEnumero_RC(r, c) = QString::fromLatin1(code) + (operand > 0 ? QString::number(operand) : QString());
    s.NumeroFunzioneLogicaCella_RC(r, c) = int16_t(operand - 1);
    s.IndiceTipoFunzioneLogicaCella_RC(r, c) = 0;
    for (int k = 0; k < core::ParamSlots; ++k)
        s.AuxALParametro_NRC0(k, r, c) = -1;
}

// One Main area of `rows` rows: a parallel pair into a series contact and a coil, then an edge
// rung, over and over. The sheet grows to the rows first.
inline void drawRepeatedRungs(int rows)
{
    using namespace core;
    if (rows > sheet().SheetRows)
        growSheetRows(int16_t(rows - sheet().SheetRows));
    const auto cell = putLadderCell;
    for (int c = 0; c < SheetColumns; ++c)
        sheet().IndiceBitMapCella_RC(0, c) = SEPA;
    sheet().TestoDescrizioneCella_RC(0, 0) = QStringLiteral("(Main)");
    for (int r = 1; r + 2 < rows; r += 3) {
        const int16_t n = int16_t(r % 500 + 1);
        cell(r, 0, VCC, "", 0); cell(r, 1, NA, "I", 1); cell(r, 2, NODO, "", 0); cell(r, 3, NA, "M", n);
        cell(r, 4, WIRE, "", 0); cell(r, 5, BOB, "Q", 1);
        cell(r + 1, 0, VCC, "", 0); cell(r + 1, 1, NA, "I", 3); cell(r + 1, 2, CURVA1, "", 0);
        cell(r + 2, 0, VCC, "", 0); cell(r + 2, 1, NA, "I", 4); cell(r + 2, 2, WIRE, "", 0); cell(r + 2, 3, NAP, "", 0);
        cell(r + 2, 4, WIRE, "", 0); cell(r + 2, 5, BOB, "M", n);
    }
}

} // namespace benchsupport
