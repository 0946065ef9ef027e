#pragma once
// The multi-document main window of Ladrix40: menus, main toolbar, three-panel status bar, the
// Modbus address list, the one-second clock and auto-save timer, and the child windows (sheet,
// project tree, data table). Closing it runs the exit command, the only way out.
#include "compiler/b_compiler.h"
#include "core/project_ui.h"
#include "core/state.h"
#include "editor/main_link.h"
#include "link/link_ui.h"
#include "monitor/monitor_ui.h"
#include "monitor/page_view.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/form.h"
#include "render/page_ui.h"

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

// Load creates the window (MDIForm_Initialize), runs its load and shows it maximized. A failing
// load leaves the window loaded but disabled; the caller decides (a failed start discards it).
class MDIFormMain : public forms::Form<MDIFormMain, QMainWindow>,
                    public core::ProjectUi,
                    public B_Compiler::CompilerUi,
                    public plclink::LinkUi,
                    public render::PageUi,
                    public editor::MainLink,
                    public monitor::MonitorUi {
    Q_OBJECT
public:
    MDIFormMain();
    ~MDIFormMain() override;

    void Form_Initialize() override;
    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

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
    // Block files.
    void menuimporta_Click();
    void MenuSalvaLib_Click();

    // Settings dialogs.
    void MenuCom_Click();
    void MenuAutoSave_Click();

    // Monitor options.
    void MenuActiveLines_Click();
    void MenuNC_Click();

    // Tools menu: each opening decides whether the bitmap converter is offered.
    void MenuTools_Click();
    void MenuBitmap_Click();
    // Compile command (menu and toolbar key "Compile").
    void MenuCompila_Click();
    // Export of the built program for the stand-alone downloader.
    void MenuEsportaFileLXBIN_Click();

    // Editor options. The colour dialog starts on the colour last chosen in it, the font
    // dialog on the font last chosen in it; neither on the current setting.
    void MenuBackColor_Click();
    void MenuColoreFunzioni_Click();
    void MenuColoreDescrizioni_Click();
    void MenuColoreArea_Click();
    void MenuColoreBookmark_Click();
    void MenuTextForm_Click();
    int32_t CommonDialogColor = 0;
    dialogs::FontChoice CommonDialogFont;

    // The test program of the project's model ("StartPLC").
    void StartTestProgram();
    // The manual of the project's model, the maker's pages and support mail.
    void RunPdf();
    void MenuManuale_Click();
    void MenuUpdate_Click();
    void MenuHomePage_Click();
    void OpenSupportMail();
    void DataSave_Click();

    // The monitor's switch, the toolbar's "Debug" branch: byUser false for the monitor's own
    // release, which is no click and always ends monitoring.
    void DebugButton_Click(bool byUser);
    // Ends the 600 ms guard against repeated "Debug" clicks.
    void TimerPressButton_Timer();
    // A "Debug" click was handled less than 600 ms ago.
    bool PressButtonBusy = false;

    // Controller commands (mdiformmain_link.cpp). The send command detects the controller,
    // chooses the download mode and opens the model's loader window.
    void MenuInvia_Click();
    void MenuRun_Click();
    void MenuSTOP_Click();
    // Adjusts DownloadMode to the project's model and shows its loader window modally.
    void TrasferisciBinSuPlc();
    // VerFirm.txt of the model folder into ModelFirmwareVersion; a missing or unreadable file
    // is reported (text 2221) and answers false.
    bool LeggiVersioneFirmware();
    bool ProtocolliSuPLCoK();
    void MenuAggiornaVersioneFirmware_Click();
    void MenuAggiornaVersioneBOOT_Click();
    void AggiornaVersioneBOOT();
    void MenuOrologioPLC_Click();
    void MenuMemoryCard_Click();

    void ToolbarMDI_ButtonClick(const QString& key);
    // Opens the model folder's DefVar.h and user C file in the outside editor, waits until the
    // editor ends and saves the project, which carries both files.
    void ShowEditor();
    // Development mode only: opens the model folder's generated ladder.c in the outside editor
    // and goes on without waiting.
    void ShowGeneratedProgram();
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
    // Shows or hides the slave-address frame at the toolbar's end.
    void setFrameMbVisible(bool visible);
    // Status bar panel n (1 to 3).
    QString PanelText(int n) const;
    QLabel* Panel(int n) const;
    // The minimum width of panel n in pixels, as the last resize set it.
    int PanelMinWidth(int n) const;

    // Seconds counted towards the next auto-save.
    int16_t AutoSaveCounter = 0;
    // The inner width of the window in twips, where the child windows dock.
    int32_t ScaleWidth() const;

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

    // core::ProjectUi, B_Compiler::CompilerUi and editor::MainLink
    void setStatusText(const QString& text) override;
    void setCaption(const QString& caption) override;
    void setBusyPointer(bool busy) override;
    void redrawPage() override;
    void scrollToFirstRow() override;
    void resetUndo() override;
    void rebuildProjectTree() override;
    void unloadVariableWindow() override;
    void releaseSymbolView() override;
    void setSheetQueryPointer(bool awaitingPress) override;
    bool dataTableOnline() const override;
    void setDataTableOffLine() override;
    QString userDatabaseName() const override;
    void showModelDialog(ModuloFS::ReplacedFiles* changedFiles) override;
    void applyModelSilently() override;
    void sheetRowsAdded(int addedRows) override;
    void runNewProjectCommand() override;
    // render::PageUi
    int statusPanelCount() const override;
    void setStatusPanelText(int panel, const QString& text) override;
    // plclink::LinkUi
    void resizeProjectTree() override;
    void setMainToolbarButtonEnabled(const QString& key, bool enabled) override;
    void setSheetToolbarButtonEnabled(const QString& key, bool enabled) override;
    plclink::TwipsPlace sheetPlace() const override;
    int32_t mainInnerWidth() const override;
    QString addressListText() const override;
    void setAddressListText(const QString& text) override;
    void showHourglass(bool on) override;
    void runSendCommand() override { MenuInvia_Click(); }
    // editor::MainLink
    bool debugPressed() const override;
    void setUndoEnabled(bool enabled) override;
    void disableWin9xMenus() override;
    int32_t projectTreeTop() const override;
    bool variableWindowLoaded() const override;
    bool variablesChanged() const override;
    void setVariablesChanged(bool changed) override;
    void updateVariables() override;
    void showVariableWindow() override;
    // monitor::MonitorUi
    int32_t mainAreaRow() const override;
    void releaseDebugButton() override;
    bool mainButtonEnabled(const QString& key) const override;
    bool menuEnabled(const QString& name) const override;
    void setMenuEnabled(const QString& name, bool enabled) override;
    bool addressListEnabled() const override;
    void setAddressListEnabled(bool enabled) override;
    bool dataTablesEnabled() const override;
    void setDataTablesEnabled(bool enabled) override;
    // (setMainToolbarButtonEnabled, variableWindowLoaded, updateVariables and
    // unloadVariableWindow answer the monitor too.)
    void setVariableWindowEnabled(bool enabled) override;
    void hideVariableWindow() override;
    // B_Compiler::CompilerUi (the build)
    void showEditor() override;
    void setBuildRunning(bool running) override;
    // A command that waits while a build runs: says so and answers true.
    bool refusedDuringBuild(const QString& command) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool keepsLoadedWhenLoadFails() const override { return true; }

private:
    // Whenever the sheet is the current child and the program active, its keys work: the sheet
    // takes the focus unless one of its own controls has it.
    void keysToSheet();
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
    // The colour dialog of the colour commands; nullopt on Cancel.
    std::optional<int32_t> chooseColor();
    void chooseTextColor(int32_t core::Settings::*color);
    // Starts a program that runs on; one that cannot start is reported.
    void startProgram(const QString& program, const QStringList& arguments);
    // The model dialog when no model is chosen yet; false when the user cancelled it.
    bool ensureModelChosen();
    // The build is still what the project makes, for the device the detection found; otherwise
    // the user is asked for a compile, in words of the cause, and false.
    bool buildFitsDevice();
    // RUN and STOP detect only when no detection result is held; false when none was found.
    bool detectWhenNoneHeld();
    // A number typed in the address list and not confirmed is taken, as the list's Enter takes
    // it, before a toolbar button or a menu command that addresses a controller acts; leaving the
    // list takes nothing.
    void takeTypedAddress();
    class TypedAddressScope {
    public:
        explicit TypedAddressScope(MDIFormMain& main);
        ~TypedAddressScope();
        TypedAddressScope(const TypedAddressScope&) = delete;
        TypedAddressScope& operator=(const TypedAddressScope&) = delete;

    private:
        MDIFormMain& main_;
    };
    // The address taken for this command was just asked and nothing answered: the command's
    // own detection would only ask it again.
    bool addressTakenUnanswered_ = false;
    void runStopCommand(bool run);
    // Why the command failed (comm::exchange) in the interface's language, with what its record of
    // writes holds of the total registers it writes, unless the port was reported since
    // portReportsBefore; the master's own text goes to the log.
    void reportCommandNotCarriedOut(int portReportsBefore, int total);

    // The sheet window as the monitor draws and labels it.
    std::unique_ptr<monitor::SheetGridView> sheetPage_;
    std::map<QString, QMenu*> menus_;
    std::map<QString, QAction*> items_;
    std::map<QString, QAction*> buttons_;
    std::map<QAction*, void (MDIFormMain::*)()> handlers_;
    std::array<QLabel*, 3> panels_{};
    QAction* frameMbAction_ = nullptr;
    bool inResize_ = false;
    int busyDepth_ = 0;
    // The commands a build disabled, with whether they were enabled before it.
    std::map<QAction*, bool> enabledBeforeBuild_;
};
