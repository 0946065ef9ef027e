// The project commands as the user gives them in the main window, and what they leave for the
// next click, key and question: a command cancelled after its save question, a block press still
// awaited when another project opens, Send and the export after a cell edit.
#include "fixture.h"

#include "core/block_files.h"
#include "core/build_inputs.h"
#include "platform/dialogs/qtdialogs.h"
#include "tests/support/clipping.h"
#include "tests/support/heldclock.h"
#include "tests/support/pageshots.h"
#include "tests/support/realboxes.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/sizelimit.h"
#include "tests/support/unreadable.h"
#include "tests/support/windowinput.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QApplication>
#include <QMessageBox>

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

    // The file's modification time moved seconds into the past (ahead for a negative number).
    void ageFile(const QString& name, int seconds)
    {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
    }
    // Each box shown by the real dialogs as the user sees it, grabbed to <name>_<language>.png:
    // its first line as asked, and every text fits.
    static void expectBoxesFit(std::initializer_list<std::pair<dialogs::ScriptedDialogs::Call, const char*>> boxes, const char* language)
    {
        std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::make_unique<dialogs::QtDialogs>());
        for (const auto& [box, name] : boxes) {
            const std::string file = std::string(name) + "_" + language + ".png";
            const testsupport::ShownBox shown = testsupport::answerMessageBoxOf(
                [&box = box] { dialogs::current().MsgBox(box.prompt, box.buttons, box.title); }, testsupport::screenshotPath(file.c_str()));
            EXPECT_TRUE(shown.text.startsWith(box.prompt.section(QLatin1Char('\r'), 0, 0))) << shown.text.toStdString();
            EXPECT_EQ(shown.clipped, "") << file;
        }
        dialogs::exchange(std::move(kept));
    }
    // The window of the running program, shown and taking input.
    void takeWindow()
    {
        main = MDIFormMain::instance();
        ASSERT_NE(main, nullptr);
        main->Timer1->stop(); // the case ticks the clock
        main->resize(1100, 900);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        sheet = &FormSheet::Load();
        sheet->WritePage();
        input.reset();
        input.emplace(*main);
        settle();
    }
    // The program started again with this command line, every question at its start answered.
    void startAgain(const QStringList& commandLine, std::initializer_list<int> answers)
    {
        newProcess();
        A_Main::SetCommandLine(commandLine);
        for (const int answer : answers)
            boxes().answerMsgBox(answer);
        startUp();
        ASSERT_TRUE(MDIFormMain::IsLoaded());
        forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
        takeWindow();
        ASSERT_EQ(boxes().pendingAnswers(), 0) << "fewer questions at the start than answers";
    }
    // The boxes of the run started again.
    dialogs::ScriptedDialogs& boxes() { return **nextRun; }
    // A contact put at the start of each row by a click on its first cell and F2.
    void addContacts(std::initializer_list<int32_t> rows)
    {
        for (int32_t row : rows) {
            ASSERT_NO_FATAL_FAILURE(clickCell(row, 0));
            key(Qt::Key_F2);
            ASSERT_EQ(rowWords(row), QStringLiteral("VCC NA:? WIRE")) << row;
        }
    }
    // Ticks of the one-second clock until the file changes (its bytes differ from before, or it
    // appears): their number, 0 when it did not within limit.
    int ticksUntilChanged(const QString& name, int limit)
    {
        const bool existed = QFileInfo::exists(dir.file(name));
        const QByteArray before = existed ? dir.read(name) : QByteArray();
        for (int n = 1; n <= limit; ++n) {
            main->Timer1_Timer();
            if (QFileInfo::exists(dir.file(name)) && (!existed || dir.read(name) != before))
                return n;
        }
        return 0;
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
        ASSERT_NO_FATAL_FAILURE(clickCell(16, 0));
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
        ASSERT_NO_FATAL_FAILURE(openPlant());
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
             ASSERT_NO_FATAL_FAILURE(clickCell(12, 0));
             key(Qt::Key_F9);
         }},
        {"block copy, F10", [&] {
             ASSERT_NO_FATAL_FAILURE(clickCell(12, 0));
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

        ASSERT_NO_FATAL_FAILURE(openPlant());
        EXPECT_FALSE(v.BlockCutPending || v.BlockCopyPending || v.InsertFilePending);
        EXPECT_EQ(sheet->MousePointer, 0) << "the pointer still asks for a row";

        ASSERT_NO_FATAL_FAILURE(clickCell(14, 0));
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
             ASSERT_NO_FATAL_FAILURE(clickCell(12, 3));
             key(Qt::Key_F9);
         }},
        {"cell paste", [&] {
             ASSERT_NO_FATAL_FAILURE(clickCell(16, 1));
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

// The auto-save writes a backup only when there is something new to keep: opening a project,
// even one the reader marks modified because it was read in part, writes none; an edit is backed
// up at the next interval, and recovering that backup brings the edit back. A backup that
// differs from its project is offered at the open whatever the files' dates: one older than its
// project is asked about too, and No keeps it aside byte for byte.
TEST_F(ReplacedProject, TheAutoSaveReplacesABackupOnlyWithAnEdit)
{
    core::settings().AutoSaveSeconds = 3;
    const auto intervals = [this](int n) {
        for (int i = 0; i < 3 * n; ++i)
            main->Timer1_Timer();
    };
    const auto keptAside = [this](const QString& stem) {
        return QDir(dir.path()).entryList({stem + QStringLiteral(" *.bkp_lxp")}, QDir::Files);
    };
    const QByteArray kept = "a backup older than its project";
    dir.write(QStringLiteral("plant.bkp_lxp"), kept);
    ageFile(QStringLiteral("plant.bkp_lxp"), 3600);
    scripted->answerMsgBox(dialogs::vbNo);
    ASSERT_NO_FATAL_FAILURE(openPlant());
    EXPECT_TRUE(scripted->calls().back().prompt.startsWith(LangText(960).section(QLatin1Char(' '), 0, 2)));
    intervals(2);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("plant.bkp_lxp"))));
    ASSERT_EQ(keptAside(QStringLiteral("plant")).size(), 1);
    EXPECT_EQ(dir.read(keptAside(QStringLiteral("plant")).front()), kept);

    const QByteArray whole = dir.read(QStringLiteral("plant.lxp"));
    dir.write(QStringLiteral("cut.lxp"), whole.left(whole.size() - 3));
    dir.write(QStringLiteral("cut.bkp_lxp"), kept);
    ageFile(QStringLiteral("cut.bkp_lxp"), 3600);
    scripted->answerFile(dir.file(QStringLiteral("cut.lxp")));
    scripted->answerMsgBox(dialogs::vbOK); // the file was read in part
    scripted->answerMsgBox(dialogs::vbNo); // its backup differs
    main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
    ASSERT_EQ(scripted->pendingAnswers(), 0);
    ASSERT_TRUE(core::project().SheetModified) << "the reader no longer marks a file read in part";
    intervals(2);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("cut.bkp_lxp"))));

    ASSERT_NO_FATAL_FAILURE(clickCell(16, 0));
    key(Qt::Key_F2);
    ASSERT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));
    intervals(1);
    ASSERT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("cut.bkp_lxp"))));
    ASSERT_EQ(keptAside(QStringLiteral("cut")).size(), 1);
    EXPECT_EQ(dir.read(keptAside(QStringLiteral("cut")).front()), kept);
    scripted->answerMsgBox(dialogs::vbYes); // the changes go: the backup holds them
    scripted->answerFile(dir.file(QStringLiteral("cut.bkp_lxp")));
    main->MenuItem(QStringLiteral("MenuBackup"))->trigger();
    EXPECT_EQ(scripted->pendingAnswers(), 0);
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("cut_bkp.lxp")));
    EXPECT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// An ordinary session: an edit backed up, another, then Save. The save brings the session's own
// backup in line with the file, so the next open has nothing to ask about.
TEST_F(ReplacedProject, ASavedSessionLeavesNothingToOfferAtTheNextOpen)
{
    core::settings().AutoSaveSeconds = 3;
    ASSERT_NO_FATAL_FAILURE(openPlant());
    ASSERT_NO_FATAL_FAILURE(addContacts({16}));
    for (int i = 0; i < 3; ++i)
        main->Timer1_Timer();
    ASSERT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("plant.bkp_lxp"))));
    ASSERT_NO_FATAL_FAILURE(addContacts({17}));
    clickToolbar(QStringLiteral("Save"));
    ASSERT_FALSE(core::project().SheetModified);
    EXPECT_EQ(dir.read(QStringLiteral("plant.bkp_lxp")), dir.read(QStringLiteral("plant.lxp")));
    const size_t calls = scripted->calls().size();
    ASSERT_NO_FATAL_FAILURE(openPlant());
    EXPECT_EQ(scripted->calls().size(), calls + 1) << "the open dialog only";
    EXPECT_EQ(rowWords(17), QStringLiteral("VCC NA:? WIRE"));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// Yes at the open's question, and the backup cannot be read as a project: the plant stays open,
// and its first auto-save sets the backup aside byte for byte before it writes its own.
TEST_F(ReplacedProject, ABackupThatCannotBeRecoveredIsSetAsideByTheAutoSave)
{
    core::settings().AutoSaveSeconds = 3;
    const QByteArray damaged = "not a project, and yet a user's bytes";
    dir.write(QStringLiteral("plant.bkp_lxp"), damaged);
    scripted->answerMsgBox(dialogs::vbYes);
    scripted->answerMsgBox(dialogs::vbOK); // it could not be opened
    ASSERT_NO_FATAL_FAILURE(openPlant());
    ASSERT_EQ(scripted->calls().back().prompt.left(20), LangText(901).left(20));
    ASSERT_NO_FATAL_FAILURE(addContacts({16}));
    for (int i = 0; i < 3; ++i)
        main->Timer1_Timer();
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("plant *.bkp_lxp")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(dir.read(aside.front()), damaged);
    EXPECT_NE(dir.read(QStringLiteral("plant.bkp_lxp")), damaged);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The data of the first record of a type in a saved project file, read from the file's own
// records; "(none)" when it has none.
QByteArray savedRecord(const QByteArray& file, int wanted)
{
    qsizetype at = 13; // the magic
    while (at + 7 <= file.size() && file[at] == '#') {
        const int type = int16_t(uint8_t(file[at + 1]) | (uint8_t(file[at + 2]) << 8));
        const qsizetype length = qsizetype(uint8_t(file[at + 3])) | qsizetype(uint8_t(file[at + 4])) << 8
            | qsizetype(uint8_t(file[at + 5])) << 16 | qsizetype(uint8_t(file[at + 6])) << 24;
        if (type == wanted)
            return file.mid(at + 7, length);
        at += 7 + length;
    }
    return QByteArray("(none)");
}

// A panel's message table stays in the panel's folder through a change to a controller that has
// none, and is the project's again when the type goes back: in the folder and in the saved
// project, never the template's.
TEST_F(ReplacedProject, APanelsMessagesComeBackWithItsType)
{
    answerModelDialog(QStringLiteral("MT560"));
    main->MenuItem(QStringLiteral("MenuNew"))->trigger();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    const QString messages = QStringLiteral("Vostek/MT560/messaggi.s20");
    const QByteArray own = "; messaggi dell'impianto\r\nAllarme1:\tDC.B\t'Pompa ferma'\r\n";
    ASSERT_NE(dir.read(messages), own);
    dir.write(messages, own); // as the user's editor left it
    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
    scripted->answerFile(dir.file(QStringLiteral("panel.lxp")));
    main->MenuItem(QStringLiteral("MenuSaveFileAs"))->trigger();
    ASSERT_EQ(savedRecord(dir.read(QStringLiteral("panel.lxp")), 9), own);

    answerModelDialog(QStringLiteral("KR480x1"));
    scripted->answerMsgBox(dialogs::vbOK); // the file stays behind
    main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    ASSERT_EQ(scripted->pendingAnswers(), 0);
    EXPECT_TRUE(scripted->calls().back().prompt.startsWith(LangText(919)));
    EXPECT_TRUE(scripted->calls().back().prompt.endsWith(QStringLiteral("messaggi.s20")));
    EXPECT_EQ(dir.read(messages), own);

    answerModelDialog(QStringLiteral("MT560"));
    const size_t calls = scripted->calls().size();
    main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    EXPECT_EQ(scripted->calls().size(), calls);
    EXPECT_EQ(dir.read(messages), own) << "the template took the place of the user's messages";
    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
    clickToolbar(QStringLiteral("Save"));
    ASSERT_FALSE(core::project().SheetModified);
    EXPECT_EQ(savedRecord(dir.read(QStringLiteral("panel.lxp")), 9), own);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// Another run (another installation on a shared folder) saved the project file after this run
// opened it: Save asks before it replaces that file, naming it; No keeps it byte for byte and the
// project modified.
TEST_F(ReplacedProject, ASaveOverAProjectFileChangedOnDiskAsksFirst)
{
    QByteArray othersSave = dir.read(QStringLiteral("plant.lxp"));
    othersSave.append("; saved by another run");
    dir.write(QStringLiteral("plant.lxp"), othersSave);
    ASSERT_NO_FATAL_FAILURE(addContacts({16}));
    scripted->answerMsgBox(dialogs::vbNo);
    const size_t calls = scripted->calls().size();
    clickToolbar(QStringLiteral("Save"));
    ASSERT_EQ(scripted->pendingAnswers(), 0) << "saved without a question";
    ASSERT_EQ(scripted->calls().size(), calls + 1);
    EXPECT_EQ(scripted->calls().back().prompt, LangText(947) + QStringLiteral("\r\n") + plant());
    EXPECT_EQ(dir.read(QStringLiteral("plant.lxp")), othersSave);
    EXPECT_TRUE(core::project().SheetModified);

    scripted->answerMsgBox(dialogs::vbYes);
    clickToolbar(QStringLiteral("Save"));
    ASSERT_EQ(scripted->pendingAnswers(), 0);
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_NE(dir.read(QStringLiteral("plant.lxp")), othersSave);

    // The file is this run's again: the next Save asks nothing.
    ASSERT_NO_FATAL_FAILURE(addContacts({17}));
    const size_t asked = scripted->calls().size();
    clickToolbar(QStringLiteral("Save"));
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_EQ(scripted->calls().size(), asked);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The boxes of a project file changed on disk, a model file found in the new model's folder and a
// save past the file-size limit, as the program shows them in Italian: every text fits.
TEST_F(ReplacedProject, TheBoxesOfFilesChangedElsewhereFitInItalian)
{
    ASSERT_EQ(core::settings().LanguageIndex, 0) << "Italian";
    dir.write(QStringLiteral("plant.lxp"), dir.read(QStringLiteral("plant.lxp")) + "; saved by another run");
    ASSERT_NO_FATAL_FAILURE(addContacts({16}));
    scripted->answerMsgBox(dialogs::vbNo);
    clickToolbar(QStringLiteral("Save"));
    ASSERT_EQ(scripted->pendingAnswers(), 0);
    const dialogs::ScriptedDialogs::Call changed = scripted->calls().back();

    dir.write(QStringLiteral("Vostek/MT560/messaggi.s20"), "; i messaggi di un altro progetto\r\n");
    answerModelDialog(QStringLiteral("MT560"));
    scripted->answerMsgBox(dialogs::vbYes);
    main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
    ASSERT_EQ(scripted->pendingAnswers(), 0);
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    const dialogs::ScriptedDialogs::Call found = scripted->calls().back();
    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });

    const QString tooLarge = ModuloFS::WriteFailureText(plant(), vb::Error(vb::ErrFileTooLarge, QStringLiteral("test")));
    ASSERT_EQ(tooLarge, LangText(946).arg(plant()));

    std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::make_unique<dialogs::QtDialogs>());
    const std::pair<dialogs::ScriptedDialogs::Call, const char*> boxes[] = {
        {changed, "project_changed_on_disk_ita.png"},
        {found, "model_file_found_ita.png"},
        {{QStringLiteral("MsgBox"), tooLarge, QString(), dialogs::vbOKOnly | dialogs::vbExclamation}, "file_too_large_ita.png"},
    };
    for (const auto& [box, file] : boxes) {
        SCOPED_TRACE(file);
        const testsupport::ShownBox shown = testsupport::answerMessageBoxOf(
            [&box = box] { dialogs::current().MsgBox(box.prompt, box.buttons, box.title); }, testsupport::screenshotPath(file));
        EXPECT_TRUE(shown.text.startsWith(box.prompt.section(QLatin1Char('\r'), 0, 0))) << shown.text.toStdString();
        EXPECT_EQ(shown.clipped, "") << file;
    }
    dialogs::exchange(std::move(kept));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

struct ReturnCase {
    const char* name;
    bool restart; // the program ends and starts again on the project; else File > Apri
    int answer;   // at the question about the messages found in the panel's folder
};

void PrintTo(const ReturnCase& c, std::ostream* os)
{
    *os << c.name;
}

class PanelsReturn : public ReplacedProject, public ::testing::WithParamInterface<ReturnCase> {};

// The same round trip with a Save and a reopen between its halves: the run that goes back to the
// panel knows nothing of the file left behind, finds it in the panel's folder and asks. Yes (the
// default) keeps the user's messages; No starts from the template with the user's file set aside
// byte for byte, under the name the question gave.
TEST_P(PanelsReturn, TheMessagesLeftInThePanelsFolderAreAskedAboutAndKept)
{
    const ReturnCase c = GetParam();
    answerModelDialog(QStringLiteral("MT560"));
    main->MenuItem(QStringLiteral("MenuNew"))->trigger();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    const QString messages = QStringLiteral("Vostek/MT560/messaggi.s20");
    const QByteArray templateBytes = dir.read(messages);
    const QByteArray own = "; messaggi dell'impianto\r\nAllarme1:\tDC.B\t'Pompa ferma'\r\n";
    dir.write(messages, own);
    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
    scripted->answerFile(dir.file(QStringLiteral("panel.lxp")));
    main->MenuItem(QStringLiteral("MenuSaveFileAs"))->trigger();
    ASSERT_EQ(savedRecord(dir.read(QStringLiteral("panel.lxp")), 9), own);

    answerModelDialog(QStringLiteral("KR480x1"));
    scripted->answerMsgBox(dialogs::vbOK); // box 919: the file stays behind
    main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
    clickToolbar(QStringLiteral("Save"));
    ASSERT_FALSE(core::project().SheetModified);

    dialogs::ScriptedDialogs* asked = &*scripted;
    if (c.restart) {
        ASSERT_NO_FATAL_FAILURE(startAgain({dir.file(QStringLiteral("panel.lxp"))}, {}));
        asked = &boxes();
    } else {
        scripted->answerFile(dir.file(QStringLiteral("panel.lxp")));
        main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
    }
    ASSERT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("panel.lxp")));
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));

    answerModelDialog(QStringLiteral("MT560"));
    asked->answerMsgBox(c.answer);
    const size_t calls = asked->calls().size();
    main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    ASSERT_EQ(asked->pendingAnswers(), 0) << "no question about the messages found in the folder";
    ASSERT_EQ(asked->calls().size(), calls + 1);
    const QString question = asked->calls().back().prompt;
    const QString found = QDir::toNativeSeparators(dir.file(messages));
    EXPECT_TRUE(question.startsWith(LangText(948).arg(found))) << question.toStdString();
    const QStringList aside = QDir(dir.file(QStringLiteral("Vostek/MT560"))).entryList({QStringLiteral("messaggi *.s20")}, QDir::Files);
    if (c.answer == dialogs::vbNo) {
        EXPECT_EQ(dir.read(messages), templateBytes);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(dir.read(QStringLiteral("Vostek/MT560/") + aside.front()), own);
        EXPECT_TRUE(question.contains(QDir::toNativeSeparators(dir.file(QStringLiteral("Vostek/MT560/") + aside.front()))))
            << "the question says where the user's file goes: " << question.toStdString();
    } else {
        EXPECT_EQ(dir.read(messages), own) << "the template took the place of the user's messages";
        EXPECT_EQ(aside, QStringList());
    }
    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
    clickToolbar(QStringLiteral("Save"));
    ASSERT_FALSE(core::project().SheetModified);
    EXPECT_EQ(savedRecord(dir.read(QStringLiteral("panel.lxp")), 9), c.answer == dialogs::vbNo ? templateBytes : own);
    EXPECT_EQ(asked->unexpected().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelsReturn,
                         ::testing::Values(ReturnCase{"RestartYes", true, dialogs::vbYes}, ReturnCase{"OpenYes", false, dialogs::vbYes},
                                           ReturnCase{"RestartNo", true, dialogs::vbNo}),
                         [](const auto& info) { return std::string(info.param.name); });

const QString kPanelMessages = QStringLiteral("Vostek/MT560/messaggi.s20");
const QByteArray kOwnMessages = "; messaggi dell'impianto\r\nAllarme1:\tDC.B\t'Pompa ferma'\r\n";
const QByteArray kOthersMessages = "; messaggi di un'altra macchina\r\nAllarme1:\tDC.B\t'Nastro fermo'\r\n";

// The copies set aside beside the panel's message table that hold these bytes, by their paths.
QStringList panelCopiesHolding(const testsupport::TempDir& dir, const QByteArray& bytes)
{
    QStringList found;
    for (const QString& name : QDir(dir.file(QStringLiteral("Vostek/MT560"))).entryList({QStringLiteral("messaggi *.s20")}, QDir::Files))
        if (dir.read(QStringLiteral("Vostek/MT560/") + name) == bytes)
            found << dir.file(QStringLiteral("Vostek/MT560/") + name);
    return found;
}

class OwnMessages : public ReplacedProject {
protected:
    // File > New MT560, the message table as the user's editor left it, saved as name.
    void newPanelSavedAs(const QString& name, const QByteArray& messages)
    {
        answerModelDialog(QStringLiteral("MT560"));
        main->MenuItem(QStringLiteral("MenuNew"))->trigger();
        ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
        dir.write(kPanelMessages, messages);
        forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
        scripted->answerFile(dir.file(name));
        main->MenuItem(QStringLiteral("MenuSaveFileAs"))->trigger();
        ASSERT_EQ(savedRecord(dir.read(name), 9), messages);
    }
    // The open project changed to a controller without messages (box 919 answered), and saved.
    void changeToKR480AndSave()
    {
        answerModelDialog(QStringLiteral("KR480x1"));
        scripted->answerMsgBox(dialogs::vbOK);
        main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
        ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
        ASSERT_EQ(scripted->pendingAnswers(), 0);
        forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
        clickToolbar(QStringLiteral("Save"));
        ASSERT_FALSE(core::project().SheetModified);
    }
    // Two panel projects saved, other.lxp and panel.lxp, each with its own messages; panel.lxp
    // open, changed to a controller without messages and saved, its table left in the folder.
    void twoPanelsTheProjectOnKR480()
    {
        ASSERT_NO_FATAL_FAILURE(newPanelSavedAs(QStringLiteral("other.lxp"), kOthersMessages));
        ASSERT_NO_FATAL_FAILURE(newPanelSavedAs(QStringLiteral("panel.lxp"), kOwnMessages));
        ASSERT_NO_FATAL_FAILURE(changeToKR480AndSave());
    }
    // panel.lxp opened again (unsaved changes dropped) and back on the panel: the one question
    // asked there, answered with its default button.
    void panelBackOnMT560(QString& asked)
    {
        dialogs::ScriptedDialogs::Call call;
        ASSERT_NO_FATAL_FAILURE(panelBackOnMT560(call));
        asked = call.prompt;
    }
    void panelBackOnMT560(dialogs::ScriptedDialogs::Call& asked)
    {
        if (core::project().SheetModified)
            scripted->answerMsgBox(dialogs::vbNo);
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("panel.lxp")));
        answerModelDialog(QStringLiteral("MT560"));
        scripted->answerMsgBox(dialogs::vbYes);
        const size_t calls = scripted->calls().size();
        main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
        ASSERT_EQ(scripted->pendingAnswers(), 0);
        ASSERT_EQ(scripted->calls().size(), calls + 1);
        asked = scripted->calls().back();
    }
    void open(const QString& name)
    {
        scripted->answerFile(dir.file(name));
        main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
        ASSERT_EQ(scripted->pendingAnswers(), 0);
        ASSERT_EQ(core::project().ProjectFile, dir.file(name));
    }

    testsupport::HeldClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0))};
};

struct OwnCopyCase {
    const char* name;
    bool newInBetween; // File > New MT560 sets the messages aside; else another panel project's open
    bool restart;      // the program starts again on the project before its type goes back
};

void PrintTo(const OwnCopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class OwnMessagesReturn : public OwnMessages, public ::testing::WithParamInterface<OwnCopyCase> {};

// A panel project changed to a controller without messages leaves its table in the panel's
// folder, where another panel project's open or a New puts its own and sets the project's aside.
// Back on the panel, the project's own copy is offered first, by name and date, and the default
// (Yes) brings it back into the folder and the saved project; what the folder held is kept as
// the question says.
TEST_P(OwnMessagesReturn, ThePanelsOwnSetAsideMessagesAreOfferedFirstAndComeBack)
{
    const OwnCopyCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(twoPanelsTheProjectOnKR480());
    ASSERT_EQ(dir.read(kPanelMessages), kOwnMessages);

    const QDateTime setAside(QDate(2026, 12, 16), QTime(10, 20, 0));
    clock.hold(setAside);
    if (c.newInBetween) {
        answerModelDialog(QStringLiteral("MT560"));
        main->MenuItem(QStringLiteral("MenuNew"))->trigger();
        ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    } else {
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("other.lxp")));
        ASSERT_EQ(dir.read(kPanelMessages), kOthersMessages);
    }
    const QString ownCopy = dir.file(QStringLiteral("Vostek/MT560/messaggi 2026-12-16 10-20-00.s20"));
    ASSERT_EQ(panelCopiesHolding(dir, kOwnMessages), QStringList{ownCopy});
    const QByteArray heldBefore = dir.read(kPanelMessages);

    clock.hold(setAside.addSecs(60));
    dialogs::ScriptedDialogs* asked = &*scripted;
    if (c.restart) {
        ASSERT_NO_FATAL_FAILURE(startAgain({dir.file(QStringLiteral("panel.lxp"))}, {}));
        asked = &boxes();
    } else {
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("panel.lxp")));
    }
    ASSERT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("panel.lxp")));
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));

    answerModelDialog(QStringLiteral("MT560"));
    asked->answerMsgBox(dialogs::vbYes); // the default button
    const size_t calls = asked->calls().size();
    main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    ASSERT_EQ(asked->pendingAnswers(), 0) << "the project's own messages were not offered";
    ASSERT_EQ(asked->calls().size(), calls + 1);
    const QString question = asked->calls().back().prompt;
    EXPECT_TRUE(question.startsWith(LangText(951).arg(QDir::toNativeSeparators(dir.file(kPanelMessages)),
                                                      QLocale::system().toString(setAside, QLocale::ShortFormat),
                                                      QDir::toNativeSeparators(ownCopy))))
        << question.toStdString();
    if (c.newInBetween) {
        EXPECT_TRUE(question.contains(LangText(953))) << question.toStdString();
    } else {
        // The other project's table is kept, where the question said.
        const QStringList kept = panelCopiesHolding(dir, kOthersMessages);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(question.contains(LangText(952).arg(QDir::toNativeSeparators(kept.front())))) << question.toStdString();
    }
    EXPECT_EQ(dir.read(kPanelMessages), kOwnMessages) << "the project took " << heldBefore.toStdString();
    EXPECT_EQ(dir.read(ownCopy), kOwnMessages);

    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
    clickToolbar(QStringLiteral("Save"));
    ASSERT_FALSE(core::project().SheetModified);
    EXPECT_EQ(savedRecord(dir.read(QStringLiteral("panel.lxp")), 9), kOwnMessages);
    EXPECT_EQ(savedRecord(dir.read(QStringLiteral("other.lxp")), 9), kOthersMessages);
    EXPECT_EQ(asked->unexpected().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnMessagesReturn,
                         ::testing::Values(OwnCopyCase{"AnotherOpen", false, false}, OwnCopyCase{"New", true, false},
                                           OwnCopyCase{"AnotherOpenThenRestart", false, true},
                                           OwnCopyCase{"NewThenRestart", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The copy that keeps the folder's messages cannot be written (a file-size limit): the box names
// that copy and the model folder and says the project named was not opened; the open project,
// the folder's file and the project file stay as they were, and no copy is left.
TEST_F(OwnMessages, ACopyThatCannotBeWrittenIsNotReportedAsABrokenProject)
{
    ASSERT_NO_FATAL_FAILURE(newPanelSavedAs(QStringLiteral("other.lxp"), kOthersMessages));
    ASSERT_NO_FATAL_FAILURE(openPlant());
    // A panel project's table left in the folder, larger than the limit below.
    QByteArray left = "; messaggi dell'impianto\r\n";
    while (left.size() < 2 * 1024 * 1024)
        left += "Allarme:\tDC.B\t'Pompa ferma, controllare la valvola di ritorno'\r\n";
    dir.write(kPanelMessages, left);
    const QByteArray otherFile = dir.read(QStringLiteral("other.lxp"));
    clock.hold(QDateTime(QDate(2026, 12, 16), QTime(10, 20, 0)));

    const std::optional<QByteArray> outcome = testsupport::runUnderFileSizeLimit(1024 * 1024, [&] {
        scripted->answerFile(dir.file(QStringLiteral("other.lxp")));
        scripted->answerMsgBox(dialogs::vbOK);
        main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
        const QChar apart(0x1F);
        return (scripted->msgBoxPrompts().join(QLatin1Char('|')) + apart + core::project().ProjectFile + apart + core::settings().PlcType)
            .toUtf8();
    });
    ASSERT_TRUE(outcome.has_value());
    const QStringList told = QString::fromUtf8(*outcome).split(QChar(0x1F));
    ASSERT_EQ(told.size(), 3) << outcome->toStdString();
    const QString expected = LangText(981).arg(QStringLiteral("messaggi 2026-12-16 10-20-00.s20"),
                                               QDir::toNativeSeparators(dir.file(QStringLiteral("Vostek/MT560"))),
                                               dir.file(QStringLiteral("other.lxp")));
    EXPECT_EQ(told[0], expected);
    EXPECT_EQ(told[1], plant()) << "the open project";
    EXPECT_EQ(told[2], QStringLiteral("KR470A"));
    EXPECT_EQ(dir.read(kPanelMessages), left);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Vostek/MT560/messaggi 2026-12-16 10-20-00.s20"))));
    EXPECT_EQ(dir.read(QStringLiteral("other.lxp")), otherFile);
}

// The record of whose the set-aside copies are, damaged or not a file at all: another panel
// project still opens, its messages take the folder's place, and the project's are still set aside.
TEST_F(OwnMessages, ABadRecordOfCopiesStopsNoOpen)
{
    ASSERT_NO_FATAL_FAILURE(newPanelSavedAs(QStringLiteral("other.lxp"), kOthersMessages));
    ASSERT_NO_FATAL_FAILURE(newPanelSavedAs(QStringLiteral("panel.lxp"), kOwnMessages));
    const QString record = QStringLiteral("FileInc/CopieModelli.txt");
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "damaged");
        QFile::remove(dir.file(record));
        if (folder)
            ASSERT_TRUE(QDir().mkpath(dir.file(record)));
        else
            dir.write(record, QByteArray("C\tzz\t\t\n\0\xff\xfe" "F\t\t\nC\t", 14) + QByteArray(70000, 'x'));
        for (const QString& copy : panelCopiesHolding(dir, kOwnMessages))
            QFile::remove(copy);
        dir.write(kPanelMessages, kOwnMessages);
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("other.lxp")));
        EXPECT_EQ(dir.read(kPanelMessages), kOthersMessages);
        EXPECT_EQ(panelCopiesHolding(dir, kOwnMessages).size(), 1);
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("panel.lxp")));
        EXPECT_EQ(dir.read(kPanelMessages), kOwnMessages);
        QDir(dir.file(record)).removeRecursively();
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

const QByteArray kNewerOwnMessages = "; messaggi dell'impianto, rivisti\r\nAllarme1:\tDC.B\t'Pompa ferma'\r\nAllarme2:\tDC.B\t'Livello basso'\r\n";

// The record of whose the model folders' files are, as a line of it spells a file of the folder.
QString recordKey(const testsupport::TempDir& dir, const QString& name)
{
    return QFileInfo(dir.file(name)).absoluteFilePath();
}

// A record line: the copy of the panel's message table set aside at 10:00 from project.
QByteArray copyLine(const testsupport::TempDir& dir, const QString& copy, const QByteArray& bytes, const QString& project)
{
    return "C\t" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\t' + copy.toUtf8() + '\t'
        + recordKey(dir, kPanelMessages).toUtf8() + "\t2026-12-16T10:00:00\t" + recordKey(dir, project).toUtf8() + '\n';
}

struct NewerTableCase {
    const char* name;
    bool takeCopy; // Yes at the offer of the set-aside copy; else No, and the folder's file is taken
    bool restart;  // the program starts again on the project before its type goes back; else an open
};

void PrintTo(const NewerTableCase& c, std::ostream* os)
{
    *os << c.name;
}

class OwnMessagesNewer : public OwnMessages, public ::testing::WithParamInterface<NewerTableCase> {};

// Back on the panel, the project takes (or declines) its set-aside copy, its messages are edited
// and saved, and it goes to a controller without messages again. The folder holds the project's
// own newer table: the next return offers no older copy, and the default keeps the newer messages.
TEST_P(OwnMessagesNewer, TheNextReturnKeepsTheNewerMessages)
{
    const NewerTableCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(twoPanelsTheProjectOnKR480());
    clock.hold(QDateTime(QDate(2026, 12, 16), QTime(10, 20, 0)));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("other.lxp")));
    const QString ownCopy = QDir::toNativeSeparators(dir.file(QStringLiteral("Vostek/MT560/messaggi 2026-12-16 10-20-00.s20")));
    ASSERT_EQ(dir.read(QStringLiteral("Vostek/MT560/messaggi 2026-12-16 10-20-00.s20")), kOwnMessages);

    clock.hold(QDateTime(QDate(2026, 12, 16), QTime(10, 21, 0)));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("panel.lxp")));
    answerModelDialog(QStringLiteral("MT560"));
    scripted->answerMsgBox(c.takeCopy ? dialogs::vbYes : dialogs::vbNo);
    if (!c.takeCopy)
        scripted->answerMsgBox(dialogs::vbYes); // the folder's file is the project's now
    main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
    ASSERT_EQ(scripted->pendingAnswers(), 0);
    ASSERT_EQ(dir.read(kPanelMessages), c.takeCopy ? kOwnMessages : kOthersMessages);

    dir.write(kPanelMessages, kNewerOwnMessages); // as the message editor writes it
    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
    clickToolbar(QStringLiteral("Save"));
    ASSERT_EQ(savedRecord(dir.read(QStringLiteral("panel.lxp")), 9), kNewerOwnMessages);
    ASSERT_NO_FATAL_FAILURE(changeToKR480AndSave());

    clock.hold(QDateTime(QDate(2026, 12, 16), QTime(10, 22, 0)));
    dialogs::ScriptedDialogs* asked = &*scripted;
    if (c.restart) {
        ASSERT_NO_FATAL_FAILURE(startAgain({dir.file(QStringLiteral("panel.lxp"))}, {}));
        asked = &boxes();
    } else {
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("other.lxp")));
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("panel.lxp")));
        // The other project's open set the newer table aside; that copy is the one to offer.
        ASSERT_EQ(dir.read(kPanelMessages), kOthersMessages);
    }
    answerModelDialog(QStringLiteral("MT560"));
    asked->answerMsgBox(dialogs::vbYes); // the default button
    const size_t calls = asked->calls().size();
    main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    ASSERT_EQ(asked->pendingAnswers(), 0);
    for (size_t i = calls; i < asked->calls().size(); ++i)
        EXPECT_FALSE(asked->calls()[i].prompt.contains(ownCopy)) << "an older copy was offered: " << asked->calls()[i].prompt.toStdString();
    EXPECT_EQ(dir.read(kPanelMessages), kNewerOwnMessages);
    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
    clickToolbar(QStringLiteral("Save"));
    EXPECT_EQ(savedRecord(dir.read(QStringLiteral("panel.lxp")), 9), kNewerOwnMessages);
    EXPECT_EQ(asked->unexpected().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnMessagesNewer,
                         ::testing::Values(NewerTableCase{"CopyTakenBackThenRestart", true, true},
                                           NewerTableCase{"CopyDeclinedThenRestart", false, true},
                                           NewerTableCase{"CopyTakenBackThenAnotherOpen", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another panel project's open stops after it replaced the folder's messages and before it noted
// itself their owner, as a kill there would: the messages are nobody's, so the New that replaces
// them next sets them aside as nobody's, and the project's return offers its own table, not the
// other project's.
TEST_F(OwnMessages, AnOpenStoppedBeforeItsOwnerNoteLeavesNoWrongOwner)
{
    ASSERT_NO_FATAL_FAILURE(twoPanelsTheProjectOnKR480());
    clock.hold(QDateTime(QDate(2026, 12, 16), QTime(10, 20, 0)));
    ModuloFS::onModelFileOwnerNoteForTests([] { vb::raise(vb::ErrPathFileAccess, QStringLiteral("test"), QStringLiteral("stopped here")); });
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("other.lxp")));
    ModuloFS::onModelFileOwnerNoteForTests({});
    ASSERT_EQ(dir.read(kPanelMessages), kOthersMessages);

    clock.hold(QDateTime(QDate(2026, 12, 16), QTime(10, 21, 0)));
    answerModelDialog(QStringLiteral("MT560"));
    main->MenuItem(QStringLiteral("MenuNew"))->trigger();
    ASSERT_EQ(panelCopiesHolding(dir, kOthersMessages).size(), 1) << "the New set the other project's messages aside";

    clock.hold(QDateTime(QDate(2026, 12, 16), QTime(10, 22, 0)));
    QString asked;
    ASSERT_NO_FATAL_FAILURE(panelBackOnMT560(asked));
    EXPECT_TRUE(asked.contains(QDir::toNativeSeparators(dir.file(QStringLiteral("Vostek/MT560/messaggi 2026-12-16 10-20-00.s20")))))
        << asked.toStdString();
    EXPECT_EQ(dir.read(kPanelMessages), kOwnMessages) << "the project took another project's messages";
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A record line naming as the project's copy a file that is no set-aside copy beside the folder's
// file is ignored as a damaged line is: nothing offers it, and the folder keeps what it holds.
TEST_F(OwnMessages, ARecordLineNamingAFileElsewhereOffersNothing)
{
    ASSERT_NO_FATAL_FAILURE(twoPanelsTheProjectOnKR480());
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("other.lxp")));
    const QByteArray foreign = "; non e' una copia\r\nAllarme1:\tDC.B\t'Altro'\r\n";
    const QString elsewhere = QStringLiteral("elsewhere/messaggi 2026-12-16 10-00-00.s20");
    dir.write(elsewhere, foreign);
    dir.write(QStringLiteral("Vostek/MT560/messaggi copia.s20"), foreign);
    const QString folder = recordKey(dir, QStringLiteral("Vostek/MT560"));
    struct Line {
        const char* name;
        QString copy;
        QByteArray bytes;
    };
    std::vector<Line> lines = {
        {"a file in another folder", recordKey(dir, elsewhere), foreign},
        {"a relative path", QDir::current().relativeFilePath(recordKey(dir, elsewhere)), foreign},
        {"a path through the model folder", folder + QStringLiteral("/../../elsewhere/messaggi 2026-12-16 10-00-00.s20"), foreign},
        {"a name in the folder that is not dated", folder + QStringLiteral("/messaggi copia.s20"), foreign},
    };
    if (QFileInfo(QStringLiteral("/etc/passwd")).isReadable())
        lines.push_back({"a system file", QStringLiteral("/etc/passwd"), vb::readWholeFile(QStringLiteral("/etc/passwd"))});
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        ASSERT_TRUE(line.copy.contains(QStringLiteral("/etc/")) || QFileInfo(line.copy).isFile());
        dir.write(kPanelMessages, kOthersMessages);
        dir.write(QStringLiteral("FileInc/CopieModelli.txt"),
                  "F\t" + recordKey(dir, kPanelMessages).toUtf8() + '\t' + recordKey(dir, QStringLiteral("other.lxp")).toUtf8() + '\n'
                      + copyLine(dir, line.copy, line.bytes, QStringLiteral("panel.lxp")));
        QString asked;
        ASSERT_NO_FATAL_FAILURE(panelBackOnMT560(asked));
        EXPECT_FALSE(asked.contains(QDir::toNativeSeparators(line.copy))) << asked.toStdString();
        EXPECT_EQ(dir.read(kPanelMessages), kOthersMessages);
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A set-aside copy beside the folder's file that cannot be read (of the same size as the folder's
// file, and in the record) stops no open: it is dropped from the record as a missing one is, the
// project's messages are set aside and recorded, and its return offers them.
TEST_F(OwnMessages, AnUnreadableCopyStopsNoOpenAndNoRecord)
{
    ASSERT_NO_FATAL_FAILURE(twoPanelsTheProjectOnKR480());
    const QString unreadable = QStringLiteral("Vostek/MT560/messaggi 2026-12-16 10-00-00.s20");
    const QByteArray held(kOwnMessages.size(), 'z');
    dir.write(unreadable, held);
    const QString record = QStringLiteral("FileInc/CopieModelli.txt");
    dir.write(record, dir.read(record) + copyLine(dir, recordKey(dir, unreadable), held, QStringLiteral("other.lxp")));
    clock.hold(QDateTime(QDate(2026, 12, 16), QTime(10, 20, 0)));
    {
        const testsupport::Unreadable refused(dir.file(unreadable));
        ASSERT_FALSE(QFile(dir.file(unreadable)).open(QIODevice::ReadOnly)) << "the copy can be read";
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("other.lxp")));
    }
    EXPECT_EQ(dir.read(kPanelMessages), kOthersMessages);
    EXPECT_FALSE(dir.read(record).contains(recordKey(dir, unreadable).toUtf8())) << "the unreadable copy stayed in the record";

    QString asked;
    ASSERT_NO_FATAL_FAILURE(panelBackOnMT560(asked));
    EXPECT_TRUE(asked.contains(QDir::toNativeSeparators(dir.file(QStringLiteral("Vostek/MT560/messaggi 2026-12-16 10-20-00.s20")))))
        << asked.toStdString();
    EXPECT_EQ(dir.read(kPanelMessages), kOwnMessages);
    EXPECT_EQ(dir.read(unreadable), held);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The question offering the project's own messages and the box of a copy that cannot be written,
// as the real dialogs show them in each language: every text fits.
TEST_F(OwnMessages, TheOwnCopyBoxesFitInEachLanguage)
{
    ASSERT_NO_FATAL_FAILURE(twoPanelsTheProjectOnKR480());
    clock.hold(QDateTime(QDate(2026, 12, 16), QTime(10, 20, 0)));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("other.lxp")));
    const char* const languages[] = {"ita", "eng", "frn", "ted"};
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(languages[language]);
        core::settings().LanguageIndex = language;
        A_Main::UseInterfaceLanguage(language);
        dialogs::ScriptedDialogs::Call offer;
        ASSERT_NO_FATAL_FAILURE(panelBackOnMT560(offer));
        ASSERT_TRUE(offer.prompt.contains(LangText(952).section(QLatin1Char(' '), 0, 1))) << offer.prompt.toStdString();
        ASSERT_EQ(dir.read(kPanelMessages), kOwnMessages);
        // The other project's open sets the project's messages aside again, to be offered in the
        // next language.
        if (core::project().SheetModified)
            scripted->answerMsgBox(dialogs::vbNo);
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("other.lxp")));

        const QString notWritten = LangText(981).arg(QStringLiteral("messaggi 2026-12-16 10-20-00.s20"),
                                                     QDir::toNativeSeparators(dir.file(QStringLiteral("Vostek/MT560"))),
                                                     dir.file(QStringLiteral("other.lxp")));
        expectBoxesFit({{offer, "own_copy_offered"},
                        {{QStringLiteral("MsgBox"), notWritten, QString(), dialogs::vbOKOnly | dialogs::vbExclamation}, "copy_not_written"}},
                       languages[language]);
    }
    core::settings().LanguageIndex = 0;
    A_Main::UseInterfaceLanguage(0);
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
        ASSERT_NO_FATAL_FAILURE(clickCell(c.movedAt, 1));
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
    ASSERT_NO_FATAL_FAILURE(clickCell(12, 1));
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
    ASSERT_NO_FATAL_FAILURE(openPlant());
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
    ASSERT_NO_FATAL_FAILURE(openPlant());
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
    EXPECT_EQ(core::model().PlcDescription, QStringLiteral("KR470A-x0"));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A fresh installation auto-saves an edit, and the work a crash took from the project file is
// offered at the next open of the project, before anything can write over its backup.
class CrashedRun : public ReplacedProject {
protected:
    // How long before this run's edits the project file is dated.
    virtual int projectAge() const { return 600; }

    void SetUp() override
    {
        ReplacedProject::SetUp();
        ASSERT_FALSE(QFileInfo::exists(fileInc(QStringLiteral("Ladrix.ini")))) << "not a fresh installation";
        // The project was saved a while before this run's edits.
        ageFile(QStringLiteral("plant.lxp"), projectAge());
        ASSERT_NO_FATAL_FAILURE(openPlant());
        ASSERT_NO_FATAL_FAILURE(addContacts({16, 17}));
        // Nothing stored: the auto-save runs at its start interval, a minute, the first time
        // after 59 seconds from the window's load.
        ASSERT_EQ(ticksUntilChanged(QStringLiteral("plant.bkp_lxp"), 120), 59);
        crashBackup = dir.read(QStringLiteral("plant.bkp_lxp"));
        ASSERT_EQ(scripted->unexpected().size(), 0u);
        backupsBefore = backups();
    }
    // The program is gone without a save or an exit (killed, a power cut); it starts again
    // with the project on its command line, the question at the open answered so.
    void startAgainOnThePlant(int answer) { startAgainOnThePlant({answer}); }
    // The same, the questions that follow (a recovered project's own backup) answered too.
    void startAgainOnThePlant(std::initializer_list<int> answers)
    {
        const QString shownTime = QLocale::system().toString(QFileInfo(dir.file(QStringLiteral("plant.bkp_lxp"))).lastModified(),
                                                             QLocale::ShortFormat);
        ASSERT_NO_FATAL_FAILURE(startAgain({plant()}, answers));
        ASSERT_FALSE(boxes().calls().empty());
        const dialogs::ScriptedDialogs::Call& asked = boxes().calls().front();
        expectBackupQuestion(asked, QStringLiteral("plant.bkp_lxp"), QStringLiteral("plant.lxp"));
        EXPECT_TRUE(asked.prompt.contains(shownTime)) << "and its time: " << asked.prompt.toStdString();
    }
    // The question about a backup that differs from the file the project was read from.
    void expectBackupQuestion(const dialogs::ScriptedDialogs::Call& asked, const QString& backup, const QString& readFrom)
    {
        EXPECT_EQ(asked.kind, QStringLiteral("MsgBox"));
        EXPECT_EQ(asked.title, LangText(114));
        EXPECT_TRUE(asked.prompt.startsWith(LangText(960).section(QLatin1Char(' '), 0, 2))) << asked.prompt.toStdString();
        EXPECT_TRUE(asked.prompt.contains(dir.file(backup) + QLatin1Char(','))) << "the box names the backup: " << asked.prompt.toStdString();
        EXPECT_TRUE(asked.prompt.contains(dir.file(readFrom) + QLatin1Char(' '))) << "and the file read: " << asked.prompt.toStdString();
    }
    // The backups set aside since the set-up.
    QStringList setAside() const
    {
        QStringList added = backups();
        for (const QString& b : backupsBefore)
            added.removeOne(b);
        return added;
    }
    // A backup's name as the list of backups at the open shows it, on one line.
    static QString listed(QString name) { return QString(QChar::Nbsp) + name.replace(QLatin1Char(' '), QChar::Nbsp); }
    // Ticks until a backup beside the plant's appears.
    int ticksUntilAdded(int limit)
    {
        const QStringList before = backups();
        for (int n = 1; n <= limit; ++n) {
            main->Timer1_Timer();
            if (backups().size() > before.size())
                return n;
        }
        return 0;
    }
    // The first box of the run started again; empty when none came.
    QString firstAsked() { return boxes().calls().empty() ? QString() : boxes().calls().front().prompt; }
    // The backups "Recupera backup" lists in the folder.
    QStringList backups() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*.bkp_lxp")}, QDir::Files, QDir::Name);
    }

    QByteArray crashBackup;
    QStringList backupsBefore;
};

// The question about the crash's backup holds the whole program until it is answered, at the
// start and through File > Open project: a click on the main window's Open button and its keys
// (Alt+F, Ctrl+O) open nothing while it waits.
class BackupQuestion : public CrashedRun {
protected:
    // ask() brings the question up in the real box; the user's input goes to the main window
    // while it waits, then No answers it.
    void expectItHoldsTheProgram(const std::function<void(testsupport::RealBoxes&)>& ask)
    {
        auto* real = new testsupport::RealBoxes;
        std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::unique_ptr<dialogs::Dialogs>(real));
        QStringList seen; // what the user's input opened while the question waited
        bool mainShown = false;
        real->answer = QMessageBox::No;
        real->whileShown = [&](QMessageBox&) {
            MDIFormMain* shown = MDIFormMain::instance();
            if (!shown || !shown->isVisible())
                return;
            mainShown = true;
            testsupport::WindowInput toMain(*shown);
            if (QWidget* open = shown->ToolbarMDI->widgetForAction(shown->ToolbarButton(QStringLiteral("Open"))))
                toMain.click(*open);
            toMain.key(Qt::Key_F, Qt::AltModifier);
            toMain.key(Qt::Key_O, Qt::ControlModifier);
            QWindowSystemInterface::flushWindowSystemEvents();
            QCoreApplication::processEvents();
            if (QWidget* popup = QApplication::activePopupWidget())
                seen << QStringLiteral("menu ") + popup->objectName();
            seen << real->refused;
            if (real->prompts.size() > 1)
                seen << QStringLiteral("another box");
        };
        ask(*real);
        EXPECT_TRUE(mainShown) << "the main window was not up under the question";
        EXPECT_EQ(seen, QStringList()) << seen.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(real->prompts.size(), 1) << real->prompts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(real->prompts.front().startsWith(LangText(960).section(QLatin1Char(' '), 0, 2)))
            << real->prompts.front().toStdString();
        dialogs::exchange(std::move(kept));
    }
};

TEST_F(BackupQuestion, AtTheStartItHoldsTheWholeProgram)
{
    newProcess();
    A_Main::SetCommandLine({plant()});
    expectItHoldsTheProgram([this](testsupport::RealBoxes&) { startUp(); });
    EXPECT_EQ(core::project().ProjectFile, plant());
}

TEST_F(BackupQuestion, AtFileOpenItHoldsTheWholeProgram)
{
    // The recovered project open, the crash's backup still beside the plant.
    ASSERT_NO_FATAL_FAILURE(startAgainOnThePlant(dialogs::vbYes));
    expectItHoldsTheProgram([this](testsupport::RealBoxes& real) {
        real.filesToOpen << plant();
        main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
    });
    EXPECT_EQ(core::project().ProjectFile, plant());
}

TEST_F(CrashedRun, YesRecoversTheCutWorkAndKeepsTheBackup)
{
    ASSERT_NO_FATAL_FAILURE(startAgainOnThePlant(dialogs::vbYes));
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("plant_bkp.lxp")));
    EXPECT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));
    EXPECT_EQ(rowWords(17), QStringLiteral("VCC NA:? WIRE"));
    EXPECT_EQ(rowWords(12), QStringLiteral("VCC NA:I1 WIRE NC:I2 WIRE BOB:Q1"));

    // Edits of the recovered project are backed up under its own name, not over the crash's.
    ASSERT_NO_FATAL_FAILURE(addContacts({18}));
    EXPECT_GT(ticksUntilChanged(QStringLiteral("plant_bkp.bkp_lxp"), 130), 0);
    EXPECT_EQ(dir.read(QStringLiteral("plant.bkp_lxp")), crashBackup);
    EXPECT_EQ(boxes().unexpected().size(), 0u);
}

TEST_F(CrashedRun, NoKeepsTheBackupWhereRecoverBackupListsIt)
{
    ASSERT_NO_FATAL_FAILURE(startAgainOnThePlant(dialogs::vbNo));
    EXPECT_EQ(core::project().ProjectFile, plant());
    EXPECT_EQ(rowWords(16), QString()) << "the file's sheet, as it was saved";
    QStringList added = backups();
    for (const QString& b : backupsBefore)
        added.removeOne(b);
    ASSERT_EQ(added.size(), 1) << backups().join(QLatin1Char(' ')).toStdString();
    const QString kept = added.front();
    EXPECT_EQ(dir.read(kept), crashBackup);
    EXPECT_TRUE(kept.startsWith(QStringLiteral("plant "))) << kept.toStdString();
    EXPECT_TRUE(firstAsked().contains(dir.file(kept))) << "the box says where it goes";

    // An edit and two intervals: a new backup beside the kept one, which stays byte for byte.
    ASSERT_NO_FATAL_FAILURE(addContacts({18}));
    EXPECT_GT(ticksUntilChanged(QStringLiteral("plant.bkp_lxp"), 130), 0);
    EXPECT_NE(dir.read(QStringLiteral("plant.bkp_lxp")), crashBackup);
    ASSERT_NO_FATAL_FAILURE(addContacts({19}));
    EXPECT_GT(ticksUntilChanged(QStringLiteral("plant.bkp_lxp"), 130), 0);
    EXPECT_EQ(dir.read(kept), crashBackup);

    // "Recupera backup" lists it and brings the crash's work back.
    boxes().answerMsgBox(dialogs::vbYes); // the unsaved edits go
    boxes().answerFile(dir.file(kept));
    main->MenuItem(QStringLiteral("MenuBackup"))->trigger();
    EXPECT_EQ(boxes().pendingAnswers(), 0);
    EXPECT_TRUE(boxes().lastFileRequest().filter.contains(QStringLiteral("*.bkp_lxp")));
    EXPECT_EQ(boxes().lastFileRequest().initDir, dir.path()) << "in the project's folder";
    EXPECT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));
    EXPECT_EQ(rowWords(17), QStringLiteral("VCC NA:? WIRE"));
    EXPECT_EQ(rowWords(18), QString());
    EXPECT_EQ(boxes().unexpected().size(), 0u);

    // Opened once more, the plant offers its backup again: it holds the edits that went at the
    // recovery, and this run wrote it last. The one kept aside is newer than the project file too:
    // both are named, this run's offered first. No to each sets the backup aside too, beside the
    // first, and both stay byte for byte. The recovered project is unmodified: no save question.
    const QByteArray dropped = dir.read(QStringLiteral("plant.bkp_lxp"));
    ASSERT_FALSE(core::project().SheetModified);
    boxes().answerFile(plant());
    boxes().answerMsgBox(dialogs::vbNo);
    boxes().answerMsgBox(dialogs::vbNo);
    const size_t asked = boxes().calls().size();
    main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
    ASSERT_EQ(boxes().pendingAnswers(), 0);
    ASSERT_EQ(boxes().calls().size(), asked + 3) << "the open dialog and a question for each backup";
    for (size_t i = asked + 1; i < asked + 3; ++i) {
        const QString question = boxes().calls()[i].prompt;
        EXPECT_TRUE(question.startsWith(LangText(955).arg(plant()))) << question.toStdString();
        EXPECT_TRUE(question.contains(listed(QStringLiteral("plant.bkp_lxp")) + QLatin1Char(' ') + LangText(956))) << question.toStdString();
        EXPECT_TRUE(question.contains(listed(kept) + QStringLiteral("\r\n"))) << question.toStdString();
    }
    EXPECT_TRUE(boxes().calls()[asked + 1].prompt.contains(LangText(957).arg(dir.file(QStringLiteral("plant.bkp_lxp")))));
    EXPECT_TRUE(boxes().calls()[asked + 1].prompt.endsWith(LangText(958)));
    EXPECT_TRUE(boxes().calls()[asked + 2].prompt.contains(LangText(957).arg(dir.file(kept))));
    const QStringList aside = setAside();
    ASSERT_EQ(aside.size(), 2) << aside.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(aside.contains(kept));
    for (const QString& b : aside)
        EXPECT_EQ(dir.read(b), b == kept ? crashBackup : dropped) << b.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("plant.bkp_lxp"))));
    EXPECT_EQ(boxes().unexpected().size(), 0u);
}

// No at the open is the user's choice: the crash's work stays aside where "Recupera backup" lists
// it, and the next open of the plant asks nothing more about it.
TEST_F(CrashedRun, AfterNoTheNextOpenAsksNoMore)
{
    ASSERT_NO_FATAL_FAILURE(startAgainOnThePlant(dialogs::vbNo));
    ASSERT_EQ(setAside().size(), 1u);
    const size_t asked = boxes().calls().size();
    boxes().answerFile(plant());
    main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
    EXPECT_EQ(boxes().calls().size(), asked + 1) << "the open dialog only: " << boxes().calls().back().prompt.toStdString();
    EXPECT_EQ(dir.read(setAside().front()), crashBackup);
    EXPECT_EQ(boxes().unexpected().size(), 0u);
}

// A crash after a recovery: at the next open of the plant its backup is offered, then the
// recovered project's own backup, and the second crash's work comes back. Nothing is written
// over either backup.
TEST_F(CrashedRun, ASecondCrashAfterARecoveryIsOfferedAtTheNextOpen)
{
    ASSERT_NO_FATAL_FAILURE(startAgainOnThePlant(dialogs::vbYes));
    ASSERT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("plant_bkp.lxp")));
    ASSERT_NO_FATAL_FAILURE(addContacts({18}));
    ASSERT_GT(ticksUntilChanged(QStringLiteral("plant_bkp.bkp_lxp"), 130), 0);
    const QByteArray secondCrash = dir.read(QStringLiteral("plant_bkp.bkp_lxp"));

    ASSERT_NO_FATAL_FAILURE(startAgainOnThePlant({dialogs::vbYes, dialogs::vbYes}));
    ASSERT_EQ(boxes().calls().size(), 2u);
    expectBackupQuestion(boxes().calls()[1], QStringLiteral("plant_bkp.bkp_lxp"), QStringLiteral("plant.bkp_lxp"));
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("plant_bkp_bkp.lxp")));
    EXPECT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));
    EXPECT_EQ(rowWords(18), QStringLiteral("VCC NA:? WIRE")) << "the second crash's work";

    ASSERT_NO_FATAL_FAILURE(addContacts({19}));
    EXPECT_GT(ticksUntilChanged(QStringLiteral("plant_bkp_bkp.bkp_lxp"), 130), 0);
    EXPECT_EQ(dir.read(QStringLiteral("plant.bkp_lxp")), crashBackup);
    EXPECT_EQ(dir.read(QStringLiteral("plant_bkp.bkp_lxp")), secondCrash);
    EXPECT_EQ(boxes().unexpected().size(), 0u);
}

// The same crash, and the first crash's backup recovered with File > Recupera backup: the
// recovered project's own backup, newer, is asked about; No keeps it aside byte for byte while
// the auto-save starts a new one.
TEST_F(CrashedRun, ASecondCrashAfterARecoveryIsOfferedWhenRecoverBackupOpensTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(startAgainOnThePlant(dialogs::vbYes));
    ASSERT_NO_FATAL_FAILURE(addContacts({18}));
    ASSERT_GT(ticksUntilChanged(QStringLiteral("plant_bkp.bkp_lxp"), 130), 0);
    const QByteArray secondCrash = dir.read(QStringLiteral("plant_bkp.bkp_lxp"));

    ASSERT_NO_FATAL_FAILURE(startAgain({}, {}));
    boxes().answerFile(dir.file(QStringLiteral("plant.bkp_lxp")));
    boxes().answerMsgBox(dialogs::vbNo);
    main->MenuItem(QStringLiteral("MenuBackup"))->trigger();
    ASSERT_EQ(boxes().pendingAnswers(), 0) << "nothing asked about the recovered project's own backup";
    expectBackupQuestion(boxes().calls().back(), QStringLiteral("plant_bkp.bkp_lxp"), QStringLiteral("plant.bkp_lxp"));
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("plant_bkp.lxp")));
    EXPECT_EQ(rowWords(16), QStringLiteral("VCC NA:? WIRE"));
    EXPECT_EQ(rowWords(18), QString()) << "the first crash's project";
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("plant_bkp *.bkp_lxp")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << backups().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(dir.read(aside.front()), secondCrash);

    ASSERT_NO_FATAL_FAILURE(addContacts({19}));
    EXPECT_GT(ticksUntilChanged(QStringLiteral("plant_bkp.bkp_lxp"), 130), 0);
    EXPECT_EQ(dir.read(aside.front()), secondCrash);
    EXPECT_EQ(dir.read(QStringLiteral("plant.bkp_lxp")), crashBackup);
    EXPECT_EQ(boxes().unexpected().size(), 0u);
}

// Another project saved under the crashed project's name: the crash's backup of that name is set
// aside and the user told where, before the auto-save starts a backup of its own there.
TEST_F(CrashedRun, SaveAsOntoACrashedProjectsNameKeepsItsBackup)
{
    ASSERT_NO_FATAL_FAILURE(startAgain({}, {}));
    answerModelDialog(QStringLiteral("KR310"));
    main->MenuItem(QStringLiteral("MenuNew"))->trigger();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR310"));
    forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
    ASSERT_NO_FATAL_FAILURE(addContacts({16}));
    boxes().answerFile(plant());
    boxes().answerMsgBox(dialogs::vbYes); // plant.lxp is replaced
    boxes().answerMsgBox(dialogs::vbOK);
    const size_t calls = boxes().calls().size();
    main->MenuItem(QStringLiteral("MenuSaveFileAs"))->trigger();
    ASSERT_EQ(boxes().pendingAnswers(), 0) << "the crash's backup went unmentioned";
    ASSERT_EQ(boxes().calls().size(), calls + 3);
    EXPECT_EQ(boxes().calls()[calls + 1].prompt, LangText(920) + QStringLiteral("\r\n") + plant());
    const QStringList aside = setAside();
    ASSERT_EQ(aside.size(), 1) << backups().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(dir.read(aside.front()), crashBackup);
    const QString told = boxes().calls().back().prompt;
    EXPECT_TRUE(told.startsWith(LangText(945).section(QLatin1Char(' '), 0, 2))) << told.toStdString();
    EXPECT_TRUE(told.contains(dir.file(QStringLiteral("plant.bkp_lxp"))) && told.contains(dir.file(aside.front())))
        << told.toStdString();

    ASSERT_NO_FATAL_FAILURE(addContacts({17}));
    EXPECT_GT(ticksUntilChanged(QStringLiteral("plant.bkp_lxp"), 130), 0);
    EXPECT_EQ(dir.read(aside.front()), crashBackup);
    EXPECT_EQ(boxes().unexpected().size(), 0u);
}

// Another run on the same project (another installation, the project on a shared folder) writes
// the backup between two of this run's auto-saves: this run leaves that work where it is and goes
// on in a backup of its own beside it, however long it edits, and after this run is killed its own
// work is offered first at its next start, beside the other run's.
TEST_F(CrashedRun, AnotherRunsBackupIsLeftAndThisRunGoesOnBesideIt)
{
    QByteArray othersWork = crashBackup;
    othersWork.append("; the other run's work");
    dir.write(QStringLiteral("plant.bkp_lxp"), othersWork);
    ASSERT_NO_FATAL_FAILURE(addContacts({18}));
    ASSERT_GT(ticksUntilAdded(130), 0);
    const QStringList beside = setAside();
    ASSERT_EQ(beside.size(), 1) << backups().join(QLatin1Char(' ')).toStdString();
    ASSERT_NO_FATAL_FAILURE(addContacts({19}));
    ASSERT_GT(ticksUntilChanged(beside.front(), 130), 0);
    EXPECT_EQ(setAside(), beside) << "one backup of this run's own";
    EXPECT_EQ(dir.read(QStringLiteral("plant.bkp_lxp")), othersWork) << "the other run's work, untouched";
    EXPECT_EQ(scripted->unexpected().size(), 0u) << "the auto-save asks nothing";
    const QByteArray ownWork = dir.read(beside.front());

    ASSERT_NO_FATAL_FAILURE(startAgain({plant()}, {dialogs::vbYes}));
    ASSERT_EQ(boxes().calls().size(), 1u);
    const QString asked = firstAsked();
    EXPECT_TRUE(asked.startsWith(LangText(955).arg(plant()))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(listed(beside.front()) + QLatin1Char(' ') + LangText(956))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(listed(QStringLiteral("plant.bkp_lxp")) + QStringLiteral("\r\n"))) << "the other run's named too";
    EXPECT_TRUE(asked.contains(LangText(957).arg(dir.file(beside.front())))) << "its own offered first";
    EXPECT_EQ(rowWords(19), QStringLiteral("VCC NA:? WIRE")) << "this run's work came back";
    EXPECT_EQ(dir.read(beside.front()), ownWork);
    EXPECT_EQ(dir.read(QStringLiteral("plant.bkp_lxp")), othersWork);
    EXPECT_EQ(boxes().unexpected().size(), 0u);
}

// The project file dated ten minutes ahead of this computer's clock (copied with its time from a
// computer whose clock runs ahead): the crash's backup, older by the dates, is offered all the
// same, the dates told only as information; No keeps it where "Recupera backup" lists it.
class CrashedRunAheadOfTheClock : public CrashedRun {
protected:
    int projectAge() const override { return -600; }
};

TEST_F(CrashedRunAheadOfTheClock, TheCrashsBackupIsOfferedAndKept)
{
    const QDateTime projectDate = QFileInfo(plant()).lastModified();
    ASSERT_GT(projectDate, QFileInfo(dir.file(QStringLiteral("plant.bkp_lxp"))).lastModified());
    ASSERT_NO_FATAL_FAILURE(startAgainOnThePlant(dialogs::vbNo));
    const QString asked = firstAsked();
    EXPECT_TRUE(asked.contains(LangText(944).arg(QLocale::system().toString(projectDate, QLocale::ShortFormat)))) << asked.toStdString();
    const QStringList aside = setAside();
    ASSERT_EQ(aside.size(), 1) << backups().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(dir.read(aside.front()), crashBackup);

    ASSERT_NO_FATAL_FAILURE(addContacts({18}));
    EXPECT_GT(ticksUntilChanged(QStringLiteral("plant.bkp_lxp"), 130), 0);
    EXPECT_EQ(dir.read(aside.front()), crashBackup);
    EXPECT_EQ(boxes().unexpected().size(), 0u);
}

// The backup boxes as the user sees them in each language: the question at the open about a
// backup older by the dates, and the word after a Save As that set another run's backup aside.
// Every text fits.
TEST_F(ReplacedProject, TheBackupBoxesFitInEachLanguage)
{
    ageFile(QStringLiteral("plant.lxp"), -600);
    const char* const languages[] = {"ita", "eng", "frn", "ted"};
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(languages[language]);
        core::settings().LanguageIndex = language;
        A_Main::UseInterfaceLanguage(language);
        dir.write(QStringLiteral("plant.bkp_lxp"), "a crash's backup");
        scripted->answerFile(plant());
        scripted->answerMsgBox(dialogs::vbNo);
        main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
        const dialogs::ScriptedDialogs::Call offer = scripted->calls().back();
        ASSERT_TRUE(offer.prompt.contains(LangText(944).section(QLatin1Char(' '), 0, 1))) << offer.prompt.toStdString();

        const QString other = QStringLiteral("other%1").arg(language);
        dir.write(other + QStringLiteral(".bkp_lxp"), "another run's backup");
        scripted->answerFile(dir.file(other));
        scripted->answerMsgBox(dialogs::vbOK);
        main->MenuItem(QStringLiteral("MenuSaveFileAs"))->trigger();
        const dialogs::ScriptedDialogs::Call told = scripted->calls().back();
        ASSERT_TRUE(told.prompt.startsWith(LangText(945).section(QLatin1Char(' '), 0, 2))) << told.prompt.toStdString();
        ASSERT_EQ(scripted->pendingAnswers(), 0);

        expectBoxesFit({{offer, "backup_offer"}, {told, "backup_set_aside"}}, languages[language]);
        openPlant(); // the next language's backup is the plant's again
    }
    core::settings().LanguageIndex = 0;
    A_Main::UseInterfaceLanguage(0);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The boxes about files several runs or projects share, as the user sees them in each language:
// the backups offered at the open when several hold work the project file lacks, and the files a
// change of type leaves in the previous model's folder. Every text fits.
TEST_F(ReplacedProject, TheSharedFilesBoxesFitInEachLanguage)
{
    ageFile(QStringLiteral("plant.lxp"), 600);
    const char* const languages[] = {"ita", "eng", "frn", "ted"};
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(languages[language]);
        core::settings().LanguageIndex = language;
        A_Main::UseInterfaceLanguage(language);
        for (const QString& aside : QDir(dir.path()).entryList({QStringLiteral("plant *.bkp_lxp")}, QDir::Files))
            QFile::remove(dir.file(aside));
        dir.write(QStringLiteral("plant.bkp_lxp"), "a crash's backup");
        dir.write(QStringLiteral("plant 2026-12-16 10-20-00.bkp_lxp"), "another run's backup");
        if (core::project().SheetModified)
            scripted->answerMsgBox(dialogs::vbNo);
        scripted->answerFile(plant());
        scripted->answerMsgBox(dialogs::vbNo);
        scripted->answerMsgBox(dialogs::vbNo);
        const size_t before = scripted->calls().size();
        main->MenuItem(QStringLiteral("MenuLoadFileLxp"))->trigger();
        ASSERT_EQ(scripted->pendingAnswers(), 0);
        const dialogs::ScriptedDialogs::Call offer = scripted->calls()[before + 1];
        const dialogs::ScriptedDialogs::Call lastOffer = scripted->calls()[before + 2];
        ASSERT_TRUE(offer.prompt.startsWith(LangText(955).arg(plant()))) << offer.prompt.toStdString();
        ASSERT_TRUE(lastOffer.prompt.endsWith(LangText(959).arg(LangText(783).remove(QLatin1Char('&')).remove(QLatin1Char('.')).trimmed())))
            << lastOffer.prompt.toStdString();

        answerModelDialog(QStringLiteral("MT560"));
        main->MenuItem(QStringLiteral("MenuNew"))->trigger();
        ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
        answerModelDialog(QStringLiteral("KR480x1"));
        scripted->answerMsgBox(dialogs::vbOK);
        main->MenuItem(QStringLiteral("MenuTipoPLC"))->trigger();
        ASSERT_EQ(scripted->pendingAnswers(), 0);
        const dialogs::ScriptedDialogs::Call left = scripted->calls().back();
        ASSERT_TRUE(left.prompt.startsWith(LangText(919))) << left.prompt.toStdString();

        expectBoxesFit({{offer, "backups_offered"}, {lastOffer, "backups_offered_last"}, {left, "files_left_behind"}}, languages[language]);
    }
    core::settings().LanguageIndex = 0;
    A_Main::UseInterfaceLanguage(0);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A save that cannot write says why, writes nothing and leaves the project modified; a folder of
// the typed name is not taken for a file to replace.
TEST_F(ReplacedProject, ASaveThatCannotWriteNamesTheCause)
{
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("dir.lxp"))));
    const QString longName = QString(252, QLatin1Char('p'));
    struct Case {
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {longName, LangText(962).arg(dir.file(longName + QStringLiteral(".lxp")))},
        {QStringLiteral("nuova/x"), LangText(963).arg(QDir::toNativeSeparators(dir.file(QStringLiteral("nuova"))))},
        {QStringLiteral("dir"), LangText(964).arg(dir.file(QStringLiteral("dir.lxp")))},
    };
    ASSERT_NO_FATAL_FAILURE(addContacts({16}));
    ASSERT_TRUE(core::project().SheetModified);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QByteArray saved = dir.read(QStringLiteral("plant.lxp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        const size_t calls = scripted->calls().size();
        scripted->answerFile(dir.file(c.typed));
        scripted->answerMsgBox(dialogs::vbOK);
        main->MenuItem(QStringLiteral("MenuSaveFileAs"))->trigger();
        EXPECT_EQ(scripted->pendingAnswers(), 0);
        ASSERT_EQ(scripted->calls().size(), calls + 2) << "the dialog, then one box";
        EXPECT_EQ(scripted->calls().back().prompt, c.expected);
        EXPECT_TRUE(core::project().SheetModified);
        EXPECT_EQ(core::project().ProjectFile, plant());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_TRUE(QDir(dir.file(QStringLiteral("dir.lxp"))).isEmpty());
        EXPECT_EQ(dir.read(QStringLiteral("plant.lxp")), saved);
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

} // namespace
} // namespace mainwintest
