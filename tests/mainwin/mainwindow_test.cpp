// The main window: its load, captions, status bar, clock and auto-save, address list, layout,
// child windows, and a picture of it.
#include "fixture.h"
#include "monitor/monitor_ui.h"
#include "monitor/page_view.h"
#include "platform/dialogs/qtdialogs.h"
#include "tests/support/clipping.h"
#include "tests/support/pageshots.h"
#include "tests/support/simcontroller.h"
#include "tests/support/defaultlocale.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/windowinput.h"
#include "link/formanalisidispositivo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDirIterator>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>
#include <set>
#include <string>
#include <vector>

namespace mainwintest {
namespace {

using MainWindow = ProgramFolder;

// Loads the main window on a fresh fixture and checks the state the load leaves behind. That state
// is an untitled new project named by a wildcard pattern, nothing built or modified, an idle
// download and controller id 0. The checks also cover the serial defaults, the one-second clock
// timer running while the 600 ms button timer waits, and no override cursor.
TEST_F(MainWindow, LoadLeavesAnUntitledProjectOfTheTemplate)
{
    MDIFormMain& main = loadMainWindow();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Ladrix4.71") + Variabili_A::LangText(451));
    // The project file is a wildcard pattern rather than a real file; the auto-save cases below
    // treat such a "*.lxp" name as untitled and never back it up.
    EXPECT_EQ(core::project().ProjectFile, QStringLiteral("c:\\Ladrix40\\*.lx5"));
    EXPECT_EQ(core::project().CommonDialogFileName, core::project().ProjectFile);
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_TRUE(core::project().ProjectUntitled);
    EXPECT_TRUE(core::project().NewProject);
    EXPECT_EQ(core::project().DownloadMode, core::DownloadIdle);
    EXPECT_EQ(core::project().IdPlc, 0);
    EXPECT_EQ(core::project().SerialSettings, QStringLiteral("19200,n,8,1"));
    EXPECT_FALSE(core::project().PlcChosen);
    EXPECT_TRUE(core::app().MainWindowLoaded);
    EXPECT_TRUE(core::model().DeleteUserTable);
    EXPECT_TRUE(FormDebug::values().PrecFormNDescr);
    EXPECT_TRUE(core::variableWindow().VariabileModificata);
    EXPECT_FALSE(core::variableWindow().FormNomiDescrizioniCaricato);
    EXPECT_EQ(core::sheet().SheetRows, core::StartSheetRows);
    EXPECT_FALSE(core::settings().PlcType.isEmpty()) << "an unknown model falls back to the catalogue's first";
    EXPECT_TRUE(FormLeggiDatiPLC::Load().isOpen);
    EXPECT_TRUE(main.Timer1->isActive());
    EXPECT_EQ(main.Timer1->interval(), 1000);
    EXPECT_FALSE(main.TimerPressButton->isActive());
    EXPECT_EQ(main.TimerPressButton->interval(), 600);
    // The count starts at 1, not 0, which fits the AutoSave test where a 30-second interval writes
    // its first backup at the 29th tick.
    EXPECT_EQ(main.AutoSaveCounter, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
}

// The lookup goes through the shell's window list and returns a nonzero handle for a found window
// and 0 for none.
TEST_F(MainWindow, IsFoundInTheWindowListByItsCaption)
{
    MDIFormMain& main = loadMainWindow();
    // The search text is lower case and only the caption's leading part, so the match this test
    // needs ignores case and the rest of the caption.
    const int32_t handle = C_File::FindWindowByTitle(QStringLiteral("ladrix4.71"));
    ASSERT_NE(handle, 0);
    EXPECT_EQ(shell::windowList().title(handle), main.windowTitle());
    // After Discard the window is gone from the list, so the same search must come back empty.
    MDIFormMain::Discard();
    EXPECT_EQ(C_File::FindWindowByTitle(QStringLiteral("ladrix4.71")), 0);
}

// In development mode the start proposes the last project folder instead of the fixed default
// pattern.
TEST_F(MainWindow, ADevelopmentStartOffersTheLastProjectFolder)
{
    core::app().DevMode = true;
    // The surrounding blanks are there to show that the path is trimmed before the backslash and
    // "*.lxp" are appended.
    core::settings().LastProjectPath = QStringLiteral("  /work/projects  ");
    loadMainWindow();
    EXPECT_EQ(core::project().ProjectFile, QStringLiteral("/work/projects\\*.lxp"));
}

// Each pass sets the language before loading, then discards the window, so every load reads its
// captions afresh in that language.
TEST_F(MainWindow, CaptionsAndTooltipsFollowTheLanguage)
{
    // French and German are reached only through a stored settings record; the window must
    // load their templates and model databases all the same.
    for (int16_t language : {0, 1, 2, 3}) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        MDIFormMain& main = loadMainWindow();
        // Expected captions come from the fixture's text helper for the same index and language,
        // so only the lookup and assignment are under test here.
        EXPECT_EQ(main.Menu(QStringLiteral("mnuFile"))->title(), text(6, language));
        EXPECT_EQ(main.MenuItem(QStringLiteral("MenuNew"))->text(), text(32, language));
        EXPECT_EQ(main.MenuItem(QStringLiteral("MenuEsci"))->text(), text(35, language));
        EXPECT_EQ(main.Menu(QStringLiteral("MenuManutenzionePLC"))->title(), text(297, language));
        EXPECT_EQ(main.MenuItem(QStringLiteral("MenuHomePage"))->text(), text(302, language));
        // This entry keeps one fixed caption in every language.
        EXPECT_EQ(main.MenuItem(QStringLiteral("DataSave"))->text(), QStringLiteral("DataSave(Read/Write-VW-EEPROM)"));
        EXPECT_EQ(main.ToolbarButton(QStringLiteral("New"))->toolTip(), text(23, language));
        EXPECT_EQ(main.ToolbarButton(QStringLiteral("Debug"))->toolTip(), text(749, language));
        EXPECT_EQ(main.ToolbarButton(QStringLiteral("Editor"))->toolTip(), text(837, language));
        EXPECT_EQ(main.ToolbarButton(QStringLiteral("Undo"))->toolTip(), text(913, language));
        EXPECT_EQ(main.ToolbarButton(QStringLiteral("deb"))->toolTip(), text(914, language));
        // A button shows only its picture: every one has a name to show on hovering.
        for (QAction* button : main.ToolbarMDI->actions()) {
            if (!button->isSeparator() && !qobject_cast<QWidgetAction*>(button)) {
                EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
            }
        }
        EXPECT_EQ(main.LblMbAddress->text(), text(868, language));
        // The sheet window is loaded inside the same pass, so its toolbar follows the language
        // just set; its "F13" button shows fixed text instead of a tooltip.
        FormSheet& sheet = FormSheet::Load();
        EXPECT_EQ(sheet.ToolbarButton(QStringLiteral("vcc"))->toolTip(), text(40, language));
        EXPECT_EQ(sheet.ToolbarButton(QStringLiteral("F15"))->toolTip(), text(688, language));
        EXPECT_EQ(sheet.ToolbarButton(QStringLiteral("F13"))->text(), QStringLiteral("Des."));

        // Every visible menu entry has its caption.
        for (QAction* top : main.menuBar()->actions()) {
            if (!top->isVisible())
                continue;
            EXPECT_FALSE(top->text().isEmpty());
            for (QAction* entry : top->menu()->actions())
                if (entry->isVisible() && !entry->isSeparator()) {
                    EXPECT_FALSE(entry->text().isEmpty()) << entry->objectName().toStdString();
                }
        }
        // Without the discard, the next pass would reuse the window loaded in the previous
        // language.
        MDIFormMain::Discard();
    }
}

// Checks three things at load: which menus and entries are hidden, which commands are ready, and
// that Undo stays disabled until there is something to undo.
TEST_F(MainWindow, HiddenMenusAndThoseOfLaterCommands)
{
    MDIFormMain& main = loadMainWindow();
    for (const char* hidden : {"MenuTest", "mnuWindow"})
        EXPECT_FALSE(main.Menu(QString::fromLatin1(hidden))->menuAction()->isVisible()) << hidden;
    for (const char* hidden : {"menuFrancese", "MenuTedesco", "MenuInformazioniPLC", "mnuMin", "mnuClose"})
        EXPECT_FALSE(main.MenuItem(QString::fromLatin1(hidden))->isVisible()) << hidden;
    for (const char* ready : {"MenuNew", "MenuLoadFileLxp", "MenuSave", "MenuSaveFileAs", "MenuBackup", "MenuEsci",
                              "MenuTipoPLC", "MenuItaliano", "MenuInglese", "menuimporta", "MenuSalvaLib",
                              "MenuCom", "MenuAutoSave", "MenuTextForm", "MenuColoreFunzioni", "MenuColoreDescrizioni",
                              "MenuColoreArea", "MenuColoreBookmark", "MenuBackColor", "MenuManuale", "MenuUpdate",
                              "MenuHomePage", "MenuCompila", "MenuEsportaFileLXBIN", "MenuInvia", "MenuRun", "MenuSTOP",
                              "DataSave"})
        EXPECT_TRUE(main.MenuItem(QString::fromLatin1(ready))->isEnabled()) << ready;
    for (const char* ready : {"New", "Open", "Save", "Print", "Compile", "Transfer", "Start", "Stop", "Desc", "StartPLC", "Debug",
                              "Editor", "Pdf", "Web", "Mail"})
        EXPECT_TRUE(main.ToolbarButton(QString::fromLatin1(ready))->isEnabled()) << ready;
    for (const char* later : {"Undo"})
        EXPECT_FALSE(main.ToolbarButton(QString::fromLatin1(later))->isEnabled()) << later;
    // The order is collected from the toolbar itself, keeping only these names, so equality proves
    // each button is present exactly once and in this sequence.
    const QStringList keys = {"New", "Open", "Save", "Undo", "Print", "Compile", "Transfer", "Desc", "deb",
                              "Start", "Stop", "StartPLC", "Debug", "Editor", "Pdf", "Web", "Mail"};
    QStringList order;
    for (QAction* a : main.ToolbarMDI->actions())
        if (!a->objectName().isEmpty() && keys.contains(a->objectName()))
            order << a->objectName();
    EXPECT_EQ(order, keys);
    // Later tests check this button to mean the monitor is running, so it must hold a checked
    // state.
    EXPECT_TRUE(main.ToolbarButton(QStringLiteral("Debug"))->isCheckable());
}

// The settings stored before the load decide the initial check marks; triggering an action must
// flip both the setting and its mark.
TEST_F(MainWindow, MonitorOptionsFollowTheirCheckMarks)
{
    core::settings().HighlightActiveLines = true;
    core::settings().KeepNcSymbol = false;
    MDIFormMain& main = loadMainWindow();
    QAction* lines = main.MenuItem(QStringLiteral("MenuActiveLines"));
    QAction* nc = main.MenuItem(QStringLiteral("MenuNC"));
    EXPECT_TRUE(lines->isChecked());
    EXPECT_FALSE(nc->isChecked());

    lines->trigger();
    nc->trigger();
    EXPECT_FALSE(core::settings().HighlightActiveLines);
    EXPECT_FALSE(lines->isChecked());
    EXPECT_TRUE(core::settings().KeepNcSymbol);
    EXPECT_TRUE(nc->isChecked());

    // Calling the click handler directly must update the mark as well as the setting, so the menu
    // never shows a state the settings do not hold.
    main.MenuActiveLines_Click();
    EXPECT_TRUE(core::settings().HighlightActiveLines);
    EXPECT_TRUE(lines->isChecked());
}

// In multi-controller mode the address frame is shown and the list holds 1 to 254, starting at 1.
TEST_F(MainWindow, TheAddressListOffersOneTo254AndTakesDigitsOnly)
{
    core::settings().MultiPlcMode = true;
    MDIFormMain& main = loadMainWindow();
    ASSERT_EQ(main.ComboID->count(), 254);
    EXPECT_EQ(main.ComboID->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(main.ComboID->itemText(253), QStringLiteral("254"));
    EXPECT_EQ(main.ComboID->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(main.FrameMb->isVisibleTo(&main));

    // The key filter returns the key to let it through or 0 to swallow it; 8, the backspace code,
    // passes like the digits.
    for (int key : {int('0'), int('7'), int('9'), 8})
        EXPECT_EQ(main.ComboID_KeyPress(key), key);
    for (int key : {int('a'), int('-'), int(' '), int('.')})
        EXPECT_EQ(main.ComboID_KeyPress(key), 0);

    // Typed keys reach the list only when they are digits.
    main.ComboID->lineEdit()->clear();
    for (const char* typed : {"1", "x", "2", "!"}) {
        // The events carry key code 0 and only text, so the filter has to decide by the text
        // alone.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(typed));
        QCoreApplication::sendEvent(main.ComboID->lineEdit(), &key);
    }
    // Of "1", "x", "2", "!" only the digits arrive, giving "12".
    EXPECT_EQ(main.ComboID->lineEdit()->text(), QStringLiteral("12"));

    // The flag is cleared first so that the detection run by the click is seen to set it again.
    FormLeggiDatiPLC::Load().OfflineFlag = false;
    main.ComboID_Click();
    // The fixture counts each detection it is asked for; one click means exactly one.
    EXPECT_EQ(link.detections, 1);
    EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag);
}

// A simulated controller answers at address 254 on port 5 while the list is made to show 300.
TEST_F(MainWindow, AnAddressChosenFromTheListIsDetectedAndCorrectedInTheList)
{
    core::settings().MultiPlcMode = true;
    ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
    cfg.slave = 254;
    testsupport::SimulatedController controller{cfg, 5};
    core::settings().ComPortNumber = 5;
    MDIFormMain& main = loadMainWindow();
    // With the services cleared, the click's detection goes out over port 5 to the simulated
    // controller rather than to the fixture's counter.
    plclink::setServices(nullptr); // the link's own detection

    // 300 lies outside the list's 1 to 254; after the detection the list shows the address the
    // controller answered at, 254.
    main.ComboID->setEditText(QStringLiteral("300"));
    main.ComboID_Click();

    EXPECT_EQ(main.ComboID->currentText(), QStringLiteral("254"));
    EXPECT_TRUE(plclink::detection().DeviceDetected);
    EXPECT_EQ(plclink::detection().SlAdd, 254);
    EXPECT_EQ(plclink::detection().DetectedModel, QStringLiteral("KR470A"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    // The hourglass is an application override cursor: true sets the wait shape and false removes
    // it, so the calls have to come in pairs.
    main.showHourglass(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    main.showHourglass(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The main window shown wide enough for the address list to stand on the toolbar, not in its
// overflow menu, and active, so that keys typed through the window system reach the list.
void showWithAddressList(MDIFormMain& main)
{
    main.showNormal();
    // At 1600 pixels the toolbar has room for the address list in its own row.
    main.resize(1600, 900);
    main.activateWindow();
    // An ASSERT here returns only from this helper, which is why its callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_TRUE(main.ComboID->isVisible()) << "the toolbar keeps the address list out of sight";
}

// The address list typed into through the window system, in the notation of the user's desktop:
// only digits reach it, and the detection then talks to the controller the list shows and to no
// other (the broadcasts to every controller aside). On a shared line any other is another
// machine.
TEST_F(MainWindow, ATypedAddressReachesOnlyTheControllerTheListShows)
{
    // Each case pairs what is typed with the address the list shows once the detection has run.
    struct Case {
        const char* typed;
        const char* shown; // after the detection
    };
    // Worked cases: "1.500" leaves "1500", and the controller placed at 254 corrects it to 254;
    // "1,5" leaves "15" and "7a" leaves "7", each matching its own controller.
    const Case cases[] = {{"1.500", "254"}, {"1,5", "15"}, {"7a", "7"}};
    constexpr int kCom = 5;
    core::settings().MultiPlcMode = true;
    core::settings().ComPortNumber = kCom;
    MDIFormMain& main = loadMainWindow();
    plclink::setServices(nullptr); // the link's own detection
    // The detection's reply timeout is set from the support's loaded value for every case in this
    // test.
    FormAnalisiDispositivo::timing().replyTimeoutMs = testsupport::kLoadedAnswerMs;
    ASSERT_NO_FATAL_FAILURE(showWithAddressList(main));
    testsupport::WindowInput input(main);
    // Flushes queued window-system input and then runs posted events, so the typed keys have
    // reached the line edit before it is read.
    const auto settle = [] {
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
    };
    // The locales differ in their decimal and group separators, so "1.500" and "1,5" mean
    // different numbers to each; the list must drop the separators in every one of them.
    for (const char* name : {"it_IT", "fr_FR", "de_CH", "en_US"}) {
        const testsupport::DefaultLocale users{QLocale(QString::fromLatin1(name))};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " \"" + c.typed + "\"");
            const QString shown = QString::fromLatin1(c.shown);
            // A fresh controller per case sits at the address the case expects, so its log holds
            // only the requests of that one detection.
            ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
            cfg.slave = shown.toInt();
            testsupport::SimulatedController controller{cfg, kCom};
            ASSERT_TRUE(controller.started());

            input.click(*main.ComboID);
            settle();
            // End and eight backspaces clear whatever the previous case left, which is at most
            // four digits.
            input.key(Qt::Key_End);
            for (int i = 0; i < 8; ++i)
                input.key(Qt::Key_Backspace);
            for (const QChar ch : QString::fromLatin1(c.typed)) {
                // '.' and ',' map to their Qt key codes; for digits and letters the upper-case
                // Unicode value equals Qt's key code, for example 'a' maps to Qt::Key_A.
                const int key = ch == QLatin1Char('.') ? Qt::Key_Period : ch == QLatin1Char(',') ? Qt::Key_Comma : int(ch.toUpper().unicode());
                input.key(key, Qt::NoModifier, QString(ch));
            }
            settle();
            // The expected text is the typed text with every non-digit removed, so "1.500" gives
            // "1500" and "7a" gives "7".
            EXPECT_EQ(main.ComboID->currentText(), QString::fromLatin1(c.typed).remove(QRegularExpression(QStringLiteral("[^0-9]"))))
                << "only digits reach the list";

            main.ComboID_Click();

            EXPECT_EQ(main.ComboID->currentText(), shown);
            EXPECT_TRUE(plclink::detection().DeviceDetected);
            // Collects the slave addresses of every Modbus request the controller saw; only 0, the
            // broadcast, and the shown address may appear.
            std::set<int> slaves;
            for (const ctlsim::LogEntry& e : controller->log())
                if (e.kind == ctlsim::LogEntry::Kind::Modbus)
                    slaves.insert(e.slave);
            EXPECT_EQ(slaves, (std::set<int>{0, shown.toInt()}));
            // A detection that went to the right address must end without any message box.
            EXPECT_EQ(scripted->msgBoxPrompts(), QStringList());
            // Unloading the analysis form lets the next case's detection start from a fresh form.
            FormAnalisiDispositivo::Unload();
        }
    }
}

// The address list edits as every box does: its key filter holds back printable text that is no
// digit and nothing else. The keys carry the text a desktop gives them (a control character for
// Delete and for a letter with Ctrl held).
TEST_F(MainWindow, TheAddressListTakesTheEditingAndClipboardKeys)
{
    // Each case starts from "12" with the caret at its end, types the case's keys through the
    // window system, and then checks both the list text and the clipboard.
    core::settings().MultiPlcMode = true;
    MDIFormMain& main = loadMainWindow();
    ASSERT_NO_FATAL_FAILURE(showWithAddressList(main));
    testsupport::WindowInput input(main);
    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
    };
    // Ctrl with a letter and Delete carry the control-character text a desktop attaches, so the
    // filter sees them as they arrive in real use; navigation keys carry no text.
    const Key selectAll{Qt::Key_A, Qt::ControlModifier, "\x01"}, copy{Qt::Key_C, Qt::ControlModifier, "\x03"},
        paste{Qt::Key_V, Qt::ControlModifier, "\x16"}, cut{Qt::Key_X, Qt::ControlModifier, "\x18"},
        undo{Qt::Key_Z, Qt::ControlModifier, "\x1a"}, del{Qt::Key_Delete, Qt::NoModifier, "\x7f"},
        home{Qt::Key_Home, Qt::NoModifier, ""}, end{Qt::Key_End, Qt::NoModifier, ""}, left{Qt::Key_Left, Qt::NoModifier, ""},
        two{Qt::Key_2, Qt::NoModifier, "2"}, five{Qt::Key_5, Qt::NoModifier, "5"}, letter{Qt::Key_A, Qt::NoModifier, "a"},
        comma{Qt::Key_Comma, Qt::NoModifier, ","};
    struct Case {
        const char* name;
        const char* clipboard;
        std::vector<Key> keys; // typed into "12", the caret at its end
        const char* shown;
        const char* clipboardAfter;
    };
    // Worked examples: select all then "2" gives "2"; Home and Delete remove the "1"; pasting "3"
    // at the end gives "123". Pasting "1,5" changes nothing, because the pasted text is refused
    // whole rather than filtered down to "15" the way typing is.
    const Case cases[] = {
        {"select all, then a digit over it", "", {selectAll, two}, "2", ""},
        {"delete at the start", "", {home, del}, "2", ""},
        {"delete before the last digit", "", {left, del}, "1", ""},
        {"a digit after a delete", "", {home, del, five}, "52", ""},
        {"paste a digit", "3", {paste}, "123", "3"},
        {"paste over a selection", "3", {selectAll, paste}, "3", "3"},
        {"copy, then paste", "", {selectAll, copy, end, paste}, "1212", "12"},
        {"cut", "", {selectAll, cut}, "", "12"},
        {"undo a delete", "", {home, del, undo}, "12", ""},
        {"undo a cut", "", {selectAll, cut, undo}, "12", "12"},
        {"a letter and a comma", "", {letter, comma}, "12", ""},
        {"paste of a text that is no whole number", "1,5", {paste}, "12", "1,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard is set per case, so the clipboardAfter check shows that copy and cut
        // replace it while paste leaves it unchanged.
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        main.ComboID->setEditText(QStringLiteral("12"));
        // Clicking the line edit gives it focus, so the keys sent through the window system land
        // in it.
        input.click(*main.ComboID->lineEdit());
        input.key(Qt::Key_End);
        for (const Key& k : c.keys)
            input.key(k.key, k.mods, QString::fromLatin1(k.text));
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(main.ComboID->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.clipboardAfter));
    }
    // Clearing the clipboard keeps this test's text out of later tests.
    QGuiApplication::clipboard()->clear();
}

// An address list the user emptied addresses no controller: the box says so in each language,
// and nothing goes out on the line.
TEST_F(MainWindow, AnEmptiedAddressListIsRefusedInEachLanguage)
{
    // A controller is listening on port 5, so any request at all would show up in its log.
    constexpr int kCom = 5;
    ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
    testsupport::SimulatedController controller{cfg, kCom};
    ASSERT_TRUE(controller.started());
    core::settings().MultiPlcMode = true;
    core::settings().ComPortNumber = kCom;
    MDIFormMain& main = loadMainWindow();
    plclink::setServices(nullptr); // the link's own detection
    main.showNormal();
    main.resize(1600, 900);
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    testsupport::WindowInput input(main);
    input.click(*main.ComboID);
    input.key(Qt::Key_End);
    // At load the list shows "1", and four backspaces are more than enough to empty it.
    for (int i = 0; i < 4; ++i)
        input.key(Qt::Key_Backspace);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(main.ComboID->currentText(), QString());

    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Real Qt dialogs are swapped in so the box can be grabbed as a picture; the previous dialogs
    // are kept and restored after the loop.
    std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::make_unique<dialogs::QtDialogs>());
    const char* const names[] = {"address_refused_ita.png", "address_refused_eng.png", "address_refused_frn.png",
                                 "address_refused_ted.png"};
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        A_Main::UseInterfaceLanguage(language);
        QString shown;
        // The click opens a modal box whose event loop would block the test. This timer polls
        // every 20 ms, stops at the first message box, records its text, saves its picture and
        // accepts it.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            closer.stop();
            shown = box->text();
            box->grab().save(QDir(folder).filePath(QString::fromLatin1(names[language])));
            box->accept();
        });
        closer.start();
        main.ComboID_Click();
        // The box's text must equal that language's entry 2210, so each language has to supply it.
        EXPECT_EQ(shown, Variabili_A::LangText(2210));
        EXPECT_FALSE(plclink::detection().DeviceDetected);
        FormAnalisiDispositivo::Unload();
    }
    dialogs::exchange(std::move(kept));
    // The language is put back to 0 so later tests start in the default language.
    core::settings().LanguageIndex = 0;
    A_Main::UseInterfaceLanguage(0);
    // The refusal has to come before any traffic: not even a broadcast may reach the line.
    EXPECT_TRUE(controller->log().empty()) << "the line carried a request";
}

// Without multi-controller mode the address frame stays hidden even though the window is loaded.
TEST_F(MainWindow, TheAddressListIsHiddenWithASingleController)
{
    MDIFormMain& main = loadMainWindow();
    EXPECT_FALSE(main.FrameMb->isVisibleTo(&main));
}

// Checks the layout after a resize: the values derived from the client area, the status panel
// widths, and where the child frames sit.
TEST_F(MainWindow, LayoutValuesAndStatusPanels)
{
    MDIFormMain& main = loadMainWindow();
    main.resize(1000, 700);
    QCoreApplication::processEvents();
    const int w = main.Client->width();
    const int h = main.Client->height();
    // The layout width is the client width in pixels times 15.
    EXPECT_EQ(core::app().LayoutWidth, w * 15);
    const int32_t halfTwips = (h * 15) / 2;
    // Odd totals round half to even. With h = 601 the total is 9015, 4507 plus 1 gives 4508. With
    // h = 603 the total is 9045, and 4522 is already even, so it stays 4522.
    const int32_t expectedHalf = ((h * 15) % 2 == 0) ? halfTwips : halfTwips + (halfTwips % 2); // halves to even
    EXPECT_EQ(core::app().LayoutHalfHeight, expectedHalf);

    // Panel 1 takes half the width and panel 2 a sixth; the sum check makes panel 3 take the rest,
    // so a width of 1000 gives 500, 166 and 334.
    EXPECT_EQ(main.PanelMinWidth(1), main.width() / 2);
    EXPECT_EQ(main.PanelMinWidth(2), main.width() / 6);
    EXPECT_EQ(main.PanelMinWidth(1) + main.PanelMinWidth(2) + main.PanelMinWidth(3), main.width());
    EXPECT_TRUE(main.Panel(3)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(main.Panel(1)->alignment() & Qt::AlignLeft);

    // The children: the sheet at the left, the tree to its right above the data table.
    const QRect sheet = main.SheetFrame->geometry();
    const QRect tree = main.TreeFrame->geometry();
    const QRect tables = main.TablesFrame->geometry();
    EXPECT_EQ(tree.left(), sheet.right() + 1);
    EXPECT_EQ(tables.left(), sheet.right() + 1);
    EXPECT_EQ(tables.bottom(), sheet.bottom());
    EXPECT_LE(tree.bottom(), tables.top());
    EXPECT_EQ(tree.right(), main.Client->width() - 1);
}

TEST_F(MainWindow, TheClockShowsLongDateAndTime)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The clock reads a fixed time, so its text can be built and compared exactly.
    vb::setNowForTests([at] { return at; });
    MDIFormMain& main = loadMainWindow();
    main.Timer1_Timer();
    const QLocale l = QLocale::system();
    // The expected text is the system locale's long date, seven blanks, the long time and two
    // trailing blanks.
    EXPECT_EQ(main.PanelText(3), l.toString(at.date(), QLocale::LongFormat) + QString(7, QLatin1Char(' '))
                                     + vb::LongTimeText(at.time()) + QStringLiteral("  "));
    // Local time as a clock shows it: seconds included, no time-zone name.
    EXPECT_TRUE(vb::LongTimeText(at.time()).contains(QStringLiteral("07:09")));
    EXPECT_FALSE(main.PanelText(3).contains(QDateTime::currentDateTime().timeZoneAbbreviation()));
}

// Loads the main window once per test and leaves the clock timer stopped, so only explicit
// Timer1_Timer calls advance the auto-save count.
class AutoSave : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        main->Timer1->stop(); // the test ticks by hand
        // The project file itself is never created; only its backup beside it may appear.
        project = dir.file(QStringLiteral("pump.lxp"));
        backup = dir.file(QStringLiteral("pump.bkp_lxp"));
    }
    // Ticks n times; true when the backup appeared at the last tick and not before.
    int ticksUntilBackup(int limit)
    {
        for (int n = 1; n <= limit; ++n) {
            main->Timer1_Timer();
            if (QFileInfo::exists(backup))
                return n;
        }
        return 0;
    }
    MDIFormMain* main = nullptr;
    QString project;
    QString backup;
};

// With 30 seconds and the count starting at 1, the first backup appears at tick 29. After that the
// count restarts every 30 ticks and writes only when the project was edited again.
TEST_F(AutoSave, WritesTheBackupBesideTheProjectOnItsInterval)
{
    core::settings().AutoSaveSeconds = 30;
    core::project().ProjectFile = project;
    // A backup is written only while the project is marked as edited since the last one.
    core::markProjectEdited();
    core::project().BuildState = core::Built;
    core::project().ProjectUntitled = false;

    EXPECT_EQ(ticksUntilBackup(40), 29) << "the first backup comes after the interval less one second";
    // Writing a backup leaves every project flag as it was: the project stays modified, built and
    // titled.
    EXPECT_EQ(core::project().ProjectFile, project);
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(core::project().BuildState, core::Built);
    EXPECT_FALSE(core::project().ProjectUntitled);
    EXPECT_EQ(main->PanelText(1), QString());
    EXPECT_FALSE(QFileInfo::exists(project)) << "a backup is not a save";
    EXPECT_TRUE(scripted->calls().empty());
    // The backup begins with the header text checked here.
    EXPECT_TRUE(vb::readWholeFile(backup).startsWith("VARNOX LADRIX"));

    QFile::remove(backup);
    // The next try after the first backup finds nothing new and writes nothing.
    EXPECT_EQ(ticksUntilBackup(30), 0) << "nothing new since the last backup";
    core::markProjectEdited();
    // After a fresh edit the following try writes again, a full 30 ticks after the previous one.
    EXPECT_EQ(ticksUntilBackup(40), 30);
}

// Records every status text the save shows by routing the project's user interface through a
// recorder that also forwards to the main window.
TEST_F(AutoSave, ShowsWhatItSavesWhileItWrites)
{
    core::settings().AutoSaveSeconds = 2;
    core::project().ProjectFile = project;
    core::markProjectEdited();
    QStringList shown;
    struct Recorder : core::ProjectUi {
        QStringList* shown;
        MDIFormMain* main;
        void setStatusText(const QString& t) override { shown->append(t); main->setStatusText(t); }
        QString userDatabaseName() const override { return main->userDatabaseName(); }
    } recorder;
    recorder.shown = &shown;
    recorder.main = main;
    // The main window is reinstalled right after the tick, before the stack-held recorder can go
    // out of scope.
    core::setProjectUi(&recorder);
    main->Timer1_Timer();
    core::setProjectUi(main);
    EXPECT_TRUE(QFileInfo::exists(backup));
    ASSERT_FALSE(shown.isEmpty());
    // For dir/pump.lxp the first text is entry 865, a blank and the path without its extension,
    // dir/pump.
    EXPECT_EQ(shown.front(), Variabili_A::LangText(865) + QLatin1Char(' ') + dir.file(QStringLiteral("pump")));
    // The last text empties the status bar once the write is done.
    EXPECT_EQ(shown.back(), QString());
    EXPECT_EQ(main->PanelText(1), QString());
}

// One project name that must never be backed up; loaderOpen sets the fixture's loader state for
// that case.
struct SkipCase {
    const char* name;
    const char* file; // relative to the scratch folder unless it starts with a capital A
    bool loaderOpen;
};

class AutoSaveSkips : public AutoSave, public ::testing::WithParamInterface<SkipCase> {};

// Seven ticks at a 3-second interval, starting from 1, put the tries on ticks 2 and 5 and leave
// the count at 2. Every case must write nothing and raise no box.
TEST_P(AutoSaveSkips, NothingIsWrittenAndTheCountStartsAgain)
{
    const SkipCase c = GetParam();
    const QString file = QString::fromLatin1(c.file);
    core::settings().AutoSaveSeconds = 3;
    // Names starting with 'A' are drive paths and are used as they stand; the rest are placed in
    // the scratch folder.
    core::project().ProjectFile = file.startsWith(QLatin1Char('A')) ? file : dir.file(file);
    core::markProjectEdited();
    link.loaderOpen = c.loaderOpen;
    const QString kept = core::project().ProjectFile;

    for (int n = 0; n < 7; ++n)
        main->Timer1_Timer();

    EXPECT_EQ(core::project().ProjectFile, kept);
    EXPECT_EQ(main->AutoSaveCounter, 2) << "two tries so far, each starting the count again";
    // Any file with "bkp" in its name would show a backup had been written.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*bkp*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(scripted->calls().empty());
}

// The cases are the untitled pattern, an older .lx4 file, an upper-case extension, a path on drive
// A, and a correct name while the loader is open.
INSTANTIATE_TEST_SUITE_P(Cases, AutoSaveSkips,
                         ::testing::Values(SkipCase{"Untitled", "*.lxp", false}, SkipCase{"OlderFile", "pump.lx4", false},
                                           SkipCase{"CapitalExtension", "pump.LXP", false},
                                           SkipCase{"DriveA", "A:\\pump.lxp", false},
                                           SkipCase{"LoaderOpen", "pump.lxp", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each backup is named after its own project's file, beside it: an ".lxp" in a folder's name
// names no other project's backup.
TEST_F(AutoSave, EachBackupIsNamedAfterItsOwnProjectBesideIt)
{
    core::settings().AutoSaveSeconds = 1;
    struct Case {
        const char* project;
        const char* backup; // nullptr: none
    };
    // Only the final ".lxp" is replaced: "x.lxp.d/other.lxp" gives "x.lxp.d/other.bkp_lxp",
    // leaving the folder name alone. "b.LXP" writes no backup at all.
    for (const Case& c : {Case{"x.lxp.d/other.lxp", "x.lxp.d/other.bkp_lxp"}, Case{"a.lxp", "a.bkp_lxp"},
                          Case{"b.LXP", nullptr}}) {
        SCOPED_TRACE(c.project);
        // An x.lxp file beside the x.lxp.d folder means a wrongly derived name would land on or
        // next to another project.
        dir.write(QStringLiteral("x.lxp"), "another project beside the folder");
        ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("x.lxp.d"))));
        core::project().ProjectFile = dir.file(QString::fromLatin1(c.project));
        core::markProjectEdited();
        main->Timer1_Timer();
        QStringList backups;
        // The search covers subfolders, so a backup written anywhere under the scratch folder is
        // found.
        QDirIterator it(dir.path(), {QStringLiteral("*bkp*")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            backups << QDir(dir.path()).relativeFilePath(it.next());
        EXPECT_EQ(backups, c.backup ? QStringList{QString::fromLatin1(c.backup)} : QStringList());
        // The found backups are removed so each case starts with none.
        for (const QString& b : backups)
            QFile::remove(dir.file(b));
    }
}

// An older file whose name holds ".lxp" (Pompa.lxp.lx4) is not auto-saved before its first
// save: no file of another name, and the backup of Pompa.lxp beside it stays its own.
TEST_F(AutoSave, AnOlderFileNamedLikeAProjectWritesNoBackup)
{
    core::settings().AutoSaveSeconds = 2;
    const QByteArray pompaBackup = "the backup of Pompa.lxp";
    dir.write(QStringLiteral("Pompa.bkp_lxp"), pompaBackup);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    core::project().ProjectFile = dir.file(QStringLiteral("Pompa.lxp.lx4"));
    core::markProjectEdited();
    // Four ticks at a 2-second interval span two tries for the older file.
    for (int n = 0; n < 4; ++n)
        main->Timer1_Timer();
    // The folder's file list is unchanged, so no file of any name was added.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    EXPECT_EQ(dir.read(QStringLiteral("Pompa.bkp_lxp")), pompaBackup);

    core::project().ProjectFile = dir.file(QStringLiteral("Pompa.lxp"));
    core::markProjectEdited();
    // After switching to Pompa.lxp, two ticks are enough for one try.
    for (int n = 0; n < 2; ++n)
        main->Timer1_Timer();
    EXPECT_TRUE(dir.read(QStringLiteral("Pompa.bkp_lxp")).startsWith("VARNOX LADRIX")) << "Pompa.lxp's own backup";
    // The backup must carry exactly Pompa.lxp's own derived name and no other.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Pompa.bkp_lxp.lxp"))));
}

TEST_F(AutoSave, AnIntervalOfZeroNeverSaves)
{
    core::project().ProjectFile = project;
    // Both zero and a negative interval turn auto-save off.
    for (int16_t interval : {int16_t(0), int16_t(-5)}) {
        core::settings().AutoSaveSeconds = interval;
        for (int n = 0; n < 40000; ++n) // past the 16-bit range of the counter
            main->Timer1_Timer();
        EXPECT_FALSE(QFileInfo::exists(backup));
    }
}

// The folder does not exist, so the backup cannot be written. The failure must raise no box, leave
// the status bar empty and keep the project file name.
TEST_F(AutoSave, AFailedBackupSaysNothing)
{
    core::settings().AutoSaveSeconds = 2;
    core::project().ProjectFile = dir.file(QStringLiteral("missing/pump.lxp"));
    core::markProjectEdited();
    main->Timer1_Timer();
    EXPECT_TRUE(scripted->calls().empty());
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("missing/pump.lxp")));
    EXPECT_EQ(main->PanelText(1), QString());
}

// The scroll maximum is the sheet's row count less the visible rows, so growing the sheet must
// raise it by the same count.
TEST_F(MainWindow, TheSheetScrollBarFollowsTheSheetsGrowth)
{
    loadMainWindow();
    FormSheet& sheet = FormSheet::Load();
    // The checks below assume between 1 and 28 visible rows.
    const int16_t visible = core::sheetView().VisibleRows;
    ASSERT_GE(visible, 1);
    ASSERT_LE(visible, 28);
    EXPECT_EQ(sheet.PageScrol->maximum(), core::sheet().SheetRows - visible);
    const int before = sheet.PageScrol->maximum();
    Variabili_A::GrowSheet(28);
    EXPECT_EQ(sheet.PageScrol->maximum(), before + 28);

    core::sheetView().CurPageRow = 2;
    core::sheetView().CurCol = 5;
    // Moving the scroll bar sets the first row shown: CurRow is the scroll value plus the page
    // row, 40 + 2 = 42.
    sheet.PageScrol->setValue(40);
    EXPECT_EQ(FormDebug::values().ValoreScroll, 40);
    EXPECT_EQ(core::sheetView().CurRow, 42);
    // The cell index counts 18 cells per page row, so page row 2 and column 5 give 2 × 18 + 5 =
    // 41.
    EXPECT_EQ(core::sheetView().CurCellIndex, 2 * 18 + 5);
}

// The block import from the file menu: the sheet shows the arrow with a question mark and the
// status bar says where to press.
TEST_F(MainWindow, BlockImportArmsTheSheetWindow)
{
    MDIFormMain& main = loadMainWindow();
    core::project().PlcChosen = true;
    dir.write(QStringLiteral("lib.lxl"), QByteArray());
    // The scripted dialogs answer the file question with the empty library file just written.
    scripted->answerFile(dir.file(QStringLiteral("lib.lxl")));
    main.MenuItem(QStringLiteral("menuimporta"))->trigger();
    EXPECT_TRUE(core::sheetView().InsertFilePending);
    EXPECT_EQ(FormSheet::Load().cursor().shape(), Qt::WhatsThisCursor);
    // The status text is compared literally in the default language the fixture loads.
    EXPECT_EQ(main.PanelText(1), QStringLiteral("Blocco disponibile, Posiziona cursore su riga di inizio"));

    // Exporting with no block held raises a box, answered OK. An empty unexpected() list shows
    // that no other prompt came up unanswered.
    scripted->answerMsgBox(dialogs::vbOK);
    main.MenuItem(QStringLiteral("MenuSalvaLib"))->trigger();
    EXPECT_EQ(scripted->calls().back().prompt, QStringLiteral("Impossibile Esportare, blocco codice non disponibile"));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

TEST_F(MainWindow, TheProjectTreeListsAreasAndBookmarks)
{
    loadMainWindow();
    // The main window's load read the template's program areas; this sheet has areas of its own.
    core::InizializzaFoglioVariabili();
    core::Sheet& s = core::sheet();
    // Both separators and blank cells with text appear under the "P" node, in row order.
    s.IndiceBitMapCella_RC(3, 0) = core::SEPA;
    s.TestoDescrizioneCella_RC(3, 0) = QStringLiteral("(Main) program");
    s.IndiceBitMapCella_RC(10, 0) = core::BLANK;
    // The leading blanks are removed from the tree text and, as checked below, from the stored
    // cell text too.
    s.TestoDescrizioneCella_RC(10, 0) = QStringLiteral("   valve");
    s.IndiceBitMapCella_RC(20, 0) = core::SEPA;
    s.TestoDescrizioneCella_RC(20, 0) = QStringLiteral("(main) lower case");
    FormTreeView& tree = FormTreeView::Load();
    tree.SetTreeView();

    QTreeWidgetItem* areas = tree.NodeByKey(QStringLiteral("P"));
    ASSERT_NE(areas, nullptr);
    QStringList texts;
    for (int i = 0; i < areas->childCount(); ++i)
        texts << areas->child(i)->text(0);
    EXPECT_EQ(texts, (QStringList{"(Main) program", "valve", "(main) lower case"}));
    // Only the case-exact "(Main)" marks the main area, so row 20's "(main)" is not taken.
    EXPECT_EQ(tree.RigaMain, 3);
    EXPECT_TRUE(s.TestoDescrizioneCella_RC(10, 0).str().startsWith(QStringLiteral("valve")));
    EXPECT_EQ(tree.NodeByKey(QStringLiteral("ConnPLC"))->text(0),
              Variabili_A::LangText(317) + QStringLiteral("0") + Variabili_A::LangText(318));

    // A click on an area scrolls the sheet to its row.
    tree.TreeView1_NodeClick(areas->child(1));
    EXPECT_EQ(FormSheet::Load().PageScrol->value(), 10);
}

// What the monitor asks of the main window: where the main program area starts, from the
// project tree (0 without one), and the sheet window its live page is drawn on.
TEST_F(MainWindow, TheMonitorFindsTheMainAreaAndTheSheetThroughTheMainWindow)
{
    loadMainWindow();
    core::Sheet& s = core::sheet();
    s.IndiceBitMapCella_RC(30, 0) = core::SEPA;
    s.TestoDescrizioneCella_RC(30, 0) = QStringLiteral("(Main) program");
    FormTreeView::Load().SetTreeView();
    EXPECT_EQ(monitor::monitorUi().mainAreaRow(), 30);

    FormSheet& sheet = FormSheet::Load();
    // The monitor draws on the sheet window's own grid and follows its scroll position as the
    // first row.
    EXPECT_EQ(monitor::pageSheet().grid(), sheet.Grid);
    sheet.PageScrol->setValue(12);
    EXPECT_EQ(monitor::pageSheet().firstRow(), 12);

    ASSERT_TRUE(FormTreeView::Unload());
    EXPECT_EQ(monitor::monitorUi().mainAreaRow(), 0);
}

TEST_F(MainWindow, TheProjectTreeTakesTheLastMainAreaAndScrollsNoFurtherThanTheSheet)
{
    MDIFormMain& main = loadMainWindow();
    // The main window's load read the template's program areas; this sheet has areas of its own.
    core::InizializzaFoglioVariabili();
    core::Sheet& s = core::sheet();
    // A separator with no title still makes an area node, with empty text.
    s.IndiceBitMapCella_RC(2, 0) = core::SEPA; // a separator without a title
    s.IndiceBitMapCella_RC(4, 0) = core::BLANK;
    s.TestoDescrizioneCella_RC(4, 0) = QStringLiteral("    "); // only blanks: no bookmark
    s.IndiceBitMapCella_RC(5, 0) = core::SEPA;
    s.TestoDescrizioneCella_RC(5, 0) = QStringLiteral("(Main) first");
    // SheetRows - 2 lies past the scroll maximum whenever more than two rows are visible, which
    // the later ASSERT checks.
    const int lastRow = core::sheet().SheetRows - 2;
    s.IndiceBitMapCella_RC(lastRow, 0) = core::SEPA;
    s.TestoDescrizioneCella_RC(lastRow, 0) = QStringLiteral("(Main) second");
    FormTreeView& tree = FormTreeView::Load();
    tree.SetTreeView();

    QTreeWidgetItem* areas = tree.NodeByKey(QStringLiteral("P"));
    QStringList texts;
    for (int i = 0; i < areas->childCount(); ++i)
        texts << areas->child(i)->text(0);
    EXPECT_EQ(texts, (QStringList{QString(), "(Main) first", "(Main) second"}));
    // With two "(Main)" areas, the later one is taken as the main row.
    EXPECT_EQ(tree.RigaMain, lastRow);

    // While the monitor runs the project's nodes do nothing, the areas still scroll, drawn by
    // the monitor.
    struct MonitorPages : editor::SheetMonitor {
        ~MonitorPages() override
        {
            if (&editor::sheetMonitor() == this)
                editor::setSheetMonitor(nullptr);
        }
        void pageScrolled(int32_t) override {}
        void writePage(bool) override { ++pages; }
        int pages = 0;
    } monitor;
    editor::setSheetMonitor(&monitor);
    int modals = 0;
    // Counts every modal window the forms open; the project nodes must open none while the monitor
    // runs.
    forms::setModalHookForTests([&](QWidget&) { ++modals; });
    // A checked Debug button means the monitor is running.
    main.ToolbarButton(QStringLiteral("Debug"))->setChecked(true);
    for (const char* key : {"F", "L", "S", "P"})
        tree.TreeView1_NodeClick(tree.NodeByKey(QString::fromLatin1(key)));
    EXPECT_EQ(modals, 0);
    QScrollBar* scroll = FormSheet::Load().PageScrol;
    ASSERT_LT(scroll->maximum(), lastRow);
    // A row past the scroll range stops at the maximum instead of scrolling beyond the sheet.
    tree.TreeView1_NodeClick(areas->child(2));
    EXPECT_EQ(scroll->value(), scroll->maximum());
    tree.TreeView1_NodeClick(areas->child(1));
    EXPECT_EQ(scroll->value(), 5);
    // Each of the two area clicks makes the monitor write one page.
    EXPECT_EQ(monitor.pages, 2);
}

// The connection node's subtree after a detection.
struct DetectedCase {
    const char* name;
    const char* model; // "": no detection result held
    bool detected;
    bool bootOnly;
    int16_t deviceId;
    int16_t register5;
    const char* ser1;
    const char* ser2;
    const char* ser3;
    std::vector<std::string> children; // texts after the boot version; "#n" ends with text n and the settings
};

class DetectedController : public ProgramFolder, public ::testing::WithParamInterface<DetectedCase> {};

TEST_P(DetectedController, ShowsWhatTheDetectionFound)
{
    const DetectedCase c = GetParam();
    loadMainWindow();
    // The main window's load read the template's program areas; this sheet has areas of its own.
    core::InizializzaFoglioVariabili();
    core::project().IdPlc = 12;
    // An empty model means no detection result is held.
    plclink::detection().DetectedModel = QString::fromLatin1(c.model);
    plclink::detection().DetectedDescription = QStringLiteral("KR480 unit");
    plclink::detection().DeviceDetected = c.detected;
    plclink::detection().DeviceInBootSoftware = c.bootOnly;
    plclink::detection().DeviceRunsMainProgram = !c.bootOnly;
    plclink::detection().DeviceIdPlc = c.deviceId;
    plclink::detection().DeviceRegister5 = c.register5;
    plclink::detection().DeviceBootVersion = 3;
    plclink::detection().DeviceFirmwareVersion = 106;
    // The blanks around the program name are stripped, so the child reads "pump_1A2B".
    plclink::detection().DetectedProgramName = QStringLiteral("  pump_1A2B  ");
    plclink::detection().DevicePortLabelSer = {QStringLiteral("SER1"), QStringLiteral("SER2"), QStringLiteral("SER3")};
    plclink::detection().DeviceProtocolSer = {QString::fromLatin1(c.ser1), QString::fromLatin1(c.ser2), QString::fromLatin1(c.ser3)};
    core::project().SerialSettings = QStringLiteral("38400,n,8,1");
    core::sheet().IndiceBitMapCella_RC(7, 0) = core::SEPA;
    core::sheet().TestoDescrizioneCella_RC(7, 0) = QStringLiteral("(Main)");
    FormTreeView& tree = FormTreeView::Load();

    tree.SetTreeView();

    QTreeWidgetItem* conn = tree.NodeByKey(QStringLiteral("ConnPLC"));
    QTreeWidgetItem* device = tree.NodeByKey(QStringLiteral("G"));
    // Without children and without boot-only software, no controller node is made and the
    // connection node stays empty.
    if (c.children.empty() && !c.bootOnly) {
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(conn->childCount(), 0);
    } else {
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->parent(), conn);
        EXPECT_TRUE(conn->isExpanded());
        EXPECT_FALSE(device->isExpanded());
        // In the main-program case a register value of 5 is appended as " 5", while -5 is appended
        // as "-5" with no blank.
        EXPECT_EQ(device->text(0), c.bootOnly ? QStringLiteral("KR480 unit") + Variabili_A::LangText(319)
                                              : QStringLiteral("KR480 unit") + Variabili_A::LangText(320)
                                                    + (c.register5 < 0 ? QString::number(c.register5)
                                                                       : QLatin1Char(' ') + QString::number(c.register5)));
        // The first child is always the boot version, which this test sets to 3.
        QStringList want{Variabili_A::LangText(321) + QStringLiteral(" 3")};
        for (const std::string& t : c.children) {
            const size_t hash = t.find('#');
            // A "#n" child expands, for example "SER3 ASCII#322" becomes "SER3 ASCII", then entry
            // 322, then "38400,n,8,1".
            want << (hash == std::string::npos
                         ? QString::fromStdString(t)
                         : QString::fromStdString(t.substr(0, hash)) + Variabili_A::LangText(int16_t(std::stoi(t.substr(hash + 1))))
                             + core::project().SerialSettings);
        }
        QStringList got;
        for (int i = 0; i < device->childCount(); ++i)
            got << device->child(i)->text(0);
        EXPECT_EQ(got, want);
    }
    // The areas keep their rows whatever came before them.
    EXPECT_EQ(tree.RigaMain, 7);
    QTreeWidgetItem* areas = tree.NodeByKey(QStringLiteral("P"));
    ASSERT_EQ(areas->childCount(), 1);
    // The main area must stay on row 7 whatever the connection subtree added above it.
    tree.TreeView1_NodeClick(areas->child(0));
    EXPECT_EQ(FormSheet::Load().PageScrol->value(), 7);
}

// Ports with an empty protocol are left out. When all three are set the order is SER1, SER3, SER2,
// and only SER3 carries the serial settings.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectedController,
    ::testing::Values(
        DetectedCase{"NothingHeld", "", false, false, 12, 0, "", "", "", {}},
        DetectedCase{"NoAnswerKeepsTheModel", "KR480", false, false, 12, 0, "", "", "", {}},
        DetectedCase{"BootSoftwareOnly", "KR480", true, true, 12, 0, "Modbus", "", "", {}},
        DetectedCase{"OtherModelWithSer1AndSer3", "KR310", true, false, 9, 5, "Modbus", "", "ASCII",
                     {"Ver.Firmware 106", "pump_1A2B", "SER1 Modbus", "SER3 ASCII#322"}},
        DetectedCase{"AllPortsInTheirOrder", "KR480", true, false, 12, -5, "A", "B", "C",
                     {"Ver.Firmware 106", "pump_1A2B", "SER1 A", "SER3 C#322", "SER2 B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, TheConnectionNodeAndADoubleClickDetectUnlessTheMonitorRuns)
{
    MDIFormMain& main = loadMainWindow();
    FormTreeView& tree = FormTreeView::Load();
    // Each detection run leaves a boot-only result, so the tree rebuilt afterwards has a
    // controller node "G".
    link.whenDetecting = [] {
        plclink::detection().DetectedModel = QStringLiteral("KR480");
        plclink::detection().DeviceDetected = true;
        plclink::detection().DeviceInBootSoftware = true;
    };

    FormLeggiDatiPLC::Load().OfflineFlag = false;
    tree.TreeView1_NodeClick(tree.NodeByKey(QStringLiteral("ConnPLC")));
    EXPECT_EQ(link.detections, 1);
    EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag);
    EXPECT_NE(tree.NodeByKey(QStringLiteral("G")), nullptr) << "the tree is rebuilt after the detection";

    // A click of the mouse on the node: the node goes away with the rebuild under the click.
    QWidget* viewport = tree.TreeView1->viewport();
    const QPoint onNode = tree.TreeView1->visualItemRect(tree.NodeByKey(QStringLiteral("ConnPLC"))).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, onNode, viewport->mapToGlobal(onNode), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &click);
    }
    EXPECT_EQ(link.detections, 2);

    // A double click below the last node, as the window system sends it: its second press comes
    // as the double click.
    const QPoint below(5, viewport->height() - 3);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, below, viewport->mapToGlobal(below), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    }
    EXPECT_EQ(link.detections, 3);

    // The spacer and the detected controller start none.
    for (QTreeWidgetItem* node : {tree.TreeView1->topLevelItem(1), tree.NodeByKey(QStringLiteral("G"))})
        tree.TreeView1_NodeClick(node);
    EXPECT_EQ(link.detections, 3);

    // With the monitor running, neither a click on the connection node nor a double click starts a
    // detection.
    main.ToolbarButton(QStringLiteral("Debug"))->setChecked(true);
    tree.TreeView1_NodeClick(tree.NodeByKey(QStringLiteral("ConnPLC")));
    tree.TreeView1_DblClick();
    EXPECT_EQ(link.detections, 3);
}

TEST_F(MainWindow, Screenshot)
{
    MDIFormMain& main = loadMainWindow();
    main.showNormal();
    main.resize(1280, 800);
    // One clock tick fills the date panel before the picture is taken.
    main.Timer1_Timer();
    main.setStatusText(Variabili_A::LangText(315));
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage image = main.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1280);
    const QString file = QDir(folder).filePath(QStringLiteral("mainwin.png"));
    ASSERT_TRUE(image.save(file));
    EXPECT_TRUE(QFileInfo(file).size() > 0);

    FormSplash& splash = FormSplash::Load();
    // The splash timer is stopped so it cannot fire during the grab.
    splash.Timer1->stop();
    ASSERT_TRUE(splash.grab().save(QDir(folder).filePath(QStringLiteral("splash.png"))));
    FormSplash::Unload();
}

// The boxes and dialogs as the user sees them, with Qt's standard buttons in the interface
// language: the exit question in each of the four languages, and the Save As dialog of an
// untitled project, which opens in a folder of this system and offers no Windows name.
TEST_F(MainWindow, StandardDialogsInTheInterfaceLanguage)
{
    MDIFormMain& main = loadMainWindow();
    main.show();
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::make_unique<dialogs::QtDialogs>());
    // Grabs the first modal window that appears, then closes it as Cancel does.
    auto grabAndCancel = [&](const QString& name) {
        auto shot = std::make_shared<QStringList>();
        auto* closer = new QTimer;
        closer->setInterval(50);
        QObject::connect(closer, &QTimer::timeout, [closer, shot, folder, name] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            closer->stop();
            modal->grab().save(QDir(folder).filePath(name));
            // All button texts of the modal window are recorded, so the caller can look for the
            // cancel word in them.
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
                *shot << b->text();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            closer->deleteLater();
        });
        closer->start();
        return shot;
    };

    const char* const names[] = {"question_ita.png", "question_eng.png", "question_frn.png", "question_ted.png"};
    const QString cancelWords[] = {QStringLiteral("Annulla"), QStringLiteral("Cancel"), QStringLiteral("Annuler"),
                                   QStringLiteral("Abbrechen")};
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        A_Main::UseInterfaceLanguage(language);
        core::project().SheetModified = true;
        const auto buttons = grabAndCancel(QString::fromLatin1(names[language]));
        main.MenuEsci_Click(); // asks whether to save; Cancel keeps the program running
        // The '&' mnemonic markers are removed before looking for the cancel word.
        EXPECT_TRUE(buttons->join(QLatin1Char('|')).remove(QLatin1Char('&')).contains(cancelWords[language]))
            << buttons->join(QLatin1Char('|')).toStdString();
    }
    core::settings().LanguageIndex = 0;
    A_Main::UseInterfaceLanguage(0);

    core::project().ProjectUntitled = true;
    core::project().PlcChosen = true;
    // This backslash file pattern must not be offered as the file name in the dialog.
    core::project().CommonDialogFileName = QStringLiteral("c:\\Ladrix40\\*.lx5");
    core::settings().LastProjectPath = dir.file(QStringLiteral("plant.lxp"));
    const auto buttons = grabAndCancel(QStringLiteral("saveas_untitled.png"));
    main.MenuSaveFileAs_Click();
    // Only the appearance of a dialog with buttons is checked here; its picture is saved for
    // inspection.
    EXPECT_FALSE(buttons->isEmpty());
    dialogs::exchange(std::move(kept));
}

// The main window with its sheet, and the splash window, in each language: every caption fits.
TEST_F(MainWindow, EveryTextFitsInEachLanguage)
{
    for (int16_t language : {0, 1, 2, 3}) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        MDIFormMain& main = loadMainWindow();
        FormSheet::Load();
        main.showNormal();
        main.resize(1024, 768);
        main.setStatusText(Variabili_A::LangText(315));
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::clipped(main), "");
        const std::string file = "mainwin-" + std::to_string(language) + ".png";
        EXPECT_TRUE(testsupport::saveScreenshot(main.grab().toImage(), file.c_str()));
        // The window is discarded so that the next language loads anew.
        MDIFormMain::Discard();

        FormSplash& splash = FormSplash::Load();
        splash.Timer1->stop();
        splash.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::clipped(splash), "");
        FormSplash::Unload();
    }
}

} // namespace
} // namespace mainwintest
