#pragma once
// The auto-save interval dialog. Modeless; OK and Cancel only hide it, so it is loaded once, at
// its first showing.
#include "platform/forms/form.h"

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

class FormAutoSave : public forms::Form<FormAutoSave, QDialog> {
    Q_OBJECT
public:
    FormAutoSave();

    void Form_Load() override;
    // Every character typed into the list is dropped: 0.
    int ComboAuto_KeyPress(int KeyAscii);
    // The chosen interval into AutoSaveSeconds, and the dialog hides; with none chosen, one
    // minute is chosen and the dialog stays.
    void CmdOK_Click();
    void CmdCancel_Click();

    // The list's entry of an interval in seconds, -1 for none of its intervals; and back.
    static int EntryOf(int16_t seconds);
    static int16_t SecondsOf(int entry);

    QLabel* LabelAutoSave = nullptr;
    QComboBox* ComboAuto = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc is Cancel: the dialog hides and stays loaded.
    void reject() override;
};
