#pragma once
// The ladder sheet window: its toolbar, the grid area and the scroll bar whose value is the
// first sheet row shown. The editing of the sheet comes with the editor; until then the grid
// shows the empty cells and the toolbar's buttons are present but disabled.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

class QAction;
class QScrollBar;
class QToolBar;

class FormSheet : public QWidget {
    Q_OBJECT
public:
    // The program-wide instance, created (and initialised) at the first reference.
    static FormSheet& instance();
    static bool IsLoaded();
    // Destroys the window (tests; the running program never unloads it).
    static void Unload();

    void Form_Initialize();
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

    // The main window's inner height in twips, which the window fits itself to; installed by
    // the main window.
    std::function<int32_t()> MainScaleHeight;

    QToolBar* ToolbarSheet = nullptr;
    QScrollBar* PageScrol = nullptr;
    QWidget* Grid = nullptr;

signals:
    // The window's place or size changed; the main window moves its frame.
    void placeChanged();

private:
    FormSheet();
    void Form_Load();
    void DispongoScrollBar();
    int cellPixels() const;
    double twipsPerPixel() const;

    std::map<QString, QAction*> buttons_;
};
