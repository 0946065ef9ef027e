#pragma once
// The splash window: shown modally by the start procedure; its timer unloads it and loads the
// main window, a key press or the close box unloads it without loading the main window.
#include "platform/forms/form.h"

#include <QDialog>

class QLabel;
class QTimer;

class FormSplash : public forms::Form<FormSplash, QDialog> {
    Q_OBJECT
public:
    FormSplash();

    void Form_Load() override;
    // A key that produced a character.
    void Form_KeyPress(int keyAscii);
    void Timer1_Timer();

    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void Form_Unload(int& Cancel) override;
};
