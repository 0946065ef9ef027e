#pragma once
// The access-code dialog that switches the internal-use listing of the model dialog.
//
// The access code is a setting: the environment variable LADRIX_INTERNAL_CODE when it is set
// and not empty, else the factory code. It is compared only; it is never logged or shown.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class DlgEnableInternal : public QDialog {
    Q_OBJECT
public:
    // The loaded instance, nullptr when not loaded.
    static DlgEnableInternal* instance();
    static bool IsLoaded();
    // Loads the dialog (when not loaded) and shows it modally, owned by owner.
    static void ShowModal(QWidget* owner);
    static DlgEnableInternal& Load();
    static void Unload();

    void Form_Load();
    // With the right code: inverts InternalUseFlag and unloads this dialog and the model
    // dialog. Any other text changes nothing.
    void OKButton_Click();
    void CancelButton_Click();

    QLabel* LblWarning = nullptr;
    QLineEdit* TxtPwd = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DlgEnableInternal();
};

// The access code in force (see above).
QString internalUseAccessCode();
