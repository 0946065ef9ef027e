#pragma once
// The bitmap converter window: a BMP picture is loaded, reduced to the panel palette and shown at
// its real size over a frame of the panel's 320 × 240 screen; Convert writes its assembler table
// CodBitmap.s20 into the picture's folder and puts a list entry with the table on the clipboard.
#include "platform/forms/form.h"

#include <QMainWindow>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

class FrmBmpToAsm : public forms::Form<FrmBmpToAsm, QMainWindow> {
public:
    FrmBmpToAsm();

    // Loads the panel palette (its absence shows in the status bar) and sets the captions.
    void Form_Load() override;

    // Load: the open dialog, then the picture into the work copy Bitmap.bmp beside the executable.
    void MenuFileLoad_Click();
    // Convert: both tables written, the smaller kept as CodBitmap.s20, the clipboard filled.
    void ConvertiFile_Click();
    void MenuConvertiFile_Click();

    QString StatusText() const;

    // The Load command has given the dialog its first folder.
    bool OpenBmpToAsm = false;
    // The open dialog's next initial folder (the last file chosen, once there is one).
    QString InitDir;

    QMenu* MenuFile = nullptr;
    QAction* MenuFileLoad = nullptr;
    QAction* MenuConvertiFile = nullptr;
    QPushButton* ConvertiFile = nullptr;
    QFrame* ImageSize = nullptr;
    QLabel* Figura = nullptr;
    QLabel* NomeFile = nullptr;
    QLabel* NomeFileAsm = nullptr;
    QLabel* NomeTabella = nullptr;
    QLabel* PixelX = nullptr;
    QLabel* PixelY = nullptr;
    QLabel* LblResult = nullptr;

private:
    void setStatusText(const QString& text);
    void setConvertEnabled(bool enabled);
    // Converts the chosen file in a scratch copy; only a picture the conversion takes replaces the
    // work copy. False when the picture is refused.
    bool convertIntoWorkCopy(const QString& chosen);
    void showWorkCopy(const QString& chosen);
};
