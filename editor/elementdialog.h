#pragma once
// What the contact and coil dialogs share: the cell's working copy, the catalogue's option
// buttons, the operand number list, the four parameter slots with their value controls and
// checks, the comment, OK and Cancel. Each dialog adds its own catalogue, its own search for
// the cell's type and what OK writes of the kind.
//
// The dialog acts on the cell (SelRow, SelCol). A load that cannot show the cell or its
// catalogue shows text 826, logs the reason and unloads the dialog without writing.
#include "editor/element_catalogue.h"
#include "platform/forms/placed.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <optional>
#include <vector>

class QScrollArea;

namespace editor {

class ElementDialog : public QDialog {
    Q_OBJECT
public:
    using Label = forms::Placed<QLabel>;
    using Combo = forms::Placed<QComboBox>;
    using Text = forms::Placed<QLineEdit>;
    using Option = forms::Placed<QRadioButton>;
    using Button = forms::Placed<QPushButton>;
    using Frame = forms::Placed<QGroupBox>;

    // The slots' controls, as placed in the coil dialog; the contact dialog moves them.
    struct Slot {
        Label* TextDescrizionePar = nullptr;
        Combo* ComboTipoParametro = nullptr;
        Combo* ComboValoreParametro = nullptr;
        Text* TextValoreParametro = nullptr;
        std::array<Label*, 2> LabelMinMax{}; // labels 2n and 2n+1
    };

    // Handlers. The option, list and lost-focus handlers do nothing while Caricato is false.
    void OptionTipo_Click(int16_t Index);
    void ComboTipoParametro_Click(int16_t Index);
    void ComboValoreParametro_LostFocus(int16_t Index);
    void TextValoreParametro_LostFocus(int16_t Index);
    // Enter (13) runs OK, also while TastoOk is disabled.
    void TextDescrizione_KeyPress(int16_t& KeyAscii);
    void TastoOk_Click();
    void TastoAnnulla_Click();

    // The dialog's procedures.
    void AggiornaArray();
    void LeggiCella();
    void RiempiNumeri();
    void MostraSiglaNumero();
    void PreparaParametri();
    void SelezionaTipiParametro();
    void MostraValoriParametri();
    void MostraValoreParametro(int16_t n);
    QString DescrizioneParametriComeFunzione() const;
    QString DescrizioneParametriSingoli() const;

    // Working state.
    bool Caricato = false;
    int16_t TipoCella = -1;
    int16_t NumeroCella = -1;
    int16_t KindOnEntry = 0;
    std::array<int16_t, 4> TipoPar{};
    std::array<std::optional<double>, 4> ValorePar{};
    std::array<int16_t, 4> IdPar{};
    std::vector<ElementRow> Rows;
    ParamCatalogue Params;
    // A load that failed: the dialog has unloaded itself.
    bool LoadFailed = false;

    Frame* Frame1 = nullptr;
    QScrollArea* KindsArea = nullptr;
    QWidget* KindsPane = nullptr;
    std::vector<Option*> OptionTipo; // one per catalogue row
    Frame* Frame2 = nullptr;
    Text* Sigla = nullptr;
    Combo* ComboNumero = nullptr;
    Frame* Frame3 = nullptr;
    std::array<Slot, 4> Slots{};
    Frame* Frame5 = nullptr;
    Text* TextDescrizione = nullptr;
    Button* TastoOk = nullptr;
    Button* TastoAnnulla = nullptr;

protected:
    explicit ElementDialog(QWidget* parent = nullptr);

    // The coil dialog's rules: the comment keeps its leading blanks, modify mode shows no value
    // controls from the first used slot without a stored sub-range on, and the protocols enable
    // their coil kinds.
    virtual bool coilRules() const = 0;

    // The catalogue row of the chosen type, kept from one opening to the next.
    virtual int16_t& selectedRow() = 0;
    // The form's own unload (Form_Unload clears CellDialogOpen).
    virtual void unloadSelf() = 0;
    virtual void setCaptions() = 0;
    virtual std::vector<ElementRow> readRows() = 0;
    // The modify-mode search for the cell's type (it raises when no row carries it), the
    // showing of the chosen type, the insert-mode preset and the click's own part.
    virtual void findRow() = 0;
    virtual void showRow() = 0;
    virtual void presetInsert() = 0;
    virtual void rowClicked(const ElementRow& row) = 0;
    // OK's write of the cell's kind and type code.
    virtual void writeKind(const ElementRow& row) = 0;

    // The whole load after Caricato is cleared: captions, the cell, the catalogue, the mode.
    void loadCell();
    // The keyboard starts on the kinds: on the chosen one, else on the one to choose.
    void focusKinds();
    // Of a group of option buttons only the chosen one (or the one the arrows reached) stands
    // in the Tab chain; the arrows move within the group.
    static void keepInTabChain(QAbstractButton* current);
    // The arrows move to the next kind the user may choose and choose it.
    void moveAmongKinds(Option* from, int step);
    // A control of this dialog lost the focus to another control of this dialog.
    void focusMoved(QWidget* from, QWidget* to);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Places a control of a frame at a place given in twips of the form.
    template <class W>
    static void place(W* control, const Frame* frame, int32_t left, int32_t top, int32_t width, int32_t height)
    {
        control->Move(left - frame->Left(), top - frame->Top(), width, height);
    }
    // Places the frames, the slots and the buttons as the coil dialog has them; the kinds' pane
    // fills Frame1.
    void placeCommon(int32_t frame2Width);

    // The chosen row, nullptr when it lies beyond this catalogue.
    const ElementRow* chosenRow() const;
    int16_t IDP(int n) const;

private:
    void makeOptionButtons();
    // Selects a list position; a position the list lacks fails the load when strict and
    // selects nothing otherwise (-1 always selects nothing).
    void selectPosition(QComboBox* list, int position, bool strict, const QString& what);
    void showValue(int16_t n, int id, bool strict);
    void refuse429();
    // Takes the number a parameter's value box holds, read in the user's notation, whole and
    // within its sub-range; any other text is refused with 429 and the box gets the keyboard back.
    bool takeTypedValue(int16_t n);
    // Takes the whole number a parameter's value list shows, within the list's first and last
    // entries; any other text is refused with 429 and the list emptied.
    bool takeListValue(int16_t n);
    void failLoad(const QString& reason);

    bool strict_ = false; // the load fills the controls from the cell
};

} // namespace editor
