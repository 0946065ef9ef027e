#pragma once
// The comment dialog: one line of up to 80 characters for the long comment of the sheet cell it
// was opened on, kept in the cell's comment (characters 1 to 64) and name (65 to 80) texts.
// Modal from an empty cell; modeless from column 0 of a separator row in development mode,
// where the comment is the program area's title.
#include "platform/forms/form.h"
#include "platform/forms/placed.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

class FormDescrizione : public forms::Form<FormDescrizione, QDialog> {
    Q_OBJECT
public:
    // The comment's length and the length of its first part.
    static constexpr int MaxLength = 80;
    static constexpr int FirstPartLength = 64;

    FormDescrizione();

    // Takes the cell SelRow, SelCol and shows its comment.
    void Form_Load() override;
    void Form_Activate();
    // Undo snapshot, the text into the cell, redraw, status text, modified flag, tree, unload.
    void OKButton_Click();
    void CancelButton_Click();

    forms::Placed<QLineEdit>* Text1 = nullptr;
    forms::Placed<QPushButton>* OKButton = nullptr;
    forms::Placed<QPushButton>* CancelButton = nullptr;

    // The cell the dialog was opened on: OK writes there, wherever the cursor went meanwhile.
    int32_t CellRow = 0;
    int16_t CellCol = 0;

    // Place and size on the screen, in twips.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 7965;
    int32_t Height = 960;

protected:
    bool unloadsWhenModalEnds() const override { return true; }
    // Escape closes nothing: no button answers it.
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

namespace editor {
// The comment of a cell as the dialog shows it: both stored parts joined as stored, without
// leading and trailing blanks.
QString cellComment(int32_t row, int16_t col);
// A comment into the cell's two parts; characters after the 80th are not kept.
void storeCellComment(int32_t row, int16_t col, const QString& text);
} // namespace editor
