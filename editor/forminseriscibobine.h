#pragma once
// The coil dialog: the kind of a coil cell from the model's coils catalogue, its operand
// number, its parameters and its comment. A kind the catalogue disables is enabled when a
// serial port's protocol names it.
#include "editor/elementdialog.h"
#include "platform/forms/form.h"

class FormInserisciBobine : public forms::Form<FormInserisciBobine, editor::ElementDialog> {
    Q_OBJECT
public:
    FormInserisciBobine();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void OptionTipoBobina_Click(int16_t Index) { OptionTipo_Click(Index); }

    // The position of the chosen kind, kept from one opening to the next.
    static int16_t& N_optionSelezionato();

    Option* OptionTipoBobina(int i) const { return OptionTipo.at(size_t(i)); }
    Text*& SiglaBobina = Sigla;
    Combo*& ComboNumeroBobina = ComboNumero;

protected:
    void setCaptions() override;
    bool coilRules() const override { return true; }
    int16_t& selectedRow() override { return N_optionSelezionato(); }
    void unloadSelf() override { Unload(); }
    std::vector<editor::ElementRow> readRows() override;
    void findRow() override;
    void showRow() override;
    void presetInsert() override;
    void rowClicked(const editor::ElementRow& row) override;
    void writeKind(const editor::ElementRow& row) override;
    bool unloadsWhenModalEnds() const override { return true; }
};
