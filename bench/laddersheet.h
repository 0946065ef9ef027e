#pragma once
// A large ladder sheet for the benchmarks that draw pages: every row a rung of a rail, contacts
// with comments, wires and a coil; every fifth row a comparison, every fiftieth a separator
// with its title.
#include "core/sheet.h"

#include <QString>

namespace benchsupport {

inline void fillLadderSheet(int rows)
{
    core::InizializzaMemoriaCelle();
    if (rows > core::StartSheetRows)
        core::growSheetRows(int16_t(rows - core::StartSheetRows));
    core::InizializzaFoglioVariabili();
    core::Sheet& s = core::sheet();
    for (int r = 0; r < rows; ++r) {
        if (r % 50 == 0) {
            for (int c = 0; c < core::SheetColumns; ++c)
                s.IndiceBitMapCella_RC(r, c) = core::SEPA;
            s.TestoDescrizioneCella_RC(r, 0) = QStringLiteral("(Main) Section %1 of the conveyor line").arg(r / 50);
            continue;
        }
        s.IndiceBitMapCella_RC(r, 0) = core::VCC;
        for (int c = 1; c < 17; ++c) {
            const bool contact = c % 4 == 1;
            s.IndiceBitMapCella_RC(r, c) = contact ? core::NA : core::WIRE;
            if (contact) {
                s.TestoFunzioneLogicaEnumero_RC(r, c) = QStringLiteral("I%1").arg(c);
                s.TestoDescrizioneCella_RC(r, c) = QStringLiteral("sensor %1").arg(c);
                s.TestoNomeFunzione_RC(r, c) = QStringLiteral("Sensor%1").arg(c);
            }
        }
        if (r % 5 == 0) {
            s.IndiceBitMapCella_RC(r, 3) = core::IFF;
            s.TestoParametriFunzioneLogica_RC(r, 3) = QStringLiteral("(D1>D2)");
        }
        s.IndiceBitMapCella_RC(r, 17) = core::BOB;
        s.TestoFunzioneLogicaEnumero_RC(r, 17) = QStringLiteral("Q%1").arg(r % 64);
        s.TestoDescrizioneCella_RC(r, 17) = QStringLiteral("output %1").arg(r % 64);
    }
}

} // namespace benchsupport
