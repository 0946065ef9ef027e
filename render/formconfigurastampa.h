#pragma once
// The print-settings dialog: compressed printing or printing by section, black texts, whether
// the ladder pages are printed, which variable tables, and the printer. Loading it runs the whole
// dialog: it returns once OK or Cancel ended it, its choices left in the print settings and in
// its switches (render/printsettings.h), which outlive it.
#include "platform/forms/form.h"
#include "render/printsettings.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

class FormConfiguraStampa : public forms::Form<FormConfiguraStampa, QDialog> {
    Q_OBJECT
public:
    FormConfiguraStampa();

    void Form_Load() override;
    // A close by the window system (the desktop's close button) is a Cancel.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

    // Index 1 compressed printing, 5 black texts, 6 the ladder pages.
    void chkConfig_Click(int Index);
    void chkTabelleVarGlob_Click(int Index);
    void cmdConfigStampante_Click();
    void CmdOK_Click();
    void cmdAnnulla_Click();

    // True once OK was pressed.
    bool OkPressed = false;

    QGroupBox* Frame1 = nullptr;
    QGroupBox* frmTabPrint = nullptr;
    // chkConfig(1), (5) and (6); the other indexes have no box.
    QCheckBox* chkConfig(int Index) const;
    std::array<QCheckBox*, render::PrintTableCount> chkTabelleVarGlob{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdConfigStampante = nullptr;
    QPushButton* cmdAnnulla = nullptr;

protected:
    void reject() override;

private:
    void onConfigToggled();
    void onTableToggled();
    // The option boxes below their frames' titles in the font of this opening.
    void placeBelowTitles();
    // The dialog widened to its title, in the language of this opening.
    void fitTitle();
    // Ticks a box, running its click as a change of the box would.
    static void tick(QCheckBox* box, bool ticked);

    QCheckBox* compressed_ = nullptr;
    QCheckBox* blackText_ = nullptr;
    QCheckBox* ladder_ = nullptr;
};
