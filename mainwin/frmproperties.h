#pragma once
// The communication-port dialog: the COM port, one controller or several on RS485, and the two
// delays of the RS485 line. It works on the settings and on the main window's address frame.
#include "platform/forms/form.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmProperties : public forms::Form<frmProperties, QDialog> {
    Q_OBJECT
public:
    frmProperties();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    // Index 0: one controller (the delay boxes disabled); 1: several on RS485.
    void Option1_Click(int Index);
    // Box 0 is the controller's reply delay, box 1 the PC's retry delay.
    void Text1_Change(int Index);
    void CmdOK_Click();
    void CmdCancel_Click();

    // The delay a box's text gives: a whole number from 0 to 32767 written in full, in ASCII
    // digits, blanks around it allowed; nothing for any other text.
    static std::optional<int16_t> DelayOf(const QString& text);

    QTabWidget* tabSettings = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboPort = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QGroupBox* FrameRit = nullptr;
    std::array<QLineEdit*, 2> Text1{};
    std::array<QLabel*, 2> Label2{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    // Leaving the modal showing any other way (Esc) is the close box.
    bool unloadsWhenModalEnds() const override { return true; }

private:
    // The delays as the dialog found them; Cancel and the close box put them back.
    int16_t keptReplyDelay_ = 0;
    int16_t keptRetryDelay_ = 0;
    bool accepted_ = false;
};
