/*
 * Fills in the coil dialog's share of the shared element dialog. readRows reads the rows of the
 * open model's coils table, and findRow finds the cell's type code among them. showRow checks the
 * matching kind, and writeKind stores a code back into the selected sheet cell. The chosen
 * position lives in program-wide memory rather than in the form, so it outlives each instance of
 * the dialog.
 */
#include "editor/forminseriscibobine.h"

#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"

namespace {

// Program-wide storage behind N_optionSelezionato, reached through vb::programWide so every
// instance shares the one value.
struct CoilDialogMemory {
    int16_t N_optionSelezionato = 0;
};

} // namespace

// Returns a reference, so callers read and set the kept position through the same call;
// selectedRow hands this reference to the base dialog.
int16_t& FormInserisciBobine::N_optionSelezionato()
{
    return vb::programWide<CoilDialogMemory>().N_optionSelezionato;
}

FormInserisciBobine::FormInserisciBobine()
{
    placeCommon(5985);
}

void FormInserisciBobine::Form_Load()
{
    Caricato = false;
    loadCell();
}

void FormInserisciBobine::setCaptions()
{
    Frame1->setTitle(Variabili_A::LangText(434));
    Frame2->setTitle(Variabili_A::LangText(435));
    Frame3->setTitle(Variabili_A::LangText(80));
    Frame5->setTitle(Variabili_A::LangText(81));
    TastoOk->setText(Variabili_A::LangText(432));
    TastoAnnulla->setText(Variabili_A::LangText(433));
    setWindowTitle(Variabili_A::LangText(436));
}

void FormInserisciBobine::Form_Unload(int&)
{
    // Cleared on every unload, however the dialog closes, so the sheet view no longer counts a
    // cell dialog as open.
    core::sheetView().CellDialogOpen = false;
}

std::vector<editor::ElementRow> FormInserisciBobine::readRows()
{
    core::ModelState& m = core::model();
    // Without an open model database there are no rows to read, so an error is raised instead.
    if (!m.VarDatabase)
        vb::raise(vb::ErrObjectNotSet, QStringLiteral("FormInserisciBobine"), QStringLiteral("no model database is open"));
    return editor::readCoilRows(*m.VarDatabase, m.CoilsTableName);
}

void FormInserisciBobine::findRow()
{
    // Only clNa is compared here, and the first match wins; for example, rows with clNa 10, 11 and
    // 12 and a TipoCella of 11 set the kept position to 1.
    for (size_t p = 0; p < Rows.size(); ++p) {
        if (Rows[p].clNa == TipoCella) {
            N_optionSelezionato() = int16_t(p);
            return;
        }
    }
    // A type code that no row carries leaves the kept position as it was and raises an
    // invalid-call error naming the table and the code.
    vb::raise(vb::ErrInvalidCall, QStringLiteral("FormInserisciBobine"),
              QStringLiteral("no coil kind of %1 carries the type code %2").arg(core::model().CoilsTableName).arg(TipoCella));
}

void FormInserisciBobine::showRow()
{
    TastoOk->setEnabled(true);
    // The kept position indexes OptionTipo directly, and Ok is enabled because a kind is now
    // chosen.
    OptionTipo[size_t(N_optionSelezionato())]->setChecked(true);
}

void FormInserisciBobine::presetInsert()
{
    ComboNumero->show();
}

void FormInserisciBobine::rowClicked(const editor::ElementRow& row)
{
    // Only the code is recorded here; writeKind stores it in the cell later.
    TipoCella = row.clNa;
}

void FormInserisciBobine::writeKind(const editor::ElementRow&)
{
    // The kind clicked in this opening, or the cell's own type code; the cell stays a coil.
    const core::SheetView& v = core::sheetView();
    // Unlike the contact dialog, only the type code is written; the cell's bitmap index is left as
    // it is.
    core::sheet().IndiceTipoFunzioneLogicaCella_RC(v.SelRow, v.SelCol) = TipoCella;
}
