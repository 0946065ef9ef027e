/*
 * Edits the cursor cell of the ladder sheet in core::sheet() and redraws only that cell's picture
 * and label. The primitives call one another: a horizontal step may lay a rail, a wire or a coil
 * and move the cursor, and the vertical step picks a junction glyph from the kind it finds. Where
 * the cursor ends up therefore depends on the rules in elementColumn, MettiFilo and F4Orizzontale.
 * F4Orizzontale, F5Verticale and CancellaCasella mark the project edited and set BuildState to 1.
 */
#include "editor/placing.h"

#include "core/sheet.h"
#include "core/state.h"
#include "editor/sheet_cursor.h"

namespace editor {
namespace {


// A writable reference into the sheet, so callers assign a kind through it; the row is always the
// cursor's sheet row.
int16_t& kindAt(const SheetWindow& w, int16_t col)
{
    return core::sheet().IndiceBitMapCella_RC(cursorRow(w), col);
}

int16_t& cursorKind(const SheetWindow& w)
{
    return kindAt(w, core::sheetView().CurCol);
}

bool separatorRow(const SheetWindow& w)
{
    return kindAt(w, 0) == core::SEPA;
}

// The Windows 9x writers' plain picture, unless the composite is asked for.
void picture(SheetWindow& w, const QString& key, bool forceComposite = false)
{
    w.setCellPicture(core::sheetView().CurCellIndex, key, forceComposite || w.ntFamily());
}

void markModified()
{
    core::markProjectEdited();
    core::project().BuildState = 1;
}

// An element whose type is still to be chosen; its type, number, slots and comment stay.
void placeElement(SheetWindow& w, core::CellKind kind, const QString& key, bool forceComposite)
{
    core::Sheet& s = core::sheet();
    const core::SheetView& v = core::sheetView();
    const int32_t row = cursorRow(w);
    s.IndiceBitMapCella_RC(row, v.CurCol) = kind;
    s.TestoFunzioneLogicaEnumero_RC(row, v.CurCol) = QStringLiteral("?");
    s.TestoParametriFunzioneLogica_RC(row, v.CurCol) = QString();
    picture(w, key, forceComposite);
    w.showCellLabel(v.CurCellIndex, QStringLiteral("?"), ElementLabelOffset);
}

// Steps 1 to 4 shared by contacts and coil: false when refused.
bool elementColumn(SheetWindow& w)
{
    const core::SheetView& v = core::sheetView();
    if (separatorRow(w))
        return false;
    // Trace from column 0 of an empty row: F4Orizzontale lays the rail through MettiFilo and
    // F1Vcc, then steps to column 1. The next branch goes back to column 0, finds the rail and
    // steps right again, leaving the cursor on column 1.
    if (v.CurCol == 0)
        F4Orizzontale(w);
    // From column 1, stepping left and running F4Orizzontale makes sure column 0 holds a rail
    // before the element goes in.
    if (v.CurCol == 1) {
        CursoreSinistra(w);
        F4Orizzontale(w);
    }
    // Only odd columns take an element; an even column from 2 up is refused without any change.
    return v.CurCol % 2 == 1;
}

void contact(SheetWindow& w, core::CellKind kind, const QString& key)
{
    if (!elementColumn(w))
        return;
    // The last column is odd too but takes only a coil, so a contact asked for there becomes a
    // coil.
    if (core::sheetView().CurCol == core::LastSheetColumn) {
        F6Bobina(w);
        return;
    }
    placeElement(w, kind, key, false);
    // The step right and F4Orizzontale lay a wire on the following even column if it is blank,
    // leaving the cursor on the next odd column: a contact on 3 puts a wire on 4 and the cursor on
    // 5.
    CursoreDestra(w);
    F4Orizzontale(w);
}

// A junction glyph, refused on the columns the rule names.
void junction(SheetWindow& w, core::CellKind kind, const QString& key, bool anyParity)
{
    const int16_t col = core::sheetView().CurCol;
    // Column 0 and the last column never take a junction; with anyParity false, odd element
    // columns are refused too.
    if (col == 0 || col == core::LastSheetColumn || (!anyParity && col % 2 == 1))
        return;
    cursorKind(w) = kind;
    picture(w, key);
    w.hideCellLabel(core::sheetView().CurCellIndex, false);
}

} // namespace

void F1Vcc(SheetWindow& w)
{
    core::SheetView& v = core::sheetView();
    // Index CurPageRow × SheetColumns selects column 0 of the cursor's page row, so the rail goes
    // to the row start whatever the cursor column was, and the cursor stays there.
    SelezionaCasella_Click(w, static_cast<int16_t>(v.CurPageRow * core::SheetColumns));
    if (separatorRow(w))
        return;
    kindAt(w, 0) = core::VCC;
    core::sheet().TestoFunzioneLogicaEnumero_RC(cursorRow(w), 0) = QString();
    picture(w, QStringLiteral("VCC"));
    w.showCellLabel(v.CurCellIndex, QString(), RailLabelOffset);
}

void F2ContattoNA(SheetWindow& w) { contact(w, core::NA, QStringLiteral("NA_NEW")); }
void F3ContattoNC(SheetWindow& w) { contact(w, core::NC, QStringLiteral("NC_NEW")); }

void F6Bobina(SheetWindow& w)
{
    if (elementColumn(w))
        placeElement(w, core::BOB, QStringLiteral("BOB_NEW"), true);
}

void MettiFilo(SheetWindow& w)
{
    const core::SheetView& v = core::sheetView();
    // During a drag the last column gets neither a coil nor a wire, since the range check below
    // returns.
    if (v.CurCol == core::LastSheetColumn && !v.DragActive)
        F6Bobina(w);
    if (v.CurCol == 0)
        F1Vcc(w);
    // On column 1 the left step and F4Orizzontale put the rail on column 0 and bring the cursor
    // back to column 1, where the wire is then placed. F4Orizzontale calls back here only on
    // column 0, so the recursion ends.
    if (v.CurCol == 1) {
        CursoreSinistra(w);
        F4Orizzontale(w);
    }
    if (v.CurCol <= 0 || v.CurCol >= core::LastSheetColumn)
        return;
    cursorKind(w) = core::WIRE;
    picture(w, QStringLiteral("WIRE"));
    w.hideCellLabel(v.CurCellIndex, false);
}

void F4Orizzontale(SheetWindow& w)
{
    // A blank cell takes a wire and a vertical wire becomes a CURVA2 corner; any other kind is
    // left alone.
    const int16_t kind = cursorKind(w);
    if (kind == core::BLANK)
        MettiFilo(w);
    else if (kind == core::WIREV)
        MettiCurva2(w);
    CursoreDestra(w);
    // Only an even column is filled after the step: F4 on a blank column 3 wires 3, steps to 4 and
    // wires 4, while from a blank 2 it wires 2 and stops on 3.
    if (cursorKind(w) == core::BLANK && core::sheetView().CurCol % 2 == 0)
        MettiFilo(w);
    // The project is marked edited even when the cell kept its kind.
    markModified();
}

void F5Verticale(SheetWindow& w)
{
    // Blank gives WIREV, WIRE gives NODO, CURVA1 gives NODOV and CURVA2 gives NODOVD. Each is
    // refused on column 0 and the last column, and every glyph but NODOVD is refused on odd
    // columns.
    switch (cursorKind(w)) {
    case core::BLANK:
        MettiFiloV(w);
        break;
    case core::WIRE:
        MettiNodo(w);
        break;
    case core::CURVA1:
        MettiNodoV(w);
        break;
    case core::CURVA2:
        MettiNodoVD(w);
        break;
    default:
        break;
    }
    const int16_t before = core::sheetView().CurPageRow;
    CursoreGiu(w);
    // On the last visible row the cell just drawn is not drawn a second time.
    if (core::sheetView().CurPageRow != before) {
        // The cell below gets a WIREV when blank, or a CURVA1 corner when it holds a horizontal
        // wire.
        const int16_t kind = cursorKind(w);
        if (kind == core::BLANK)
            MettiFiloV(w);
        else if (kind == core::WIRE)
            MettiCurva1(w);
    }
    markModified();
}

void MettiFiloV(SheetWindow& w) { junction(w, core::WIREV, QStringLiteral("WIREV"), false); }
void MettiNodo(SheetWindow& w) { junction(w, core::NODO, QStringLiteral("NODO"), false); }
void MettiNodoV(SheetWindow& w) { junction(w, core::NODOV, QStringLiteral("NODOV"), false); }
void MettiCurva1(SheetWindow& w) { junction(w, core::CURVA1, QStringLiteral("CURVA1"), false); }
void MettiCurva2(SheetWindow& w) { junction(w, core::CURVA2, QStringLiteral("CURVA2"), false); }
void MettiNodoVD(SheetWindow& w) { junction(w, core::NODOVD, QStringLiteral("NODOVD"), true); }

void CancellaCasella(SheetWindow& w)
{
    const core::SheetView& v = core::sheetView();
    // Only one parameter slot and the texts are cleared here, whereas emptyRow in rowshift clears
    // every slot and the symbol too.
    core::emptyCell(core::sheet(), cursorRow(w), v.CurCol, {.clearedSlots = 1, .texts = true});
    w.hideCellLabel(v.CurCellIndex, true);
    picture(w, QStringLiteral("BLANK"));
    markModified();
}

} // namespace editor
