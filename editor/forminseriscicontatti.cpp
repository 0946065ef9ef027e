/*
 * Fills in the contact dialog's share of the shared element dialog and adds an NA/NC choice to the
 * choice of type. Each row of the contacts catalogue carries two type codes and two bitmap
 * indexes, one pair for the NA form and one for the NC form. The chosen row and the NA/NC choice
 * are kept in program-wide memory. findRow sets them from the cell's code, presetInsert sets them
 * from KindOnEntry, and the NA/NC options and toolbar change them. showRow and writeKind read
 * them. The NA/NC frame is visible only while the chosen row has normChiuso set.
 */
#include "editor/forminseriscicontatti.h"

#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "render/elementpictures.h"

#include <QAction>
#include <QToolBar>

namespace {

// Program-wide, so the chosen row and the NA/NC choice both outlive each instance of the dialog.
struct ContactDialogMemory {
    int16_t N_optionSelezionato = 0;
    bool ContattoNA = false;
};

ContactDialogMemory& memory()
{
    return vb::programWide<ContactDialogMemory>();
}

} // namespace

int16_t& FormInserisciContatti::N_optionSelezionato()
{
    return memory().N_optionSelezionato;
}

bool& FormInserisciContatti::ContattoNA()
{
    return memory().ContattoNA;
}

FormInserisciContatti::FormInserisciContatti()
{
    // The NA/NC frame stands beside the operand in the row of the coil dialog's coil frame.
    placeCommon(3000);
    // The frame's place in twips: left 7230, top 0, width 2955 and height 915.
    FrameNaNc = new Frame(this);
    FrameNaNc->Move(7230, 0, 2955, 915);
    const char* captions[2] = {"NA", "NC"};
    for (int i = 0; i < 2; ++i) {
        OptionNa[size_t(i)] = new Option(FrameNaNc);
        OptionNa[size_t(i)]->setText(QString::fromLatin1(captions[i]));
        // Option tops are 270 + 300·i, which gives 270 for NA and 570 for NC.
        place(OptionNa[size_t(i)], FrameNaNc, 7350, 270 + 300 * i, 900, 255);
        // Index 0 is NA and index 1 is NC throughout; OptionNa_Click, showRow, presetInsert and
        // the toolbar all rely on that order.
        connect(OptionNa[size_t(i)], &QRadioButton::clicked, this, [this, i] { OptionNa_Click(int16_t(i)); });
        // toggled fires for setChecked calls as well as for clicks, so the checked option goes to
        // keepInTabChain however it became checked.
        connect(OptionNa[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                keepInTabChain(OptionNa[size_t(i)]);
        });
    }
    render::addElementPictures(ImageList1, render::PictureSet::Light);
    ToolbarContatti = new QToolBar(FrameNaNc);
    ToolbarContatti->setIconSize(ImageList1.ImageSize());
    for (const char* key : {"na", "nc"}) {
        const QString k = QString::fromLatin1(key);
        // Icons are looked up by the upper-cased key in the light picture set.
        QAction* a = ToolbarContatti->addAction(QIcon(QPixmap::fromImage(ImageList1.Item(k.toUpper()).image)), k.toUpper());
        // The action's data keeps the lower-case key, the form that ToolbarContatti_ButtonClick
        // compares.
        a->setData(k);
        connect(a, &QAction::triggered, this, [this, k] { ToolbarContatti_ButtonClick(k); });
    }
    // The toolbar's parent is the frame, so its left is measured from the frame's own left: 8400 −
    // 7230 = 1170.
    ToolbarContatti->setGeometry(forms::pixelRect(8400 - 7230, 180, 1400, 660));
    // The keyboard reaches the NA/NC choice right after the operand.
    setTabOrder(ComboNumero, OptionNa[0]);
    setTabOrder(OptionNa[0], OptionNa[1]);
    // From the NC option the tab order goes on to the type combo of the first parameter slot.
    setTabOrder(OptionNa[1], Slots[0].ComboTipoParametro);
}

void FormInserisciContatti::Form_Load()
{
    Caricato = false;
    loadCell();
}

void FormInserisciContatti::setCaptions()
{
    Frame1->setTitle(Variabili_A::LangText(424));
    Frame2->setTitle(Variabili_A::LangText(425));
    Frame3->setTitle(Variabili_A::LangText(80));
    Frame5->setTitle(Variabili_A::LangText(81));
    TastoOk->setText(Variabili_A::LangText(432));
    TastoAnnulla->setText(Variabili_A::LangText(433));
    setWindowTitle(Variabili_A::LangText(77));
}

void FormInserisciContatti::Form_Unload(int&)
{
    core::sheetView().CellDialogOpen = false;
}

std::vector<editor::ElementRow> FormInserisciContatti::readRows()
{
    core::ModelState& m = core::model();
    if (!m.VarDatabase)
        vb::raise(vb::ErrObjectNotSet, QStringLiteral("FormInserisciContatti"), QStringLiteral("no model database is open"));
    return editor::readContactRows(*m.VarDatabase, m.ContactsTableName);
}

void FormInserisciContatti::findRow()
{
    for (size_t r = 0; r < Rows.size(); ++r) {
        // A row matches on either of its codes, and the code that matched decides NA or NC; for
        // example, a row with clNa 5 and clNc 6 and a TipoCella of 6 selects that row with
        // ContattoNA false.
        if (Rows[r].clNa == TipoCella || Rows[r].clNc == TipoCella) {
            N_optionSelezionato() = int16_t(r);
            ContattoNA() = Rows[r].clNa == TipoCella;
            return;
        }
    }
    // When nothing matches, both kept values stay as they were and an error naming the table and
    // the code is raised.
    vb::raise(vb::ErrInvalidCall, QStringLiteral("FormInserisciContatti"),
              QStringLiteral("no contact type of %1 carries the type code %2").arg(core::model().ContactsTableName).arg(TipoCella));
}

void FormInserisciContatti::showRow()
{
    TastoOk->setEnabled(true);
    const editor::ElementRow& row = *chosenRow();
    OptionTipo[size_t(N_optionSelezionato())]->setChecked(true);
    // The frame's visibility follows the row, while the NA/NC option is checked from the kept
    // choice even when the frame is hidden.
    FrameNaNc->setVisible(row.normChiuso);
    OptionNa[ContattoNA() ? 0 : 1]->setChecked(true);
}

void FormInserisciContatti::presetInsert()
{
    // A new cell entered as NA or NC presets the choice; any other entry kind keeps the choice
    // left from the previous opening.
    if (KindOnEntry == core::NA) {
        ContattoNA() = true;
        OptionNa[0]->setChecked(true);
    } else if (KindOnEntry == core::NC) {
        ContattoNA() = false;
        OptionNa[1]->setChecked(true);
    }
    // For an insert, the frame and the operand combo are both shown whatever the row's normChiuso.
    FrameNaNc->show();
    ComboNumero->show();
}

void FormInserisciContatti::rowClicked(const editor::ElementRow& row)
{
    // ContattoNA stays: with the frame hidden the last choice still decides the codes.
    FrameNaNc->setVisible(row.normChiuso);
}

void FormInserisciContatti::writeKind(const editor::ElementRow& row)
{
    core::Sheet& s = core::sheet();
    const core::SheetView& v = core::sheetView();
    // The bitmap index and the type code both come from the same side of the row, chosen by
    // ContattoNA; for example, with ContattoNA false the cell gets bmNc and clNc.
    s.IndiceBitMapCella_RC(v.SelRow, v.SelCol) = ContattoNA() ? row.bmNa : row.bmNc;
    s.IndiceTipoFunzioneLogicaCella_RC(v.SelRow, v.SelCol) = ContattoNA() ? row.clNa : row.clNc;
}

void FormInserisciContatti::OptionNa_Click(int16_t Index)
{
    // Clicks arriving before Caricato is set change nothing.
    if (!Caricato)
        return;
    ContattoNA() = Index == 0;
}

void FormInserisciContatti::ToolbarContatti_ButtonClick(const QString& key)
{
    // ContattoNA is set directly because setChecked does not emit clicked, so OptionNa_Click does
    // not run; any other key changes nothing.
    if (key == QLatin1String("na")) {
        ContattoNA() = true;
        OptionNa[0]->setChecked(true);
    } else if (key == QLatin1String("nc")) {
        ContattoNA() = false;
        OptionNa[1]->setChecked(true);
    }
}
