#pragma once
// The ladder sheet window: its toolbar, the grid area and the scroll bar whose value is the
// first sheet row shown. The editing of the sheet comes with the editor; until then the grid
// shows the empty cells and the toolbar's buttons are present but disabled.
#include "platform/forms/form.h"

#include <QWidget>
#include <cstdint>
#include <map>

class QAction;
class QScrollBar;
class QToolBar;

class FormSheet : public forms::Form<FormSheet> {
    Q_OBJECT
public:
    FormSheet();

    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Resize();
    void InizializzaMenus();
    // Redraws the visible page.
    void WritePage();
    void PageScrol_Change();
    // The sheet grew by addedRows rows: the scroll bar reaches them.
    void PageScrolMaxRaised(int addedRows);

    // Average of the red, green and blue parts of a colour.
    static int MediaRGB(int32_t color);

    // The sheet toolbar's buttons by key ("vcc", "na", ..., "F13", "F14", "F15").
    QAction* ToolbarButton(const QString& key) const;

    bool ChiaroScuro = true;
    bool NtFs = true;
    bool PageRefresh = false;
    int16_t ReadIndex = 0;
    int16_t WriteIndex = 0;
    bool EmptyBuffer = true;
    bool GridReady = false;
    int32_t GridTop = 0; // twips

    // Place and size inside the main window, in twips.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    QToolBar* ToolbarSheet = nullptr;
    QScrollBar* PageScrol = nullptr;
    QWidget* Grid = nullptr;

signals:
    // The window's place or size changed; the main window moves its frame.
    void placeChanged();

private:
    void DispongoScrollBar();
    // The inner height in twips of the main window's client area the window lives in; without
    // one, the height of 28 rows.
    int32_t mainScaleHeight() const;
    int cellPixels() const;
    double twipsPerPixel() const;

    std::map<QString, QAction*> buttons_;
};
