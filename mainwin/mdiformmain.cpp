/*
 * Builds and runs the main MDI window: the sheet, data-table and tree child windows, menus and
 * toolbar looked up by object name, a three-panel status bar, and a one-second clock that also
 * runs the auto-save. Form_Initialize registers the window as the UI behind the core, compiler,
 * render, link, editor and monitor hooks. The destructor unregisters each hook only while it still
 * points here. Form_Load disables the window under a busy pointer, initialises cells, model,
 * variables and menus (which loads the starting project), then opens the tables window. Menu and
 * toolbar clicks refuse commands during a build and, before any command that addresses a
 * controller, take a typed address.
 */
#include "mainwin/mdiformmain.h"

#include "core/modulo_db.h"

#include "compiler/frmbmptoasm.h"
#include "core/block_files.h"
#include "core/c_file.h"
#include "core/lxbin_export.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_fs.h"
#include "core/project_commands.h"
#include "core/settings_record.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "editor/sheet_monitor.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"
#include "mainwin/a_main.h"
#include "mainwin/formautosave.h"
#include "mainwin/formnomidescrizioni.h"
#include "mainwin/formnuovoplc.h"
#include "mainwin/formtreeview.h"
#include "mainwin/frmproperties.h"
#include "mainwin/print_windows.h"
#include "mainwin/maker_links.h"
#include "mainwin/toolbaricons.h"
#include "mainwin/version.h"
#include "monitor/formdebug.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/shell/system.h"
#include "platform/shell/windows.h"
#include "platform/vb/err.h"
#include "platform/vb/numeric.h"
#include "platform/vb/runtime.h"

#include <algorithm>
#include <optional>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QRegularExpressionValidator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// The Modbus address list. Leaving it chooses nothing: a number typed and not confirmed is read
// by the command that runs next (MDIFormMain::takeTypedAddress). Qt's editable list would choose
// it at the focus-out and so start a detection, with its box, from a menu that is opening.
// Nor does a wheel turn choose: the pointer passing over the toolbar must not drop the controller
// held and detect elsewhere. Focused, the list shows the next number as typing would.
class AddressList : public QComboBox {
public:
    explicit AddressList(QWidget* parent)
        : QComboBox(parent)
    {
        // Qt's wheel focus would give it the focus on the way to turning it.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The line edit's signals are blocked only while Qt handles the focus-out, so nothing it would
    // emit there reaches the list: no choice is made, and no ComboID_Click runs.
    void focusOutEvent(QFocusEvent* event) override
    {
        const QSignalBlocker noChoice(lineEdit());
        QComboBox::focusOutEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // Ignored, the event goes on to the toolbar under the pointer, and the list keeps its
        // number.
        if (!hasFocus()) {
            event->ignore();
            return;
        }
        // The shown number moves as the wheel turns, but the list's signals, activated included,
        // are blocked, so no detection starts.
        const QSignalBlocker noChoice(this);
        QComboBox::wheelEvent(event);
    }
};

// The commands, by menu item or toolbar button, that talk to the controller at the address
// list's address: they alone take a number typed there and not confirmed. Any other leaves the
// text as it is and sends nothing.
bool addressesController(const QString& command)
{
    // Built once. Names are matched exactly, covering both the menu items ("MenuInvia") and the
    // toolbar keys ("Transfer") that reach a controller.
    static const QStringList kCommands{
        QStringLiteral("MenuRun"), QStringLiteral("MenuSTOP"), QStringLiteral("MenuInvia"), QStringLiteral("MenuOrologioPLC"),
        QStringLiteral("Transfer"), QStringLiteral("Start"), QStringLiteral("Stop"), QStringLiteral("StartPLC"),
        QStringLiteral("Debug"),
    };
    return kCommands.contains(command);
}

// Menus and menu items with the number of their caption text; fixed captions are set once.
struct Caption {
    const char* name;
    int16_t text;
};
// InizializzaMenus looks each name up as a menu first, then as a menu item; a name found in
// neither is skipped.
const Caption kCaptions[] = {
    {"mnuFile", 6}, {"MenuNew", 32}, {"MenuLoadFileOld", 10}, {"MenuLoadFile4", 11}, {"MenuLoadFileLxp", 689},
    {"menuimporta", 690}, {"MenuSave", 12}, {"MenuSaveFileAs", 16}, {"MenuBackup", 783}, {"MenuSalvaLib", 691},
    {"MenuEsci", 35}, {"MenuPorta", 9}, {"MenuCom", 13}, {"MenuPlc", 7}, {"MenuRun", 18}, {"MenuSTOP", 19},
    {"MenuCompila", 17}, {"MenuInvia", 293}, {"MenuTipoPLC", 294}, {"MenuInformazioniPLC", 295},
    {"MenuOrologioPLC", 296}, {"MenuMemoryCard", 692}, {"MenuManutenzionePLC", 297},
    {"MenuAggiornaVersioneFirmware", 298}, {"MenuAggiornaVersioneBOOT", 299}, {"MenuEsportaFileLXBIN", 887},
    {"menuLingua", 47}, {"MenuItaliano", 48}, {"MenuInglese", 49}, {"menuFrancese", 50}, {"MenuTedesco", 51},
    {"MenuTools", 747}, {"MenuBitmap", 845}, {"MenuOptions", 748}, {"MenuTextForm", 751}, {"MenuTextColor", 754},
    {"MenuColoreFunzioni", 755}, {"MenuColoreDescrizioni", 756}, {"MenuColoreArea", 757},
    {"MenuColoreBookmark", 758}, {"MenuBackColor", 750}, {"MenuDebugOptions", 749}, {"MenuActiveLines", 779},
    {"MenuNC", 829}, {"MenuAutoSave", 781}, {"MenuInfo", 8}, {"MenuManuale", 300}, {"MenuUpdate", 301},
    {"MenuHomePage", 302},
};

// Toolbar buttons in order, with the number of their tooltip text (0: a fixed tooltip). Undo
// and the generated program have texts of our own: a button without a name tells the user
// nothing.
struct ButtonDef {
    const char* key;
    int16_t tip;
};
// This order is the toolbar's order; buildToolbar adds a separator before Undo, Print, Desc,
// Start, Debug and Web.
const ButtonDef kButtons[] = {
    {"New", 23}, {"Open", 24}, {"Save", 25}, {"Undo", 913}, {"Print", 26}, {"Compile", 27}, {"Transfer", 28},
    {"Desc", 672}, {"deb", 914}, {"Start", 453}, {"Stop", 454}, {"StartPLC", 455}, {"Debug", 749},
    {"Editor", 837}, {"Pdf", 456}, {"Web", 0}, {"Mail", 0},
};

// A log line with the pending error. The program goes on even when the log cannot take it;
// then the line goes to standard error.
void logErrorLine(const QString& text)
{
    // Only std::exception is caught here; any other exception leaves the function.
    try {
        C_File::LogError(text);
    } catch (const std::exception& e) {
        qWarning("LogErr.txt cannot take the line \"%s\": %s", qPrintable(text), e.what());
    }
}

// Answers every box with its cancel answer without showing anything: the auto-save reports
// nothing.
class SilentDialogs : public dialogs::Dialogs {
public:
    // Each box gets the answer its cancel button would give, so callers take their cancel path.
    int MsgBox(const QString&, int buttonsAndIcon, const QString&) override { return dialogs::cancelResultOf(buttonsAndIcon); }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> ShowOpen(const dialogs::FileRequest&) override { return std::nullopt; }
    std::optional<QString> ShowSave(const dialogs::FileRequest&) override { return std::nullopt; }
    std::optional<QColor> ShowColor(const QColor&) override { return std::nullopt; }
    std::optional<dialogs::FontChoice> ShowFont(const dialogs::FontChoice&) override { return std::nullopt; }
    bool ShowPrinter(QPrinter&) override { return false; }
    void Beep() override {}
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

MDIFormMain::MDIFormMain()
{
    setObjectName(QStringLiteral("MDIFormMain"));
    Client = new QMdiArea(this);
    Client->setBackground(QColor(224, 224, 224));
    Client->setFrameShape(QFrame::NoFrame);
    // No scroll bars: placeChildren fits the child windows to the client area instead.
    Client->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Client->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter turns every resize of the client area into MDIForm_Resize.
    Client->installEventFilter(this);
    // Each time a child window is activated, the keyboard is handed back to the sheet if the sheet
    // is current.
    connect(Client, &QMdiArea::subWindowActivated, this, &MDIFormMain::keysToSheet);
    setCentralWidget(Client);

    // The menus and the toolbar must exist before MDIForm_Initialize: it uses MenuItem and
    // frameMbAction_, which the toolbar creates along with ComboID.
    buildMenus();
    buildToolbar();
    buildStatusBar();

    Timer1 = new QTimer(this);
    // Timer1_Timer counts its ticks for the auto-save, so AutoSaveSeconds is a count of these 1000
    // ms ticks.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &MDIFormMain::Timer1_Timer);
    TimerPressButton = new QTimer(this);
    TimerPressButton->setInterval(600);
    connect(TimerPressButton, &QTimer::timeout, this, &MDIFormMain::TimerPressButton_Timer);
}

MDIFormMain::~MDIFormMain()
{
    // Each hook is cleared only while it still points at this window, so another window's
    // registration stays as it is.
    if (&core::projectUi() == this)
        core::setProjectUi(nullptr);
    if (&B_Compiler::compilerUi() == this)
        B_Compiler::setCompilerUi(nullptr);
    if (&render::pageUi() == this)
        render::setPageUi(nullptr);
    if (&plclink::linkUi() == this)
        plclink::setLinkUi(nullptr);
    if (&editor::mainLink() == this)
        editor::setMainLink(nullptr);
    if (&monitor::monitorUi() == this)
        monitor::setMonitorUi(nullptr);
    if (sheetPage_ && &monitor::pageSheet() == sheetPage_.get())
        monitor::setPageSheet(nullptr);
    if (sheetPage_ && &monitor::pageView() == sheetPage_.get())
        monitor::setPageView(nullptr);
    if (&render::printUi() == &mainwin::printWindows())
        render::setPrintUi(nullptr);
    Timer1->stop();
    // Pops every wait cursor this window still has pushed, so Qt's override-cursor stack ends
    // balanced.
    while (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

void MDIFormMain::Form_Initialize()
{
    // The hooks are set before MDIForm_Initialize and the load, whose core calls reach the UI
    // through them.
    core::setProjectUi(this);
    B_Compiler::setCompilerUi(this);
    render::setPageUi(this);
    plclink::setLinkUi(this);
    editor::setMainLink(this);
    render::setPrintUi(&mainwin::printWindows());
    editor::setSheetMonitor(&FormDebug::sheetListener());
    monitor::setMonitorUi(this);
    MDIForm_Initialize();
}

void MDIFormMain::Form_Load()
{
    try {
        MDIForm_Load();
    } catch (...) {
        // The window stays loaded but disabled for the caller to decide; the hourglass goes.
        while (busyDepth_ > 0)
            setBusyPointer(false);
        throw;
    }
    // Maximised before placeChildren, so the children are placed for the window's real size.
    showMaximized();
    placeChildren();
    if (core::project().BackupOfferPending)
        ProjectCommands::OfferBackup();
}

void MDIFormMain::Form_QueryUnload(int& Cancel, int)
{
    // Converts between the int flag of the form protocol and the bool of MDIForm_QueryUnload.
    bool cancel = Cancel != 0;
    MDIForm_QueryUnload(cancel);
    Cancel = cancel ? 1 : 0;
}

void MDIFormMain::MDIForm_Initialize()
{
    const core::Settings& s = core::settings();
    core::model().DeleteUserTable = true;
    MenuItem(QStringLiteral("MenuActiveLines"))->setChecked(s.HighlightActiveLines);
    MenuItem(QStringLiteral("MenuNC"))->setChecked(s.KeepNcSymbol);
    // The counter starts at 1, so the first auto-save comes one tick sooner than the ones after
    // it.
    AutoSaveCounter = 1;
    setFrameMbVisible(s.MultiPlcMode);
    core::project().FpgaImageFlag = 1;
}

void MDIFormMain::MDIForm_Load()
{
    core::AppState& a = core::app();
    setEnabled(false);
    setBusyPointer(true);

    core::variableWindow().FormNomiDescrizioniCaricato = false;
    FormDebug::values().PrecFormNDescr = true;
    core::model().DeleteUserTable = true;
    ToolbarButton(QStringLiteral("Debug"))->setChecked(false);
    core::project().FastCableFlag = false;

    // Order matters: the sizes, cell memory, controller model and variable sheet come before
    // InizializzaMenus, which loads the project and builds the tree and the sheet.
    CalcolaDimensioni();
    InizializzaMemoriaCelle();
    C_File::SelectPlcModel();
    InizializzaFoglioVariabili();
    InizializzaMenus();

    // In development mode the dialog starts in the last project folder with the "*.lxp" pattern;
    // otherwise it starts at a fixed folder with "*.lx5".
    core::project().CommonDialogFileName = a.DevMode ? core::settings().LastProjectPath.trimmed() + QStringLiteral("\\*.lxp")
                                       : QStringLiteral("c:\\Ladrix40\\*.lx5");
    core::project().ProjectFile = core::project().CommonDialogFileName;
    setWindowTitle(QStringLiteral("Ladrix") + mainwin::versionText() + Variabili_A::LangText(451));

    core::project().BuildState = core::NotBuilt;
    core::project().SheetModified = false;
    core::project().ProjectUntitled = true;
    core::project().NewProject = true;
    core::project().DownloadMode = core::DownloadIdle;
    core::project().IdPlc = 0;
    // Serial parameters in the usual "baud,parity,data bits,stop bits" form: 19200 baud, no
    // parity, 8 data bits, 1 stop bit.
    core::project().SerialSettings = QStringLiteral("19200,n,8,1");

    // The tables window is opened before MainWindowLoaded is set.
    showTablesWindow();

    a.MainWindowLoaded = true;
    core::project().PlcChosen = false;
    core::variableWindow().VariabileModificata = true;

    // A file named on the command line is opened through the usual open command, with
    // OpenFromCommandLine telling it where the name comes from.
    if (!a.CommandLine.isEmpty()) {
        a.OpenFromCommandLine = true;
        MenuLoadFileLxp_Click();
    }

    setBusyPointer(false);
    setEnabled(true);
    // The clock, and so the auto-save, runs only after the load has finished.
    Timer1->start();

    LblMbAddress->setText(Variabili_A::LangText(868));
    ComboID->clear();
    // Addresses 1 to 254; index n - 1 holds address n.
    for (int n = 1; n <= 254; ++n)
        ComboID->addItem(QString::number(n));
    ComboID->setCurrentIndex(0);
    // Both the index and the edited text are set, so the list shows "1" and takeTypedAddress finds
    // nothing pending.
    ComboID->setEditText(QStringLiteral("1"));
}

void MDIFormMain::InizializzaMemoriaCelle()
{
    core::InizializzaMemoriaCelle();
}

void MDIFormMain::InizializzaFoglioVariabili()
{
    core::InizializzaFoglioVariabili();
}

void MDIFormMain::InizializzaMenus()
{
    core::AppState& a = core::app();
    setWindowTitle(Variabili_A::LangText(352));
    for (const Caption& c : kCaptions) {
        const QString name = QString::fromLatin1(c.name);
        const QString text = Variabili_A::LangText(c.text);
        if (QMenu* m = Menu(name))
            m->setTitle(text);
        else if (QAction* item = MenuItem(name))
            item->setText(text);
    }

    // With a non-empty suffix the starting project is FileInc\Nuovo plus the suffix under the
    // application folder; otherwise ProjectFile keeps the name MDIForm_Load set.
    const QString suffix = ModuloFS::DatabaseLanguageSuffix();
    if (!suffix.isEmpty())
        core::project().ProjectFile = shell::joinPath(a.AppPath, QStringLiteral("FileInc\\Nuovo") + suffix);

    setBusyPointer(true);
    core::project().ProgramChecksumText.clear();
    core::project().MessagesFileDate = 0;
    // The pointer is popped before the exception goes on, keeping busyDepth_ balanced.
    try {
        ModuloFS::LoadFileLxp();
    } catch (...) {
        setBusyPointer(false);
        throw;
    }
    setBusyPointer(false);
    rebuildProjectTree();

    // Tooltip 0 is skipped: Web and Mail keep the fixed tooltips buildToolbar gave them.
    for (const ButtonDef& b : kButtons)
        if (b.tip != 0)
            ToolbarButton(QString::fromLatin1(b.key))->setToolTip(Variabili_A::LangText(b.tip));
    // The sheet window must exist before its own menus are initialised.
    ensureSheetWindow();
    FormSheet::Load().InizializzaMenus();
}

int32_t MDIFormMain::ScaleWidth() const
{
    // For example, a 1280-pixel client area at 15 twips per pixel is 19200 twips.
    return qRound(Client->width() * twipsPerPixel());
}

double MDIFormMain::twipsPerPixel() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double tpp = shell::twipsPerPixel(s ? s->logicalDotsPerInchX() : 96.0);
    // Falls back to 15 twips per pixel, which is 1440 twips per inch at 96 dpi.
    return tpp > 0 ? tpp : 15.0;
}

void MDIFormMain::CalcolaDimensioni()
{
    // Only outside MDIForm_Resize is the window sized to the screen's available area; inside, it
    // keeps the size the user gave it.
    if (!inResize_) {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (s)
            resize(s->availableGeometry().size());
    }
    // A window not shown yet lays out its client area only when asked.
    if (QLayout* frame = layout())
        frame->activate();
    const double tpp = twipsPerPixel();
    const double h = Client->height() * tpp;
    const double w = Client->width() * tpp;
    core::app().LayoutWidth = vb::CLng(w);
    // The height is converted to whole twips, halved, then converted again.
    core::app().LayoutHalfHeight = vb::CLng(vb::CLng(h) / 2.0);
}

void MDIFormMain::MDIForm_Resize()
{
    // Tells CalcolaDimensioni not to resize the window from inside the window's own resize.
    inResize_ = true;
    CalcolaDimensioni();
    inResize_ = false;
    // The sheet fits its rows to the new height; its place change lays out the others.
    if (SheetFrame)
        FormSheet::Load().Form_Resize();
    placeChildren();
}

int MDIFormMain::PanelMinWidth(int n) const
{
    // For example, a width of 1200 gives 600, 200 and 400; panel 3 takes the remainder, so the
    // three always add up to the width.
    const int w = width();
    switch (n) {
    case 1: return w / 2;
    case 2: return w / 6;
    case 3: return w - w / 2 - w / 6;
    default: return 0;
    }
}

void MDIFormMain::MDIForm_QueryUnload(bool& Cancel)
{
    // Qt's close is always refused. MenuEsci_Click asks its own questions and, on exit, ends the
    // process itself.
    Cancel = true;
    MenuEsci_Click();
}

bool MDIFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Client && event->type() == QEvent::Resize) {
        MDIForm_Resize();
    } else if (ComboID && (watched == ComboID || watched == ComboID->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int ascii = 0;
        // Only a character typed is filtered. Delete, the arrows, Home/End, Tab, Enter, Escape
        // and the Ctrl shortcuts (select all, copy, paste, cut, undo) edit or leave the box:
        // their text, where they have one, is a control character, or Ctrl is held. A paste
        // still meets the box's digits-only validator, which takes or refuses it whole.
        if (key->key() == Qt::Key_Backspace)
            ascii = 8;
        else if (!key->text().isEmpty() && key->text().at(0).isPrint() && !key->modifiers().testFlag(Qt::ControlModifier))
            ascii = key->text().at(0).unicode();
        // A key that ComboID_KeyPress answers with 0 is consumed and never reaches the box.
        if (ascii != 0 && ComboID_KeyPress(ascii) == 0)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIFormMain::changeEvent(QEvent* event)
{
    // Qt sends this before it gives the window its focus back, which without a remembered
    // focus widget goes to the first child that takes it (the project tree).
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        keysToSheet();
    QMainWindow::changeEvent(event);
}

void MDIFormMain::keysToSheet()
{
    FormSheet* sheet = FormSheet::instance();
    // Acts only when the sheet is the visible, current child window.
    if (!sheet || !SheetFrame || Client->currentSubWindow() != SheetFrame || !sheet->isVisible())
        return;
    const QWidget* focus = focusWidget();
    // Focus already inside the sheet is left where it is.
    if (focus && (focus == sheet || sheet->isAncestorOf(focus)))
        return;
    sheet->focusScrollBar();
}

// ---------------------------------------------------------------------------------------------
// Exit and language

void MDIFormMain::MenuEsci_Click()
{
    if (B_Compiler::RefuseWhileBuilding())
        return;
    if (core::project().SheetModified) {
        const int answer = dialogs::current().MsgBox(Variabili_A::LangText(115), dialogs::vbYesNoCancel | dialogs::vbExclamation,
                                                     Variabili_A::LangText(114));
        if (answer == dialogs::vbYes) {
            // A save that fails or is cancelled leaves SheetModified set, and the exit stops.
            MenuSave_Click();
            if (core::project().SheetModified)
                return;
        } else if (answer == dialogs::vbNo) {
            // "No" drops the changes, so the exit goes on.
            core::project().SheetModified = false;
        } else {
            return;
        }
    }

    // A failure to save the settings is recorded in Err but does not stop the exit; logErrorLine
    // then writes it with the closing line.
    vb::Err().Clear();
    try {
        core::SaveSettings();
    } catch (const vb::Error& e) {
        vb::Err().Set(e);
    } catch (const std::exception& e) {
        vb::Err().Set(vb::Error(vb::ErrIoError, QStringLiteral("MenuEsci"), QString::fromLocal8Bit(e.what())));
    }
    logErrorLine(QStringLiteral("END LADRIX (fine Sub MenuEsci)"));
    A_Main::EndProcess(0);
}

void MDIFormMain::switchLanguage(int16_t target)
{
    int16_t& language = core::settings().LanguageIndex;
    // Choosing the language already in use does nothing.
    if (language == target)
        return;
    const int16_t kept = language;
    language = target;
    // The new language is applied before the question, so the box's texts come from it; Cancel
    // puts the old language back.
    A_Main::UseInterfaceLanguage(language);
    const int answer = dialogs::current().MsgBox(Variabili_A::LangText(457), dialogs::vbOKCancel, Variabili_A::LangText(114));
    if (answer == dialogs::vbOK) {
        MenuEsci_Click();
    } else {
        language = kept;
        A_Main::UseInterfaceLanguage(language);
    }
}

void MDIFormMain::MenuItaliano_Click()
{
    switchLanguage(0);
}

void MDIFormMain::MenuInglese_Click()
{
    switchLanguage(1);
}

// ---------------------------------------------------------------------------------------------
// Commands

void MDIFormMain::MenuNew_Click() { ProjectCommands::MenuNew_Click(); }
void MDIFormMain::MenuLoadFileOld_Click() { ProjectCommands::MenuLoadFileOld_Click(); }
void MDIFormMain::MenuLoadFile4_Click() { ProjectCommands::MenuLoadFile4_Click(); }
void MDIFormMain::MenuLoadFileLxp_Click() { ProjectCommands::MenuLoadFileLxp_Click(); }
void MDIFormMain::MenuSave_Click() { ProjectCommands::MenuSave_Click(); }
void MDIFormMain::MenuSaveFileAs_Click() { ProjectCommands::MenuSaveFileAs_Click(); }
void MDIFormMain::MenuBackup_Click() { ProjectCommands::MenuBackup_Click(); }
void MDIFormMain::MenuTipoPLC_Click() { ProjectCommands::MenuTipoPLC_Click(); }
void MDIFormMain::menuimporta_Click() { BlockCommands::menuimporta_Click(); }
void MDIFormMain::MenuSalvaLib_Click() { BlockCommands::MenuSalvaLib_Click(); }
void MDIFormMain::MenuEsportaFileLXBIN_Click() { ExportCommands::MenuEsportaFileLXBIN_Click(); }

void MDIFormMain::MenuCom_Click()
{
    frmProperties::ShowModal(this);
}

void MDIFormMain::MenuAutoSave_Click()
{
    FormAutoSave::Show();
}

void MDIFormMain::MenuActiveLines_Click()
{
    // The stored flag decides, so a click and a call from code invert it alike.
    bool& flag = core::settings().HighlightActiveLines;
    // The stored flag is inverted first, and the check mark then follows it.
    flag = !flag;
    MenuItem(QStringLiteral("MenuActiveLines"))->setChecked(flag);
}

void MDIFormMain::MenuNC_Click()
{
    bool& flag = core::settings().KeepNcSymbol;
    flag = !flag;
    MenuItem(QStringLiteral("MenuNC"))->setChecked(flag);
}

void MDIFormMain::MenuTools_Click()
{
    const QString& plc = core::settings().PlcType;
    // Runs each time the Tools menu is about to show: Bitmap is enabled only for the types MT560
    // and MT640.
    MenuItem(QStringLiteral("MenuBitmap"))->setEnabled(plc == QLatin1String("MT560") || plc == QLatin1String("MT640"));
}

void MDIFormMain::MenuBitmap_Click()
{
    FrmBmpToAsm::Show();
}

void MDIFormMain::ToolbarMDI_ButtonClick(const QString& key)
{
    // Every button is checked against a build in progress before its command is dispatched.
    if (refusedDuringBuild(key))
        return;
    if (key == QLatin1String("Compile"))
        MenuCompila_Click();
    else if (key == QLatin1String("New"))
        MenuNew_Click();
    else if (key == QLatin1String("Open"))
        MenuLoadFileLxp_Click();
    else if (key == QLatin1String("Save"))
        MenuSave_Click();
    else if (key == QLatin1String("Desc"))
        FormNomiDescrizioni::ShowFromToolbar();
    else if (key == QLatin1String("Editor"))
        ShowEditor();
    else if (key == QLatin1String("deb"))
        ShowGeneratedProgram();
    else if (key == QLatin1String("Undo"))
        FormSheet::Load().UnFa();
    else if (key == QLatin1String("Print"))
        mainwin::printProject();
    else if (key == QLatin1String("Transfer"))
        MenuInvia_Click();
    else if (key == QLatin1String("Start"))
        MenuRun_Click();
    else if (key == QLatin1String("Stop"))
        MenuSTOP_Click();
    else if (key == QLatin1String("StartPLC"))
        StartTestProgram();
    else if (key == QLatin1String("Pdf"))
        RunPdf();
    else if (key == QLatin1String("Web"))
        MenuHomePage_Click();
    else if (key == QLatin1String("Mail"))
        OpenSupportMail();
    else if (key == QLatin1String("Debug"))
        DebugButton_Click(true);
}

void MDIFormMain::setUndoEnabled(bool enabled)
{
    ToolbarButton(QStringLiteral("Undo"))->setEnabled(enabled);
}

int MDIFormMain::DebugButtonValue() const
{
    // 1 when the Debug button is pressed in, otherwise 0.
    return ToolbarButton(QStringLiteral("Debug"))->isChecked() ? 1 : 0;
}

void MDIFormMain::setFrameMbVisible(bool visible)
{
    // A widget on a toolbar shows and hides through its action.
    frameMbAction_->setVisible(visible);
}

// ---------------------------------------------------------------------------------------------
// Clock and auto-save

void MDIFormMain::Timer1_Timer()
{
    const QDateTime now = vb::Now();
    const QLocale locale = QLocale::system();
    // Panel 3 shows the long date, seven spaces, the long time and two trailing spaces.
    Panel(3)->setText(locale.toString(now.date(), QLocale::LongFormat) + QString(7, QLatin1Char(' '))
                      + vb::LongTimeText(now.time()) + QStringLiteral("  "));

    // An interval of 0 or less means no auto-save.
    const int16_t interval = core::settings().AutoSaveSeconds;
    if (interval <= 0)
        return;
    // With an interval of 60, the counter starts at 1 and reaches 60 on the 59th tick, then goes
    // back to 0, so later saves come every 60 ticks.
    AutoSaveCounter = static_cast<int16_t>(AutoSaveCounter + 1);
    if (AutoSaveCounter % interval != 0)
        return;
    AutoSaveCounter = 0;

    const QString kept = core::project().ProjectFile;
    // Only a project file's own backup: any other name (an older file not yet saved) would give
    // a name that is neither a project nor its backup, or another project's backup.
    const QString backup = ModuloFS::AutoSaveBackupName(kept);
    // No auto-save when the name gives no backup name, when it starts with 'A', or while the
    // loader window is open.
    if (backup.isEmpty() || kept.startsWith(QLatin1Char('A')) || plclink::services().loaderWindowOpen())
        return;
    // Nothing new since the project was opened, saved, recovered or last backed up: the backup
    // may hold edits a crash kept from the file, and a rewrite would lose them. A backup that
    // could not be moved aside stays as it is.
    if (core::project().EditsSinceBackup == 0 || backup == core::project().HeldBackup)
        return;
    // Every write: a backup there that this run did not write last (another run's, on a shared
    // folder) is set aside, however the project got its name, or this run goes on beside it.
    const QString target = ProjectCommands::ClaimAutoSaveBackup();
    // An empty target means the backup place could not be claimed, so nothing is written.
    if (target.isEmpty())
        return;
    // The name without its last four characters: "C:\p\Line.lxp" shows as "C:\p\Line".
    const QString stem = kept.left(kept.size() - 4);
    core::project().ProjectFile = target;

    // Silent to the user: a failed auto-save only writes its log line.
    std::unique_ptr<dialogs::Dialogs> shown = dialogs::exchange(std::make_unique<SilentDialogs>());
    core::projectUi().setStatusText(Variabili_A::LangText(865) + QLatin1Char(' ') + stem);
    // The edit count is taken before the write. With 5 before and 2 made during the write, 7 - 5
    // leaves 2 for the next auto-save.
    const int32_t edits = core::project().EditsSinceBackup;
    try {
        ModuloFS::SaveFileLxp();
        ProjectCommands::AutoSaveWritten();
        // Edits made while it wrote (the write yields) are still to be kept next time.
        core::project().EditsSinceBackup -= edits;
    } catch (const vb::Error& e) {
        vb::Err().Set(e);
        logErrorLine(QStringLiteral("Auto-save"));
        vb::Err().Clear();
    }
    core::projectUi().setStatusText(QString());
    dialogs::exchange(std::move(shown));
    core::project().ProjectFile = kept;
}

// ---------------------------------------------------------------------------------------------
// Modbus address list

int MDIFormMain::ComboID_KeyPress(int keyAscii)
{
    // Digits and Backspace (8) pass unchanged; anything else gives 0, which eventFilter swallows.
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == 8)
        return keyAscii;
    return 0;
}

void MDIFormMain::ComboID_Click()
{
    // Choosing an address takes the data table off-line, detects the controller there and rebuilds
    // the project tree.
    FormLeggiDatiPLC::Load().SetOffLine();
    plclink::services().detectDevice();
    rebuildProjectTree();
}

// ---------------------------------------------------------------------------------------------
// Window parts

QMenu* MDIFormMain::Menu(const QString& name) const
{
    // Menus, menu items and toolbar buttons are all found by object name, and each lookup gives
    // nullptr for an unknown name.
    const auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

QAction* MDIFormMain::MenuItem(const QString& name) const
{
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

QAction* MDIFormMain::ToolbarButton(const QString& key) const
{
    const auto it = buttons_.find(key);
    return it == buttons_.end() ? nullptr : it->second;
}

QLabel* MDIFormMain::Panel(int n) const
{
    // Panels are numbered 1 to 3; any other number gives nullptr.
    return n >= 1 && n <= 3 ? panels_[size_t(n - 1)] : nullptr;
}

int MDIFormMain::statusPanelCount() const
{
    return int(panels_.size());
}

void MDIFormMain::setStatusPanelText(int panel, const QString& text)
{
    if (QLabel* p = Panel(panel))
        p->setText(text);
}

QString MDIFormMain::PanelText(int n) const
{
    QLabel* p = Panel(n);
    return p ? p->text() : QString();
}

void MDIFormMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* parent = nullptr;
    auto menu = [&](const char* name, bool hidden = false) {
        // With a parent set, the menu becomes a submenu of it; otherwise it goes on the menu bar.
        QMenu* m = parent ? parent->addMenu(QString()) : bar->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setVisible(!hidden);
        menus_[m->objectName()] = m;
        return m;
    };
    auto item = [&](const char* name, void (MDIFormMain::*handler)() = nullptr, bool hidden = false) {
        // Items always go into the current parent, so one must be set before item is called.
        QAction* a = parent->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(!hidden);
        // Commands without a handler yet stay visible but disabled.
        a->setEnabled(handler != nullptr);
        if (handler) {
            // onMenuTriggered finds the handler through the action that sent the signal.
            handlers_[a] = handler;
            connect(a, &QAction::triggered, this, &MDIFormMain::onMenuTriggered);
        }
        items_[a->objectName()] = a;
        return a;
    };
    auto separator = [&] { parent->addSeparator(); };

    // top remembers the outer menu, so that the code can return to it after building a submenu.
    QMenu* top = parent = menu("mnuFile");
    item("MenuNew", &MDIFormMain::MenuNew_Click);
    item("MenuLoadFileOld", &MDIFormMain::MenuLoadFileOld_Click);
    item("MenuLoadFile4", &MDIFormMain::MenuLoadFile4_Click);
    item("MenuLoadFileLxp", &MDIFormMain::MenuLoadFileLxp_Click);
    item("menuimporta", &MDIFormMain::menuimporta_Click);
    item("MenuSave", &MDIFormMain::MenuSave_Click);
    item("MenuSaveFileAs", &MDIFormMain::MenuSaveFileAs_Click);
    item("MenuBackup", &MDIFormMain::MenuBackup_Click);
    item("MenuSalvaLib", &MDIFormMain::MenuSalvaLib_Click);
    item("MenuEsci", &MDIFormMain::MenuEsci_Click);
    item("mnuMin", nullptr, true);
    item("mnuClose", nullptr, true);

    parent = nullptr;
    parent = menu("MenuPorta");
    item("MenuCom", &MDIFormMain::MenuCom_Click);

    parent = nullptr;
    top = parent = menu("MenuPlc");
    item("MenuRun", &MDIFormMain::MenuRun_Click);
    item("MenuSTOP", &MDIFormMain::MenuSTOP_Click);
    separator();
    item("MenuCompila", &MDIFormMain::MenuCompila_Click);
    item("MenuInvia", &MDIFormMain::MenuInvia_Click);
    separator();
    item("MenuTipoPLC", &MDIFormMain::MenuTipoPLC_Click);
    item("MenuInformazioniPLC", nullptr, true);
    item("MenuOrologioPLC", &MDIFormMain::MenuOrologioPLC_Click);
    separator();
    item("MenuMemoryCard", &MDIFormMain::MenuMemoryCard_Click);
    // Nested under MenuPlc, because parent is still MenuPlc at this point.
    parent = menu("MenuManutenzionePLC");
    item("MenuAggiornaVersioneFirmware", &MDIFormMain::MenuAggiornaVersioneFirmware_Click);
    item("MenuAggiornaVersioneBOOT", &MDIFormMain::MenuAggiornaVersioneBOOT_Click);
    // DataSave has no entry in kCaptions, so its text is set here once.
    QAction* dataSave = item("DataSave", &MDIFormMain::DataSave_Click);
    dataSave->setText(QStringLiteral("DataSave(Read/Write-VW-EEPROM)"));
    parent = top;
    separator();
    item("MenuEsportaFileLXBIN", &MDIFormMain::MenuEsportaFileLXBIN_Click);

    parent = nullptr;
    parent = menu("MenuTest", true);
    // An item with no handler starts disabled.
    item("MenuMonitorPLC")->setText(QStringLiteral("MonitorPLC"));

    parent = nullptr;
    parent = menu("mnuWindow", true);
    item("MenuSovrapponi");
    item("MenuVerticale");
    item("mnuArrange");
    separator();
    item("MenuFinestraLadder");
    item("MenuFinestraTabelle");
    item("MenuAutoBaudRate");

    parent = nullptr;
    parent = menu("menuLingua");
    item("MenuItaliano", &MDIFormMain::MenuItaliano_Click);
    item("MenuInglese", &MDIFormMain::MenuInglese_Click);
    item("menuFrancese", nullptr, true);
    item("MenuTedesco", nullptr, true);

    parent = nullptr;
    top = parent = menu("MenuTools");
    connect(top, &QMenu::aboutToShow, this, &MDIFormMain::MenuTools_Click);
    item("MenuBitmap", &MDIFormMain::MenuBitmap_Click);
    QMenu* options = parent = menu("MenuOptions");
    item("MenuTextForm", &MDIFormMain::MenuTextForm_Click);
    parent = menu("MenuTextColor");
    item("MenuColoreFunzioni", &MDIFormMain::MenuColoreFunzioni_Click);
    item("MenuColoreDescrizioni", &MDIFormMain::MenuColoreDescrizioni_Click);
    item("MenuColoreArea", &MDIFormMain::MenuColoreArea_Click);
    item("MenuColoreBookmark", &MDIFormMain::MenuColoreBookmark_Click);
    parent = options;
    item("MenuBackColor", &MDIFormMain::MenuBackColor_Click);
    parent = top;
    parent = menu("MenuDebugOptions");
    item("MenuActiveLines", &MDIFormMain::MenuActiveLines_Click)->setCheckable(true);
    item("MenuNC", &MDIFormMain::MenuNC_Click)->setCheckable(true);
    parent = top;
    item("MenuAutoSave", &MDIFormMain::MenuAutoSave_Click);

    parent = nullptr;
    parent = menu("MenuInfo");
    item("MenuManuale", &MDIFormMain::MenuManuale_Click);
    item("MenuUpdate", &MDIFormMain::MenuUpdate_Click);
    item("MenuHomePage", &MDIFormMain::MenuHomePage_Click);
}

void MDIFormMain::onMenuTriggered()
{
    const auto it = handlers_.find(qobject_cast<QAction*>(sender()));
    if (it == handlers_.end() || refusedDuringBuild(it->first->objectName()))
        return;
    // The scope takes a typed address before the handler runs and clears addressTakenUnanswered_
    // when the handler returns.
    std::optional<TypedAddressScope> taken;
    if (addressesController(it->first->objectName()))
        taken.emplace(*this);
    (this->*(it->second))();
}

void MDIFormMain::buildToolbar()
{
    ToolbarMDI = addToolBar(QString());
    ToolbarMDI->setObjectName(QStringLiteral("ToolbarMDI"));
    ToolbarMDI->setMovable(false);
    ToolbarMDI->setFloatable(false);
    ToolbarMDI->setIconSize(QSize(24, 24));
    ToolbarMDI->toggleViewAction()->setEnabled(false);
    // No context menu, so the user cannot hide the toolbar from it.
    setContextMenuPolicy(Qt::NoContextMenu);
    for (const ButtonDef& b : kButtons) {
        const QString key = QString::fromLatin1(b.key);
        if (key == QLatin1String("Undo") || key == QLatin1String("Print") || key == QLatin1String("Desc")
            || key == QLatin1String("Start") || key == QLatin1String("Debug") || key == QLatin1String("Web"))
            ToolbarMDI->addSeparator();
        QAction* a = ToolbarMDI->addAction(mainwin::toolbarIcon(key), QString());
        a->setObjectName(key);
        // Only Debug is checkable; DebugButtonValue reads its state.
        a->setCheckable(key == QLatin1String("Debug"));
        // Every key but Undo is in this list, so only Undo starts disabled until setUndoEnabled
        // turns it on.
        const bool available = key == QLatin1String("New") || key == QLatin1String("Open") || key == QLatin1String("Save")
            || key == QLatin1String("Desc") || key == QLatin1String("Editor") || key == QLatin1String("deb")
            || key == QLatin1String("Print")
            || key == QLatin1String("Compile")
            || key == QLatin1String("Transfer") || key == QLatin1String("Start") || key == QLatin1String("Stop")
            || key == QLatin1String("StartPLC") || key == QLatin1String("Pdf") || key == QLatin1String("Web")
            || key == QLatin1String("Mail") || key == QLatin1String("Debug");
        // The other buttons stay disabled until their commands are built.
        a->setEnabled(available);
        connect(a, &QAction::triggered, this, &MDIFormMain::onToolbarTriggered);
        buttons_[key] = a;
    }
    // Fixed tooltips, not numbered texts: the maker's web page, mail address and telephone.
    buttons_[QStringLiteral("Web")]->setToolTip(QString::fromLatin1(mainwin::kMakerWebPage));
    buttons_[QStringLiteral("Mail")]->setToolTip(QString::fromLatin1(mainwin::kMakerSupportMail) + QStringLiteral("  Tel. ")
                                                 + QString::fromLatin1(mainwin::kMakerTelephone));

    // The expanding spacer pushes the address frame to the right end of the toolbar.
    auto* spacer = new QWidget(ToolbarMDI);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolbarMDI->addWidget(spacer);
    FrameMb = new QWidget(ToolbarMDI);
    auto* row = new QHBoxLayout(FrameMb);
    row->setContentsMargins(6, 0, 6, 0);
    LblMbAddress = new QLabel(FrameMb);
    ComboID = new AddressList(FrameMb);
    ComboID->setEditable(true);
    // Typed numbers are never added to the list; takeTypedAddress looks them up among 1 to 254.
    ComboID->setInsertPolicy(QComboBox::NoInsert);
    ComboID->setMinimumContentsLength(4);
    // Typed keys reach the list itself, which hands them to its line box without a filter on
    // the way; a paste or a drop never passes a key filter, so the box takes digits only too.
    ComboID->installEventFilter(this);
    ComboID->lineEdit()->installEventFilter(this);
    // The pattern accepts digits only, and the empty text too.
    ComboID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ComboID));
    row->addWidget(LblMbAddress);
    row->addWidget(ComboID);
    // The toolbar action is kept, because the frame shows and hides through it.
    frameMbAction_ = ToolbarMDI->addWidget(FrameMb);
    // Only a real choice (Enter, or a pick from the drop-down) runs ComboID_Click and a detection.
    connect(ComboID, &QComboBox::activated, this, &MDIFormMain::ComboID_Click);
}

void MDIFormMain::onToolbarTriggered()
{
    if (auto* a = qobject_cast<QAction*>(sender())) {
        std::optional<TypedAddressScope> taken;
        if (addressesController(a->objectName()))
            taken.emplace(*this);
        ToolbarMDI_ButtonClick(a->objectName());
    }
}

MDIFormMain::TypedAddressScope::TypedAddressScope(MDIFormMain& main)
    : main_(main)
{
    main_.takeTypedAddress();
}

MDIFormMain::TypedAddressScope::~TypedAddressScope()
{
    // Cleared when the command ends, so the flag is seen only while that command runs.
    main_.addressTakenUnanswered_ = false;
}

void MDIFormMain::takeTypedAddress()
{
    addressTakenUnanswered_ = false;
    // Nothing is taken in single-controller mode or while the list is disabled.
    if (!ComboID || !ComboID->isEnabled() || !core::settings().MultiPlcMode)
        return;
    const QString typed = ComboID->currentText();
    // A text that matches the current item was already chosen, so nothing is pending.
    if (typed == ComboID->itemText(ComboID->currentIndex()))
        return;
    // As the list's own Enter: a number of the list is chosen, anything else is left for the
    // command's own detection to judge.
    const int index = ComboID->findText(typed);
    if (index < 0)
        return;
    ComboID->setCurrentIndex(index);
    ComboID_Click();
    // Set when the detection at the taken address left no slave held.
    addressTakenUnanswered_ = !plclink::heldSlave();
}

void MDIFormMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarMDI"));
    bar->setSizeGripEnabled(false);
    // Stretch in the proportions of the panels' minimum widths (one half, one sixth, the rest),
    // so that the panels never keep the window from shrinking.
    const int stretch[3] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(bar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The Ignored width lets the window narrow below the labels' text.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Panel 3 holds the clock and is right-aligned; the other two are left-aligned.
        label->setAlignment((i == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        label->setContentsMargins(4, 0, 4, 0);
        bar->addPermanentWidget(label, stretch[i]);
        panels_[size_t(i)] = label;
    }
}

// ---------------------------------------------------------------------------------------------
// Child windows

void MDIFormMain::ensureSheetWindow()
{
    if (SheetFrame)
        return;
    FormSheet& sheet = FormSheet::Load();
    // Frameless: placeChildren places the sheet at its own Left and Top.
    SheetFrame = Client->addSubWindow(&sheet, Qt::SubWindow | Qt::FramelessWindowHint);
    // Each place change of the sheet lays the other children out again.
    connect(&sheet, &FormSheet::placeChanged, this, &MDIFormMain::placeChildren);
    sheet.Form_Resize();
    SheetFrame->show();
    // The grid view is owned here and serves as both page sheet and page view; the destructor
    // unregisters it.
    sheetPage_ = std::make_unique<monitor::SheetGridView>(sheet);
    monitor::setPageSheet(sheetPage_.get());
    monitor::setPageView(sheetPage_.get());
}

void MDIFormMain::ensureTreeWindow()
{
    if (TreeFrame)
        return;
    FormTreeView& tree = FormTreeView::Load();
    // Edges to drag and no title bar: the tree keeps to its docked place itself.
    TreeFrame = Client->addSubWindow(&tree, Qt::SubWindow | Qt::CustomizeWindowHint);
    TreeFrame->show();
    placeChildren();
}

void MDIFormMain::showTablesWindow()
{
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    // The subwindow is created only once; each later call only sets the table off-line and lays
    // the children out again.
    if (!TablesFrame) {
        TablesFrame = Client->addSubWindow(&tables, Qt::SubWindow | Qt::FramelessWindowHint);
        // Shown in its place before it counts as open: the tree ends where it first appears.
        placeChildren();
        TablesFrame->show();
    }
    tables.SetOffLine();
    placeChildren();
}

void MDIFormMain::placeChildren()
{
    // Nothing is placed until the sheet exists, because the others dock to it.
    if (!SheetFrame)
        return;
    const double tpp = twipsPerPixel();
    FormSheet& sheet = FormSheet::Load();
    // Left and Top are in twips: a Left of 3000 at 15 twips per pixel puts the frame at x = 200.
    const QRect sheetRect(qRound(sheet.Left / tpp), qRound(sheet.Top / tpp), sheet.width(), sheet.height());
    SheetFrame->setGeometry(sheetRect);

    // The data table docks itself beside the sheet, along its bottom edge.
    if (TablesFrame)
        FormLeggiDatiPLC::Load().Dock();
    // The tree docks itself above the data table.
    if (TreeFrame)
        FormTreeView::Load().Form_Resize();
}

// ---------------------------------------------------------------------------------------------
// What the project commands ask of the windows

void MDIFormMain::setStatusText(const QString& text)
{
    Panel(1)->setText(text);
}

void MDIFormMain::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void MDIFormMain::setBusyPointer(bool busy)
{
    if (busy) {
        ++busyDepth_;
        // Each call pushes one wait cursor, and each matching false pops one.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

void MDIFormMain::redrawPage()
{
    ensureSheetWindow();
    FormSheet::Load().WritePage();
}

void MDIFormMain::scrollToFirstRow()
{
    ensureSheetWindow();
    FormSheet& sheet = FormSheet::Load();
    // The scroll bar goes to row 0 before the page is redrawn.
    sheet.PageScrol->setValue(0);
    sheet.WritePage();
}

int32_t MDIFormMain::mainAreaRow() const
{
    // Row 0 when the tree is not loaded.
    return FormTreeView::IsLoaded() ? FormTreeView::instance()->RigaMain : 0;
}

void MDIFormMain::resetUndo()
{
    if (FormSheet* sheet = FormSheet::instance())
        sheet->ResetUndo();
    setUndoEnabled(false);
}

void MDIFormMain::rebuildProjectTree()
{
    ensureTreeWindow();
    FormTreeView::Load().SetTreeView();
}

int32_t MDIFormMain::projectTreeTop() const
{
    const FormTreeView* tree = FormTreeView::instance();
    return tree ? tree->Top : 0;
}

void MDIFormMain::unloadVariableWindow()
{
    FormNomiDescrizioni::Unload();
}

void MDIFormMain::releaseSymbolView()
{
    core::sheetView().ShowSymbolNames = false;
    if (FormSheet* sheet = FormSheet::instance())
        if (QAction* f13 = sheet->ToolbarButton(QStringLiteral("F13")))
            f13->setChecked(false);
}

void MDIFormMain::setSheetQueryPointer(bool awaitingPress)
{
    ensureSheetWindow();
    FormSheet::Load().setMousePointer(awaitingPress ? 14 : 0);
}

bool MDIFormMain::dataTableOnline() const
{
    // The table is on line exactly when its OfflineFlag is clear.
    return !FormLeggiDatiPLC::Load().OfflineFlag;
}

void MDIFormMain::setDataTableOffLine()
{
    FormLeggiDatiPLC::Load().SetOffLine();
}

QString MDIFormMain::userDatabaseName() const
{
    return FormLeggiDatiPLC::Load().NomeDatabase;
}

void MDIFormMain::showModelDialog(ModuloFS::ReplacedFiles* changedFiles)
{
    FormNuovoPlc::ShowChoice(changedFiles);
}

void MDIFormMain::applyModelSilently()
{
    FormNuovoPlc::LoadAfresh();
}

void MDIFormMain::sheetRowsAdded(int addedRows)
{
    if (FormSheet* sheet = FormSheet::instance())
        sheet->PageScrolMaxRaised(addedRows);
}

void MDIFormMain::runNewProjectCommand()
{
    ProjectCommands::MenuNew_Click();
}

void MDIFormMain::resizeProjectTree()
{
    if (FormTreeView* tree = FormTreeView::instance())
        tree->Form_Resize();
}

void MDIFormMain::setMainToolbarButtonEnabled(const QString& key, bool enabled)
{
    if (QAction* button = ToolbarButton(key))
        button->setEnabled(enabled);
}

void MDIFormMain::setSheetToolbarButtonEnabled(const QString& key, bool enabled)
{
    if (FormSheet* sheet = FormSheet::instance())
        if (QAction* button = sheet->ToolbarButton(key))
            button->setEnabled(enabled);
}

plclink::TwipsPlace MDIFormMain::sheetPlace() const
{
    const FormSheet* sheet = FormSheet::instance();
    if (!sheet)
        return {};
    // The sheet's place and size in twips; all fields keep their defaults when the sheet is not
    // loaded.
    return {sheet->Left, sheet->Top, sheet->Width, sheet->Height};
}

int32_t MDIFormMain::mainInnerWidth() const
{
    return ScaleWidth();
}

QString MDIFormMain::addressListText() const
{
    return ComboID ? ComboID->currentText() : QString();
}

void MDIFormMain::setAddressListText(const QString& text)
{
    if (ComboID)
        ComboID->setEditText(text);
}

void MDIFormMain::showHourglass(bool on)
{
    setBusyPointer(on);
}

// ---------------------------------------------------------------------------------------------
// What the editor asks of the main window

bool MDIFormMain::debugPressed() const
{
    return DebugButtonValue() == 1;
}

void MDIFormMain::disableWin9xMenus()
{
    // Disables Background colour and unchecks and disables the highlighting of active lines.
    MenuItem(QStringLiteral("MenuBackColor"))->setEnabled(false);
    QAction* activeLines = MenuItem(QStringLiteral("MenuActiveLines"));
    activeLines->setChecked(false);
    activeLines->setEnabled(false);
}

bool MDIFormMain::variableWindowLoaded() const
{
    return core::variableWindow().FormNomiDescrizioniCaricato;
}

bool MDIFormMain::variablesChanged() const
{
    return core::variableWindow().VariabileModificata;
}

void MDIFormMain::setVariablesChanged(bool changed)
{
    core::variableWindow().VariabileModificata = changed;
}

void MDIFormMain::updateVariables()
{
    FormNomiDescrizioni::CmdUpdate_Press();
}

void MDIFormMain::showVariableWindow()
{
    FormNomiDescrizioni::Show();
}
