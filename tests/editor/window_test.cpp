// The ladder sheet window itself in a multi-document area: keys as Qt delivers them to the
// focused scroll bar, scrolling, the window shrinking under the cursor, the toolbar, the cell
// labels under the mouse, the pointer, failures and the Windows 9x family.
#include "tests/editor/editortest.h"
#include "tests/editor/windowrows.h"

#include "editor/formdescrizione.h"
#include "editor/formsheet.h"
#include "editor/sheet_input.h"
#include "platform/shell/paths.h"
#include "tests/support/mouse.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sheetgrid.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolBar>

namespace editortest {
namespace {

using testsupport::putCell;
using testsupport::putComment;

// The keys that reach the sheet window's frame: those the window and its controls left alone.
class KeyWitness : public QObject {
public:
    // Records the Qt key of each key press that reaches the frame, leaving out Shift and Control,
    // and returns false so every event goes on unchanged. QTest presses the modifier keys
    // themselves when a click carries Shift or Control, and without this check they would show up
    // in keys.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The modifier keys pressed with a key are not what the test follows.
        const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
        // Zero marks an event that is not a key press, so it is skipped along with the two
        // modifiers.
        if (key != 0 && key != Qt::Key_Shift && key != Qt::Key_Control)
            keys.push_back(key);
        return false;
    }
    // Kept in arrival order; the tests clear it before each key and then compare the whole vector.
    std::vector<int> keys;
};

class SheetWindowTest : public SheetUnits {
protected:
    // The base setup runs first. Everything after it points the program at this fixture's own
    // directory, window link and dialog hook, so this step has to come last.
    void SetUp() override
    {
        SheetUnits::SetUp();
        // The error log written by a failing redraw lands in this temporary directory, where
        // AFailingRedrawIsReportedAndTheScrollBarComesBack reads LogErr.txt back.
        shell::setExeDirForTests(dir.path());
        // Sheet growth is passed through windowRows to FormSheet::PageScrolMaxRaised, which
        // F7OnTheLastRowGrowsTheSheetByAPage depends on to raise the scroll bar's maximum.
        core::setProjectUi(&windowRows);
        // A press on the sheet starts a new project when no model is chosen.
        core::project().PlcChosen = true;
        // Enter on a blank cell opens the comment dialog; it is cancelled at once.
        forms::setModalHookForTests([this](QWidget& form) {
            // Only the comment dialog is answered; any other modal form goes through the hook
            // untouched.
            if (auto* dialog = qobject_cast<FormDescrizione*>(&form)) {
                // Counted so that WindowKeys can expect three dialogs for Return and Enter, one
                // for each modifier pass.
                ++commentDialogs;
                dialog->CancelButton->click();
            }
        });
        // Row r's column-0 comment reads "row r", so rowShown(i) tells which sheet row page row i
        // shows; for example "row 40" after a scroll to 40.
        for (int r = 0; r < core::StartSheetRows; ++r)
            putComment(r, 0, QStringLiteral("row %1").arg(r));
    }

    // The window in an area whose height fits `rows` rows, shown, the scroll bar focused once
    // the main window counts as loaded.
    FormSheet& open(int rows = 15)
    {
        FormSheet& form = FormSheet::Load();
        // Frameless, so no title bar takes height away from the rows that resizeTo sizes the area
        // for.
        frame = area.addSubWindow(&form, Qt::FramelessWindowHint);
        // The filter sits on the frame, so it only sees the keys that the window and the focused
        // scroll bar passed up to it.
        frame->installEventFilter(&witness);
        // Sized before showing, so the first layout already has the requested number of rows.
        resizeTo(rows);
        area.show();
        // Set only after the area is shown; the window focuses its scroll bar once the main window
        // counts as loaded.
        core::app().MainWindowLoaded = true;
        return form;
    }
    void resizeTo(int rows)
    {
        FormSheet& form = FormSheet::Load();
        const int toolbar = form.ToolbarSheet->sizeHint().height();
        // 32 pixels per row plus 3, on top of the toolbar. For example, with a 30-pixel toolbar,
        // 15 rows give 30 + 480 + 3 = 513.
        area.resize(900, toolbar + rows * 32 + 3);
        // Called directly so that VisibleRows, the scroll range and the cursor follow the new size
        // at once; the shrink test reads them right after.
        form.Form_Resize();
    }
    // What the grid shows in column 0 of page row i.
    QString rowShown(int i) { return FormSheet::Load().CasellaText(i * 18).caption(); }
    bool scrollBarHasFocus()
    {
        QScrollBar* scroll = FormSheet::Load().PageScrol;
        // Compares the window's own focus widget rather than calling hasFocus, so the answer does
        // not depend on the test window being the active one.
        return scroll->window()->focusWidget() == scroll;
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whichever widget holds focus in the form's window, the way Qt delivers a
        // real key press.
        QWidget* focus = FormSheet::Load().window()->focusWidget();
        // Inside this void helper a failing ASSERT only returns from the helper; the calling test
        // keeps running.
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(qtKey), modifiers);
    }

    testsupport::TempDir dir;
    // Answers the message boxes the tests queue and records every call with its prompt, title and
    // buttons.
    dialogs::ScopedScriptedDialogs scripted;
    WindowRows windowRows;
    KeyWitness witness;
    int commentDialogs = 0;
    QMdiArea area;
    QMdiSubWindow* frame = nullptr;
};

TEST_F(SheetWindowTest, CreationShowsCommentsPressesFontAndRebuildsTheTree)
{
    core::sheetView().HideComments = true;
    FormSheet& form = open();
    // Opening the window turns comments back on even when they were hidden before.
    EXPECT_FALSE(core::sheetView().HideComments);
    EXPECT_TRUE(form.GridReady);
    EXPECT_TRUE(form.ToolbarButton(QStringLiteral("F14"))->isChecked());
    EXPECT_FALSE(form.ToolbarButton(QStringLiteral("F13"))->isChecked());
    // Loading the window adds exactly one "tree" entry to the log.
    EXPECT_EQ(std::count(log.begin(), log.end(), "tree"), 1);
    EXPECT_TRUE(form.NtFs);
    EXPECT_EQ(rowShown(3), QStringLiteral("row 3"));
}

// ---------------------------------------------------------------------------------------------
// Keys

struct WindowKey {
    const char* name;
    int key;
    // colAfter, pageRowAfter, firstAfter and selRowAfter are the cursor column, the cursor's page
    // row, the scroll value (the sheet row at the top of the page) and SelRow once the key has
    // been handled.
    bool consumed; // else it goes on to the scroll bar and on to the frame when the bar leaves it
    int16_t colAfter;
    int16_t pageRowAfter;
    int32_t firstAfter;
    int32_t selRowAfter;
};

// Lets gtest name a failing case by its key rather than dumping the struct's bytes.
void PrintTo(const WindowKey& c, std::ostream* os)
{
    *os << c.name;
}

class WindowKeys : public SheetWindowTest, public ::testing::WithParamInterface<WindowKey> {};

// The cursor stands on page row 2, column 3 of the page from row 10.
TEST_P(WindowKeys, AreSeenByTheWindowBeforeTheFocusedScrollBar)
{
    const WindowKey& c = GetParam();
    FormSheet& form = open();
    // The page keys, Home and End are not consumed by the window, yet they never reach the frame
    // either, because the scroll bar takes them. Escape, F7 to F9, F11 and F12 pass through both
    // and reach the frame.
    const bool reachesFrame = !c.consumed && c.key != Qt::Key_PageDown && c.key != Qt::Key_PageUp
                              && c.key != Qt::Key_Home && c.key != Qt::Key_End;
    // Each key runs three times, plain, with Shift and with Control, and must act the same way
    // each time.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                            Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        SCOPED_TRACE(int(modifiers));
        // Each pass starts from the same state: the page from row 10 and the cursor on page row 2,
        // column 3, which is sheet row 12.
        form.PageScrol->setValue(10);
        form.SelezionaCasella_Click(2 * 18 + 3);
        core::sheetView().LastStepRight = true;
        witness.keys.clear();
        ASSERT_TRUE(scrollBarHasFocus());
        key(c.key, modifiers);
        const core::SheetView& v = core::sheetView();
        EXPECT_EQ(v.CurCol, c.colAfter);
        EXPECT_EQ(v.CurPageRow, c.pageRowAfter);
        EXPECT_EQ(form.PageScrol->value(), c.firstAfter);
        // For example, Down gives page row 3 and row 13, and PageDown gives a scroll of 10 + 11 =
        // 21 with the cursor on row 23.
        EXPECT_EQ(v.CurRow, c.firstAfter + c.pageRowAfter);
        EXPECT_EQ(v.SelRow, c.selRowAfter);
        EXPECT_EQ(witness.keys, reachesFrame ? std::vector<int>{c.key} : std::vector<int>{});
        // The third status panel reads "Row <row>  C<col>", for example "Row 12  C3" before any
        // key.
        EXPECT_EQ(status.panels[2], QStringLiteral("Row %1  C%2").arg(c.firstAfter + c.pageRowAfter).arg(c.colAfter));
        EXPECT_TRUE(scrollBarHasFocus());
        EXPECT_EQ(v.HighlightedCellIndex, v.CurCellIndex);
        EXPECT_EQ(form.Casella(v.CurCellIndex).borderStyle(), 1);
    }
    // One cancelled comment dialog per pass, so 3 for Return and for Enter.
    EXPECT_EQ(commentDialogs, c.key == Qt::Key_Return || c.key == Qt::Key_Enter ? 3 : 0);
}

// End goes to the scroll maximum: the 776 sheet rows minus 15 visible rows is 761, which puts the
// cursor on row 763.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowKeys,
    ::testing::Values(WindowKey{"left", Qt::Key_Left, true, 2, 2, 10, 12}, WindowKey{"right", Qt::Key_Right, true, 4, 2, 10, 12},
                      WindowKey{"up", Qt::Key_Up, true, 3, 1, 10, 11}, WindowKey{"down", Qt::Key_Down, true, 3, 3, 10, 13},
                      WindowKey{"return", Qt::Key_Return, true, 3, 2, 10, 12},
                      WindowKey{"enter", Qt::Key_Enter, true, 3, 2, 10, 12},
                      WindowKey{"backspace", Qt::Key_Backspace, true, 4, 2, 10, 12},
                      WindowKey{"escape", Qt::Key_Escape, false, 3, 2, 10, 12},
                      WindowKey{"f1", Qt::Key_F1, true, 1, 2, 10, 12}, WindowKey{"f2", Qt::Key_F2, true, 5, 2, 10, 12},
                      WindowKey{"f3", Qt::Key_F3, true, 5, 2, 10, 12}, WindowKey{"f4", Qt::Key_F4, true, 4, 2, 10, 12},
                      WindowKey{"f5", Qt::Key_F5, true, 3, 3, 10, 12}, WindowKey{"f6", Qt::Key_F6, true, 3, 2, 10, 12},
                      WindowKey{"f7", Qt::Key_F7, false, 3, 2, 10, 12}, WindowKey{"f8", Qt::Key_F8, false, 3, 2, 10, 12},
                      WindowKey{"f9", Qt::Key_F9, false, 3, 2, 10, 12}, WindowKey{"f10", Qt::Key_F10, true, 3, 2, 10, 12},
                      WindowKey{"f11", Qt::Key_F11, false, 3, 2, 10, 12}, WindowKey{"f12", Qt::Key_F12, false, 3, 2, 10, 12},
                      // The page keys are the scroll bar's: eleven rows, the cursor keeps its page row.
                      WindowKey{"page_down", Qt::Key_PageDown, false, 3, 2, 21, 23},
                      WindowKey{"page_up", Qt::Key_PageUp, false, 3, 2, 0, 2},
                      WindowKey{"home", Qt::Key_Home, false, 3, 2, 0, 2},
                      WindowKey{"end", Qt::Key_End, false, 3, 2, 776 - 15, 776 - 15 + 2}),
    [](const ::testing::TestParamInfo<WindowKey>& info) { return std::string(info.param.name); });

TEST_F(SheetWindowTest, NoKeyActsWhileACellDialogIsOpen)
{
    FormSheet& form = open();
    form.PageScrol->setValue(10);
    form.SelezionaCasella_Click(2 * 18 + 3);
    // With a cell dialog open the window swallows every key: none of them moves the cursor,
    // scrolls, cancels the pending import, or reaches the frame, Escape included.
    core::sheetView().CellDialogOpen = true;
    core::sheetView().InsertFilePending = true;
    for (int k : {Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Backspace, Qt::Key_F1})
        key(k);
    EXPECT_EQ(core::sheetView().CurCellIndex, 2 * 18 + 3);
    EXPECT_EQ(form.PageScrol->value(), 10);
    EXPECT_TRUE(core::sheetView().InsertFilePending);
    EXPECT_EQ(witness.keys, std::vector<int>{});
}

// ---------------------------------------------------------------------------------------------
// Scrolling

TEST_F(SheetWindowTest, AScrollFromCodeKeepsThePageRowAndTheFocus)
{
    FormSheet& form = open();
    form.SelezionaCasella_Click(4 * 18 + 6);
    log.clear();
    // A scroll from code keeps the cursor on page row 4, so the cursor row becomes 40 + 4 = 44,
    // and the log records only the new first row.
    form.PageScrol->setValue(40);
    const core::SheetView& v = core::sheetView();
    EXPECT_EQ(v.CurPageRow, 4);
    EXPECT_EQ(v.CurRow, 44);
    EXPECT_EQ(v.SelRow, 44);
    EXPECT_EQ(v.CurCellIndex, 4 * 18 + 6);
    EXPECT_EQ(log, (Log{"first row 40"}));
    EXPECT_EQ(rowShown(0), QStringLiteral("row 40"));
    EXPECT_EQ(status.panels[2], QStringLiteral("Row 44  C6"));
    EXPECT_TRUE(form.PageScrol->isEnabled());
    EXPECT_TRUE(scrollBarHasFocus());

    // While the monitor runs its writer draws the page; the editor's draws nothing.
    log.clear();
    // Marks the monitor as running. From here on its writer draws the page, so the grid still
    // shows the rows from 40 while the cursor row follows the scroll to 51 + 4 = 55.
    link.debug = true;
    form.PageScrol->setValue(51);
    EXPECT_EQ(log, (Log{"first row 51", "monitor page"}));
    EXPECT_EQ(rowShown(0), QStringLiteral("row 40"));
    EXPECT_EQ(v.CurRow, 55);
    EXPECT_TRUE(scrollBarHasFocus());
}

TEST_F(SheetWindowTest, DraggingTheScrollBarsThumbScrollsAllTheWay)
{
    FormSheet& form = open();
    QScrollBar* scroll = form.PageScrol;
    // The option is filled the way the scroll bar fills its own, so that the style returns the
    // thumb's true rectangle and the press lands on it.
    QStyleOptionSlider option;
    option.initFrom(scroll);
    option.orientation = Qt::Vertical;
    option.minimum = scroll->minimum();
    option.maximum = scroll->maximum();
    option.sliderPosition = scroll->sliderPosition();
    option.sliderValue = scroll->value();
    option.singleStep = scroll->singleStep();
    option.pageStep = scroll->pageStep();
    const QRect thumb = scroll->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, scroll);
    ASSERT_FALSE(thumb.isEmpty());
    QPoint at = thumb.center();
    testsupport::press(scroll, at);
    std::vector<int> values;
    // Each 20-pixel move down must raise the value again, and the page must follow the last value.
    // That shows the sheet scrolls while the thumb is dragged, not only on release.
    for (int i = 0; i < 4; ++i) {
        at += QPoint(0, 20);
        testsupport::move(scroll, at, Qt::LeftButton);
        values.push_back(scroll->value());
    }
    testsupport::release(scroll, at);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GT(values[i], values[i - 1]) << "move " << i;
    EXPECT_EQ(rowShown(0), QStringLiteral("row %1").arg(values.back()));
}

// The mended shrink: with the cursor low on a page of 28 rows the window shrinks to 10. The
// cursor moves onto the last visible row, so that after a scroll to the sheet's end the keys
// still act on rows of the sheet.
TEST_F(SheetWindowTest, AShrunkWindowTakesTheCursorToItsLastVisibleRow)
{
    FormSheet& form = open(28);
    ASSERT_EQ(core::sheetView().VisibleRows, 28);
    form.PageScrol->setValue(700);
    // Page row 25, column 5 of a page starting at 700 is sheet row 725.
    form.SelezionaCasella_Click(25 * 18 + 5);
    ASSERT_EQ(core::sheetView().CurRow, 725);

    // With only 10 rows visible, page row 25 no longer exists. The cursor moves to page row 9, the
    // scroll range drops to 776 - 10 = 766, and the scroll value stays at 700, so the row becomes
    // 709.
    resizeTo(10);
    const core::SheetView& v = core::sheetView();
    ASSERT_EQ(v.VisibleRows, 10);
    EXPECT_EQ(form.PageScrol->maximum(), 776 - 10);
    EXPECT_EQ(v.CurPageRow, 9);
    EXPECT_EQ(v.CurRow, 709);
    EXPECT_EQ(v.SelRow, 709);
    EXPECT_EQ(v.CurCellIndex, 9 * 18 + 5);
    EXPECT_EQ(v.HighlightedCellIndex, 9 * 18 + 5);
    EXPECT_EQ(form.Casella(9 * 18 + 5).borderStyle(), 1);
    EXPECT_EQ(form.Casella(25 * 18 + 5).borderStyle(), 0);
    EXPECT_EQ(status.panels[2], QStringLiteral("Row 709  C5"));

    // End scrolls to 766, and page row 9 lands on row 775, the sheet's last row.
    key(Qt::Key_End);
    EXPECT_EQ(form.PageScrol->value(), 766);
    EXPECT_EQ(v.CurRow, 775);
    // Down must stay on row 775, and the editing keys must act on that last row without raising an
    // error.
    for (int k : {Qt::Key_Down, Qt::Key_F2, Qt::Key_F4, Qt::Key_Backspace, Qt::Key_Right})
        key(k);
    EXPECT_EQ(v.CurRow, 775);
    // NA in 5 and wires to 8, the last one cleared by Backspace, which steps on right.
    EXPECT_EQ(v.CurCol, 10);
    EXPECT_EQ(scripted->calls().size(), 0u) << "no error reached the user";
}

TEST_F(SheetWindowTest, AFailingRedrawIsReportedAndTheScrollBarComesBack)
{
    FormSheet& form = open();
    // A sheet shorter than the scroll range: drawing row 30 on fails.
    core::sheet().IndiceBitMapCella_RC.allocate(30);
    scripted->answerMsgBox(dialogs::vbOK);
    form.PageScrol->setValue(25);
    ASSERT_EQ(scripted->calls().size(), 1u);
    const QString prompt = scripted->calls()[0].prompt;
    // The prompt is the fixed text followed by some detail of the failure.
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("The command could not be completed: "))) << str(prompt);
    EXPECT_GT(prompt.size(), QStringLiteral("The command could not be completed: ").size());
    EXPECT_TRUE(form.PageScrol->isEnabled());
    const QString logged = QString::fromLatin1(dir.read(QStringLiteral("LogErr.txt")));
    // The error log names the handler and the error number.
    EXPECT_TRUE(logged.contains(QStringLiteral("PageScrol_Change ERRORE 9"))) << str(logged);
}

// ---------------------------------------------------------------------------------------------
// Toolbar

TEST_F(SheetWindowTest, TheToolbarOffersEveryCommandWithTooltipsFromTheTexts)
{
    FormSheet& form = open();
    struct Case {
        const char* key;
        int16_t tip;
    } cases[] = {
        {"vcc", 40}, {"na", 41},  {"nc", 42},  {"hor", 43},  {"ver", 44},  {"bob", 45},  {"F7", 29},  {"F8", 30},
        {"F9", 34},  {"F10", 36}, {"F11", 39}, {"F12", 673}, {"F13", 686}, {"F14", 687}, {"F15", 688},
    };
    for (const Case& c : cases) {
        QAction* button = form.ToolbarButton(QString::fromLatin1(c.key));
        ASSERT_NE(button, nullptr) << c.key;
        EXPECT_TRUE(button->isEnabled()) << c.key;
        EXPECT_EQ(button->toolTip(), Variabili_A::LangText(c.tip)) << c.key;
    }
    // F7 and F8 move the rung block; no row is made or removed.
    EXPECT_EQ(str(form.ToolbarButton(QStringLiteral("F7"))->toolTip()), "Move block down (F7)");
    EXPECT_EQ(str(form.ToolbarButton(QStringLiteral("F8"))->toolTip()), "Move block up (F8)");
}

TEST_F(SheetWindowTest, F7OnTheLastRowGrowsTheSheetByAPage)
{
    FormSheet& form = open();
    // The scroll maximum is 761, so page row 14 is sheet row 775, the last row.
    form.PageScrol->setValue(form.PageScrol->maximum());
    form.SelezionaCasella_Click(14 * 18 + 3);
    form.ToolbarButton(QStringLiteral("F7"))->trigger();
    // The sheet grows by one page of 15 rows to 791; the maximum becomes 791 - 15 = 776, and the
    // scroll value stays at 761.
    EXPECT_EQ(core::sheet().SheetRows, 776 + 15);
    EXPECT_EQ(form.PageScrol->maximum(), 776);
    EXPECT_EQ(form.PageScrol->value(), 776 - 15);
    EXPECT_EQ(form.MousePointer, 0);
}

TEST_F(SheetWindowTest, TheViewButtonsSwitchNamesFontAndComments)
{
    putCell(2, 1, "NA:I1");
    core::sheet().TestoNomeFunzione_RC(2, 1) = QStringLiteral("Start");
    putComment(2, 1, "start button");
    core::Settings& s = core::settings();
    s.CellFontName = QStringLiteral("DejaVu Serif");
    s.CellFontSize = 11;
    s.CellFontItalic = true;
    FormSheet& form = open();
    const render::GridLabel& label = form.CasellaText(2 * 18 + 1);
    // The label shows the element's operand, two spaces and then the quoted comment.
    EXPECT_EQ(label.caption(), QStringLiteral("I1  'start button'"));

    // F13 switches the label to the symbol name; F15 then drops the comment.
    form.ToolbarButton(QStringLiteral("F13"))->trigger();
    EXPECT_TRUE(core::sheetView().ShowSymbolNames);
    EXPECT_EQ(label.caption(), QStringLiteral("Start 'start button'"));

    form.ToolbarButton(QStringLiteral("F15"))->trigger();
    EXPECT_TRUE(core::sheetView().HideComments);
    EXPECT_EQ(label.caption(), QStringLiteral("Start"));

    // Released: the default font without styles, on the visible rows.
    form.ToolbarButton(QStringLiteral("F14"))->trigger();
    EXPECT_EQ(label.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(label.font().pointSize(), 8);
    EXPECT_FALSE(label.font().italic());
    EXPECT_EQ(form.CasellaText(20 * 18).font().family(), QStringLiteral("DejaVu Serif")) << "a row below the page";
    // A second trigger brings back the font from the settings, with its size and italic style.
    form.ToolbarButton(QStringLiteral("F14"))->trigger();
    EXPECT_EQ(label.font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(label.font().pointSize(), 11);
    EXPECT_TRUE(label.font().italic());
    EXPECT_TRUE(label.isVisible()) << "the redraw shows the labels again";

    form.ToolbarButton(QStringLiteral("F13"))->trigger();
    EXPECT_FALSE(core::sheetView().ShowSymbolNames);
    // Comments are still hidden, so only the operand and a trailing space remain.
    EXPECT_EQ(label.caption(), QStringLiteral("I1 "));
}

TEST_F(SheetWindowTest, ChangingTheFontHidesTheLabelsTillTheNextRedraw)
{
    FormSheet& form = open(10);
    // The family name is trimmed. Cells 0 and 9 * 18 + 17, the first and last of a 10-row page,
    // take the font and are hidden; cell 10 * 18, below the page, keeps the default.
    form.CambiaFont(QStringLiteral("  DejaVu Sans  "), 12, true, false, true, false);
    for (int k : {0, 9 * 18 + 17}) {
        const render::GridLabel& label = form.CasellaText(k);
        EXPECT_FALSE(label.isVisible()) << k;
        EXPECT_EQ(label.font().family(), QStringLiteral("DejaVu Sans")) << k;
        EXPECT_EQ(label.font().pointSize(), 12) << k;
        EXPECT_TRUE(label.font().bold()) << k;
        EXPECT_TRUE(label.font().strikeOut()) << k;
    }
    EXPECT_EQ(form.CasellaText(10 * 18).font().family(), QStringLiteral("MS Sans Serif"));
}

// ---------------------------------------------------------------------------------------------
// Mouse and pointer

TEST_F(SheetWindowTest, APressOnACellLabelSelectsItsCellUnlessTheMonitorRuns)
{
    putCell(3, 5, "NA:I7");
    FormSheet& form = open();
    const QRect label = form.Grid->pixelRect(form.CasellaText(3 * 18 + 5));
    ASSERT_FALSE(label.isEmpty());
    const QPoint at = label.topLeft() + QPoint(2, 2);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // Before each button, the cursor is moved back to cell 0, so the press alone has to bring
        // it to the label's cell.
        form.SelezionaCasella_Click(0);
        testsupport::press(form.Grid, at, button);
        testsupport::release(form.Grid, at, button);
        EXPECT_EQ(core::sheetView().CurCellIndex, 3 * 18 + 5) << button;
        EXPECT_EQ(form.Casella(3 * 18 + 5).borderStyle(), 1) << button;
    }
    form.SelezionaCasella_Click(0);
    // While the monitor runs, a press, a release and a double click on the label all leave the
    // cursor on cell 0.
    link.debug = true;
    testsupport::press(form.Grid, at);
    testsupport::release(form.Grid, at);
    testsupport::doubleClick(form.Grid, at);
    EXPECT_EQ(core::sheetView().CurCellIndex, 0);
}

TEST_F(SheetWindowTest, ThePointerComesBackToTheDefault)
{
    FormSheet& form = open();
    struct Case {
        int16_t style;
        Qt::CursorShape shape;
    } cases[] = {{14, Qt::WhatsThisCursor}, {11, Qt::WaitCursor}, {0, Qt::ArrowCursor}};
    for (const Case& c : cases) {
        form.setMousePointer(c.style);
        EXPECT_EQ(form.MousePointer, c.style);
        EXPECT_EQ(form.cursor().shape(), c.shape);
    }

    // Escape gives up a waiting block import.
    form.SelezionaCasella_Click(0);
    core::sheetView().InsertFilePending = true;
    form.setMousePointer(14);
    key(Qt::Key_Escape);
    EXPECT_FALSE(core::sheetView().InsertFilePending);
    EXPECT_EQ(form.MousePointer, 0);

    // So does a move over the sheet toolbar, whatever waits.
    form.setMousePointer(14);
    testsupport::move(form.ToolbarSheet, QPoint(5, 5));
    EXPECT_EQ(form.MousePointer, 0);
}

// ---------------------------------------------------------------------------------------------
// Closing and the Windows 9x family

TEST_F(SheetWindowTest, AModifiedSheetIsNotClosedWithoutAnOk)
{
    open();
    core::project().SheetModified = true;
    scripted->answerMsgBox(dialogs::vbCancel);
    EXPECT_FALSE(FormSheet::Unload(forms::vbFormControlMenu));
    EXPECT_TRUE(FormSheet::IsLoaded());
    EXPECT_TRUE(core::project().SheetModified);
    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].prompt, Variabili_A::LangText(115));
    EXPECT_EQ(scripted->calls()[0].title, Variabili_A::LangText(114));
    EXPECT_EQ(scripted->calls()[0].buttons, dialogs::vbOKCancel);

    scripted->answerMsgBox(dialogs::vbOK);
    EXPECT_TRUE(FormSheet::Unload(forms::vbFormControlMenu));
    EXPECT_FALSE(core::project().SheetModified);
}

TEST_F(SheetWindowTest, OnWindows9xTheOlderWritersDrawAndTheMenusTheyCannotServeGo)
{
    // Set only while the window loads, which is when the system family is checked.
    qputenv("LADRIX_WIN9X", "1");
    putCell(2, 1, "NA:I1");
    FormSheet& form = open();
    qunsetenv("LADRIX_WIN9X");
    EXPECT_FALSE(form.NtFs);
    EXPECT_EQ(std::count(log.begin(), log.end(), "9x menus"), 1);
    // The Windows 9x writers draw the element's own picture, named after its kind.
    EXPECT_EQ(form.Casella(2 * 18 + 1).picture().name, QStringLiteral("NA"));
    // The background is the sheet's, not the yellow of the older systems.
    EXPECT_EQ(form.BackColor, core::settings().SheetBackColor);
}

// The primitives redraw one cell: composed over the blank cell on the NT family, the Windows 9x
// writers' picture there, except for the coil; the element's label 100 twips into its cell.
TEST_F(SheetWindowTest, APrimitiveRedrawsTheCursorCellWithTheFamilysPicture)
{
    FormSheet& form = open();
    const auto press = [&](int16_t key) {
        int16_t code = key;
        form.Form_KeyDown(code, 0);
    };
    form.SelezionaCasella_Click(2 * 18 + 1);
    // On the NT family, F2 lays the new element's picture over the blank cell, and its label shows
    // "?". The label sits 100 twips right of the cell's left edge, a column-0 label sits at 250,
    // and the label of the next cell stays hidden.
    press(editor::vbKeyF2);
    EXPECT_EQ(form.Casella(2 * 18 + 1).picture(),
              form.ImageListSheetWhite.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("NA_NEW")));
    EXPECT_EQ(form.CasellaText(2 * 18 + 1).caption(), QStringLiteral("?"));
    EXPECT_TRUE(form.CasellaText(2 * 18 + 1).isVisible());
    EXPECT_EQ(form.CasellaText(2 * 18 + 1).left(), form.Casella(2 * 18 + 1).left() + 100);
    EXPECT_EQ(form.CasellaText(2 * 18).left(), 250);
    EXPECT_FALSE(form.CasellaText(2 * 18 + 2).isVisible());

    // Turning NtFs off switches to the Windows 9x pictures: F3 gives its picture as is, while F6
    // in the last column, 17, still gets the overlay.
    form.NtFs = false;
    form.SelezionaCasella_Click(3 * 18 + 3);
    press(editor::vbKeyF3);
    EXPECT_EQ(form.Casella(3 * 18 + 3).picture(), form.ImageListSheet.Item(QStringLiteral("NC_NEW")));
    form.SelezionaCasella_Click(3 * 18 + 17);
    press(editor::vbKeyF6);
    EXPECT_EQ(form.Casella(3 * 18 + 17).picture(),
              form.ImageListSheetWhite.Overlay(QStringLiteral("NEW_BLANK"), QStringLiteral("BOB_NEW")));
    EXPECT_EQ(scripted->calls().size(), 0u);
}

} // namespace
} // namespace editortest
