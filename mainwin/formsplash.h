#pragma once
// The splash window: shown modally by the start procedure; its timer unloads it and loads the
// main window, a key press unloads it without loading the main window.
#include <QDialog>
#include <cstdint>

class QLabel;
class QTimer;

class FormSplash : public QDialog {
    Q_OBJECT
public:
    static FormSplash* instance();
    static bool IsLoaded();
    static FormSplash& Load();
    // Loads the window and shows it modally; returns once it has unloaded itself.
    static void ShowModal();
    static void Unload();

    void Form_Load();
    // A key that produced a character.
    void Form_KeyPress(int keyAscii);
    void Timer1_Timer();

    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FormSplash();
    int32_t windowHandle_ = 0; // in the program's window list
};
