#pragma once
// The access-code dialog that switches the internal-use listing of the model dialog.
//
// The access code is a setting: the environment variable LADRIX_INTERNAL_CODE when it is set
// and not empty, else the factory code. It is compared only; it is never logged or shown.
#include "platform/forms/form.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class DlgEnableInternal : public forms::Form<DlgEnableInternal, QDialog> {
    Q_OBJECT
public:
    DlgEnableInternal();

    void Form_Load() override;
    // With the right code: inverts InternalUseFlag and unloads this dialog and the model
    // dialog. Any other text changes nothing.
    void OKButton_Click();
    void CancelButton_Click();

    QLabel* LblWarning = nullptr;
    QLineEdit* TxtPwd = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    // Leaving the modal showing any other way is the close box.
    bool unloadsWhenModalEnds() const override { return true; }
};

// The access code in force (see above).
QString internalUseAccessCode();
