/*
 * Edits the kind, operand number, parameter slots and comment of the selected sheet cell, for the
 * contact and coil dialogs built on this class. loadCell resets the arrays, reads the cell and
 * both catalogues, builds one option button per catalogue row, and then shows what the cell holds;
 * while it does so strict_ makes any mismatch raise, and failLoad closes the dialog. Clicks on a
 * kind, a sub-range or a value update TipoPar, ValorePar and IdPar, which TastoOk_Click checks and
 * then writes back to the cell. Caricato stays false until loading succeeds, so signals fired
 * while lists are filled change nothing.
 */
#include "editor/elementdialog.h"

#include "core/c_file.h"
#include "core/model_rules.h"
#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "editor/main_link.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/cp1252text.h"
#include "platform/vb/err.h"
#include "platform/vb/numeric.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <cmath>

namespace editor {
namespace {

const QString kSource = QStringLiteral("ElementDialog");

// Raises the vb::Error that loadCell catches and hands to failLoad.
[[noreturn]] void refuseLoad(const QString& reason)
{
    vb::raise(vb::ErrInvalidCall, kSource, reason);
}

// A number with its sign position: a blank for zero and positive numbers.
QString signedNumber(double v)
{
    // Fifteen significant digits, so a bound such as -2147483648 is shown in full rather than in
    // exponent form.
    const QString digits = QString::number(std::fabs(v), 'g', 15);
    return (v < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

// A text as a 16-bit whole number; nothing when it is no whole number in the user's notation or
// beyond 16 bits: what a slot or an operand number stores is whole, and a fraction shown on the
// sheet would be a number the controller never gets.
std::optional<int16_t> wholeNumber(const QString& text)
{
    // Range check on the double before the cast: "40000" gives nothing rather than a wrapped
    // negative number.
    const std::optional<double> v = vb::UsersWholeNumber(text);
    if (!v || *v < -32768.0 || *v > 32767.0)
        return std::nullopt;
    return int16_t(*v);
}

// The numbers of a list's first and last entries.
std::optional<std::pair<int16_t, int16_t>> listBounds(const QComboBox* list)
{
    // An empty list has no bounds, so takeListValue and TastoOk_Click refuse any text typed into
    // it.
    if (list->count() == 0)
        return std::nullopt;
    const std::optional<int16_t> first = wholeNumber(list->itemText(0));
    const std::optional<int16_t> last = wholeNumber(list->itemText(list->count() - 1));
    if (!first || !last)
        return std::nullopt;
    return std::make_pair(*first, *last);
}

void fillNumbers(QComboBox* list, int32_t from, int32_t to)
{
    // Blocked signals keep currentIndexChanged from reaching ComboTipoParametro_Click or any other
    // handler while the list is rebuilt; a from greater than to, as in (1, 0), leaves the list
    // empty.
    const QSignalBlocker block(list);
    list->clear();
    QStringList items;
    for (int32_t v = from; v <= to; ++v)
        items << QString::number(v);
    list->addItems(items);
    // No entry stays selected and the edit text is cleared; the caller picks a position afterwards
    // through selectPosition.
    list->setCurrentIndex(-1);
    if (list->isEditable())
        list->setEditText(QString());
}

// Empties the shown text of a list without running its handlers; the entries stay.
void clearText(QComboBox* list)
{
    const QSignalBlocker block(list);
    list->setCurrentIndex(-1);
    list->setEditText(QString());
}

// Walks up the parents, because the focus of an editable combo sits on its inner line edit and not
// on the combo itself.
bool within(const QWidget* control, const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent())
        if (o == control)
            return true;
    return false;
}

// Drops trailing blanks only; leading blanks and tabs are kept.
QString trimmedRight(const QString& text)
{
    qsizetype to = text.size();
    while (to > 0 && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.left(to);
}

} // namespace

// Builds every control hidden or without a place; placeCommon positions them and loadCell fills
// them.
ElementDialog::ElementDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Frame1 = new Frame(this);
    KindsArea = new QScrollArea(Frame1);
    KindsArea->setFrameShape(QFrame::NoFrame);
    // The kinds take the arrow keys and the focus, not the area around them; a caption never
    // scrolls them sideways out of sight.
    KindsArea->setFocusPolicy(Qt::NoFocus);
    KindsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    KindsArea->setWidgetResizable(false);
    KindsPane = new QWidget;
    KindsArea->setWidget(KindsPane);
    KindsArea->viewport()->setAutoFillBackground(false);
    KindsPane->setAutoFillBackground(false);

    Frame2 = new Frame(this);
    Sigla = new Text(Frame2);
    Sigla->setReadOnly(true);
    Sigla->setFocusPolicy(Qt::ClickFocus);
    ComboNumero = new Combo(Frame2);
    ComboNumero->setEditable(true);
    ComboNumero->setInsertPolicy(QComboBox::NoInsert);
    // No validator: one would drop a decimal mark as it is typed and turn "12,5" into 125
    // unseen; OK refuses any text that is no whole number (429).

    Frame3 = new Frame(this);
    // Each of the four slots gets a description label, a sub-range list, a value list and a value
    // box; at most one of the two value controls is shown at a time.
    for (int n = 0; n < 4; ++n) {
        Slot& s = Slots[size_t(n)];
        s.TextDescrizionePar = new Label(Frame3);
        s.ComboTipoParametro = new Combo(Frame3);
        s.ComboValoreParametro = new Combo(Frame3);
        s.ComboValoreParametro->setEditable(true);
        s.ComboValoreParametro->setInsertPolicy(QComboBox::NoInsert);
        s.TextValoreParametro = new Text(Frame3);
        // Sixteen characters at most may be typed into a slot's value box.
        s.TextValoreParametro->setMaxLength(16);
        for (Label*& l : s.LabelMinMax)
            l = new Label(Frame3);
        // The slot index is captured, so a single handler serves all four sub-range lists.
        connect(s.ComboTipoParametro, &QComboBox::currentIndexChanged, this, [this, n] { ComboTipoParametro_Click(int16_t(n)); });
        s.TextDescrizionePar->hide();
        s.ComboTipoParametro->hide();
        s.ComboValoreParametro->hide();
        s.TextValoreParametro->hide();
        for (Label* l : s.LabelMinMax)
            l->hide();
    }

    Frame5 = new Frame(this);
    TextDescrizione = new Text(Frame5);
    TextDescrizione->installEventFilter(this);
    forms::acceptOnlyCp1252(TextDescrizione);

    TastoOk = new Button(this);
    TastoAnnulla = new Button(this);
    // Enter runs OK only from the comment box: no button takes it.
    for (QPushButton* b : {static_cast<QPushButton*>(TastoOk), static_cast<QPushButton*>(TastoAnnulla)}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    TastoOk->setEnabled(false);
    connect(TastoOk, &QPushButton::clicked, this, &ElementDialog::TastoOk_Click);
    connect(TastoAnnulla, &QPushButton::clicked, this, &ElementDialog::TastoAnnulla_Click);
    // Application-wide focus changes stand in for lost-focus events; focusMoved filters out those
    // that do not concern this dialog.
    connect(qApp, &QApplication::focusChanged, this, &ElementDialog::focusMoved);
}

// The width of Frame2 is the only placement a caller chooses; every other rectangle is fixed.
void ElementDialog::placeCommon(int32_t frame2Width)
{
    setFixedSize(forms::pixelRect(0, 0, 10215, 9480).size());
    Frame1->Move(30, 0, 4155, 8715);
    KindsArea->setGeometry(QRect(QPoint(0, 0), Frame1->size()));
    Frame2->Move(4200, 0, frame2Width, 915);
    place(Sigla, Frame2, 4320, 360, 1425, 345);
    place(ComboNumero, Frame2, 5880, 360, 1305, 315);
    Frame3->Move(4200, 930, 5985, 5025);
    // The tops of the four slot rows; each description label sits 285 units above its row and the
    // Min/Max labels 330 below its top.
    const int32_t tops[4] = {1530, 2160, 2790, 3450};
    for (int n = 0; n < 4; ++n) {
        Slot& s = Slots[size_t(n)];
        const int32_t top = tops[n];
        place(s.TextDescrizionePar, Frame3, 4290, top - 285, 2895, 255);
        place(s.ComboTipoParametro, Frame3, 4290, top, 2895, 315);
        place(s.ComboValoreParametro, Frame3, 7320, top, 2745, 315);
        place(s.TextValoreParametro, Frame3, 7320, top, 2745, 315);
        // Small enough for the widest bounds (-2147483648) to fit side by side.
        place(s.LabelMinMax[0], Frame3, 7320, top + 330, 1372, 255);
        place(s.LabelMinMax[1], Frame3, 8693, top + 330, 1372, 255);
        for (Label* l : s.LabelMinMax) {
            QFont small = l->font();
            small.setPointSizeF(small.pointSizeF() * 0.8);
            l->setFont(small);
        }
    }
    Frame5->Move(4200, 6000, 5985, 2710);
    place(TextDescrizione, Frame5, 4320, 6480, 5745, 285);
    TastoOk->Move(3360, 8835, 1635, 495);
    TastoAnnulla->Move(5160, 8835, 1545, 495);
}

const ElementRow* ElementDialog::chosenRow() const
{
    // selectedRow is non-const, hence the cast; a row of -1 or one past the catalogue gives
    // nullptr.
    const int16_t row = const_cast<ElementDialog*>(this)->selectedRow();
    return row >= 0 && size_t(row) < Rows.size() ? &Rows[size_t(row)] : nullptr;
}

// -1 when no kind is chosen or the slot is unused, so every loop over the slots skips them alike.
int16_t ElementDialog::IDP(int n) const
{
    const ElementRow* row = chosenRow();
    return row ? row->idp[size_t(n)] : int16_t(-1);
}

// Clears everything of the previous load, including the option buttons, which makeOptionButtons
// builds anew from the fresh rows.
void ElementDialog::AggiornaArray()
{
    Rows.clear();
    Params = ParamCatalogue();
    TipoPar.fill(0);
    ValorePar.fill(std::nullopt);
    IdPar.fill(-1);
    for (Option* o : OptionTipo)
        delete o;
    OptionTipo.clear();
}

// Reads the cell at the sheet view's selected row and column into the dialog's arrays.
void ElementDialog::LeggiCella()
{
    const core::Sheet& s = core::sheet();
    const core::SheetView& v = core::sheetView();
    const int32_t r = v.SelRow;
    const int16_t c = v.SelCol;
    // The cell's kind when the dialog opened, kept apart from the kind the user may click later.
    KindOnEntry = s.IndiceBitMapCella_RC(r, c);
    TipoCella = s.IndiceTipoFunzioneLogicaCella_RC(r, c);
    NumeroCella = s.NumeroFunzioneLogicaCella_RC(r, c);
    for (int n = 0; n < 4; ++n) {
        TipoPar[size_t(n)] = s.TipoParametro_NRC0(n, r, c);
        // A parameter value read from the cell always counts as present; only a sub-range click
        // without a value sets it to nothing.
        ValorePar[size_t(n)] = double(s.ValoreParametro_NRC0(n, r, c));
        IdPar[size_t(n)] = s.AuxALParametro_NRC0(n, r, c);
    }
    const QString comment = s.TestoDescrizioneCella_RC(r, c).str();
    // The coil dialog keeps leading blanks of the comment; the contact dialog trims both ends.
    TextDescrizione->setText(coilRules() ? trimmedRight(comment) : comment.trimmed());
}

void ElementDialog::loadCell()
{
    // Reset first, so the flag reports only the outcome of this load.
    LoadFailed = false;
    try {
        setCaptions();
        AggiornaArray();
        LeggiCella();
        Sigla->clear();
        Rows = readRows();
        makeOptionButtons();
        core::ModelState& m = core::model();
        if (!m.ParamRecordset)
            refuseLoad(QStringLiteral("no parameter table is open"));
        Params.read(*m.ParamRecordset);
        // From here until the cell is shown, a cell value that the lists do not hold raises
        // instead of being cleared.
        strict_ = true;
        // A negative function type marks a cell with no element yet, which goes to presetInsert
        // instead of showing a row.
        if (TipoCella >= 0) {
            findRow();
            showRow();
            RiempiNumeri();
            MostraSiglaNumero();
            PreparaParametri();
            SelezionaTipiParametro();
            MostraValoriParametri();
        } else {
            presetInsert();
        }
        strict_ = false;
    } catch (const vb::Error& e) {
        // Reset here as well, so later user edits never raise.
        strict_ = false;
        failLoad(e.description());
        return;
    }
    // Set only after a successful load; handlers that test it ignore the signals fired while
    // loading.
    Caricato = true;
    focusKinds();
}

void ElementDialog::focusKinds()
{
    // The focus goes, in this order, to the checked kind, to the remembered row when it is
    // enabled, or to the first enabled kind.
    Option* current = nullptr;
    for (Option* o : OptionTipo)
        if (o->isChecked())
            current = o;
    // With no kind chosen yet, the one chosen last time, else the first the user may choose.
    const int16_t remembered = selectedRow();
    if (!current && remembered >= 0 && size_t(remembered) < OptionTipo.size() && OptionTipo[size_t(remembered)]->isEnabled())
        current = OptionTipo[size_t(remembered)];
    for (size_t i = 0; !current && i < OptionTipo.size(); ++i)
        if (OptionTipo[i]->isEnabled())
            current = OptionTipo[i];
    if (!current)
        return;
    keepInTabChain(current);
    current->setFocus(Qt::TabFocusReason);
    KindsArea->ensureWidgetVisible(current);
}

void ElementDialog::keepInTabChain(QAbstractButton* current)
{
    // Only the current kind is reached by Tab; the others take the focus on a click, as in a radio
    // group.
    for (QObject* o : current->parent()->children())
        if (auto* button = qobject_cast<QRadioButton*>(o))
            button->setFocusPolicy(button == current ? Qt::StrongFocus : Qt::ClickFocus);
}

void ElementDialog::moveAmongKinds(Option* from, int step)
{
    const auto at = std::find(OptionTipo.begin(), OptionTipo.end(), from);
    if (at == OptionTipo.end())
        return;
    // Steps over disabled kinds in the given direction and stops at either end without wrapping.
    for (auto i = (at - OptionTipo.begin()) + step; i >= 0 && size_t(i) < OptionTipo.size(); i += step) {
        Option* o = OptionTipo[size_t(i)];
        if (!o->isEnabled())
            continue;
        o->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        KindsArea->ensureWidgetVisible(o);
        // Clicking makes the arrow key choose the kind as well, running OptionTipo_Click just as a
        // mouse click does.
        o->click();
        return;
    }
}

void ElementDialog::failLoad(const QString& reason)
{
    LoadFailed = true;
    const core::SheetView& v = core::sheetView();
    // Logs the class name, the selected row and column and the reason, e.g. "… row 3 column 5: no
    // parameter table is open".
    C_File::LogLine(QStringLiteral("%1 row %2 column %3: %4").arg(QLatin1String(metaObject()->className())).arg(v.SelRow).arg(v.SelCol).arg(reason));
    QString text = reason;
    QString title;
    try {
        text = Variabili_A::LangText(826);
        title = Variabili_A::LangText(114);
    } catch (const vb::Error& e) {
        // Without the text table the reason itself is the message.
        C_File::LogLine(e.description());
    }
    // With the text table available the user sees texts 826 and 114, otherwise the bare reason
    // with an empty title.
    dialogs::current().MsgBox(text, dialogs::vbOKOnly, title);
    // The dialog closes after any failed load; LoadFailed tells the caller why.
    unloadSelf();
}

void ElementDialog::makeOptionButtons()
{
    // The kinds span the frame; the catalogue's descriptions are worded to fit it.
    const int32_t paneWidth = Frame1->Width();
    // The button of row p sits at 250·(p+1) units from the top, so the row order of the catalogue
    // is the order on screen.
    for (size_t p = 0; p < Rows.size(); ++p) {
        auto* o = new Option(KindsPane);
        o->setText(Rows[p].caption);
        o->Move(120, int32_t(250 * (p + 1)), paneWidth - 120 - 30, 250);
        bool enabled = Rows[p].enabled;
        // A port's protocol makes its coil kind available even when the catalogue does not.
        if (coilRules() && core::portProtocolEnablesCoil(int(p)))
            enabled = true;
        o->setEnabled(enabled);
        o->show();
        o->installEventFilter(this);
        // The row index is captured per button; OptionTipo_Click ignores indexes outside Rows.
        connect(o, &QRadioButton::clicked, this, [this, p] { OptionTipo_Click(int16_t(p)); });
        connect(o, &QRadioButton::toggled, this, [this, o](bool on) {
            if (on)
                keepInTabChain(o);
        });
        OptionTipo.push_back(o);
    }
    // The kinds come before the operand number; of them Tab reaches only the chosen one.
    for (size_t p = 0; p + 1 < OptionTipo.size(); ++p)
        setTabOrder(OptionTipo[p], OptionTipo[p + 1]);
    if (!OptionTipo.empty())
        setTabOrder(OptionTipo.back(), ComboNumero);
    // As high as the kinds need, so that a full catalogue shows without a scroll bar.
    const int32_t paneHeight = std::max<int32_t>(int32_t(250 * (Rows.size() + 1) + 60), Frame1->Height() - 60);
    const QRect pane = forms::pixelRect(0, 0, paneWidth, paneHeight);
    KindsPane->resize(pane.size());
}

void ElementDialog::OptionTipo_Click(int16_t Index)
{
    // Ignores clicks made before loading ends or with an index that Rows does not have.
    if (!Caricato || Index < 0 || size_t(Index) >= Rows.size())
        return;
    // OK becomes usable only once a kind has been chosen.
    TastoOk->setEnabled(true);
    selectedRow() = Index;
    const ElementRow& row = Rows[size_t(Index)];
    rowClicked(row);
    // One below minimo, so that MostraSiglaNumero selects position NumeroCella+1-minimo = 0: with
    // minimo 1, NumeroCella is 0 and the list shows "1". A kind without a range gets -1.
    NumeroCella = row.minMaxOn ? int16_t(row.minimo - 1) : int16_t(-1);
    RiempiNumeri();
    MostraSiglaNumero();
    PreparaParametri();
}

void ElementDialog::RiempiNumeri()
{
    const ElementRow* row = chosenRow();
    // With a range, e.g. 1..64, the list holds 1 to 64; without one it is emptied.
    if (row && row->minMaxOn)
        fillNumbers(ComboNumero, row->minimo, row->massimo);
    else
        fillNumbers(ComboNumero, 1, 0);
}

void ElementDialog::MostraSiglaNumero()
{
    const ElementRow* row = chosenRow();
    if (!row)
        return;
    Sigla->setText(row->sigla);
    if (row->minMaxOn) {
        // NumeroCella is zero-based and the list starts at minimo: NumeroCella 9 with minimo 1
        // selects position 9, the entry "10".
        selectPosition(ComboNumero, NumeroCella + 1 - row->minimo, strict_, QStringLiteral("operand number %1").arg(NumeroCella + 1));
        ComboNumero->show();
    } else {
        ComboNumero->hide();
    }
}

void ElementDialog::selectPosition(QComboBox* list, int position, bool strict, const QString& what)
{
    // An in-range position is selected; -1 always leaves the list cleared, even during a strict
    // load.
    if (position >= 0 && position < list->count()) {
        list->setCurrentIndex(position);
        return;
    }
    // Any other out-of-range position raises while loading and is quietly cleared afterwards.
    if (strict && position != -1)
        refuseLoad(QStringLiteral("the list does not hold the cell's %1").arg(what));
    clearText(list);
}

void ElementDialog::PreparaParametri()
{
    for (int n = 0; n < 4; ++n) {
        Slot& s = Slots[size_t(n)];
        s.ComboTipoParametro->hide();
        s.ComboValoreParametro->hide();
        s.TextValoreParametro->hide();
        s.TextDescrizionePar->hide();
        for (Label* l : s.LabelMinMax)
            l->hide();
        // A slot whose identifier is -1 stays hidden in full.
        const int16_t id = IDP(n);
        if (id == -1)
            continue;
        {
            const QSignalBlocker block(s.ComboTipoParametro);
            s.ComboTipoParametro->clear();
            // The sub-range list holds the names of the slot's identifier, in sub-range order, so
            // list position equals sub-range number.
            s.ComboTipoParametro->addItems(Params.names(id));
            s.ComboTipoParametro->setCurrentIndex(-1);
        }
        s.ComboTipoParametro->show();
        // chosenRow is not null here, because IDP returns -1 without a row.
        s.TextDescrizionePar->setText(catalogueText(chosenRow()->desc[size_t(n)], metaObject()->className()));
        s.TextDescrizionePar->show();
    }
}

void ElementDialog::SelezionaTipiParametro()
{
    for (int n = 0; n < 4; ++n) {
        if (IDP(n) == -1)
            continue;
        selectPosition(Slots[size_t(n)].ComboTipoParametro, TipoPar[size_t(n)], strict_,
                       QStringLiteral("sub-range %1 of slot %2").arg(TipoPar[size_t(n)]).arg(n + 1));
    }
}

void ElementDialog::ComboTipoParametro_Click(int16_t Index)
{
    // Reads the index from the list itself, so Index only tells which slot changed.
    const int selected = Slots[size_t(Index)].ComboTipoParametro->currentIndex();
    if (!Caricato || selected < 0)
        return;
    const size_t n = size_t(Index);
    TipoPar[n] = int16_t(selected);
    const int16_t id = IDP(Index);
    const SubRange* sub = Params.find(id, selected);
    const bool carriesValue = sub && sub->minMaxOn;
    // A sub-range without a value stores its identifier + 100: identifier 7 becomes 107, and
    // MostraValoreParametro takes 100 off again.
    IdPar[n] = carriesValue ? id : int16_t(id + 100);
    // A new sub-range with a value starts at its minimum, replacing any earlier value.
    ValorePar[n] = carriesValue ? std::optional<double>(sub->minimo) : std::nullopt;
    MostraValoreParametro(Index);
}

void ElementDialog::MostraValoreParametro(int16_t n)
{
    const int16_t idPar = IdPar[size_t(n)];
    // Strips the +100 marker, so 107 and 7 both look up identifier 7.
    showValue(n, idPar < 100 ? idPar : idPar - 100, false);
}

void ElementDialog::MostraValoriParametri()
{
    for (int16_t n = 0; n < 4; ++n) {
        // For coils, the first used slot with no sub-range chosen ends the pass; the value
        // controls of later slots stay hidden.
        if (coilRules() && IDP(n) != -1 && TipoPar[size_t(n)] < 0)
            return;
        showValue(n, IDP(n), strict_);
    }
}

void ElementDialog::showValue(int16_t n, int id, bool strict)
{
    Slot& s = Slots[size_t(n)];
    s.ComboValoreParametro->hide();
    s.TextValoreParametro->hide();
    for (Label* l : s.LabelMinMax)
        l->hide();
    if (IDP(n) == -1)
        return;
    // No row, or a sub-range that carries no value, leaves the value controls hidden.
    const SubRange* sub = Params.find(id, TipoPar[size_t(n)]);
    if (!sub || !sub->minMaxOn)
        return;
    const double value = ValorePar[size_t(n)].value_or(0);
    if (sub->combo) {
        fillNumbers(s.ComboValoreParametro, int32_t(sub->minimo), int32_t(sub->massimo));
        s.ComboValoreParametro->show();
        // The position is the value's distance from the minimum: minimo 10 and value 12 give
        // position 2, the entry "12".
        selectPosition(s.ComboValoreParametro, int(vb::RoundHalfEven(value - sub->minimo)), strict,
                       QStringLiteral("value %1 of slot %2").arg(value).arg(n + 1));
    } else {
        // A stored value is a whole number, so 'g' with 15 digits shows it without a decimal mark.
        s.TextValoreParametro->setText(QString::number(value, 'g', 15));
        s.TextValoreParametro->show();
        s.LabelMinMax[0]->setText(QStringLiteral("Min ") + signedNumber(sub->minimo));
        s.LabelMinMax[1]->setText(QStringLiteral("Max ") + signedNumber(sub->massimo));
        s.LabelMinMax[0]->show();
        s.LabelMinMax[1]->show();
    }
}

void ElementDialog::refuse429()
{
    dialogs::current().MsgBox(Variabili_A::LangText(429), dialogs::vbOKOnly);
}

void ElementDialog::ComboValoreParametro_LostFocus(int16_t Index)
{
    // Checks the text of the value list only after loading has ended.
    if (Caricato)
        takeListValue(Index);
}

bool ElementDialog::takeListValue(int16_t n)
{
    QComboBox* list = Slots[size_t(n)].ComboValoreParametro;
    const std::optional<int16_t> v = wholeNumber(list->currentText());
    const auto bounds = listBounds(list);
    // The bounds come from the list's own first and last entries, which fillNumbers set to the
    // sub-range's minimum and maximum.
    if (v && bounds && *v >= bounds->first && *v <= bounds->second) {
        // An accepted value replaces ValorePar; a refused one leaves the earlier value in place.
        ValorePar[size_t(n)] = double(*v);
        return true;
    }
    refuse429();
    clearText(list);
    return false;
}

bool ElementDialog::takeTypedValue(int16_t n)
{
    const SubRange* sub = Params.find(IDP(n), TipoPar[size_t(n)]);
    QLineEdit* box = Slots[size_t(n)].TextValoreParametro;
    // Checked against the sub-range's bounds, not against 16 bits, so a typed value may exceed
    // what a list could hold.
    const std::optional<double> v = vb::UsersWholeNumber(box->text());
    if (v && sub && *v >= sub->minimo && *v <= sub->massimo) {
        ValorePar[size_t(n)] = *v;
        return true;
    }
    refuse429();
    box->setFocus();
    // A press on another control moves the keyboard there before this runs, and the window
    // gives it back to that control once the message closes.
    QMetaObject::invokeMethod(box, "setFocus", Qt::QueuedConnection);
    return false;
}

void ElementDialog::TextValoreParametro_LostFocus(int16_t Index)
{
    if (Caricato)
        takeTypedValue(Index);
}

void ElementDialog::TextDescrizione_KeyPress(int16_t& KeyAscii)
{
    if (KeyAscii == 13)
        TastoOk_Click();
}

QString ElementDialog::DescrizioneParametriComeFunzione() const
{
    QStringList texts;
    // Unused slots add no text, so the parameter text lists only the used slots, in slot order.
    for (int n = 0; n < 4; ++n)
        if (IDP(n) != -1)
            texts << slotText(Params.find(IDP(n), TipoPar[size_t(n)]), ValorePar[size_t(n)]);
    return parametersAsFunction(texts);
}

QString ElementDialog::DescrizioneParametriSingoli() const
{
    QStringList texts;
    for (int n = 0; n < 4; ++n)
        if (IDP(n) != -1)
            texts << slotText(Params.find(IDP(n), TipoPar[size_t(n)]), ValorePar[size_t(n)]);
    return parametersSingle(texts);
}

void ElementDialog::TastoOk_Click()
{
    // With no kind chosen, the slot checks are skipped and the operand-number check below refuses.
    const ElementRow* row = chosenRow();
    // The checks come first: a refused OK leaves the undo ring and the modified flag alone.
    if (row) {
        for (int n = 0; n < 4; ++n) {
            if (IDP(n) != -1 && Slots[size_t(n)].ComboTipoParametro->currentIndex() < 0) {
                dialogs::current().MsgBox(Variabili_A::LangText(430), dialogs::vbOKOnly);
                return;
            }
        }
    }
    // The cell takes what each value box and value list shows, or nothing: a refused text left
    // in a box, or a list emptied by a refusal, must not let an earlier value through.
    for (int16_t n = 0; row && n < 4; ++n) {
        if (IDP(n) == -1)
            continue;
        const Slot& s = Slots[size_t(n)];
        if (!s.TextValoreParametro->isHidden() && !takeTypedValue(n))
            return;
        if (!s.ComboValoreParametro->isHidden() && !takeListValue(n)) {
            s.ComboValoreParametro->setFocus();
            return;
        }
    }
    int16_t number = -1;
    int16_t k = 0;
    // Checked when the kind has a range, or when no kind is chosen at all, which always refuses
    // with text 429.
    if (!row || !ComboNumero->isHidden()) {
        const std::optional<int16_t> v = wholeNumber(ComboNumero->currentText());
        const auto bounds = listBounds(ComboNumero);
        if (!row || !v || !bounds || *v < bounds->first || *v > bounds->second) {
            refuse429();
            clearText(ComboNumero);
            return;
        }
        k = *v;
        // Stored zero-based: the entry "10" is written as 9.
        number = int16_t(k - 1);
    }

    core::SheetView& view = core::sheetView();
    if (FormSheet* sheetWindow = FormSheet::instance())
        sheetWindow->GetStillPage(int16_t(view.VisibleRows - 1), 17, sheetWindow->firstRow());
    core::markProjectEdited();

    core::Sheet& s = core::sheet();
    const int32_t r = view.SelRow;
    const int16_t c = view.SelCol;
    // The dereference relies on row being non-null, which the check above guarantees.
    writeKind(*row);
    s.NumeroFunzioneLogicaCella_RC(r, c) = number;
    NumeroCella = number;
    // Sigla plus the typed number, e.g. "K" and 10 give "K10"; a kind without a range writes the
    // sigla alone.
    s.TestoFunzioneLogicaEnumero_RC(r, c) = row->minMaxOn ? Sigla->text() + QString::number(k) : Sigla->text();
    for (int n = 0; n < 4; ++n) {
        if (IDP(n) == -1) {
            // Only the identifier is reset for an unused slot; its type and value are left as they
            // are in the cell.
            s.AuxALParametro_NRC0(n, r, c) = -1;
            continue;
        }
        s.TipoParametro_NRC0(n, r, c) = TipoPar[size_t(n)];
        // A slot with no value writes 0.
        s.ValoreParametro_NRC0(n, r, c) = vb::CLng(ValorePar[size_t(n)].value_or(0));
        s.AuxALParametro_NRC0(n, r, c) = IdPar[size_t(n)];
    }
    // A kind with an operand number gets the function form, e.g. " ( K10 ,D5 )"; others get the
    // single form.
    s.TestoParametriFunzioneLogica_RC(r, c) = row->minMaxOn ? DescrizioneParametriComeFunzione() : DescrizioneParametriSingoli();
    s.TestoDescrizioneCella_RC(r, c) = TextDescrizione->text();

    MainLink& link = mainLink();
    // The variable window is refreshed only when it is open.
    if (link.variableWindowLoaded()) {
        link.setVariablesChanged(true);
        link.updateVariables();
    }
    unloadSelf();
}

void ElementDialog::TastoAnnulla_Click()
{
    unloadSelf();
}

void ElementDialog::focusMoved(QWidget* from, QWidget* to)
{
    // Only a move to another control of this dialog is a lost focus: a message box or another
    // window taking the focus checks nothing.
    if (!from || !to || to->window() != this || from->window() != this)
        return;
    // Only the slot whose value control loses the focus to another control is checked.
    for (int16_t n = 0; n < 4; ++n) {
        const Slot& s = Slots[size_t(n)];
        if (within(s.ComboValoreParametro, from) && !within(s.ComboValoreParametro, to))
            ComboValoreParametro_LostFocus(n);
        else if (within(s.TextValoreParametro, from) && !within(s.TextValoreParametro, to))
            TextValoreParametro_LostFocus(n);
    }
}

void ElementDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The kind that has the keyboard is marked from the start, as after a Tab.
    setAttribute(Qt::WA_KeyboardFocusChange, true);
}

bool ElementDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only option buttons on the kinds pane are handled, so other watched objects fall
        // through.
        if (auto* option = dynamic_cast<Option*>(watched); option && option->parent() == KindsPane) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            // Up and Left, like Down and Right, are consumed so the scroll area never moves, and
            // focus and choice move together.
            case Qt::Key_Left: moveAmongKinds(option, -1); return true;
            case Qt::Key_Down:
            case Qt::Key_Right: moveAmongKinds(option, +1); return true;
            default: break;
            }
        }
    }
    if (watched == TextDescrizione && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter key run OK; the event is consumed so the
        // box gets no newline.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            int16_t keyAscii = 13;
            TextDescrizione_KeyPress(keyAscii);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace editor
