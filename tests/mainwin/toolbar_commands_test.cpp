// The main toolbar and the menu commands: what each button runs, the test programs of the
// controller models, the manual, the maker's pages and mail and the memory backup. Programs and
// files go to a recording launcher: nothing is started or opened.
#include "fixture.h"
#include "mainwin/formnomidescrizioni.h"
#include "mainwin/maker_links.h"

#include "editor/sheet_input.h"
#include "link/commonsmrx.h"
#include "link/formdatasave.h"
#include "tests/support/qstringprint.h"
#include "tests/support/recordinglauncher.h"
#include "tests/support/scopedenv.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/simcontroller.h"

#include <QAction>
#include <optional>

namespace mainwintest {
namespace {

using testsupport::ScopedEnv;

// Checks the outward effect of each main-toolbar key and menu command by running it and comparing
// trace() with a list of expected lines. SetUp loads the main window, records every modally shown
// form by class name, and fixes the port, serial settings and manual name that the expected start
// and open lines contain. clearTrace() marks where the next trace() begins, so a test running
// several cases calls it before each command. The simulated controller sits in an optional so a
// test can replace it with one of another model, and setModel with holdDetection comes before a
// test-program command.
class Commands : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        // trace() reports these after the message boxes, e.g. "modal FormNuovoPlc".
        forms::setModalHookForTests([this](QWidget& form) { modals << QString::fromLatin1(form.metaObject()->className()); });
        // Port 3 and these settings reach the test programs as "3|19200,n,8,1": port first, then
        // settings, joined by '|' in trace().
        core::settings().ComPortNumber = 3;
        core::project().SerialSettings = QStringLiteral("19200,n,8,1");
        // With language index 0 this gives "{root}/Doc/ManualeKR470_italiano.pdf" in the Pdf case.
        core::model().ManualPdfName = QStringLiteral("ManualeKR470");
    }

    // The project's model. A JB700 project's data table goes on-line over the controller on
    // COM3, so its model is selected as a project's is.
    // Every other project has a model identifier of its own (whose controller holdDetection finds).
    static void setModel(const char* model)
    {
        core::settings().PlcType = QString::fromLatin1(model);
        // The comparison is on the stored value, so only the exact "JB700" takes the data-table
        // path; every other string, including an empty one, gets IdPlc 3.
        if (core::settings().PlcType == QLatin1String("JB700"))
            C_File::SelectPlcModel();
        else
            core::project().IdPlc = 3;
    }

    // An installed program of the FileInc folder: a file the launcher can "start".
    void install(const QString& name) { dir.write(QStringLiteral("FileInc/") + name, "#!/bin/sh\n"); }

    // What a command did outside the program's state, in order of kind: boxes and file
    // dialogs, modal windows, programs started, files and addresses opened,
    // registers written to the controller. The installation root reads "{root}".
    QStringList trace()
    {
        QStringList t;
        // Starting at callsSeen skips dialog calls made before the last clearTrace(), which are
        // never removed from scripted.
        for (size_t i = callsSeen; i < scripted->calls().size(); ++i) {
            const auto& c = scripted->calls()[i];
            // A box shows only its prompt's first line, split on CRLF; any other dialog shows its
            // kind alone, e.g. "ShowOpen".
            t << (c.kind == QLatin1String("MsgBox") ? QStringLiteral("box ") + c.prompt.section(QStringLiteral("\r\n"), 0, 0) : c.kind);
        }
        for (const QString& m : modals)
            t << QStringLiteral("modal ") + m;
        for (const auto& s : launcher.starts)
            t << (QStringLiteral("start ") + s.program + QLatin1Char(' ') + s.arguments.join(QLatin1Char('|'))).trimmed();
        for (const auto& o : launcher.opens)
            t << QStringLiteral("open ") + o.target;
        // Only Modbus function 6 (write single register) with a value is listed, e.g. register
        // 2000 set to 1 reads "write 2000=1"; reads are left out.
        for (const ctlsim::LogEntry& e : (*controller)->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus && e.function == 6 && !e.values.empty())
                t << QStringLiteral("write %1=%2").arg(e.first).arg(e.values[0]);
        // Replacing the temporary folder's path with "{root}" after the lines are built keeps the
        // expected lists independent of where the folder is.
        return t.replaceInStrings(dir.path(), QStringLiteral("{root}"));
    }
    // The next trace() begins here.
    void clearTrace()
    {
        // Dialog calls are skipped by index rather than cleared; the other records are emptied.
        callsSeen = scripted->calls().size();
        modals.clear();
        launcher.starts.clear();
        launcher.opens.clear();
        (*controller)->clearLog();
    }
    // A message box's first line as trace() shows it.
    static QString box(int16_t text) { return QStringLiteral("box ") + Variabili_A::LangText(text); }

    MDIFormMain* main = nullptr;
    // A JB700 simulator on port 3 by default; Dispatch destroys it and builds a KR470A one
    // instead.
    std::optional<testsupport::SimulatedController> controller{std::in_place, testsupport::pacedConfig("JB700"), 3};
    testsupport::RecordingLauncher launcher;
    QStringList modals;
    size_t callsSeen = 0;
};

// ---------------------------------------------------------------------------------------------
// Dispatch

struct DispatchCase {
    // Becomes the test's name suffix, so each must be unique and usable as a test name.
    const char* name;
    // Passed to ToolbarMDI_ButtonClick unchanged; the "new" and "" cases show no trimming or case
    // folding.
    const char* key;
    std::vector<const char*> seen; // trace() with "{2003}" for the first line of that text
    // Copied to PlcChosen; only the Compile case clears it.
    bool modelChosen = true;
};

class Dispatch : public Commands, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, EachKeyRunsItsCommand)
{
    const DispatchCase& c = GetParam();
    core::app().DevMode = true;
    core::project().PlcChosen = c.modelChosen;
    // The "deb" case expects this path as the program started.
    ScopedEnv editor("LADRIX_EDITOR", dir.file(QStringLiteral("no-editor")));
    // The StartPLC case needs the KR470 test program present in FileInc.
    install(QStringLiteral("testkr470"));
    // The controller on the line is of the project's model: RUN and STOP ask its identifier
    // before they write.
    core::project().IdPlc = int16_t(ctlsim::findModel(QStringLiteral("KR470A"))->id);
    holdDetection();
    // reset() destroys the JB700 simulator before the KR470A one is built on the same port 3.
    controller.reset();
    controller.emplace(testsupport::pacedConfig("KR470A"), 3);
    // A contact to undo, on a project that asks nothing.
    FormSheet::Load().SelezionaCasella_Click(2 * 18);
    int16_t f2 = editor::vbKeyF2;
    FormSheet::Load().Form_KeyDown(f2, 0);
    // Cleared after the edit, so commands such as New and Open find nothing unsaved to ask about.
    core::project().SheetModified = false;
    const QString before = testsupport::rowWords(2);
    // Guards the Undo case, whose expectation depends on this exact starting row.
    ASSERT_EQ(before, QStringLiteral("VCC NA:? WIRE"));

    main->ToolbarMDI_ButtonClick(QString::fromLatin1(c.key));

    QStringList want;
    for (const char* s : c.seen)
        want << QString::fromUtf8(s)
                    .replace(QStringLiteral("{2003}"), Variabili_A::LangText(2003))
                    .replace(QStringLiteral("{311}"), Variabili_A::LangText(311));
    QStringList seen = trace();
    // Effects outside trace() are added as extra lines: a changed row 2 and a visible variable
    // window.
    if (testsupport::rowWords(2) != before)
        seen << QStringLiteral("row 2: ") + testsupport::rowWords(2);
    if (FormNomiDescrizioni::instance() && FormNomiDescrizioni::instance()->isVisible())
        seen << QStringLiteral("variable window");
    EXPECT_EQ(seen, want);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Dispatch,
    ::testing::Values(
        DispatchCase{"New", "New", {"modal FormNuovoPlc"}}, DispatchCase{"Open", "Open", {"ShowOpen"}},
        DispatchCase{"Save", "Save", {"ShowSave"}}, DispatchCase{"Undo", "Undo", {"row 2: "}},
        DispatchCase{"Print", "Print", {"modal FormConfiguraStampa"}},
        // Without a model the compile command asks for one first.
        DispatchCase{"Compile", "Compile", {"modal FormNuovoPlc"}, false},
        // A project not built yet sends nothing.
        DispatchCase{"Transfer", "Transfer", {"box {311}"}},
        DispatchCase{"Desc", "Desc", {"variable window"}},
        DispatchCase{"deb", "deb", {"box {2003}", "start {root}/no-editor {root}/Vostek/KR470A/ladder.c"}},
        DispatchCase{"Start", "Start", {"write 2000=1"}}, DispatchCase{"Stop", "Stop", {"write 2000=0"}},
        DispatchCase{"StartPLC", "StartPLC", {"start {root}/FileInc/testkr470 3|19200,n,8,1"}},
        DispatchCase{"Editor", "Editor", {"box {2003}"}},
        DispatchCase{"Pdf", "Pdf", {"open {root}/Doc/ManualeKR470_italiano.pdf"}},
        DispatchCase{"Web", "Web", {"open https://www.example.com/"}},
        DispatchCase{"Mail", "Mail", {"open mailto:support@example.com"}},
        // The monitor's switch is the monitor's own; keys are compared exactly.
        DispatchCase{"Debug", "Debug", {}}, DispatchCase{"LowerCase", "new", {}}, DispatchCase{"Unknown", "Help", {}},
        DispatchCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, TheMakersButtonsNameTheMakersAddresses)
{
    // The Web tooltip must equal the page exactly; the Mail tooltip only has to contain both the
    // mail address and the telephone.
    EXPECT_EQ(main->ToolbarButton(QStringLiteral("Web"))->toolTip(), QString::fromLatin1(mainwin::kMakerWebPage));
    const QString mail = main->ToolbarButton(QStringLiteral("Mail"))->toolTip();
    EXPECT_TRUE(mail.contains(QLatin1String(mainwin::kMakerSupportMail))) << mail.toStdString();
    EXPECT_TRUE(mail.contains(QLatin1String(mainwin::kMakerTelephone))) << mail.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Test programs

// The project's model and what the test-program button does for it with a detection held.
struct ModelCase {
    const char* model;
    const char* seen; // "" nothing
};

// The order matters: TestProgramDetection takes entries 0, 9, 10 and 11, which are KR310, ZELTON,
// JB700 and MT640.
const ModelCase kModels[] = {
    {"KR310", "start {root}/FileInc/testkr310 3|19200,n,8,1"},
    {"KR470A", "start {root}/FileInc/testkr470 3|19200,n,8,1"},
    {"KR470Ax1", "start {root}/FileInc/testkr470 3|19200,n,8,1"},
    {"KR470AUC", "start {root}/FileInc/testkr470 3|19200,n,8,1"},
    {"KR480x1", "start {root}/FileInc/testkr480 3|19200,n,8,1"},
    {"KR480x2", "start {root}/FileInc/testkr480 3|19200,n,8,1"},
    {"RCQ900", "start {root}/FileInc/testrcq900 3|19200,n,8,1"},
    {"QKR303", "start {root}/FileInc/testqkr303 3|19200,n,8,1"},
    {"MT560", "start {root}/FileInc/testmt560 3|19200,n,8,1"},
    {"ZELTON", "start {root}/zelton"},
    {"JB700", "data table on-line"},
    {"MT640", ""},
    // Model names are compared exactly.
    {"kr310", ""},
    {"KR310 ", ""},
};

TEST_F(Commands, EachModelStartsItsOwnTestProgramWithThePortAndTheSettings)
{
    for (const char* name : {"testkr310", "testkr470", "testkr480", "testrcq900", "testqkr303", "testmt560"})
        install(QString::fromLatin1(name));
    dir.write(QStringLiteral("zelton"), "#!/bin/sh\n");
    // ZELTON's program is taken from this setting, not from FileInc.
    ScopedEnv zelton("LADRIX_ZELTON", dir.file(QStringLiteral("zelton")));
    for (const ModelCase& m : kModels) {
        SCOPED_TRACE(m.model);
        launcher.starts.clear();
        // Going off-line each time keeps JB700's on-line state from showing up as "data table
        // on-line" for MT640 and the later models.
        FormLeggiDatiPLC::Load().SetOffLine();
        setModel(m.model);
        holdDetection();

        main->StartTestProgram();

        QStringList seen = trace();
        // JB700 starts no program; its effect shows as a cleared OfflineFlag.
        if (!FormLeggiDatiPLC::Load().OfflineFlag)
            seen << QStringLiteral("data table on-line");
        EXPECT_EQ(seen, *m.seen ? QStringList{QString::fromLatin1(m.seen)} : QStringList());
    }
    // A held result is not detected again.
    EXPECT_EQ(link.detections, 0);
}

// Held: a detection result exists before the command; FoundNow: the command's detection finds the
// project's model; NoAnswer: it finds nothing; OtherModel: it finds another model.
enum class Found { Held, FoundNow, NoAnswer, OtherModel };

class TestProgramDetection : public Commands, public ::testing::WithParamInterface<Found> {};

TEST_P(TestProgramDetection, DetectsOnlyWithoutAResultAndStartsOnlyForTheProjectsModel)
{
    const Found found = GetParam();
    install(QStringLiteral("testkr310"));
    dir.write(QStringLiteral("zelton"), "#!/bin/sh\n");
    ScopedEnv zelton("LADRIX_ZELTON", dir.file(QStringLiteral("zelton")));
    // Runs whenever the command detects, and requires that to happen while off-line.
    link.whenDetecting = [found] {
        EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag) << "detected while on-line";
        if (found == Found::NoAnswer)
            return;
        holdDetection(found == Found::OtherModel);
    };
    for (const ModelCase& m : {kModels[0], kModels[9], kModels[10], kModels[11]}) {
        SCOPED_TRACE(m.model);
        clearTrace();
        link.detections = 0;
        // Clears any result left by the previous model, so only the Held case starts with one.
        plclink::detection() = plclink::DetectionResult{};
        FormLeggiDatiPLC::Load().SetOffLine();
        setModel(m.model);
        if (found == Found::Held)
            holdDetection();

        main->StartTestProgram();

        QStringList seen = trace();
        if (!FormLeggiDatiPLC::Load().OfflineFlag)
            seen << QStringLiteral("data table on-line");
        QStringList want;
        // Another model gives box 303 and nothing else, even for JB700 and MT640; no answer gives
        // an empty trace.
        if (found == Found::OtherModel)
            want << box(303);
        else if (found != Found::NoAnswer && *m.seen)
            want << QString::fromLatin1(m.seen);
        EXPECT_EQ(seen, want);
        // Detection happens exactly once unless a result was already held.
        EXPECT_EQ(link.detections, found == Found::Held ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TestProgramDetection,
                         ::testing::Values(Found::Held, Found::FoundNow, Found::NoAnswer, Found::OtherModel),
                         [](const auto& info) {
                             switch (info.param) {
                             case Found::Held: return std::string("Held");
                             case Found::FoundNow: return std::string("FoundNow");
                             case Found::NoAnswer: return std::string("NoAnswer");
                             // OtherModel breaks out and is named after the switch, so every path
                             // returns a name.
                             case Found::OtherModel: break;
                             }
                             return std::string("OtherModel");
                         });

TEST_F(Commands, JB700GoesOnLineAndThenOffLineAgain)
{
    setModel("JB700");
    holdDetection();
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    main->ToolbarMDI_ButtonClick(QStringLiteral("StartPLC"));
    EXPECT_FALSE(tables.OfflineFlag);
    EXPECT_TRUE(plclink::CommonSMRX().PortOpen());
    // The second press turns the same button back off-line and closes the port; neither press adds
    // anything to trace().
    main->ToolbarMDI_ButtonClick(QStringLiteral("StartPLC"));
    EXPECT_TRUE(tables.OfflineFlag);
    EXPECT_FALSE(plclink::CommonSMRX().PortOpen());
    EXPECT_EQ(trace(), QStringList());
}

struct NotStartedCase {
    const char* name;
    const char* model;
    std::optional<QString> zelton;
    QStringList seen; // the box's lines
};

class TestProgramNotStarted : public Commands, public ::testing::WithParamInterface<NotStartedCase> {};

TEST_P(TestProgramNotStarted, IsReportedWithWhatAndWhy)
{
    const NotStartedCase& c = GetParam();
    ScopedEnv zelton("LADRIX_ZELTON", c.zelton);
    setModel(c.model);
    holdDetection();
    // A copy, so the model can be checked unchanged after the failure.
    const core::Settings kept = core::settings();

    main->StartTestProgram();

    // The failure box is the only dialog call.
    ASSERT_EQ(scripted->calls().size(), 1u);
    // Every line of the prompt is checked here, unlike trace(): the fixed text, the program's path
    // or the setting's name, then the reason.
    QStringList lines = scripted->calls()[0].prompt.split(QStringLiteral("\r\n"));
    lines.replaceInStrings(dir.path(), QStringLiteral("{root}"));
    QStringList want = c.seen;
    want.replaceInStrings(QStringLiteral("{970}"), Variabili_A::LangText(970));
    want.replaceInStrings(QStringLiteral("{975}"), Variabili_A::LangText(975));
    EXPECT_EQ(lines, want);
    EXPECT_EQ(scripted->calls()[0].title, Variabili_A::LangText(114));
    EXPECT_EQ(core::settings().PlcType, kept.PlcType);
    EXPECT_TRUE(FormLeggiDatiPLC::Load().OfflineFlag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestProgramNotStarted,
    ::testing::Values(
        NotStartedCase{"MissingTestProgram", "KR310", std::nullopt,
                       {"{970}", "{root}/FileInc/testkr310", "No such file or directory"}},
        NotStartedCase{"ZeltonSettingUnset", "ZELTON", std::nullopt, {"{970}", "LADRIX_ZELTON", "{975}"}},
        NotStartedCase{"ZeltonProgramMissing", "ZELTON", QStringLiteral("/nonexistent/zelton"),
                       {"{970}", "/nonexistent/zelton", "No such file or directory"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Manual, maker's pages and mail

struct ManualCase {
    // 0 to 3 select the _italiano, _inglese, _francese and _tedesco files in the cases below.
    int16_t language;
    const char* stem;
    // What the recording launcher reports for the open; kOpenDone adds no box.
    int32_t answer;
    QStringList seen;
    // vbYesNo only for kOpenNoAssociation; the other boxes are OK-only.
    int buttons = dialogs::vbOKOnly; // of the box, when there is one
};

TEST_F(Commands, TheManualOpensTheLanguagesFileInTheManualsFolderAndSaysWhatWentWrong)
{
    const ManualCase cases[] = {
        {0, "ManualeKR480", shell::kOpenDone, {"open {root}/Doc/ManualeKR480_italiano.pdf"}},
        {1, "ManualeKR480", shell::kOpenDone, {"open {root}/Doc/ManualeKR480_inglese.pdf"}},
        {2, "ManualeKR480", shell::kOpenDone, {"open {root}/Doc/ManualeKR480_francese.pdf"}},
        {3, "ManualeKR480", shell::kOpenDone, {"open {root}/Doc/ManualeKR480_tedesco.pdf"}},
        {1, "ManualeKR480", shell::kOpenFileNotFound, {"box {824}", "open {root}/Doc/ManualeKR480_inglese.pdf"}},
        {1, "ManualeKR480", shell::kOpenNoAssociation, {"box {823}", "open {root}/Doc/ManualeKR480_inglese.pdf"}, dialogs::vbYesNo},
        {1, "", shell::kOpenDone, {}},
        // A name that would leave the manuals' folder or make an address is no manual there.
        {1, "../secret", shell::kOpenDone, {"box {824}"}},
        {1, "mailto:x@example.com?subject=", shell::kOpenDone, {"box {824}"}},
    };
    for (const ManualCase& c : cases) {
        SCOPED_TRACE(c.stem + std::to_string(c.language) + " answer " + std::to_string(c.answer));
        clearTrace();
        core::settings().LanguageIndex = c.language;
        core::model().ManualPdfName = QString::fromLatin1(c.stem);
        launcher.openAnswer = c.answer;

        main->MenuItem(QStringLiteral("MenuManuale"))->trigger();

        QStringList want = c.seen;
        want.replaceInStrings(QStringLiteral("{824}"), Variabili_A::LangText(824));
        want.replaceInStrings(QStringLiteral("{823}"), Variabili_A::LangText(823));
        EXPECT_EQ(trace(), want);
        // Each manual is opened with the Doc folder as its folder.
        for (const auto& o : launcher.opens)
            EXPECT_EQ(o.folder, dir.file(QStringLiteral("Doc")));
        for (size_t i = callsSeen; i < scripted->calls().size(); ++i) {
            EXPECT_EQ(scripted->calls()[i].buttons, c.buttons);
            EXPECT_EQ(scripted->calls()[i].title, Variabili_A::LangText(114));
        }
        // The override cursor must be gone after every case, including the failed ones.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(Commands, TheUpdateAsksFirstWhileTheProjectIsModified)
{
    // A modified project asks box 117 first; only vbYes goes on to the download page.
    const struct {
        bool modified;
        std::optional<int> answer;
        QStringList seen;
    } cases[] = {
        {false, std::nullopt, {"open https://www.example.com/download/Ladrix40-setup"}},
        {true, dialogs::vbYes, {"box {117}", "open https://www.example.com/download/Ladrix40-setup"}},
        {true, dialogs::vbNo, {"box {117}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or(0));
        clearTrace();
        core::project().SheetModified = c.modified;
        if (c.answer)
            scripted->answerMsgBox(*c.answer);

        main->MenuItem(QStringLiteral("MenuUpdate"))->trigger();

        QStringList want = c.seen;
        want.replaceInStrings(QStringLiteral("{117}"), Variabili_A::LangText(117));
        EXPECT_EQ(trace(), want);
        // Neither answer saves or clears the modified flag.
        EXPECT_EQ(core::project().SheetModified, c.modified);
    }
    // Every box was answered by a queued answer, with none left unexpected.
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(Commands, TheHomePageOpensTheMakersWebPageWhateverTheAnswer)
{
    // Even a failed open adds no box for the home page or the mail key.
    launcher.openAnswer = shell::kOpenNoAssociation;
    main->MenuItem(QStringLiteral("MenuHomePage"))->trigger();
    main->ToolbarMDI_ButtonClick(QStringLiteral("Mail"));
    EXPECT_EQ(trace(), (QStringList{QStringLiteral("open https://www.example.com/"), QStringLiteral("open mailto:support@example.com")}));
}

// ---------------------------------------------------------------------------------------------
// Memory backup and tools menu

TEST_F(Commands, TheMemoryBackupOpensItsWindowOnlyOffLineWithAUserDatabase)
{
    // On-line gives the busy box, an empty database name gives box 351, otherwise the window opens
    // titled with its version and model.
    const struct {
        bool online;
        const char* database;
        QString seen;
    } cases[] = {
        {true, "KR470_ita.mdb", QStringLiteral("box !!!!! PLC Busy !!!!!!")},
        {false, "", box(351)},
        {false, "DatiKR470A_ita.mdb", QStringLiteral("window DataSave 1.1 KR470A")},
    };
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen.toStdString());
        clearTrace();
        // OfflineFlag is the inverse of the case's on-line state.
        tables.OfflineFlag = !c.online;
        tables.NomeDatabase = QString::fromLatin1(c.database);

        main->DataSave_Click();

        QStringList seen = trace();
        // The opened window is reported by its title, after trace().
        if (FormDataSave::IsLoaded() && FormDataSave::instance()->isVisible())
            seen << QStringLiteral("window ") + FormDataSave::instance()->windowTitle();
        EXPECT_EQ(seen, QStringList{c.seen});
    }
}

} // namespace
} // namespace mainwintest
