#pragma once
// The multi-document main window of Ladrix40: menus, main toolbar, three-panel status bar, the
// Modbus address list, the one-second clock and auto-save timer, and the child windows (sheet,
// project tree, data table). Closing it runs the exit command, the only way out.
#include "core/project_ui.h"

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

class MDIFormMain : public QMainWindow, public core::ProjectUi {
    Q_OBJECT
public:
    static MDIFormMain* instance();
    static bool IsLoaded();
    // Creates the window (MDIForm_Initialize), runs its load and shows it maximized. A failing
    // load leaves the window loaded but disabled; the caller decides.
    static MDIFormMain& Load();
    // Destroys the window (tests and a failed start; the running program never unloads it).
    static void Unload();

    void MDIForm_Initialize();
    void MDIForm_Load();
    void CalcolaDimensioni();
    void MDIForm_Resize();
    void InizializzaMenus();
    void InizializzaMemoriaCelle();
    void InizializzaFoglioVariabili();
    void MDIForm_QueryUnload(bool& Cancel);

    // Exit and language switch.
    void MenuEsci_Click();
    void MenuItaliano_Click();
    void MenuInglese_Click();

    // Project commands.
    void MenuNew_Click();
    void MenuLoadFileOld_Click();
    void MenuLoadFile4_Click();
    void MenuLoadFileLxp_Click();
    void MenuSave_Click();
    void MenuSaveFileAs_Click();
    void MenuBackup_Click();
    void MenuTipoPLC_Click();

    // Monitor options.
    void MenuActiveLines_Click();
    void MenuNC_Click();

    void ToolbarMDI_ButtonClick(const QString& key);
    void Timer1_Timer();
    // The character typed into the address list, or 0 when it is dropped.
    int ComboID_KeyPress(int keyAscii);
    void ComboID_Click();

    // The window's parts by name: menus and menu items ("mnuFile", "MenuNew", ...) and the
    // toolbar's buttons by key ("New", "Open", ...).
    QMenu* Menu(const QString& name) const;
    QAction* MenuItem(const QString& name) const;
    QAction* ToolbarButton(const QString& key) const;
    // The "Debug" button's value: 1 pressed (the monitor runs), 0 released.
    int DebugButtonValue() const;
    // Status bar panel n (1 to 3).
    QString PanelText(int n) const;
    QLabel* Panel(int n) const;
    // The minimum width of panel n in pixels, as the last resize set it.
    int PanelMinWidth(int n) const;

    // Seconds counted towards the next auto-save.
    int16_t AutoSaveCounter = 0;
    // Set by the load; the variable window rebuilds the variable table at its next use.
    bool VariablesChanged = false;
    // The loader windows report here whether one of them is open (no auto-save meanwhile).
    std::function<bool()> LoaderWindowOpen;
    // The device detection that the address list starts, installed by the link.
    std::function<void()> DetectDevice;

    QMdiArea* Client = nullptr;
    QToolBar* ToolbarMDI = nullptr;
    QWidget* FrameMb = nullptr;
    QLabel* LblMbAddress = nullptr;
    QComboBox* ComboID = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* TimerPressButton = nullptr;
    QMdiSubWindow* SheetFrame = nullptr;
    QMdiSubWindow* TreeFrame = nullptr;
    QMdiSubWindow* TablesFrame = nullptr;

    // core::ProjectUi
    void setStatusText(const QString& text) override;
    void setCaption(const QString& caption) override;
    void setBusyPointer(bool busy) override;
    void redrawPage() override;
    void scrollToFirstRow() override;
    void resetUndo() override;
    void rebuildProjectTree() override;
    void unloadVariableWindow() override;
    void releaseSymbolView() override;
    void markVariablesChanged() override;
    bool dataTableOnline() const override;
    void setDataTableOffLine() override;
    QString userDatabaseName() const override;
    void showModelDialog() override;
    void applyModelSilently() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MDIFormMain();
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void ensureSheetWindow();
    void ensureTreeWindow();
    void showTablesWindow();
    void placeChildren();
    void switchLanguage(int16_t target);
    double twipsPerPixel() const;
    void onMenuTriggered();
    void onToolbarTriggered();

    std::map<QString, QMenu*> menus_;
    std::map<QString, QAction*> items_;
    std::map<QString, QAction*> buttons_;
    std::map<QAction*, void (MDIFormMain::*)()> handlers_;
    std::array<QLabel*, 3> panels_{};
    QAction* frameMbAction_ = nullptr;
    bool inResize_ = false;
    int busyDepth_ = 0;
    int32_t windowHandle_ = 0; // in the program's window list
};
