// The README's "Try it without a controller", followed as a newcomer follows it: every caption
// it names is found by that caption, every click and key goes through the window system, and
// the simulator gets the commands typed into its terminal. What the README promises is checked
// where the user would see it.
#include "tests/e2e/scenario.h"

#include "core/settings_record.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/elementdialog.h"
#include "editor/formsheet.h"
#include "link/formleggidatiplc.h"
#include "link/formloadh8s2134a.h"
#include "mainwin/formnuovoplc.h"
#include "mainwin/formtreeview.h"
#include "mainwin/frmproperties.h"
#include "mainwin/mdiformmain.h"
#include "monitor/formdebug.h"
#include "platform/grid/flexgrid.h"
#include "render/sheetgrid.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/toolroot.h"
#include "tests/support/windowinput.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>

namespace e2e {
namespace {

// The README's example: a contact I1 driving a coil Q1 on the first row of "(Main)".
constexpr int kMainTitleRow = 11;
constexpr int kRungRow = 12;
constexpr int kCoilCol = 3;
// The KR480x1's inputs and outputs, as the README names them, and its command word (bit 0: RUN).
constexpr int kInputs = 100;
constexpr int kOutputs = 150;
constexpr int kCommandWord = 1000;

std::string str(const QString& s)
{
    return s.toStdString();
}

QString caption(const QString& text)
{
    return QString(text).remove(QLatin1Char('&'));
}

// Longest a click's outcome may take: a click made while the monitor's tick waits on a request is
// held until the tick has ended, and on a loaded machine a tick whose answers come late retries
// its reads (seen once: over 5 s).
constexpr int kClickOutcomeMs = 15000;

// Time for what the window system queued to arrive and be handled.
void settle()
{
    QTest::qWait(30);
}

// ---------------------------------------------------------------------------------------------
// The user's hand

void clickAt(QWidget& target, QPoint at)
{
    testsupport::WindowInput input(target);
    input.moveTo(target, at);
    input.press();
    input.release();
    settle();
}

void doubleClickAt(QWidget& target, QPoint at)
{
    testsupport::WindowInput input(target);
    input.moveTo(target, at);
    input.press();
    input.release();
    input.press();
    input.release();
    settle();
}

// A key to the window that has the keyboard.
void key(Qt::Key k, const QString& text = QString())
{
    QWidget* active = QApplication::activeWindow();
    ASSERT_NE(active, nullptr) << "no window has the keyboard";
    testsupport::WindowInput(*active).key(k, Qt::NoModifier, text);
    settle();
}

void typeDigits(const QString& digits)
{
    for (QChar c : digits)
        key(Qt::Key(Qt::Key_0 + c.digitValue()), QString(c));
}

QWidget* keyboard()
{
    return QApplication::focusWidget();
}

// "menu" > "item", each found by the caption the README gives it.
void chooseMenu(MDIFormMain& main, const QString& menuCaption, const QString& itemCaption)
{
    QMenuBar* bar = main.menuBar();
    QAction* top = nullptr;
    QStringList menus;
    for (QAction* a : bar->actions()) {
        if (a->isVisible())
            menus << caption(a->text());
        if (a->isVisible() && caption(a->text()) == menuCaption)
            top = a;
    }
    ASSERT_NE(top, nullptr) << "no menu \"" << str(menuCaption) << "\" among " << str(menus.join(QStringLiteral(", ")));
    ASSERT_TRUE(top->isEnabled()) << "the menu \"" << str(menuCaption) << "\" is disabled";
    clickAt(*bar, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << "\"" << str(menuCaption) << "\" did not open";
    QAction* item = nullptr;
    QStringList items;
    for (QAction* a : menu->actions()) {
        if (a->isVisible() && !a->isSeparator())
            items << caption(a->text());
        if (a->isVisible() && caption(a->text()) == itemCaption)
            item = a;
    }
    if (!item)
        menu->close();
    ASSERT_NE(item, nullptr) << "\"" << str(menuCaption) << "\" has no \"" << str(itemCaption) << "\" among "
                             << str(items.join(QStringLiteral(", ")));
    ASSERT_TRUE(item->isEnabled()) << "\"" << str(itemCaption) << "\" is disabled";
    clickAt(*menu, menu->actionGeometry(item).center());
}

// "menu" > "item" of a command that opens one modal window, which the answer closes.
void chooseMenuAndAnswer(MDIFormMain& main, const QString& menuCaption, const QString& itemCaption, const char* window,
                         int closedWithinMs, ModalWindows::Answer answer)
{
    ModalWindows modal;
    modal.expectClosedWithin(window, closedWithinMs, std::move(answer));
    chooseMenu(main, menuCaption, itemCaption);
    EXPECT_EQ(modal.unexpected(), QStringList()) << "windows nobody expected";
    EXPECT_EQ(modal.pending(), QStringList()) << "windows that did not open";
}

// An entry of a list box chosen by its text: a click opens the list, a click on the entry.
void chooseInList(QComboBox& list, const QString& text)
{
    const int wanted = list.findText(text, Qt::MatchExactly);
    ASSERT_GE(wanted, 0) << "the list offers no " << str(text);
    clickAt(list, list.rect().center());
    QAbstractItemView* view = list.view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 2000)) << "the list did not open";
    view->scrollTo(view->model()->index(wanted, list.modelColumn()));
    settle();
    clickAt(*view->viewport(), view->visualRect(view->model()->index(wanted, list.modelColumn())).center());
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 2000)) << "the list stayed open";
    ASSERT_EQ(list.currentText(), text);
}

// The main toolbar's button of a command, and its name as hovering shows it.
QWidget& toolbarButton(MDIFormMain& main, const QString& key)
{
    return *main.ToolbarMDI->widgetForAction(main.ToolbarButton(key));
}

QString hoveredName(QWidget& button)
{
    testsupport::WindowInput input(button);
    input.moveTo(button, button.rect().center() + QPoint(1, 0));
    input.moveTo(button, button.rect().center());
    const QString shown = QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000) ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

// ---------------------------------------------------------------------------------------------
// What the user sees

// The cell of the sheet shown at a sheet position, and where it lies on the page.
int pageIndex(int row, int col)
{
    return (row - FormSheet::Load().PageScrol->value()) * core::SheetColumns + col;
}

QPoint cellCentre(int row, int col)
{
    render::SheetGrid& grid = *FormSheet::Load().Grid;
    return grid.pixelRect(grid.Casella(pageIndex(row, col))).center();
}

// The monitor's mark on a cell: the element conducts.
bool marked(int row, int col)
{
    return FormSheet::Load().Grid->Shape(pageIndex(row, col)).isVisible();
}

// The element dialog's kind the keyboard is on, by its code; empty when it is elsewhere.
QString focusedKind(const editor::ElementDialog& d)
{
    for (size_t i = 0; i < d.OptionTipo.size(); ++i)
        if (keyboard() == d.OptionTipo[i])
            return d.Rows[i].sigla;
    return QString();
}

bool kindChosen(const editor::ElementDialog& d, const QString& sigla)
{
    for (size_t i = 0; i < d.OptionTipo.size(); ++i)
        if (d.Rows[i].sigla == sigla)
            return d.OptionTipo[i]->isChecked();
    return false;
}

bool onNumberBox(const editor::ElementDialog& d)
{
    return keyboard() == d.ComboNumero || d.ComboNumero->isAncestorOf(keyboard());
}

// The README's answer to an element dialog: the first kind chosen with Space, Tab to the
// number box, the digit, then as many Tabs as the README says reach the comment box.
void chooseFirstKindAndNumber(editor::ElementDialog& d, const QString& firstKind, int tabsToComment)
{
    ASSERT_EQ(str(focusedKind(d)), str(firstKind)) << "the keyboard is not on the first kind";
    key(Qt::Key_Space, QStringLiteral(" "));
    ASSERT_TRUE(kindChosen(d, firstKind)) << "Space did not choose " << str(firstKind);
    key(Qt::Key_Tab);
    ASSERT_TRUE(onNumberBox(d)) << "Tab did not reach the number box";
    typeDigits(QStringLiteral("1"));
    for (int i = 0; i < tabsToComment; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(caption(d.Frame5->title()), QStringLiteral("Comment"));
    ASSERT_EQ(keyboard(), d.TextDescrizione) << tabsToComment << " Tabs did not reach the \"Comment\" box";
}

// The data table's row of a description, -1 when it has none.
int tableRow(const grid::FlexGrid& g, const QString& description)
{
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 0) == description)
            return r;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Before the numbered steps

void Scenario::readmeStart()
{
    plcMemory = work(QStringLiteral("kr480.bin"));
    plc = startController(QStringLiteral("KR480x1"), plcMemory, 1, {});
    ASSERT_TRUE(plc->started());
    ASSERT_TRUE(plc->pty().startsWith(QLatin1String("/dev/pts/"))) << "ctlsim printed " << str(plc->pty());
    ASSERT_FALSE(QFileInfo::exists(core::SettingsFilePath())) << "not a fresh installation";

    // Ladrix40 started, its main window on the screen and active; null when it is not.
    const auto start = [this]() -> MDIFormMain* {
        MDIFormMain& w = startLadrix();
        if (!MDIFormMain::IsLoaded())
            return nullptr;
        w.showNormal();
        w.resize(1280, 800);
        QApplication::setActiveWindow(&w);
        return QTest::qWaitForWindowActive(&w) ? &w : nullptr;
    };
    MDIFormMain* first = start();
    ASSERT_NE(first, nullptr) << "Ladrix40 did not come up";
    EXPECT_EQ(core::settings().LanguageIndex, 0) << "a fresh installation speaks Italian";
    EXPECT_EQ(core::settings().ComPortNumber, 0) << "a fresh installation has no port chosen";

    // The question comes in the language chosen.
    core::settings().LanguageIndex = 1;
    const QString question = Variabili_A::LangText(457);
    core::settings().LanguageIndex = 0;
    boxes().answerMsgBox(dialogs::vbOK);
    chooseMenu(*first, QStringLiteral("Lingua"), QStringLiteral("Inglese"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(boxes().msgBoxPrompts(), QStringList{question}) << "not the question before closing";
    ASSERT_EQ(endedWith(), 0) << "OK did not close Ladrix40";

    // Started again the same way: the same folder, COM1 on the same terminal.
    newProcess();
    MDIFormMain* again = start();
    ASSERT_NE(again, nullptr) << "Ladrix40 did not come up again";
    EXPECT_EQ(core::settings().LanguageIndex, 1) << "English does not apply at the next start";
    EXPECT_EQ(core::settings().ComPortNumber, 1) << "the first exit did not store port 1";
    EXPECT_EQ(caption(again->Menu(QStringLiteral("mnuFile"))->title()), QStringLiteral("File"));
}

// ---------------------------------------------------------------------------------------------
// Step 1

void Scenario::readmePortAndProject()
{
    MDIFormMain& main = *MDIFormMain::instance();
    chooseMenuAndAnswer(main, QStringLiteral("Port"), QStringLiteral("COM port settings..."), "frmProperties", 2000, [](QWidget& w) {
        auto& d = static_cast<frmProperties&>(w);
        ASSERT_NO_FATAL_FAILURE(chooseInList(*d.cboPort, QStringLiteral("Com1")));
        clickAt(*d.cmdOK, d.cmdOK->rect().center());
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(core::settings().ComPortNumber, 1);

    chooseMenuAndAnswer(main, QStringLiteral("File"), QStringLiteral("New"), "FormNuovoPlc", 2000, [](QWidget& w) {
        auto& d = static_cast<FormNuovoPlc&>(w);
        EXPECT_TRUE(d.Label1->text().startsWith(QLatin1String("PLC type"))) << str(d.Label1->text());
        ASSERT_NO_FATAL_FAILURE(chooseInList(*d.ComboTipoPlc, QStringLiteral("KR480-x1")));
        clickAt(*d.Command1, d.Command1->rect().center());
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    ASSERT_TRUE(core::project().ProjectUntitled);
    settle();
    shot(1, main, QStringLiteral("readme-new-project"));
}

// ---------------------------------------------------------------------------------------------
// Step 2

void Scenario::readmeDrawRung()
{
    MDIFormMain& main = *MDIFormMain::instance();
    FormTreeView& tree = FormTreeView::Load();
    QTreeWidgetItem* areas = tree.NodeByKey(QStringLiteral("P"));
    ASSERT_NE(areas, nullptr);
    QStringList titles;
    QTreeWidgetItem* mainArea = nullptr;
    for (int i = 0; i < areas->childCount(); ++i) {
        titles << areas->child(i)->text(0);
        if (areas->child(i)->text(0) == QLatin1String("(Main)"))
            mainArea = areas->child(i);
    }
    EXPECT_EQ(titles, (QStringList{"(Init)", "(Interrupt1)", "(Interrupt2)", "(Main)"}));
    ASSERT_NE(mainArea, nullptr);
    EXPECT_EQ(tree.RigaMain, kMainTitleRow);

    // The tree scrolls the sheet; the keyboard stays with the tree.
    QTreeWidget& view = *tree.TreeView1;
    view.scrollToItem(mainArea);
    clickAt(*view.viewport(), view.visualItemRect(mainArea).center());
    EXPECT_EQ(FormSheet::Load().PageScrol->value(), kMainTitleRow) << "the click on (Main) did not scroll the sheet there";
    EXPECT_TRUE(keyboard() == &view || view.isAncestorOf(keyboard())) << "the keyboard left the tree";

    // The click on the first cell below the title gives the sheet the keyboard.
    render::SheetGrid& grid = *FormSheet::Load().Grid;
    clickAt(grid, cellCentre(kRungRow, 0));
    const core::SheetView& v = core::sheetView();
    ASSERT_EQ(v.CurRow, kRungRow);
    ASSERT_EQ(v.CurCol, 0);
    EXPECT_TRUE(main.PanelText(2).contains(QStringLiteral("12")) && main.PanelText(2).trimmed().endsWith(QLatin1String("C0")))
        << "the status bar shows " << str(main.PanelText(2));

    key(Qt::Key_F2);
    EXPECT_EQ(str(testsupport::rowWords(kRungRow)), "VCC NA:? WIRE") << "F2 on column 0 drew another row";
    ASSERT_EQ(v.CurCol, kCoilCol) << "F2 did not move on to column 3";
    key(Qt::Key_F6);
    ASSERT_EQ(core::sheet().IndiceBitMapCella_RC(kRungRow, kCoilCol), core::BOB) << "F6 put no coil on column 3";

    ModalWindows modal;
    // The coil: Enter on it, Q chosen, number 1, Enter in the comment box.
    modal.expectClosedWithin("FormInserisciBobine", 2000, [](QWidget& w) {
        auto& d = static_cast<editor::ElementDialog&>(w);
        ASSERT_NO_FATAL_FAILURE(chooseFirstKindAndNumber(d, QStringLiteral("Q"), 1));
        key(Qt::Key_Return);
    });
    key(Qt::Key_Return);
    ASSERT_FALSE(HasFatalFailure());

    // The contact: Left, Left, Enter; I chosen, number 1; Enter on OK does nothing, Space
    // presses it.
    modal.expectClosedWithin("FormInserisciContatti", 2000, [](QWidget& w) {
        auto& d = static_cast<editor::ElementDialog&>(w);
        ASSERT_NO_FATAL_FAILURE(chooseFirstKindAndNumber(d, QStringLiteral("I"), 2));
        key(Qt::Key_Tab);
        ASSERT_EQ(keyboard(), d.TastoOk) << "Tab did not reach OK";
        key(Qt::Key_Return);
        EXPECT_TRUE(d.isVisible()) << "Enter on OK closed the dialog";
        key(Qt::Key_Space, QStringLiteral(" "));
    });
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(v.CurCol, 1) << "Left, Left did not reach the contact";
    key(Qt::Key_Return);
    EXPECT_EQ(modal.unexpected(), QStringList()) << "windows nobody expected";
    EXPECT_EQ(modal.pending(), QStringList()) << "windows that did not open";
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(str(testsupport::rowWords(kRungRow)), "VCC NA:I1 WIRE BOB:Q1") << "the keys drew another rung";
    settle();
    shot(2, main, QStringLiteral("readme-rung"));
}

// ---------------------------------------------------------------------------------------------
// Step 3

void Scenario::readmeCompileAndSend()
{
    ASSERT_TRUE(testsupport::crossToolsInstalled()) << "the H8 cross tools are not installed (scripts/install-deps)";
    MDIFormMain& main = *MDIFormMain::instance();
    chooseMenu(main, QStringLiteral("PLC"), QStringLiteral("Compile"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([] { return core::project().BuildState == core::Built; }, 120000))
        << "the build did not end built: " << str(main.PanelText(1));

    // A loaded machine can eat the 100 ms of one synchronisation try: the tries wait longer.
    const int syncMs = FormLoadH8S2134A::timing().syncAnswerMs;
    FormLoadH8S2134A::timing().syncAnswerMs = 1000;
    const int promptsBefore = int(boxes().msgBoxPrompts().size());
    boxes().answerMsgBox(dialogs::vbOK);
    // The transfer's window does its work and closes by itself.
    chooseMenuAndAnswer(main, QStringLiteral("PLC"), QStringLiteral("Send to PLC"), "FormLoadH8S2134A", 180000, [](QWidget&) {});
    FormLoadH8S2134A::timing().syncAnswerMs = syncMs;
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(boxes().msgBoxPrompts().mid(promptsBefore), QStringList{Variabili_A::LangText(314)})
        << "the first send does not say that the protocols differ";
    EXPECT_EQ(memoryDiffersFromSentImage(), "") << "the memory file does not keep what the simulator received";
}

// ---------------------------------------------------------------------------------------------
// Step 4

void Scenario::readmeRunWatchAndStop()
{
    MDIFormMain& main = *MDIFormMain::instance();
    chooseMenu(main, QStringLiteral("PLC"), QStringLiteral("Run"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(plc->get(kCommandWord) & 1, 1) << "Run did not reach the controller";

    QWidget& magnifier = toolbarButton(main, QStringLiteral("Debug"));
    EXPECT_EQ(str(hoveredName(magnifier)), "Online monitor");
    clickAt(magnifier, magnifier.rect().center());
    ASSERT_TRUE(QTest::qWaitFor([] { return FormDebug::IsLoaded(); }, kClickOutcomeMs)) << "the magnifier did not start the monitor";

    ASSERT_EQ(plc->command(QStringLiteral("set %1 1").arg(kInputs)), QStringList{QStringLiteral("ok")});
    EXPECT_TRUE(QTest::qWaitFor([] { return marked(kRungRow, 1); }, 5000)) << "I1 did not close on the sheet";
    EXPECT_FALSE(marked(kRungRow, kCoilCol)) << "the coil lit without a program running it";
    EXPECT_EQ(plc->get(kOutputs), 0);
    ASSERT_EQ(plc->command(QStringLiteral("log clear")), QStringList{QStringLiteral("ok")});
    ASSERT_EQ(plc->command(QStringLiteral("set %1 1").arg(kOutputs)), QStringList{QStringLiteral("ok")});
    // The coil follows its rung, not the output: it stays dark once the monitor has read the
    // output set and shown what it read (its second read of it after the set starts the cycle
    // after the one that showed the first).
    const auto readsOfOutputs = [this] {
        static const QRegularExpression read(QStringLiteral("\\bfn=(3|4) .*\\breg=(\\d+) count=(\\d+) .*\\banswer=reply\\b"));
        int n = 0;
        for (const QString& line : plc->command(QStringLiteral("log"))) {
            const QRegularExpressionMatch m = read.match(line);
            n += m.hasMatch() && m.captured(2).toInt() <= kOutputs && kOutputs < m.captured(2).toInt() + m.captured(3).toInt();
        }
        return n;
    };
    int outputReads = 0;
    for (const QDeadlineTimer deadline(kClickOutcomeMs); outputReads < 2 && !deadline.hasExpired();) {
        QTest::qWait(100);
        outputReads = readsOfOutputs();
    }
    EXPECT_GE(outputReads, 2) << "the monitor did not read the outputs again";
    EXPECT_FALSE(marked(kRungRow, kCoilCol)) << "the coil lit from the output, not from its rung";
    shot(4, *FormSheet::instance(), QStringLiteral("readme-monitor"));

    QStringList enabledMenus;
    for (QAction* a : main.menuBar()->actions())
        if (a->isVisible() && a->isEnabled())
            enabledMenus << caption(a->text());
    EXPECT_EQ(enabledMenus, QStringList()) << "menus enabled while the monitor runs";

    // The user's second click comes after the button's guard time. Made while a request of the
    // monitor waits, it is held until the request has ended, and then ends the monitor.
    ASSERT_TRUE(QTest::qWaitFor([&main] { return !main.PressButtonBusy; }, 3000));
    clickAt(magnifier, magnifier.rect().center());
    ASSERT_TRUE(QTest::qWaitFor([] { return !FormDebug::IsLoaded(); }, kClickOutcomeMs)) << "the magnifier did not end the monitor";
    chooseMenu(main, QStringLiteral("PLC"), QStringLiteral("Stop"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(plc->get(kCommandWord) & 1, 0) << "Stop did not reach the controller";

    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    grid::FlexGrid& g = *tables.mfgPrinc[size_t(tables.CurrentTab)];
    const int outputs = tableRow(g, QStringLiteral("Outputs Q1-Q16"));
    ASSERT_GT(outputs, 0) << "the data table has no row \"Outputs Q1-Q16\"";
    doubleClickAt(*g.viewport(), g.visualRect(g.model()->index(1, 0)).center());
    EXPECT_TRUE(QTest::qWaitFor([&tables] { return !tables.OfflineFlag; }, kClickOutcomeMs))
        << "the double click left the data table off-line";
    EXPECT_TRUE(QTest::qWaitFor([&] { return g.TextMatrix(outputs, 1) == QLatin1String("0000000000000001b"); }, 5000))
        << "the row \"Outputs Q1-Q16\" shows " << str(g.TextMatrix(outputs, 1));
    shot(4, main, QStringLiteral("readme-table"));
    tables.SetOffLine();

    EXPECT_TRUE(plc->stop()) << "the end of input did not end the simulator";
    EXPECT_EQ(boxes().unexpected().size(), 0u) << "a box nobody answered: " << str(boxes().unexpected().front().prompt);
}

} // namespace e2e
