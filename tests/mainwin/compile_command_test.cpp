// The compile command of the main window: the model choice it may need first, the generate step
// and the build with the installed tools, what the window shows and refuses meanwhile, and the
// box of a build error.
#include "fixture.h"

#include "compiler/b_compiler.h"
#include "platform/dialogs/qtdialogs.h"
#include "tests/support/pageshots.h"
#include "tests/support/scopedenv.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/skips.h"

#include <QAction>
#include <QComboBox>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>

namespace mainwintest {
namespace {

using testsupport::putRow;
using testsupport::putSeparator;

// Fixture for the compile cases: a shown main window on a scratch folder whose project is
// Plant.lxp, with helpers that draw a two-rung sheet, read the project tree and name files in the
// model folder.
class CompileCommand : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        // The build runs the H8 cross tools, so without them each case is skipped rather than
        // failed; the skip comes before any window is loaded.
        if (!testsupport::crossToolsInstalled())
            SKIP_CASE(NotInstalled) << "the H8 cross tools (gcc-h8300-hms, binutils-h8300-hms)";
        main = &loadMainWindow();
        main->showNormal();
        main->resize(1280, 800);
        // The project counts as a named file that is neither untitled nor new;
        // UserFileErrorBoxAndEditor later checks that Plant.lxp was written under this name.
        core::project().ProjectFile = dir.file(QStringLiteral("Plant.lxp"));
        core::project().ProjectUntitled = false;
        core::project().NewProject = false;
    }

    void drawSheet()
    {
        // The cell memory is cleared first, so the sheet holds only the separator at row 0 and the
        // rungs at rows 2 and 4.
        core::InizializzaMemoriaCelle();
        putSeparator(0, QStringLiteral("(Main)"));
        putRow(2, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
        putRow(4, QStringLiteral("VCC NA:I2 WIRE BOB:M3"));
        // The rows are written straight into the cells, so the page must be redrawn to show them.
        main->redrawPage();
    }

    QString treeProjectText() const
    {
        // Returns an empty string when the tree has no node with key F, so a comparison fails
        // instead of dereferencing null.
        QTreeWidgetItem* node = FormTreeView::Load().NodeByKey(QStringLiteral("F"));
        return node ? node->text(0) : QString();
    }

    QString modelFile(const QString& name) const
    {
        // The path follows the PlcType held at the time of the call, so after a model change it
        // points into the new model's folder.
        return dir.file(QStringLiteral("Vostek/") + core::settings().PlcType + QLatin1Char('/') + name);
    }

    MDIFormMain* main = nullptr;
};

TEST_F(CompileCommand, BuildsTheSheetAndRefusesOtherCommandsMeanwhile)
{
    // With a model already chosen, the compile goes straight to the build;
    // WithoutAModelTheNewCommandRunsFirst covers the other path.
    core::project().PlcChosen = true;
    drawSheet();
    ASSERT_TRUE(main->MenuItem(QStringLiteral("MenuCompila"))->isEnabled());
    ASSERT_TRUE(main->ToolbarButton(QStringLiteral("Compile"))->isEnabled());

    // While the first tool runs: the window is shot, its commands are off and refuse.
    bool compileEnabled = true, newEnabled = true, exitEnabled = true;
    QString statusDuring;
    // Two OK answers are queued for the two boxes the build shows; the check below expects both
    // prompts to be text 2006.
    scripted->answerMsgBox(dialogs::vbOK);
    scripted->answerMsgBox(dialogs::vbOK);
    // A zero-delay timer only fires once the event loop runs, which happens while the compile
    // waits on its first tool, so the lambda samples the window mid-build and tries New and Exit
    // there.
    QTimer::singleShot(0, main, [&] {
        compileEnabled = main->ToolbarButton(QStringLiteral("Compile"))->isEnabled();
        newEnabled = main->ToolbarButton(QStringLiteral("New"))->isEnabled();
        exitEnabled = main->MenuItem(QStringLiteral("MenuEsci"))->isEnabled();
        statusDuring = main->PanelText(1);
        testsupport::saveScreenshot(main->grab().toImage(), "compile_running.png");
        main->ToolbarMDI_ButtonClick(QStringLiteral("New"));
        main->MenuEsci_Click();
    });
    // The whole compile runs synchronously, so the lambda has already run by the time this
    // returns.
    main->ToolbarMDI_ButtonClick(QStringLiteral("Compile"));

    EXPECT_FALSE(compileEnabled);
    EXPECT_FALSE(newEnabled);
    EXPECT_FALSE(exitEnabled);
    EXPECT_EQ(statusDuring, Variabili_A::LangText(785));
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList({Variabili_A::LangText(2006), Variabili_A::LangText(2006)}));
    // An accepted Exit would have recorded a code through the fixture's end-process hook; an empty
    // value shows the command was refused.
    EXPECT_FALSE(endedWith.has_value());

    EXPECT_EQ(core::project().BuildState, core::Built) << main->PanelText(1).toStdString();
    EXPECT_TRUE(main->PanelText(1).startsWith(Variabili_A::LangText(33)));
    EXPECT_TRUE(main->ToolbarButton(QStringLiteral("Compile"))->isEnabled());
    EXPECT_TRUE(main->ToolbarButton(QStringLiteral("New"))->isEnabled());
    // Transfer and Undo are checked against their state before the build, so the build puts them
    // back rather than forcing them on.
    EXPECT_TRUE(main->ToolbarButton(QStringLiteral("Transfer"))->isEnabled()) << "as it was before the build";
    EXPECT_FALSE(main->ToolbarButton(QStringLiteral("Undo"))->isEnabled()) << "as it was before the build";
    EXPECT_TRUE(treeProjectText().endsWith(core::project().ProgramChecksumText)) << "the tree shows the new checksum";
    EXPECT_FALSE(core::project().ProgramChecksumText.isEmpty());
    // Pending paint events are processed first, so the grab shows the final state.
    QCoreApplication::processEvents();
    ASSERT_TRUE(testsupport::saveScreenshot(main->grab().toImage(), "compile_done.png"));
}

TEST_F(CompileCommand, WithoutAModelTheNewCommandRunsFirst)
{
    core::project().PlcChosen = false;
    core::project().SheetModified = false;
    const QString treeBefore = treeProjectText();
    // The file name changes only after treeBefore is taken, so a tree rebuilt after the cancel
    // would no longer match it.
    core::project().ProjectFile = dir.file(QStringLiteral("Marker.lxp"));

    // Cancelled: nothing is compiled and the tree stays as it was.
    forms::setModalHookForTests([](QWidget& d) { static_cast<FormNuovoPlc&>(d).close(); });
    main->MenuCompila_Click();
    EXPECT_EQ(treeProjectText(), treeBefore);
    EXPECT_NE(main->PanelText(1), Variabili_A::LangText(877));
    EXPECT_FALSE(QFile::exists(modelFile(QStringLiteral("ladder1.c"))));

    // A model chosen: the new project's sheet is compiled and built.
    answerModelDialog(QStringLiteral("KR470A"));
    main->MenuCompila_Click();
    EXPECT_TRUE(core::project().PlcChosen);
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
    EXPECT_EQ(core::project().BuildState, core::Built) << main->PanelText(1).toStdString();
}

TEST_F(CompileCommand, AStoppedCheckBuildsNothing)
{
    core::project().PlcChosen = true;
    core::InizializzaMemoriaCelle();
    // Row 3 has an _ cell between its two contacts; the check before the build shows one box for
    // it, and the No queued below stops the compile there.
    putRow(3, QStringLiteral("VCC NA:I1 _ NA:I2 BOB:Q1"));
    // Set to NotBuilt first, so the later expectation shows that nothing marked the project as
    // built.
    core::project().BuildState = core::NotBuilt;
    // With a name that differs from Plant.lxp, the last check can show that the tree was rebuilt
    // from the current file name.
    core::project().ProjectFile = dir.file(QStringLiteral("Marker.lxp"));
    scripted->answerMsgBox(dialogs::vbNo);
    main->MenuCompila_Click();
    EXPECT_FALSE(QFile::exists(modelFile(QStringLiteral("PLC.a20"))));
    EXPECT_FALSE(QFile::exists(modelFile(QStringLiteral("ladder.bin"))));
    EXPECT_EQ(main->PanelText(1), Variabili_A::LangText(2022)) << "the status no longer says the compile runs";
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_EQ(scripted->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(treeProjectText().contains(QLatin1String("Marker.lxp"))) << "the tree is still rebuilt";
}

// The controller menu's export: refused until the sheet is built, then the built image goes beside
// the project for the downloader, the busy pointer gone again.
TEST_F(CompileCommand, ExportFromTheControllerMenu)
{
    core::project().PlcChosen = true;
    drawSheet();
    // The item is enabled even before a build; the refusal comes from the command itself, as a box
    // with text 311.
    QAction* exportItem = main->MenuItem(QStringLiteral("MenuEsportaFileLXBIN"));
    ASSERT_TRUE(exportItem->isEnabled());
    QMenu* controllerMenu = main->Menu(QStringLiteral("MenuPlc"));
    // The menu is popped up only to be photographed; processEvents lets it paint before the grab.
    controllerMenu->popup(main->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(testsupport::saveScreenshot(controllerMenu->grab().toImage(), "export_menu.png"));
    controllerMenu->close();
    scripted->answerMsgBox(dialogs::vbOK);
    exportItem->trigger();
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList({Variabili_A::LangText(311)}));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Plant.lxbin"))));

    // After a real build, the same trigger must write Plant.lxbin beside the project and show no
    // box.
    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << main->PanelText(1).toStdString();
    exportItem->trigger();
    EXPECT_EQ(scripted->msgBoxPrompts().size(), 1) << "no message on success";
    const QByteArray memo = dir.read(QStringLiteral("Vostek/") + core::settings().PlcType + QStringLiteral("/MemoFirmLadd.bin"));
    ASSERT_GT(memo.size(), 0x10008);
    const QByteArray exported = dir.read(QStringLiteral("Plant.lxbin"));
    // The export is MemoFirmLadd.bin without its first 0x1000 bytes, followed by LADRIX, one byte
    // of IdPlc and a byte 11; for example, a 0x11000-byte memo gives 0x10000 + 6 + 1 + 1 = 0x10008
    // bytes.
    EXPECT_TRUE(exported == memo.mid(0x1000) + QByteArray("LADRIX") + char(core::project().IdPlc) + char(11));
    // The busy pointer set during the export must be gone once it ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A syntax error in the user file: the real box with the compiler's lines, then the editor (a
// fixture that waits, then ends), then the project saved.
TEST_F(CompileCommand, UserFileErrorBoxAndEditor)
{
    core::project().PlcChosen = true;
    core::settings().ShowEditorNotice = false;
    drawSheet();
    // The user file gets a syntax error on its third line, int x = ;, so the compiler's message
    // must name Utente.c:3.
    vb::writeFileAtomically(modelFile(core::model().PlcFileExtension), "void Utente(void)\r\n{\r\n  int x = ;\r\n}\r\n");
    // The editor launched after the error is a script that sleeps 2.2 s and exits; LADRIX_EDITOR
    // points to it only while the ScopedEnv lives.
    dir.write(QStringLiteral("editor/edit.sh"), "#!/bin/sh\nsleep 2.2\n");
    QFile::setPermissions(dir.file(QStringLiteral("editor/edit.sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    testsupport::ScopedEnv editor("LADRIX_EDITOR", dir.file(QStringLiteral("editor/edit.sh")));

    // The real Qt dialogs replace the scripted ones, so the error is a real QMessageBox; the
    // scripted provider is swapped back in after the compile.
    std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::make_unique<dialogs::QtDialogs>());
    QStringList shown;
    QTimer closer;
    closer.setInterval(50);
    // Every 50 ms, from within the compile's own event processing, the active QMessageBox is
    // recorded as title|text and accepted; only the first box is photographed.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (shown.isEmpty())
            testsupport::saveScreenshot(box->grab().toImage(), "compile_error_box.png");
        shown << box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    closer.start();
    main->MenuCompila_Click();
    closer.stop();
    dialogs::exchange(std::move(kept));

    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].startsWith(Variabili_A::LangText(786) + QLatin1Char('|'))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QLatin1String("Utente.c:3"))) << shown[0].toStdString();
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    // The status panel ends on text 786 followed by a full stop.
    EXPECT_EQ(main->PanelText(1), Variabili_A::LangText(786) + QLatin1Char('.'));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("Plant.lxp")))) << "the editor's end saved the project";
}

// A new project starts from its template's program areas: a rung drawn in Init and one in Main
// build for the controller, each in the runtime's entry function of its area, and the two
// interrupt areas left empty still get theirs.
TEST_F(CompileCommand, ANewProjectsAreasBuildIntoTheRuntimesEntryFunctions)
{
    // The new command with KR480x1 chosen starts the sheet from that model's template, whose area
    // separators place row 2 under Init and row 13 under Main.
    answerModelDialog(QStringLiteral("KR480x1"));
    main->MenuNew_Click();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    putRow(2, QStringLiteral("VCC NA:I2 WIRE BOB:M3"));  // under (Init)
    putRow(13, QStringLiteral("VCC NA:I1 WIRE BOB:Q1")); // under (Main)
    main->MenuCompila_Click();
    ASSERT_EQ(core::project().BuildState, core::Built) << main->PanelText(1).toStdString();

    // Each entry function's body, up to the next one.
    QFile file(modelFile(QStringLiteral("ladder.c")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString c = QString::fromLatin1(file.readAll());
    QStringList order;
    QMap<QString, QString> body;
    // Splitting on void Ladder drops the text before the first function (mid(1)) and leaves one
    // part per function; the text up to its first space names it.
    for (const QString& part : c.split(QStringLiteral("void Ladder")).mid(1)) {
        const QString name = part.section(QLatin1Char(' '), 0, 0);
        order << name;
        body[name] = part;
    }
    // All four areas get a function in this order, including the two interrupt areas with nothing
    // drawn.
    EXPECT_EQ(order, (QStringList{"Init", "Interrupt1", "Interrupt2", "Main"}));
    // A function that only resets its nodes holds no rung.
    const auto rungs = [&](const QString& name) { return body[name].count(QLatin1Char(';')) > 1; };
    EXPECT_TRUE(rungs(QStringLiteral("Init"))) << body[QStringLiteral("Init")].toStdString();
    EXPECT_FALSE(rungs(QStringLiteral("Interrupt1"))) << body[QStringLiteral("Interrupt1")].toStdString();
    EXPECT_FALSE(rungs(QStringLiteral("Interrupt2"))) << body[QStringLiteral("Interrupt2")].toStdString();
    EXPECT_TRUE(rungs(QStringLiteral("Main"))) << body[QStringLiteral("Main")].toStdString();
}

} // namespace
} // namespace mainwintest
