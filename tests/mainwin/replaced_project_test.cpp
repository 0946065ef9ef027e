// The project commands as the user gives them in the main window, and what they leave for the
// next click, key and question: a command cancelled after its save question, a block press still
// awaited when another project opens, Send and the export after a cell edit.
#include "fixture.h"

#include "core/block_files.h"
#include "core/build_inputs.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/windowinput.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPointer>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <map>

namespace mainwintest {
namespace {

using testsupport::putRow;
using testsupport::rowWords;
using Variabili_A::LangText;

class ReplacedProject : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        main->Timer1->stop(); // the auto-save ticks only when a case ticks it
        main->resize(1100, 900);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        sheet = &FormSheet::Load();
        input.emplace(*main);

        // A KR470A project with a rung on each of rows 12 to 14, saved as plant.lxp.
        answerModelDialog(QStringLiteral("KR470A"));
        main->MenuNew_Click();
        ASSERT_TRUE(core::project().PlcChosen);
        // From here on a modal window that opens is closed at once, as Escape would.
        forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
        putRow(12, QStringLiteral("VCC NA:I1 WIRE NC:I2 WIRE BOB:Q1"));
        putRow(13, QStringLiteral("VCC NA:I3 WIRE NA:I4"));
        putRow(14, QStringLiteral("VCC NC:I5 WIRE NA:I6"));
        scripted->answerFile(plant());
        main->MenuSaveFileAs_Click();
        ASSERT_FALSE(core::project().SheetModified);
        sheet->WritePage();
        settle();
        ASSERT_EQ(scripted->pendingAnswers(), 0);
    }

    QString plant() const { return dir.file(QStringLiteral("plant.lxp")); }
    static QString rungs() { return rowWords(12) + QLatin1Char('|') + rowWords(13) + QLatin1Char('|') + rowWords(14); }

    // Lets the queued input reach the windows.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // A click on the sheet's cell at sheet row r and column c, through the window system.
    void clickCell(int32_t row, int col)
    {
        const int32_t pageRow = row - sheet->firstRow();
        ASSERT_GE(pageRow, 0);
        ASSERT_LT(pageRow, core::sheetView().VisibleRows);
        const QPoint at = sheet->Grid->pixelRect(sheet->Casella(int16_t(pageRow * core::SheetColumns + col))).center();
        input->moveTo(*sheet->Grid, at);
        input->press();
        input->release();
        // Off the sheet, so that the next click on the same cell is not taken for a double click.
        input->moveTo(*main->ToolbarMDI, QPoint(main->ToolbarMDI->width() - 2, 2));
        settle();
    }
    void key(Qt::Key k)
    {
        input->key(k);
        settle();
    }
    void clickToolbar(const QString& key)
    {
        QAction* action = main->ToolbarButton(key);
        QWidget* button = main->ToolbarMDI->widgetForAction(action);
        ASSERT_NE(button, nullptr) << key.toStdString();
        input->click(*button);
        settle();
    }
    // File > Exit asks the save question; its Cancel keeps the program running.
    void exitAsksAndIsCancelled()
    {
        const size_t before = scripted->calls().size();
        scripted->answerMsgBox(dialogs::vbCancel);
        main->MenuItem(QStringLiteral("MenuEsci"))->trigger();
        ASSERT_EQ(scripted->calls().size(), before + 1) << "Exit ended without a question";
        EXPECT_EQ(scripted->calls().back().prompt, LangText(115));
        EXPECT_FALSE(endedWith.has_value());
    }
    // Opens plant.lxp again with File > Open project (the project is unmodified: no question).
    void openPlant()
    {
        scripted->answerFile(plant());
        main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
        ASSERT_EQ(scripted->pendingAnswers(), 0);
        ASSERT_EQ(core::project().ProjectFile, plant());
    }

    MDIFormMain* main = nullptr;
    FormSheet* sheet = nullptr;
    std::optional<testsupport::WindowInput> input;
};

// No at the save question and then Cancel: the edit is still unsaved, and Exit asks about it.
TEST_F(ReplacedProject, NoThenCancelKeepsTheEditsAskedForAtExit)
{
    struct Case {
        const char* what;
        const char* menu;
    };
    for (const Case& c : {Case{"open project", "MenuLoadFileLxp"}, Case{"New", "MenuNew"}}) {
        SCOPED_TRACE(c.what);
        clickCell(16, 0);
        key(Qt::Key_F2);
        ASSERT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));
        ASSERT_TRUE(core::project().SheetModified);

        scripted->answerMsgBox(dialogs::vbNo);
        if (QLatin1String(c.menu) != QLatin1String("MenuNew")) // New's model dialog is closed
            scripted->answerFile(std::nullopt);
        main->MenuItem(QString::fromLatin1(c.menu))->trigger();
        EXPECT_EQ(scripted->pendingAnswers(), 0);
        EXPECT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));

        exitAsksAndIsCancelled();
        EXPECT_TRUE(core::project().SheetModified);

        // Back to the saved project for the next case.
        scripted->answerMsgBox(dialogs::vbNo);
        openPlant();
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A block copy or cut waiting for its last row, or a block file waiting for its row, ends with
// the project it was started on: the first click on the next project only selects its cell.
TEST_F(ReplacedProject, ABlockPressAwaitedEndsWhenAnotherProjectOpens)
{
    const QString library = dir.file(QStringLiteral("rungs.lxl"));
    C_File::SaveBlockLxl(library, 12, 14);
    const QString saved = rungs();
    struct Case {
        const char* what;
        std::function<void()> arm;
    };
    const Case cases[] = {
        {"block cut, F9", [&] {
             clickCell(12, 0);
             key(Qt::Key_F9);
         }},
        {"block copy, F10", [&] {
             clickCell(12, 0);
             key(Qt::Key_F10);
         }},
        {"block file",
         [&] {
             scripted->answerFile(library);
             main->MenuItem(QStringLiteral("menuimporta"))->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arm();
        const core::SheetView& v = core::sheetView();
        ASSERT_TRUE(v.BlockCutPending || v.BlockCopyPending || v.InsertFilePending);
        ASSERT_EQ(sheet->MousePointer, 14);

        openPlant();
        EXPECT_FALSE(v.BlockCutPending || v.BlockCopyPending || v.InsertFilePending);
        EXPECT_EQ(sheet->MousePointer, 0) << "the pointer still asks for a row";

        clickCell(14, 0);
        EXPECT_EQ(rungs(), saved);
        EXPECT_FALSE(core::project().SheetModified);
        EXPECT_FALSE(v.BlockClipValid) << "the click took a block";
        EXPECT_EQ(core::sheetView().SelRow, 14);
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// After a compile, a cell cut, a cell paste or an Undo changes the program: Send and the export
// ask for a compile (text 311) and nothing goes to the line or into a file.
TEST_F(ReplacedProject, SendAndExportAskForACompileAfterACellEdit)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"cell cut", [&] {
             clickCell(12, 3);
             key(Qt::Key_F9);
         }},
        {"cell paste", [&] {
             clickCell(16, 1);
             key(Qt::Key_F11);
         }},
        {"Undo", [&] { clickToolbar(QStringLiteral("Undo")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As a compile that succeeded leaves it.
        core::project().BuildState = core::Built;
        core::recordBuild(core::currentBuildInputs());
        const QString before = rowWords(12) + QLatin1Char('|') + rowWords(16);
        c.edit();
        ASSERT_NE(rowWords(12) + QLatin1Char('|') + rowWords(16), before) << "the edit changed nothing";

        const size_t calls = scripted->calls().size();
        scripted->answerMsgBox(dialogs::vbOK);
        main->MenuItem(QStringLiteral("MenuInvia"))->trigger();
        scripted->answerMsgBox(dialogs::vbOK);
        main->MenuItem(QStringLiteral("MenuEsportaFileLXBIN"))->trigger();
        ASSERT_EQ(scripted->calls().size(), calls + 2);
        EXPECT_EQ(scripted->calls()[calls].prompt, LangText(311));
        EXPECT_EQ(scripted->calls()[calls + 1].prompt, LangText(311));
        EXPECT_EQ(link.detections, 0) << "Send went to the line";
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The auto-save keeps a backup until there is something new to keep: opening a project, even one
// the reader marks modified because it was read in part, replaces no backup; an edit is backed
// up at the next interval, and recovering that backup brings the edit back.
TEST_F(ReplacedProject, TheAutoSaveReplacesABackupOnlyWithAnEdit)
{
    core::settings().AutoSaveSeconds = 3;
    const auto intervals = [this](int n) {
        for (int i = 0; i < 3 * n; ++i)
            main->Timer1_Timer();
    };
    const QByteArray kept = "a backup holding edits a crash kept from the project file";
    dir.write(QStringLiteral("plant.bkp_lxp"), kept);
    openPlant();
    intervals(2);
    EXPECT_EQ(dir.read(QStringLiteral("plant.bkp_lxp")), kept);

    const QByteArray whole = dir.read(QStringLiteral("plant.lxp"));
    dir.write(QStringLiteral("cut.lxp"), whole.left(whole.size() - 3));
    dir.write(QStringLiteral("cut.bkp_lxp"), kept);
    scripted->answerFile(dir.file(QStringLiteral("cut.lxp")));
    scripted->answerMsgBox(dialogs::vbOK); // the file was read in part
    main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
    ASSERT_EQ(scripted->pendingAnswers(), 0);
    ASSERT_TRUE(core::project().SheetModified) << "the reader no longer marks a file read in part";
    intervals(2);
    EXPECT_EQ(dir.read(QStringLiteral("cut.bkp_lxp")), kept);

    clickCell(16, 0);
    key(Qt::Key_F2);
    ASSERT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));
    intervals(1);
    EXPECT_NE(dir.read(QStringLiteral("cut.bkp_lxp")), kept);
    scripted->answerMsgBox(dialogs::vbYes); // the changes go: the backup holds them
    scripted->answerFile(dir.file(QStringLiteral("cut.bkp_lxp")));
    main->MenuItem(QStringLiteral("MenuBackup"))->trigger();
    EXPECT_EQ(scripted->pendingAnswers(), 0);
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("cut_bkp.lxp")));
    EXPECT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The operands of the contacts and coils a saved project file holds, by sheet row, read from the
// file's own records.
std::map<int, QStringList> savedOperands(const QByteArray& file)
{
    std::map<int, QStringList> rows;
    qsizetype at = 13; // the magic
    const auto le16 = [&](qsizetype i) { return int16_t(uint8_t(file[i]) | (uint8_t(file[i + 1]) << 8)); };
    while (at + 7 <= file.size() && file[at] == '#') {
        const int type = le16(at + 1);
        const qsizetype length = qsizetype(uint8_t(file[at + 3])) | qsizetype(uint8_t(file[at + 4])) << 8
            | qsizetype(uint8_t(file[at + 5])) << 16 | qsizetype(uint8_t(file[at + 6])) << 24;
        const qsizetype data = at + 7;
        if (type == 0 && data + 186 <= file.size()) {
            const int kind = le16(data + 4);
            if (kind == core::NA || kind == core::BOB)
                rows[le16(data)] << QString::fromLatin1(file.mid(data + 6, 16)).trimmed();
        }
        at = data + length;
    }
    return rows;
}

void emptyRow(int row)
{
    putRow(row, QStringLiteral("_ ").repeated(core::SheetColumns));
}

// Rungs k = 1..40 of contact Ik and coil Qk, one a row from firstRow on, the rows of the rungs
// left out empty.
void putRungs(int firstRow, std::initializer_list<int> left)
{
    for (int k = 1, row = firstRow; k <= 40; ++k, ++row) {
        if (std::find(left.begin(), left.end(), k) != left.end()) {
            emptyRow(row);
            continue;
        }
        putRow(row, QStringLiteral("VCC NA:I%1 ").arg(k) + QStringLiteral("WIRE ").repeated(15) + QStringLiteral("BOB:Q%1").arg(k));
    }
}

// An undo never writes a snapshot back over rows that F7 or F8 moved since it was taken: the
// move drops the snapshots (Undo greyed), and the saved file holds every rung once, where the
// cut and the move left it. Before, the page snapshot came back at its old rows, below the page
// as well, and the file held a rung twice, or lost one.
TEST_F(ReplacedProject, UndoNeverWritesOverRowsMovedSinceItsSnapshot)
{
    struct Case {
        const char* what;
        int emptyRung;  // the rung left out of the sheet (0: none)
        int movedAt;    // the sheet row of the key
        Qt::Key key;
        int shift;      // rows from the moved one on go down (1) or up (-1)
    };
    for (const Case& c : {Case{"F7", 0, 14, Qt::Key_F7, 1}, Case{"F8 into the empty row", 3, 15, Qt::Key_F8, -1}}) {
        SCOPED_TRACE(c.what);
        putRungs(12, {c.emptyRung});
        sheet->PageScrol->setValue(12);
        sheet->WritePage();
        settle();
        ASSERT_LT(core::sheetView().VisibleRows, 40) << "every rung on the page";
        QAction* undo = main->ToolbarButton(QStringLiteral("Undo"));

        clickCell(17, 1); // the contact of I6
        key(Qt::Key_F9);
        ASSERT_TRUE(rowWords(17).startsWith(QStringLiteral("VCC _ WIRE")));
        ASSERT_TRUE(undo->isEnabled());
        clickCell(c.movedAt, 1);
        key(c.key);
        ASSERT_TRUE(rowWords(c.movedAt + (c.shift > 0 ? 1 : -1)).contains(QStringLiteral("BOB:")));
        EXPECT_FALSE(undo->isEnabled()) << "a snapshot of rows that moved can still be restored";
        clickToolbar(QStringLiteral("Undo"));
        clickToolbar(QStringLiteral("Save"));
        ASSERT_FALSE(core::project().SheetModified);

        // Where each rung is now: its row moved with the block from the key's row on.
        std::map<int, QStringList> expected;
        for (int k = 1; k <= 40; ++k) {
            if (k == c.emptyRung)
                continue;
            int row = 11 + k;
            if (row >= c.movedAt)
                row += c.shift;
            expected[row] = k == 6 ? QStringList{QStringLiteral("Q6")}
                                   : QStringList{QStringLiteral("I%1").arg(k), QStringLiteral("Q%1").arg(k)};
        }
        std::map<int, QStringList> saved = savedOperands(dir.read(QStringLiteral("plant.lxp")));
        for (auto it = saved.begin(); it != saved.end();)
            it = it->first < 12 ? saved.erase(it) : std::next(it); // the template's rows
        for (const auto& [row, operands] : expected)
            EXPECT_EQ(saved[row], operands) << "row " << row;
        for (const auto& [row, operands] : saved)
            EXPECT_EQ(expected.count(row), 1u) << "row " << row << " holds " << operands.join(QLatin1Char(' ')).toStdString();

        for (int row = 12; row < 60; ++row)
            emptyRow(row);
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// Undo after a Save gives back what the file does not hold: the project is modified, and Exit
// asks before it is lost.
TEST_F(ReplacedProject, AnUndoAfterASaveIsAskedForAtExit)
{
    const QString saved = rungs();
    clickCell(12, 1);
    key(Qt::Key_F9);
    clickToolbar(QStringLiteral("Save"));
    ASSERT_FALSE(core::project().SheetModified);
    clickToolbar(QStringLiteral("Undo"));
    ASSERT_EQ(rungs(), saved);
    EXPECT_TRUE(core::project().SheetModified);

    exitAsksAndIsCancelled();
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// An open leaves the model dialog loaded, hidden, for a second after it has applied the
// project's model. New in that second shows a dialog of its own, which stays until the user has
// chosen however long the choice takes (a slow user, or a busy computer that runs the events
// late).
TEST_F(ReplacedProject, TheModelDialogOfANewRightAfterAnOpenStaysUntilTheChoice)
{
    openPlant();
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    bool stayed = false;
    forms::setModalHookForTests([&](QWidget& d) {
        const QPointer<FormNuovoPlc> dialog = qobject_cast<FormNuovoPlc*>(&d);
        ASSERT_TRUE(dialog);
        dialog->show();
        // The user chooses after the open's second is up, the events of that time all run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sinceOpen.elapsed() > 1500; }, 10000));
        QCoreApplication::processEvents();
        stayed = dialog && dialog->isVisible();
        ASSERT_TRUE(stayed) << "the model dialog closed itself while the user chose";
        dialog->ComboTipoPlc->setCurrentIndex(dialog->ComboTipoPlc->findText(QStringLiteral("KR310")));
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    });
    main->MenuItem(QStringLiteral("MenuNew"))->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR310"));
    EXPECT_FALSE(FormNuovoPlc::instance() && FormNuovoPlc::instance()->isVisible()) << "the dialog is still shown";
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// An open in the second a New's hidden model dialog is still loaded applies the opened
// project's model, not the one the New chose.
TEST_F(ReplacedProject, AnOpenRightAfterANewAppliesTheOpenedProjectsModel)
{
    answerModelDialog(QStringLiteral("KR310"));
    main->MenuItem(QStringLiteral("MenuNew"))->trigger();
    ASSERT_EQ(core::model().PlcDescription, QStringLiteral("KR310"));
    openPlant();
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
    EXPECT_EQ(core::model().PlcDescription, QStringLiteral("KR470A-x0"));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

} // namespace
} // namespace mainwintest
