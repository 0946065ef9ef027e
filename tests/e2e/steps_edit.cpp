// Steps 1 and 2: a new project drawn by keys, saved, closed and opened again.
#include "tests/e2e/scenario.h"

#include "core/sheet.h"
#include "core/state.h"
#include "editor/elementdialog.h"
#include "editor/formdescrizione.h"
#include "editor/forminseriscibobine.h"
#include "editor/forminseriscicontatti.h"
#include "editor/formsheet.h"
#include "mainwin/formnomidescrizioni.h"
#include "mainwin/formnuovoplc.h"
#include "mainwin/formtreeview.h"
#include "mainwin/frmproperties.h"
#include "mainwin/mdiformmain.h"
#include "platform/forms/form.h"
#include "platform/grid/flexgrid.h"
#include "platform/vb/fixedstring.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace e2e {
namespace {

// A new project's program areas, as the template gives them: the editor makes no separators.
constexpr int kMainAreaRow = 11;
const QStringList kAreaTree{QStringLiteral("      (Init)"), QStringLiteral("      (Interrupt1)"), QStringLiteral("      (Interrupt2)"),
                            QStringLiteral("      (Main)")};

// The sheet as the user drew it, below the "(Main)" title.
constexpr int kCommentRow = 12; // a bookmark comment in column 0
constexpr int kRungRow = 13;    // (I1 or I3) and I2 -> Q1
constexpr int kBranchRow = 14;  // I3 under I1
constexpr int kCompareRow = 16; // IF VW1 > K100 -> Q2
constexpr int kLastDrawnRow = 18;
constexpr int kSecondContactCol = 5; // I2, with room for I1's label

std::string str(const QString& s)
{
    return s.toStdString();
}

// A list one item a line, so that a failure shows where two lists part.
std::string lines(const QStringList& list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------------------------------------
// The keyboard and the modal windows

QWidget* keyboard()
{
    return QApplication::focusWidget();
}

// A key to the control that has the keyboard.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = keyboard();
    ASSERT_NE(target, nullptr) << "no control has the keyboard";
    QTest::keyClick(target, key, modifiers);
}

void type(const QString& text)
{
    QWidget* target = keyboard();
    ASSERT_NE(target, nullptr) << "no control has the keyboard to type " << str(text);
    testsupport::typeCharacters(target, text);
}

// The model dialog of New: the model chosen in its list, then OK.
ModalWindows::Answer chooseModel(const QString& folder)
{
    return [folder](QWidget& w) {
        auto& d = static_cast<FormNuovoPlc&>(w);
        int position = -1;
        for (size_t i = 0; i < d.Entries.size(); ++i)
            if (d.Entries[i].folder == folder)
                position = int(i);
        ASSERT_GE(position, 0) << "the model dialog does not offer " << str(folder);
        d.ComboTipoPlc->setCurrentIndex(position);
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    };
}

// The position among the element dialog's kinds of the one whose code is shown as sigla.
int kindPosition(const editor::ElementDialog& d, const QString& sigla)
{
    for (size_t i = 0; i < d.Rows.size(); ++i)
        if (d.Rows[i].sigla == sigla)
            return int(i);
    return -1;
}

int focusedKind(const editor::ElementDialog& d)
{
    for (size_t i = 0; i < d.OptionTipo.size(); ++i)
        if (keyboard() == d.OptionTipo[i])
            return int(i);
    return -1;
}

// The arrows move among the kinds and choose; Space chooses the one the keyboard is on.
void chooseKindByKeys(editor::ElementDialog& d, const QString& sigla)
{
    const int wanted = kindPosition(d, sigla);
    ASSERT_GE(wanted, 0) << "no kind " << str(sigla) << " in the dialog";
    for (int guard = 0; guard < 40 && focusedKind(d) != wanted; ++guard) {
        const int at = focusedKind(d);
        ASSERT_GE(at, 0) << "the keyboard is not on the kinds";
        press(at < wanted ? Qt::Key_Down : Qt::Key_Up);
    }
    ASSERT_EQ(focusedKind(d), wanted);
    if (!d.OptionTipo[size_t(wanted)]->isChecked())
        press(Qt::Key_Space);
    ASSERT_TRUE(d.OptionTipo[size_t(wanted)]->isChecked()) << str(sigla) << " not chosen";
}

// A contact or coil of a kind with an operand number: kind, Tab, number, Tab to the comment
// (past NA/NC on a contact), comment, Enter.
ModalWindows::Answer operandElement(const QString& sigla, int number, const QString& comment)
{
    return [=](QWidget& w) {
        auto& d = static_cast<editor::ElementDialog&>(w);
        chooseKindByKeys(d, sigla);
        press(Qt::Key_Tab);
        ASSERT_TRUE(keyboard() == d.ComboNumero || d.ComboNumero->isAncestorOf(keyboard())) << "Tab did not reach the number";
        type(QString::number(number));
        for (int guard = 0; guard < 6 && keyboard() != d.TextDescrizione; ++guard)
            press(Qt::Key_Tab);
        ASSERT_EQ(keyboard(), d.TextDescrizione) << "Tab did not reach the comment";
        type(comment);
        press(Qt::Key_Return);
    };
}

// In a list that has the keyboard, the arrows move to the entry whose text ends in "(sigla)".
void chooseInListByKeys(QComboBox* list, const QString& sigla)
{
    ASSERT_EQ(keyboard(), list) << "the keyboard is not on the list for " << str(sigla);
    const int wanted = list->findText(QLatin1Char('(') + sigla + QLatin1Char(')'), Qt::MatchEndsWith);
    ASSERT_GE(wanted, 0) << "the list offers no " << str(sigla);
    for (int guard = 0; guard < 40 && list->currentIndex() != wanted; ++guard)
        press(list->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list->currentIndex(), wanted);
}

// The comparison contact IF: the first operand's area and number, the comparison, a constant,
// each reached by Tab; then the comment and Enter.
ModalWindows::Answer comparison(const QString& area, int number, const QString& op, int constant, const QString& comment)
{
    return [=](QWidget& w) {
        auto& d = static_cast<editor::ElementDialog&>(w);
        chooseKindByKeys(d, QStringLiteral("IF"));
        const auto& first = d.Slots[0];
        const auto& compare = d.Slots[1];
        const auto& second = d.Slots[2];
        press(Qt::Key_Tab);
        chooseInListByKeys(first.ComboTipoParametro, area);
        press(Qt::Key_Tab);
        ASSERT_EQ(keyboard(), first.TextValoreParametro) << "Tab did not reach the first operand's number";
        type(QString::number(number));
        press(Qt::Key_Tab);
        chooseInListByKeys(compare.ComboTipoParametro, op);
        press(Qt::Key_Tab);
        chooseInListByKeys(second.ComboTipoParametro, QStringLiteral("K"));
        press(Qt::Key_Tab);
        ASSERT_EQ(keyboard(), second.TextValoreParametro) << "Tab did not reach the constant";
        type(QString::number(constant));
        press(Qt::Key_Tab);
        ASSERT_EQ(keyboard(), d.TextDescrizione) << "Tab did not reach the comment";
        type(comment);
        press(Qt::Key_Return);
    };
}

// ---------------------------------------------------------------------------------------------
// What the user sees

// Every cell of the rows from first to the last drawn one that holds something: kind, type,
// number, code, parameter text, the used parameter slots and the comment.
QStringList sheetCells(int first = 0)
{
    const core::Sheet& s = core::sheet();
    QStringList out;
    for (int r = first; r <= kLastDrawnRow; ++r)
        for (int c = 0; c < core::SheetColumns; ++c) {
            if (s.IndiceBitMapCella_RC(r, c) == core::BLANK && vb::trimBlanks(s.TestoDescrizioneCella_RC(r, c).str()).isEmpty())
                continue;
            // Parameter slots belong to contacts and coils; other cells carry none a user sees.
            const int16_t kind = s.IndiceBitMapCella_RC(r, c);
            const bool element = kind == core::NA || kind == core::NC || kind == core::BOB || kind >= core::IFF;
            QString used;
            for (int n = 0; element && n < 4; ++n)
                if (s.AuxALParametro_NRC0(n, r, c) != -1)
                    used += QStringLiteral(" %1:%2:%3")
                                 .arg(s.AuxALParametro_NRC0(n, r, c))
                                 .arg(s.TipoParametro_NRC0(n, r, c))
                                 .arg(s.ValoreParametro_NRC0(n, r, c));
            out << QStringLiteral("%1,%2 kind %3 type %4 no %5 [%6] [%7]%8 [%9]")
                       .arg(r)
                       .arg(c)
                       .arg(s.IndiceBitMapCella_RC(r, c))
                       .arg(s.IndiceTipoFunzioneLogicaCella_RC(r, c))
                       .arg(s.NumeroFunzioneLogicaCella_RC(r, c))
                       .arg(vb::trimBlanks(s.TestoFunzioneLogicaEnumero_RC(r, c).str()),
                            vb::trimBlanks(s.TestoParametriFunzioneLogica_RC(r, c).str()), used,
                            vb::trimBlanks(s.TestoDescrizioneCella_RC(r, c).str()));
        }
    return out;
}

// The visible page as the grid shows it: each cell's picture and shown label, empty cells
// without a label left out.
QStringList gridCells(FormSheet& sheet)
{
    QStringList out;
    const int cells = core::sheetView().VisibleRows * core::SheetColumns;
    for (int i = 0; i < cells; ++i) {
        const QString picture = sheet.Casella(i).picture().name;
        const render::GridLabel& label = sheet.CasellaText(i);
        const QString caption = label.isVisible() ? label.caption() : QString();
        if (caption.isEmpty() && (picture.isEmpty() || picture.endsWith(QLatin1String("BLANK"))))
            continue;
        out << QStringLiteral("%1,%2 %3 %4").arg(i / core::SheetColumns).arg(i % core::SheetColumns).arg(picture, caption);
    }
    return out;
}

// The project tree's items, indented by depth.
QStringList treeItems()
{
    QStringList out;
    FormTreeView* tree = FormTreeView::instance();
    if (!tree)
        return out;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->TreeView1->topLevelItemCount(); ++i)
        walk(tree->TreeView1->topLevelItem(i), 0);
    return out;
}

// The variable window's rows: name | address | description.
QStringList variableRows(const FormNomiDescrizioni& form)
{
    QStringList out;
    const grid::FlexGrid& g = *form.GridVariabili;
    for (int r = 1; r < g.Rows(); ++r)
        out << g.TextMatrix(r, 0) + QStringLiteral(" | ") + g.TextMatrix(r, 1) + QStringLiteral(" | ") + g.TextMatrix(r, 2);
    return out;
}

// The variable window as the main toolbar's "Desc" shows it.
FormNomiDescrizioni* openVariables(MDIFormMain& main)
{
    main.ToolbarButton(QStringLiteral("Desc"))->trigger();
    QCoreApplication::processEvents();
    return FormNomiDescrizioni::instance();
}

// In the variable window, the name of the operand at address typed into its row: the arrows
// to the row, the name, Enter.
void nameOperand(FormNomiDescrizioni& form, const QString& address, const QString& name)
{
    grid::FlexGrid& g = *form.GridVariabili;
    if (keyboard() != form.TxtMobile)
        QTest::mouseClick(form.TxtMobile, Qt::LeftButton);
    ASSERT_EQ(keyboard(), form.TxtMobile) << "the variable window's editor has not the keyboard";
    int target = -1;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 1) == address)
            target = r;
    ASSERT_GT(target, 0) << "the variable window lists no " << str(address);
    for (int guard = 0; guard < 4 && g.Col() > 0; ++guard)
        press(Qt::Key_Left);
    ASSERT_EQ(g.Col(), 0) << "the arrows did not reach the name column";
    for (int guard = 0; guard < g.Rows() && g.Row() != target; ++guard)
        press(target > g.Row() ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(g.Row(), target);
    type(name);
    press(Qt::Key_Return);
}

// What step 2 compares: the sheet, the page on the screen, the names and the tree.
struct Seen {
    QStringList cells;
    QStringList page;
    QStringList names;
    QStringList tree;
};

Seen seen(MDIFormMain& main)
{
    Seen out;
    out.cells = sheetCells();
    FormSheet* sheet = FormSheet::instance();
    if (sheet) {
        sheet->WritePage();
        out.page = gridCells(*sheet);
    }
    if (FormNomiDescrizioni* vars = openVariables(main))
        out.names = variableRows(*vars);
    out.tree = treeItems();
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Step 1

void Scenario::stepDrawSheet()
{
    plcMemory = work(QStringLiteral("kr480.bin"));
    plc = startController(QStringLiteral("KR480x1"), plcMemory, 1);
    ASSERT_TRUE(plc->started());
    MDIFormMain& main = startLadrix();
    ASSERT_TRUE(MDIFormMain::IsLoaded());
    main.showNormal();
    main.resize(1280, 800);
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main)) << "the main window did not become active";

    {
        ModalWindows modal;
        modal.expect("FormNuovoPlc", chooseModel(QStringLiteral("KR480x1")));
        main.ToolbarButton(QStringLiteral("New"))->trigger();
        EXPECT_EQ(modal.unexpected(), QStringList()) << "windows nobody expected";
        EXPECT_EQ(modal.pending(), QStringList()) << "windows that did not open";
    }
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1")) << "New did not take the model";
    // The program areas come with the new project: the tree lists them, "(Main)" heads row 11.
    for (const QString& area : kAreaTree)
        EXPECT_TRUE(treeItems().contains(area)) << "the tree lists no area " << str(area) << ":\n" << lines(treeItems());
    ASSERT_EQ(core::sheet().IndiceBitMapCella_RC(kMainAreaRow, 0), core::SEPA) << "no area separator at row " << kMainAreaRow;
    EXPECT_EQ(vb::trimBlanks(core::sheet().TestoDescrizioneCella_RC(kMainAreaRow, 0).str()), QStringLiteral("(Main)"));
    ASSERT_NE(FormTreeView::instance(), nullptr);
    EXPECT_EQ(FormTreeView::instance()->RigaMain, kMainAreaRow);

    // A fresh installation has no port chosen: the user picks COM1 in the port dialog.
    if (core::settings().ComPortNumber != 1) {
        ModalWindows modal;
        modal.expect("frmProperties", [](QWidget& w) {
            auto& d = static_cast<frmProperties&>(w);
            d.cboPort->setCurrentIndex(0);
            ASSERT_EQ(d.cboPort->currentText(), QStringLiteral("Com1"));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        main.MenuItem(QStringLiteral("MenuCom"))->trigger();
        EXPECT_EQ(modal.unexpected(), QStringList()) << "windows nobody expected";
        EXPECT_EQ(modal.pending(), QStringList()) << "windows that did not open";
    }
    ASSERT_EQ(core::settings().ComPortNumber, 1) << "the port dialog did not set COM1";

    ASSERT_TRUE(FormSheet::IsLoaded());
    FormSheet& sheet = *FormSheet::instance();
    // The user clicks into the sheet; from there on the keys draw.
    sheet.SelezionaCasella_Click(0);
    ASSERT_NE(keyboard(), nullptr) << "the sheet did not take the keyboard";
    const auto cursorTo = [&](int row, int col) {
        const core::SheetView& v = core::sheetView();
        for (int guard = 0; guard < 40 && v.CurRow != row; ++guard)
            press(v.CurRow < row ? Qt::Key_Down : Qt::Key_Up);
        for (int guard = 0; guard < 40 && v.CurCol != col; ++guard)
            press(v.CurCol < col ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(v.CurRow, row) << "the arrows did not reach row " << row;
        ASSERT_EQ(v.CurCol, col) << "the arrows did not reach column " << col;
    };
    // F4 draws the wire on to the coil's column.
    const auto wireToTheCoil = [&] {
        for (int guard = 0; guard < 20 && core::sheetView().CurCol < core::LastSheetColumn; ++guard)
            press(Qt::Key_F4);
        ASSERT_EQ(core::sheetView().CurCol, core::LastSheetColumn) << "F4 did not reach the coil's column";
    };

    // Enter on a cell opens its dialog: the comment dialog on an empty cell, the contact or
    // coil dialog on an element.
    ModalWindows modal;
    const auto enterOn = [&](int row, int col, const char* dialog, ModalWindows::Answer answer) {
        cursorTo(row, col);
        modal.expect(dialog, std::move(answer));
        press(Qt::Key_Return);
    };

    // The comment row: a bookmark in column 0.
    enterOn(kCommentRow, 0, "FormDescrizione", [](QWidget& w) {
        auto& d = static_cast<FormDescrizione&>(w);
        ASSERT_EQ(keyboard(), d.Text1);
        type(QStringLiteral("Conveyor belt"));
        press(Qt::Key_Return);
    });

    // The rung: F2 on column 0 puts the rail, a contact and a wire; F4 wires a cell and the
    // even cell after it and steps on by one; F6 puts the coil.
    cursorTo(kRungRow, 0);
    press(Qt::Key_F2);
    enterOn(kRungRow, 1, "FormInserisciContatti", operandElement(QStringLiteral("I"), 1, QStringLiteral("start button")));
    cursorTo(kRungRow, 3);
    while (core::sheetView().CurCol < kSecondContactCol)
        press(Qt::Key_F4);
    press(Qt::Key_F2);
    enterOn(kRungRow, kSecondContactCol, "FormInserisciContatti", operandElement(QStringLiteral("I"), 2, QStringLiteral("guard closed")));
    wireToTheCoil();
    press(Qt::Key_F6);
    enterOn(kRungRow, core::LastSheetColumn, "FormInserisciBobine", operandElement(QStringLiteral("Q"), 1, QStringLiteral("belt motor")));

    // The parallel branch under I1: F2 on the row below, then F5 on the wire after I1 joins it.
    cursorTo(kBranchRow, 0);
    press(Qt::Key_F2);
    cursorTo(kRungRow, 2);
    press(Qt::Key_F5);
    enterOn(kBranchRow, 1, "FormInserisciContatti", operandElement(QStringLiteral("I"), 3, QStringLiteral("jog button")));

    // The comparison of a word with a constant driving Q2.
    cursorTo(kCompareRow, 0);
    press(Qt::Key_F2);
    enterOn(kCompareRow, 1, "FormInserisciContatti",
            comparison(QStringLiteral("VW"), 1, QStringLiteral(">"), 100, QStringLiteral("level high")));
    wireToTheCoil();
    press(Qt::Key_F6);
    enterOn(kCompareRow, core::LastSheetColumn, "FormInserisciBobine", operandElement(QStringLiteral("Q"), 2, QStringLiteral("level alarm")));

    EXPECT_EQ(modal.unexpected(), QStringList()) << "windows nobody expected";
    EXPECT_EQ(modal.pending(), QStringList()) << "windows that did not open";
    const QString wires = QStringLiteral(" WIRE").repeated(core::LastSheetColumn - kSecondContactCol - 1);
    const QStringList rows{testsupport::rowWords(kCommentRow), testsupport::rowWords(kRungRow), testsupport::rowWords(kBranchRow),
                           testsupport::rowWords(kCompareRow)};
    EXPECT_EQ(lines(rows), lines(QStringList{QString(),
                                 QStringLiteral("VCC NA:I1 NODO WIRE WIRE NA:I2") + wires + QStringLiteral(" BOB:Q1"),
                                 QStringLiteral("VCC NA:I3 CURVA1"),
                                 QStringLiteral("VCC IFF:IF") + QStringLiteral(" WIRE").repeated(core::LastSheetColumn - 2)
                                     + QStringLiteral(" BOB:Q2")}))
        << "the keys drew another sheet";
    const core::Sheet& s = core::sheet();
    EXPECT_EQ(vb::trimBlanks(s.TestoDescrizioneCella_RC(kCommentRow, 0).str()), QStringLiteral("Conveyor belt"));
    EXPECT_EQ(vb::trimBlanks(s.TestoParametriFunzioneLogica_RC(kCompareRow, 1).str()), QStringLiteral("( VW1>K100 )"));
    EXPECT_EQ(vb::trimBlanks(s.TestoDescrizioneCella_RC(kRungRow, 1).str()), QStringLiteral("start button"));
    EXPECT_EQ(vb::trimBlanks(s.TestoDescrizioneCella_RC(kCompareRow, core::LastSheetColumn).str()), QStringLiteral("level alarm"));
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_TRUE(treeItems().contains(QStringLiteral("      Conveyor belt"))) << "the tree lists no bookmark:\n" << lines(treeItems());
    QCoreApplication::processEvents();
    shot(1, sheet, QStringLiteral("sheet"));

    // The names typed into the variable window.
    FormNomiDescrizioni* vars = openVariables(main);
    ASSERT_NE(vars, nullptr) << "Desc did not show the variable window";
    nameOperand(*vars, QStringLiteral("I1"), QStringLiteral("Start"));
    nameOperand(*vars, QStringLiteral("Q1"), QStringLiteral("Motor"));
    EXPECT_EQ(lines(variableRows(*vars)), lines(QStringList{QStringLiteral("Start | I1 | "), QStringLiteral(" | I2 | "), QStringLiteral(" | I3 | "),
                                               QStringLiteral("Motor | Q1 | "), QStringLiteral(" | Q2 | "), QStringLiteral(" | VW1 | ")}))
        << "the variable window lists other operands or names";
    QCoreApplication::processEvents();
    shot(1, *vars, QStringLiteral("variables"));
}

// ---------------------------------------------------------------------------------------------
// Step 2

void Scenario::stepSaveAndReopen()
{
    ASSERT_TRUE(MDIFormMain::IsLoaded());
    MDIFormMain& main = *MDIFormMain::instance();
    projectFile = work(QStringLiteral("Plant.lxp"));

    // Save: the untitled project asks for its file.
    scripted->answerFile(projectFile);
    main.ToolbarButton(QStringLiteral("Save"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(projectFile)) << "Save wrote no " << str(projectFile);
    EXPECT_FALSE(core::project().SheetModified) << "saved, yet still modified";
    EXPECT_FALSE(core::project().ProjectUntitled);
    const Seen before = seen(main);
    ASSERT_FALSE(before.cells.isEmpty());

    // Closed: New leaves an empty sheet of the same model.
    {
        ModalWindows modal;
        modal.expect("FormNuovoPlc", chooseModel(QStringLiteral("KR480x1")));
        main.ToolbarButton(QStringLiteral("New"))->trigger();
        EXPECT_EQ(modal.unexpected(), QStringList()) << "windows nobody expected (a saved project asks nothing)";
        EXPECT_EQ(modal.pending(), QStringList()) << "windows that did not open";
    }
    const Seen closed = seen(main);
    EXPECT_EQ(lines(sheetCells(kCommentRow)), "") << "New left cells of the saved project";
    for (const QString& area : kAreaTree)
        EXPECT_TRUE(closed.tree.contains(area)) << "New lost the area " << str(area);
    EXPECT_FALSE(closed.names.join(QLatin1Char('\n')).contains(QStringLiteral("Motor"))) << "New left the saved names:\n" << lines(closed.names);
    EXPECT_NE(lines(closed.tree), lines(before.tree));

    // Opened again.
    scripted->answerFile(projectFile);
    main.ToolbarButton(QStringLiteral("Open"))->trigger();
    EXPECT_EQ(core::project().ProjectFile, projectFile) << "the main window does not show the opened project";
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    const Seen after = seen(main);
    EXPECT_EQ(lines(after.cells), lines(before.cells)) << "the sheet's cells differ after reopening";
    EXPECT_EQ(lines(after.page), lines(before.page)) << "the page shows other pictures or labels after reopening";
    EXPECT_EQ(lines(after.names), lines(before.names)) << "the variable window lists other names after reopening";
    EXPECT_EQ(lines(after.tree), lines(before.tree)) << "the project tree differs after reopening";
    EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("Plant"))) << str(main.windowTitle());
    EXPECT_EQ(scripted->unexpected().size(), 0u) << "a dialog nobody answered: " << str(scripted->unexpected().front().prompt);
    QCoreApplication::processEvents();
    shot(2, main, QStringLiteral("reopened"));
}

} // namespace e2e
