#pragma once
// The contact dialog: the type of a contact cell from the model's contacts catalogue, its NA or
// NC form, its operand number, its parameters and its comment.
#include "editor/elementdialog.h"
#include "platform/forms/form.h"
#include "platform/imagelist/imagelist.h"

#include <array>

class QToolBar;

class FormInserisciContatti : public forms::Form<FormInserisciContatti, editor::ElementDialog> {
    Q_OBJECT
public:
    FormInserisciContatti();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void OptionTipoContatto_Click(int16_t Index) { OptionTipo_Click(Index); }
    void OptionNa_Click(int16_t Index);
    void ToolbarContatti_ButtonClick(const QString& key);

    // The row of the chosen type and the NA/NC choice, kept from one opening to the next.
    static int16_t& N_optionSelezionato();
    static bool& ContattoNA();

    Option* OptionTipoContatto(int i) const { return OptionTipo.at(size_t(i)); }
    Text*& SiglaContatto = Sigla;
    Combo*& ComboNumeroContatto = ComboNumero;
    Frame* FrameNaNc = nullptr;
    std::array<Option*, 2> OptionNa{};
    QToolBar* ToolbarContatti = nullptr;
    imagelist::ImageList ImageList1{QStringLiteral("ImageList1")};

protected:
    void setCaptions() override;
    bool coilRules() const override { return false; }
    int16_t& selectedRow() override { return N_optionSelezionato(); }
    void unloadSelf() override { Unload(); }
    std::vector<editor::ElementRow> readRows() override;
    void findRow() override;
    void showRow() override;
    void presetInsert() override;
    void rowClicked(const editor::ElementRow& row) override;
    void writeKind(const editor::ElementRow& row) override;
    // Esc ends the modal showing: the close box's unload.
    bool unloadsWhenModalEnds() const override { return true; }
};
