#pragma once
// The notice shown before the outside text editor starts, which the user can switch off.
#include "platform/forms/form.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class MsgOpenEditor : public forms::Form<MsgOpenEditor, QDialog> {
    Q_OBJECT
public:
    MsgOpenEditor();

    // Captions, then one beep.
    void Form_Load() override;
    // Ticked: the notice is not shown again.
    void OKButton_Click();

    QLabel* LblMsg = nullptr;
    QCheckBox* CheckShow = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    // Leaving the modal showing any other way (Esc) is the close box.
    bool unloadsWhenModalEnds() const override { return true; }
};
