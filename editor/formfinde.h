#pragma once
// The find window: searches the sheet for element names, parameter texts and comments and
// lists the cells found in two grids, coils in the second; a click on a result scrolls the sheet
// to the cell and puts the cursor on it. Modeless and kept above the other windows; loaded at
// the first F12 and unloaded by its close box. The search and the jump are editor/find's.
#include "platform/forms/form.h"
#include "platform/forms/placed.h"
#include "platform/grid/flexgrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

class FormFindE : public forms::Form<FormFindE> {
    Q_OBJECT
public:
    FormFindE();

    void Form_Load() override;
    // The layout for a screen this many pixels wide, the project tree's Top given in twips.
    void arrange(int screenWidthPixels, int32_t treeTop);
    // Lists what the search finds, each grid filled in one go.
    void BttnFind_Click();
    void MSFlexGridFind_Click();
    void MSFlexGridFind2_Click();

    forms::Placed<QGroupBox>* FrameCerca = nullptr;
    forms::Placed<QCheckBox>* CheckIstr = nullptr;
    forms::Placed<QCheckBox>* CheckArg = nullptr;
    forms::Placed<QCheckBox>* CheckDescr = nullptr;
    forms::Placed<QLineEdit>* Text1 = nullptr;
    forms::Placed<QPushButton>* BttnFind = nullptr;
    forms::Placed<QLabel>* LabelContatti = nullptr;
    forms::Placed<QLabel>* LabelDescr = nullptr;
    forms::Placed<QLabel>* LabelBobine = nullptr;
    grid::FlexGrid* MSFlexGridFind = nullptr;
    grid::FlexGrid* MSFlexGridFind2 = nullptr;

    // Place and size on the screen, in twips.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 6525;
    int32_t Height = 6390;

protected:
    // Enter on a result jumps to it, as a click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeDesign();
    void setUpGrids();
    void setCaptions();
    void applyPlace();
    void jumpFrom(grid::FlexGrid& grid);
};
