// The project commands: their questions, dialogs, logs and flags, the previous project kept
// whole when an open, a New or a save fails, and the files a change of controller type carries.
#include "legacy_records.h"

#include "compiler/b_compiler.h"
#include "core/legacy_files.h"
#include "core/project_commands.h"
#include "core/texts.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/sizelimit.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryFile>

#include <functional>
#include <map>

using namespace projecttest;

namespace {

class ProjectCommandsTest : public ProjectFolder {
protected:
    void SetUp() override
    {
        ProjectFolder::SetUp();
        core::project().PlcChosen = true;
        openPrevious();
    }

    // The project open before each command: a coil and one variable, titled.
    void openPrevious()
    {
        core::InizializzaFoglioVariabili();
        core::project().ProjectFile = dir.file(QStringLiteral("current.lxp"));
        core::project().ProjectUntitled = false;
        core::sheet().IndiceBitMapCella_RC(7, 3) = core::BOB;
        Modulo_SchedaVar::ResetVarTable();
        Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Lamp"), QStringLiteral("Q7"), {}, 0, 111));
    }

    // A project file with one contact at (row, 1) for the given model.
    QString projectFile(const QString& name, int row, const QByteArray& model = "KR470A")
    {
        dir.write(name, magic() + record(7, le16(471)) + record(0, cellData(row, 1, core::NA, "I9", 0, 8))
                            + record(2, plcData(model, "MODBUS-SLAVE", "", "")) + record(5, le16(10)));
        return dir.file(name);
    }

    bool previousProjectIsLoaded() const
    {
        return core::sheet().IndiceBitMapCella_RC(7, 3) == core::BOB && Modulo_SchedaVar::VarTable().size() == 2
            && Modulo_SchedaVar::VarTable()[1].Indirizzo == QLatin1String("Q7")
            && core::project().ProjectFile == dir.file(QStringLiteral("current.lxp"));
    }

    // The model dialog answers by choosing a model and OK, or by closing (empty folder).
    void answerModelDialog(const QString& folder)
    {
        forms::setModalHookForTests([folder](QWidget& d) {
            auto& form = static_cast<FormNuovoPlc&>(d);
            if (folder.isEmpty()) {
                form.close();
                return;
            }
            for (size_t i = 0; i < form.Entries.size(); ++i)
                if (form.Entries[i].folder == folder)
                    form.ComboTipoPlc->setCurrentIndex(int(i));
            form.Command1_Click();
        });
    }

    QStringList prompts() { return scripted->msgBoxPrompts(); }

    // Every file under a folder, with its bytes.
    static std::map<QString, QByteArray> filesUnder(const QString& folder)
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[path] = vb::readWholeFile(path);
        }
        return files;
    }

    // Every file of the program's FileInc and model folders, with its bytes.
    std::map<QString, QByteArray> programFiles() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& top : {fileInc(), dir.file(QStringLiteral("Vostek"))}) {
            QDirIterator it(top, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                files[path] = vb::readWholeFile(path);
            }
        }
        return files;
    }

    // Each file that differs from before, is new or is gone, by name.
    static QStringList changedFiles(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after)
    {
        QStringList changed;
        for (const auto& [path, bytes] : before) {
            const auto now = after.find(path);
            if (now == after.end() || now->second != bytes)
                changed << path;
        }
        for (const auto& [path, bytes] : after)
            if (before.count(path) == 0)
                changed << path;
        return changed;
    }
};

// While the data-table window is on-line no file command runs, and nothing changes.
TEST_F(ProjectCommandsTest, FileCommandsRefuseWhileTheDataTableIsOnline)
{
    const std::pair<const char*, void (*)()> commands[] = {
        {"New", ProjectCommands::MenuNew_Click},
        {"open project", ProjectCommands::MenuLoadFileLxp_Click},
        {"open lx4", ProjectCommands::MenuLoadFile4_Click},
        {"open lx2/lx3", ProjectCommands::MenuLoadFileOld_Click},
        {"recover backup", ProjectCommands::MenuBackup_Click},
    };
    FormLeggiDatiPLC::Load().OfflineFlag = false;
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        core::model().DeleteUserTable = true;
        core::project().SheetModified = true;
        scripted->answerMsgBox(dialogs::vbOK);
        command();
        ASSERT_FALSE(scripted->calls().empty());
        EXPECT_EQ(scripted->calls().back().prompt, Variabili_A::LangText(759));
        EXPECT_EQ(scripted->calls().back().title, Variabili_A::LangText(689));
        EXPECT_TRUE(core::model().DeleteUserTable);
        EXPECT_TRUE(core::project().SheetModified);
        EXPECT_TRUE(previousProjectIsLoaded());
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

TEST_F(ProjectCommandsTest, OpenProjectReplacesTheProject)
{
    core::settings().LastProjectPath = dir.file(QStringLiteral("last.lxp"));
    const QString path = projectFile(QStringLiteral("plant.lxp"), 12);
    scripted->answerFile(path);
    core::project().DownloadMode = 3;
    ProjectCommands::MenuLoadFileLxp_Click();

    EXPECT_EQ(scripted->lastFileRequest().initDir, dir.file(QStringLiteral("last.lxp")));
    EXPECT_EQ(scripted->lastFileRequest().fileName, QString());
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(12, 1), core::NA);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(7, 3), core::BLANK);
    EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), 1u);
    EXPECT_EQ(core::project().ProjectFile, path);
    EXPECT_EQ(core::settings().LastProjectPath, path);
    EXPECT_FALSE(core::model().DeleteUserTable);
    EXPECT_FALSE(core::project().ProjectUntitled);
    EXPECT_FALSE(core::project().NewProject);
    EXPECT_EQ(core::project().DownloadMode, core::DownloadIdle);
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_EQ(ui.caption, core::model().PlcDescription + QStringLiteral(" - ") + path);
    // Finish: scroll, empty undo, off-line before the silent model dialog, tree, variables.
    QStringList finish;
    for (const QString& c : ui.calls)
        if (QStringList{QStringLiteral("scroll"), QStringLiteral("undo"), QStringLiteral("offline"), QStringLiteral("silentModel"),
                        QStringLiteral("tree")}.contains(c))
            finish << c;
    EXPECT_EQ(finish, (QStringList{QStringLiteral("scroll"), QStringLiteral("undo"), QStringLiteral("offline"),
                                   QStringLiteral("silentModel"), QStringLiteral("tree")}));
    EXPECT_FALSE(ui.variablesMarkedAtTree) << "the variable table is marked after the tree";
    EXPECT_TRUE(core::variableWindow().VariabileModificata);
    const QString lines = log();
    EXPECT_TRUE(lines.contains(QStringLiteral("MenuLoadFileLxp_Click() Inizio")));
    EXPECT_TRUE(lines.contains(QStringLiteral("MenuLoadFileLxp_Click() Selezionato File ") + path));
    EXPECT_TRUE(lines.contains(QStringLiteral("MenuLoadFileLxp_Click() Fine")));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A program started with a project on its command line opens it without the dialog.
TEST_F(ProjectCommandsTest, OpenProjectTakesTheCommandLine)
{
    const QString path = projectFile(QStringLiteral("cmd.lxp"), 3);
    core::app().OpenFromCommandLine = true;
    core::app().CommandLine = QLatin1Char('"') + path + QLatin1Char('"');
    ProjectCommands::MenuLoadFileLxp_Click();
    EXPECT_FALSE(core::app().OpenFromCommandLine);
    EXPECT_EQ(core::project().ProjectFile, path);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(3, 1), core::NA);
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(ProjectCommandsTest, CancelledOpenLeavesTheProjectUntouched)
{
    scripted->answerFile(std::nullopt);
    ProjectCommands::MenuLoadFileLxp_Click();
    EXPECT_TRUE(log().contains(QStringLiteral("Premuto Cancel")));
    EXPECT_TRUE(core::model().DeleteUserTable);
    EXPECT_TRUE(previousProjectIsLoaded());
}

// A command the user cancels, or one that fails, leaves the open project's modified flag, the
// intent for the user table and the table itself as they were, and every model folder byte for
// byte: the program still asks before the unsaved edits are lost, and a later change of
// controller type carries the table and the project's own files over.
TEST_F(ProjectCommandsTest, ACancelledOrFailedCommandLeavesNothingThatActsLater)
{
    enum class Way { DropThenCancel, SaveThenCancel, Cancel, Fail, FailWhileCarrying };
    struct Case {
        const char* what;
        void (*command)();
        Way way;
    };
    const Case cases[] = {
        {"open, No, cancel", ProjectCommands::MenuLoadFileLxp_Click, Way::DropThenCancel},
        {"open, Yes, cancel", ProjectCommands::MenuLoadFileLxp_Click, Way::SaveThenCancel},
        {"open cancelled", ProjectCommands::MenuLoadFileLxp_Click, Way::Cancel},
        {"open, No, fails", ProjectCommands::MenuLoadFileLxp_Click, Way::Fail},
        {"lx4, No, cancel", ProjectCommands::MenuLoadFile4_Click, Way::DropThenCancel},
        {"lx4 cancelled", ProjectCommands::MenuLoadFile4_Click, Way::Cancel},
        {"lx4, No, fails", ProjectCommands::MenuLoadFile4_Click, Way::Fail},
        {"lx2/lx3, No, cancel", ProjectCommands::MenuLoadFileOld_Click, Way::DropThenCancel},
        {"lx2/lx3, No, fails", ProjectCommands::MenuLoadFileOld_Click, Way::Fail},
        {"backup, drop, cancel", ProjectCommands::MenuBackup_Click, Way::DropThenCancel},
        {"backup cancelled", ProjectCommands::MenuBackup_Click, Way::Cancel},
        {"backup, drop, fails", ProjectCommands::MenuBackup_Click, Way::Fail},
        {"New, No, model dialog closed", ProjectCommands::MenuNew_Click, Way::DropThenCancel},
        {"New, Yes, model dialog closed", ProjectCommands::MenuNew_Click, Way::SaveThenCancel},
        {"New cancelled", ProjectCommands::MenuNew_Click, Way::Cancel},
        {"New, No, fails", ProjectCommands::MenuNew_Click, Way::Fail},
        {"type change cancelled", ProjectCommands::MenuTipoPLC_Click, Way::Cancel},
        {"type change fails", ProjectCommands::MenuTipoPLC_Click, Way::Fail},
        {"type change fails after carrying the user file", ProjectCommands::MenuTipoPLC_Click, Way::FailWhileCarrying},
    };
    const auto isNew = [](const Case& c) { return c.command == ProjectCommands::MenuNew_Click; };
    const auto isTypeChange = [](const Case& c) { return c.command == ProjectCommands::MenuTipoPLC_Click; };
    const QByteArray badProject = magic() + record(0, cellData(2, 1, core::NA)) + record(0, cellData(3, 40, core::NA));
    dir.write(QStringLiteral("bad.lxp"), badProject);
    dir.write(QStringLiteral("bad.bkp_lxp"), badProject);
    dir.write(QStringLiteral("bad.lx4"), LegacyFile(wholeLength(200)).cell(0, 1, contact()).cell(3, 0, ofKind(99)).bytes());
    dir.write(QStringLiteral("bad.lx3"), QByteArray(182 * 3599, '\0'));
    const QString tmpl = fileInc(QStringLiteral("Nuovo_ita"));
    const QStringList rows{QStringLiteral("pump@40001"), QStringLiteral("valve@40002"), QStringLiteral("alarm@40003")};
    const QString kr480 = QStringLiteral("DatiKR480x1_ita.mdb");
    const QString catalogueRow = QStringLiteral("UPDATE PLC_Supportati SET [Nome Tabella Parametri] = '%1' WHERE NomeDIRPlc = 'KR480x1'");
    const QByteArray ownCode = "int open_project;\n";
    const QString blockedDefVar = modelFile(QStringLiteral("KR480x1"), QStringLiteral("DefVar.h"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectModel(QStringLiteral("KR470A"));
        openPrevious();
        open(userDb())->Execute(QStringLiteral("DELETE FROM TabUTENTE"));
        open(kr480)->Execute(QStringLiteral("DELETE FROM TabUTENTE"));
        for (int i = 0; i < rows.size(); ++i)
            addUserRow(userDb(), i + 1, rows[i].section(QLatin1Char('@'), 0, 0), rows[i].section(QLatin1Char('@'), 1).toInt());
        // As an opened project leaves them: the next type change carries the user table.
        core::model().DeleteUserTable = false;
        const bool modified = c.way != Way::Cancel || isTypeChange(c);
        core::project().SheetModified = modified;
        const QString description = core::model().PlcDescription;
        const std::array<QString, 3> protocols = core::model().ProtocolSer;
        const QString serial = core::project().SerialSettings;
        const bool fails = c.way == Way::Fail || c.way == Way::FailWhileCarrying;
        // The open project's own files, and another project's where the type change goes.
        dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), ownCode);
        dir.write(QStringLiteral("Vostek/KR470A/DefVar.h"), "#define OPEN_PROJECT 1\n");
        dir.write(QStringLiteral("Vostek/KR480x1/Utente.c"), "int another_project;\n");
        QFile::remove(blockedDefVar);
        if (c.way == Way::FailWhileCarrying)
            ASSERT_TRUE(QDir().mkpath(blockedDefVar)); // the user file goes over, DefVar.h cannot
        else
            dir.write(QStringLiteral("Vostek/KR480x1/DefVar.h"), "#define ANOTHER_PROJECT 1\n");
        const std::map<QString, QByteArray> before = programFiles();

        if (modified && !isTypeChange(c)) {
            const bool backup = c.command == ProjectCommands::MenuBackup_Click;
            // The backup's own question: Yes drops the changes.
            scripted->answerMsgBox(c.way == Way::SaveThenCancel ? dialogs::vbYes : backup ? dialogs::vbYes : dialogs::vbNo);
        }
        std::function<void()> mend = [] {};
        if (c.way == Way::FailWhileCarrying)
            mend = [&] { ASSERT_TRUE(QDir(blockedDefVar).removeRecursively()); };
        if (c.way == Way::Fail) {
            if (isNew(c)) {
                ASSERT_TRUE(QFile::rename(tmpl, tmpl + QStringLiteral(".away")));
                mend = [&] { ASSERT_TRUE(QFile::rename(tmpl + QStringLiteral(".away"), tmpl)); };
            } else if (isTypeChange(c)) {
                open(QStringLiteral("var.mdb"))->Execute(catalogueRow.arg(QStringLiteral("Parametri_Missing")));
                mend = [&] { open(QStringLiteral("var.mdb"))->Execute(catalogueRow.arg(QStringLiteral("Parametri_KR480"))); };
            }
        }
        if (isNew(c) || isTypeChange(c)) {
            answerModelDialog(fails ? QStringLiteral("KR480x1") : QString());
        } else {
            const QString bad = c.command == ProjectCommands::MenuLoadFileLxp_Click ? QStringLiteral("bad.lxp")
                                : c.command == ProjectCommands::MenuLoadFile4_Click ? QStringLiteral("bad.lx4")
                                : c.command == ProjectCommands::MenuLoadFileOld_Click ? QStringLiteral("bad.lx3")
                                                                                      : QStringLiteral("bad.bkp_lxp");
            scripted->answerFile(c.way == Way::Fail ? std::optional<QString>(dir.file(bad)) : std::nullopt);
        }
        if (fails)
            scripted->answerMsgBox(dialogs::vbOK);

        c.command();
        mend();

        EXPECT_EQ(scripted->pendingAnswers(), 0);
        EXPECT_TRUE(previousProjectIsLoaded());
        EXPECT_EQ(core::project().SheetModified, modified && c.way != Way::SaveThenCancel)
            << "only a save or a replaced project ends the question before the edits are lost";
        EXPECT_FALSE(core::model().DeleteUserTable);
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
        EXPECT_EQ(core::model().PlcDescription, description);
        EXPECT_EQ(core::model().ProtocolSer, protocols);
        EXPECT_EQ(core::project().SerialSettings, serial);
        EXPECT_EQ(userRows(userDb()), rows);
        if (c.way != Way::SaveThenCancel) { // a save writes the table into its swap database
            QStringList changed = changedFiles(before, programFiles());
            changed.removeOne(fileInc(QStringLiteral("var.mdb"))); // the catalogue this test broke and mended
            EXPECT_EQ(changed, QStringList());
        }

        // The next change of controller type carries the open project's table to the new model.
        answerModelDialog(QStringLiteral("KR480x1"));
        ProjectCommands::MenuTipoPLC_Click();
        ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
        EXPECT_EQ(userRows(kr480), rows);
        EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR480x1/Utente.c")), ownCode);
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The save question: No drops the changes, Cancel ends, Yes on an untitled project asks for a
// name and a cancelled name ends the command with the project as it was.
TEST_F(ProjectCommandsTest, SaveQuestionDecidesWhetherTheOpenGoesOn)
{
    struct Case {
        const char* what;
        int answer;
        bool untitled;
        bool opened;
    };
    const Case cases[] = {
        {"No", dialogs::vbNo, false, true},
        {"Cancel", dialogs::vbCancel, false, false},
        {"Yes, Save As cancelled", dialogs::vbYes, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openPrevious();
        const size_t callsBefore = scripted->calls().size();
        core::project().SheetModified = true;
        core::project().ProjectUntitled = c.untitled;
        scripted->answerMsgBox(c.answer);
        if (c.untitled)
            scripted->answerFile(std::nullopt); // the Save As dialog
        if (c.opened)
            scripted->answerFile(projectFile(QStringLiteral("next.lxp"), 20));
        ProjectCommands::MenuLoadFileLxp_Click();
        ASSERT_GT(scripted->calls().size(), callsBefore);
        EXPECT_EQ(scripted->calls()[callsBefore].prompt, Variabili_A::LangText(115));
        EXPECT_EQ(scripted->calls()[callsBefore].title, Variabili_A::LangText(114));
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(20, 1) == core::NA, c.opened);
        EXPECT_EQ(core::project().SheetModified, !c.opened);
        if (!c.opened) {
            EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(7, 3), core::BOB);
        }
        EXPECT_EQ(scripted->pendingAnswers(), 0);
    }
}

// An open that fails leaves the previous project loaded as it was, its changes included, and says why.
TEST_F(ProjectCommandsTest, FailedOpenKeepsThePreviousProject)
{
    core::project().SheetModified = true;
    dir.write(QStringLiteral("bad.lxp"), magic() + record(0, cellData(2, 1, core::NA)) + record(0, cellData(3, 40, core::NA)));
    scripted->answerMsgBox(dialogs::vbNo);
    scripted->answerFile(dir.file(QStringLiteral("bad.lxp")));
    scripted->answerMsgBox(dialogs::vbOK);
    ProjectCommands::MenuLoadFileLxp_Click();

    EXPECT_TRUE(previousProjectIsLoaded());
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(2, 1), core::BLANK);
    EXPECT_TRUE(core::project().SheetModified) << "the dropped changes are back, so they are still unsaved";
    EXPECT_TRUE(core::model().DeleteUserTable);
    EXPECT_EQ(core::settings().LastProjectPath, dir.file(QStringLiteral("bad.lxp"))) << "only the project name goes back";
    EXPECT_EQ(scripted->beeps(), 1);
    EXPECT_TRUE(prompts().last().startsWith(Variabili_A::LangText(901)));
    EXPECT_TRUE(log().contains(QStringLiteral("MenuLoadFileLxp_Click() Inizio")));
    EXPECT_TRUE(log().contains(QStringLiteral("MenuLoadFileLxp_Click() Selezionato File ") + dir.file(QStringLiteral("bad.lxp"))));
    EXPECT_TRUE(log().contains(QStringLiteral("MenuLoadFileLxp_Click:  ERRORE 321 generato da ModuloFS.LoadFileLxp")));
    EXPECT_FALSE(log().contains(QStringLiteral("MenuLoadFileLxp_Click() Fine")));
}

// An open that fails once the file's controller record and model files have been read leaves
// the open project's user table, working databases and model files byte for byte, and its
// next save carries its own user table: whether the embedded user table is damaged inside its
// pages, or a model file cannot be replaced after the databases took the new table.
TEST_F(ProjectCommandsTest, AFailedOpenKeepsTheOpenProjectsUserTableAndModelFiles)
{
    const QString userDatabase = fileInc(userDb());
    auto embedded = [&](bool damaged) {
        const QString path = dir.file(QStringLiteral("embedded.mdb"));
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(fileInc(QStringLiteral("UserTable.mdb")), path));
        testsupport::addUserRow(path, 1, QStringLiteral("next project"), 40100);
        QByteArray bytes = vb::readWholeFile(path);
        if (damaged)
            bytes[4096] = '\0'; // the type of the table's first page: the file's own structure is intact
        return bytes;
    };
    const QByteArray head = magic() + record(7, le16(471)) + record(0, cellData(12, 1, core::NA, "I9", 0, 8))
        + record(2, plcData("KR470A", "MODBUS-SLAVE", "", ""));
    const QByteArray modelFiles = record(8, "int next;\n") + record(10, "#define NEXT 1\n");
    struct Case {
        const char* what;
        QByteArray file;
        const char* blockedModelFile; // made a folder, so that it cannot be replaced
    };
    const Case cases[] = {
        {"damaged embedded user table", head + modelFiles + record(4, embedded(true)) + record(5, le16(10)), nullptr},
        {"model file that cannot be replaced", head + record(4, embedded(false)) + modelFiles + record(5, le16(10)), "DefVar.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openPrevious();
        for (int i = 1; i <= 3; ++i)
            addUserRow(userDb(), i, QStringLiteral("open project %1").arg(i), 40000 + i);
        dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), "int open_project;\n");
        if (c.blockedModelFile) {
            QFile::remove(modelFile(QStringLiteral("KR470A"), QString::fromLatin1(c.blockedModelFile)));
            QDir().mkpath(modelFile(QStringLiteral("KR470A"), QString::fromLatin1(c.blockedModelFile)));
        } else {
            dir.write(QStringLiteral("Vostek/KR470A/DefVar.h"), "#define OPEN_PROJECT 1\n");
        }
        const QStringList kept = {userDatabase, fileInc(QStringLiteral("DBswap.mdb")), fileInc(QStringLiteral("DBswapTMP.mdb")),
                                  modelFile(QStringLiteral("KR470A"), QStringLiteral("Utente.c")),
                                  modelFile(QStringLiteral("KR470A"), QStringLiteral("DefVar.h"))};
        std::map<QString, QByteArray> before;
        for (const QString& path : kept)
            if (QFileInfo(path).isFile())
                before[path] = vb::readWholeFile(path);

        dir.write(QStringLiteral("next.lxp"), c.file);
        scripted->answerFile(dir.file(QStringLiteral("next.lxp")));
        scripted->answerMsgBox(dialogs::vbOK);
        ProjectCommands::MenuLoadFileLxp_Click();

        EXPECT_TRUE(previousProjectIsLoaded());
        EXPECT_TRUE(prompts().last().startsWith(Variabili_A::LangText(901)));
        for (const auto& [path, bytes] : before)
            EXPECT_TRUE(vb::readWholeFile(path) == bytes) << path.toStdString() << " changed";
        EXPECT_EQ(userRows(userDb()).size(), 3);

        // The next save writes the open project's own user table into its file.
        ProjectCommands::MenuSave_Click();
        QByteArray carried;
        for (const auto& [type, data] : splitRecords(dir.read(QStringLiteral("current.lxp"))))
            if (type == ModuloFS::UserDbRecord)
                carried = data;
        dir.write(QStringLiteral("carried.mdb"), carried);
        EXPECT_EQ(testsupport::userRows(dir.file(QStringLiteral("carried.mdb"))),
                  (QStringList{QStringLiteral("open project 1@40001"), QStringLiteral("open project 2@40002"),
                               QStringLiteral("open project 3@40003")}));
        open(userDb())->Execute(QStringLiteral("DELETE FROM TabUTENTE"));
        QDir(modelFile(QStringLiteral("KR470A"), QStringLiteral("DefVar.h"))).removeRecursively();
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A file name with a backslash is an ordinary name on this system: opened from the command
// line or the open dialog, that very file is read and a save rewrites it, while the file that a
// Windows reading of the name would give ("x" a folder) is left byte for byte.
TEST_F(ProjectCommandsTest, ANameWithABackslashOpensAndSavesThatVeryFile)
{
    const QString named = projectFile(QStringLiteral("T/x\\y.lxp"), 12);
    const QString other = projectFile(QStringLiteral("T/x/y.lxp"), 30);
    const QByteArray otherBytes = vb::readWholeFile(other);
    for (const bool commandLine : {true, false}) {
        SCOPED_TRACE(commandLine ? "command line" : "open dialog");
        openPrevious();
        if (commandLine) {
            core::app().OpenFromCommandLine = true;
            core::app().CommandLine = QLatin1Char('"') + named + QLatin1Char('"');
        } else {
            scripted->answerFile(named);
        }
        ProjectCommands::MenuLoadFileLxp_Click();
        EXPECT_EQ(core::project().ProjectFile, named);
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(12, 1), core::NA);
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(30, 1), core::BLANK);

        core::sheet().IndiceBitMapCella_RC(commandLine ? 9 : 10, 3) = core::BOB;
        core::project().SheetModified = true;
        const QByteArray namedBefore = vb::readWholeFile(named);
        ProjectCommands::MenuSave_Click();
        EXPECT_FALSE(core::project().SheetModified);
        EXPECT_NE(vb::readWholeFile(named), namedBefore);
        EXPECT_EQ(vb::readWholeFile(other), otherBytes);
        EXPECT_EQ(QDir(dir.file(QStringLiteral("T/x"))).entryList(QDir::Files), QStringList{QStringLiteral("y.lxp")});
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A save rewrites the project file and nothing else: files beside it stay byte for byte,
// whatever their names look like. Among them are a user's copies (one with letters that could
// pass for random ones), a file named as a temporary of this program's writer would be (a killed
// save's leftover stays: only disk space), and another program's save of the same file still
// in progress, which then completes.
TEST_F(ProjectCommandsTest, ASaveKeepsEveryFileBesideTheProject)
{
    const char* const names[] = {"current.lxp.myCopy", "current.lxp.oldVer", "current.lxp.zvmuEH", "current.lxp.backup",
                                 "current.lxp.v2",     "current.lxp.AbCdEf", "current.lxp.qWERTz"};
    std::map<QString, QByteArray> beside;
    for (const char* name : names) {
        const QByteArray bytes = "the user's own file " + QByteArray(name) + '\n';
        dir.write(QString::fromLatin1(name), bytes);
        beside[dir.file(QString::fromLatin1(name))] = bytes;
    }
    // Named by the generator the atomic writer's temporary files take their names from.
    QTemporaryFile leftover(dir.file(QStringLiteral("current.lxp.XXXXXX")));
    ASSERT_TRUE(leftover.open());
    leftover.setAutoRemove(false);
    ASSERT_EQ(leftover.write("a killed save's copy"), 20);
    leftover.close();
    beside[leftover.fileName()] = "a killed save's copy";
    // Another program saving the same file through a named temporary, half written.
    QTemporaryFile otherSave(dir.file(QStringLiteral("current.lxp.XXXXXX")));
    ASSERT_TRUE(otherSave.open());
    ASSERT_EQ(otherSave.write("another program's "), 18);
    ASSERT_TRUE(otherSave.flush());

    for (int save = 0; save < 2; ++save) { // a later save does not remove them either
        core::sheet().IndiceBitMapCella_RC(9 + save, 3) = core::BOB;
        core::project().SheetModified = true;
        ProjectCommands::MenuSave_Click();
        EXPECT_FALSE(core::project().SheetModified);
        EXPECT_TRUE(dir.read(QStringLiteral("current.lxp")).startsWith("VARNOX LADRIX"));
        for (const auto& [path, bytes] : beside) {
            ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString() << " was removed";
            EXPECT_EQ(vb::readWholeFile(path), bytes) << path.toStdString();
        }
        ASSERT_TRUE(QFileInfo::exists(otherSave.fileName())) << "another program's save in progress was removed";
    }
    ASSERT_EQ(otherSave.write("whole file"), 10);
    ASSERT_TRUE(otherSave.rename(dir.file(QStringLiteral("other.lxp")))) << "another program's save could not complete";
    EXPECT_EQ(dir.read(QStringLiteral("other.lxp")), QByteArray("another program's whole file"));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// An older file that the reader refuses: both commands say so and keep the project.
TEST_F(ProjectCommandsTest, OlderFormatCommandsRefuseAndKeepTheProject)
{
    dir.write(QStringLiteral("old.lx4"), LegacyFile(wholeLength(200)).cell(0, 1, contact()).cell(3, 0, ofKind(99)).bytes());
    scripted->answerFile(dir.file(QStringLiteral("old.lx4")));
    scripted->answerMsgBox(dialogs::vbOK);
    ProjectCommands::MenuLoadFile4_Click();
    EXPECT_TRUE(previousProjectIsLoaded());
    EXPECT_TRUE(log().contains(QStringLiteral("MenuLoadFile4_Click:  ERRORE 321")));
    EXPECT_TRUE(log().contains(QStringLiteral("record 55 holds the cell kind 99")));
    EXPECT_EQ(scripted->beeps(), 1);

    dir.write(QStringLiteral("old.lx3"), QByteArray(182 * 3599, '\0'));
    scripted->answerFile(dir.file(QStringLiteral("old.lx3")));
    scripted->answerMsgBox(dialogs::vbOK);
    ProjectCommands::MenuLoadFileOld_Click();
    EXPECT_TRUE(previousProjectIsLoaded());
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
    EXPECT_EQ(scripted->beeps(), 2);
    EXPECT_EQ(prompts().size(), 2);
    EXPECT_TRUE(prompts().last().startsWith(Variabili_A::LangText(901)));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The open command of lx4 files reads the file as the project, with its model and ports.
TEST_F(ProjectCommandsTest, OpenLx4ReadsTheFileAsTheProject)
{
    const QString path = dir.file(QStringLiteral("press.lx4"));
    dir.write(QStringLiteral("press.lx4"), LegacyFile(wholeLength(266)).cell(265, 1, contact())
                                               .put(trailerRecord(266), legacyTrailer("KR480x1", "MODBUS-SLAVE", "FREE-PORT", ""))
                                               .bytes());
    core::project().SheetModified = false;
    scripted->answerFile(path);
    ProjectCommands::MenuLoadFile4_Click();

    EXPECT_EQ(scripted->lastFileRequest().filter, QStringLiteral("File Ladder PLC (*.Lx4)|*.lx4"));
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(265, 1), core::NA);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(7, 3), core::BLANK);
    EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), 1u);
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    EXPECT_EQ(core::project().IdPlc, 5);
    EXPECT_EQ(core::model().ProtocolSer[0], QStringLiteral("MODBUS-SLAVE"));
    EXPECT_EQ(core::project().ProjectFile, path);
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_FALSE(core::project().ProjectUntitled);
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_EQ(ui.status, Variabili_A::LangText(315));
    EXPECT_TRUE(log().contains(QStringLiteral("MenuLoadFile4_Click() Selezionato File ") + path));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The open command of lx2 and lx3 files starts from the installed older-format template: rows
// 0 to 11 are the template's, the file's rows follow, and the project is a KR470A with
// MODBUS-SLAVE on every port it has (it has no SER3) whatever the file's trailer says.
TEST_F(ProjectCommandsTest, OpenLx2Lx3StartsFromTheInstalledTemplate)
{
    ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("Nuovo")}), QString());
    core::project().ProjectFile = fileInc(QStringLiteral("Nuovo"));
    core::InizializzaFoglioVariabili();
    C_File::LoadFileLx4();
    std::vector<QString> templateRows;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 18; ++c)
            templateRows.push_back(QString::number(core::sheet().IndiceBitMapCella_RC(r, c))
                                   + core::sheet().TestoFunzioneLogicaEnumero_RC(r, c).str()
                                   + core::sheet().TestoDescrizioneCella_RC(r, c).str());
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));

    struct Case {
        const char* name;
        int rows;
    };
    for (const Case& c : {Case{"line.lx2", 110}, Case{"line.lx3", 200}}) {
        SCOPED_TRACE(c.name);
        selectModel(QStringLiteral("MT560"));
        openPrevious();
        core::sheet().IndiceBitMapCella_RC(3, 3) = core::BOB;
        core::project().SheetModified = false;
        const QString path = dir.file(QString::fromLatin1(c.name));
        dir.write(QString::fromLatin1(c.name), LegacyFile(wholeLength(c.rows)).cell(0, 1, contact()).cell(c.rows - 1, 2, contact())
                                                   .put(trailerRecord(c.rows), legacyTrailer("MT560", "FREE-PORT", "FREE-PORT", "X"))
                                                   .bytes());
        scripted->answerFile(path);
        ProjectCommands::MenuLoadFileOld_Click();

        EXPECT_EQ(scripted->lastFileRequest().filter, QStringLiteral("File Ladder PLC (*.Lx2,*.Lx3)|*.lx2;*.lx3"));
        size_t i = 0;
        for (int r = 0; r < 12; ++r)
            for (int col = 0; col < 18; ++col, ++i)
                EXPECT_EQ(QString::number(core::sheet().IndiceBitMapCella_RC(r, col)) + core::sheet().TestoFunzioneLogicaEnumero_RC(r, col).str()
                              + core::sheet().TestoDescrizioneCella_RC(r, col).str(),
                          templateRows[i])
                    << "row " << r << ", column " << col;
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(12, 1), core::NA);
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(c.rows + 11, 2), core::NA);
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
        EXPECT_EQ(core::project().IdPlc, 2);
        EXPECT_EQ(core::model().ProtocolSer, (std::array<QString, 3>{QStringLiteral("MODBUS-SLAVE"), QStringLiteral("MODBUS-SLAVE"), QString()}));
        EXPECT_EQ(core::project().ProjectFile, path);
        EXPECT_FALSE(core::project().ProjectUntitled);
        EXPECT_EQ(core::project().BuildState, core::NotBuilt);
        EXPECT_EQ(ui.status, Variabili_A::LangText(315));
    }
    EXPECT_EQ(scripted->beeps(), 0);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The untitled project keeps the Windows form of its folder, and caption and save dialog both
// name the folder it would be saved in here.
TEST_F(ProjectCommandsTest, NewMakesAnUntitledProjectOfTheChosenModel)
{
    dir.write(QStringLiteral("work/plant.lxp"), "x");
    struct Case {
        QString lastProject;
        QString expected;
        QString shownFolder;
    };
    const Case cases[] = {
        {dir.file(QStringLiteral("work/plant.lxp")), dir.file(QStringLiteral("work/*.lxp")), dir.file(QStringLiteral("work"))},
        {QString(), QStringLiteral("c:\\Ladrix40\\*.lxp"), QDir::homePath()},
        {QStringLiteral("D:\\work\\plant.lxp"), QStringLiteral("D:\\work\\*.lxp"), QDir::homePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastProject.toStdString());
        core::settings().LastProjectPath = c.lastProject;
        core::project().BuildState = core::Built;
        dir.write(QStringLiteral("Vostek/KR480x1/Utente.c"), "an earlier project's code\n");
        addUserRow(QStringLiteral("DatiKR480x1_ita.mdb"), 1, QStringLiteral("earlier"), 40001);
        // New keeps the rows the sheet has grown to and clears all of them.
        Variabili_A::GrowSheet(28);
        const int rows = core::sheet().SheetRows;
        core::sheet().IndiceBitMapCella_RC(rows - 1, 2) = core::WIRE;
        answerModelDialog(QStringLiteral("KR480x1"));
        ProjectCommands::MenuNew_Click();

        EXPECT_EQ(core::sheet().SheetRows, rows);
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(rows - 1, 2), core::BLANK);
        EXPECT_EQ(core::project().ProjectFile, c.expected);
        EXPECT_EQ(ui.caption, core::model().PlcDescription + QStringLiteral(" - ") + c.shownFolder + QStringLiteral("/*.lxp"));
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
        EXPECT_EQ(core::project().IdPlc, 5);
        EXPECT_TRUE(core::project().ProjectUntitled);
        EXPECT_TRUE(core::project().NewProject);
        EXPECT_TRUE(core::project().PlcChosen);
        EXPECT_FALSE(core::project().SheetModified);
        EXPECT_EQ(core::project().BuildState, core::NotBuilt);
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(7, 3), core::BLANK);
        EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), 1u);
        EXPECT_EQ(userRows(QStringLiteral("DatiKR480x1_ita.mdb")), QStringList()) << "a new project's user table starts empty";
        EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR480x1/Utente.c")), dir.read(QStringLiteral("Vostek/KR480x1/Default")));
        EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR480x1/DefVar.h")), dir.read(QStringLiteral("Vostek/KR480x1/Prototypes")));
        EXPECT_TRUE(ui.calls.contains(QStringLiteral("undo")));
        EXPECT_FALSE(ui.calls.contains(QStringLiteral("scroll")));
        EXPECT_TRUE(log().contains(QStringLiteral("MenuNew_Click() Fine")));
        scripted->answerFile(std::nullopt);
        ProjectCommands::MenuSaveFileAs_Click();
        EXPECT_EQ(scripted->lastFileRequest().initDir, c.shownFolder) << "the save dialog offers another folder";
        EXPECT_EQ(core::settings().LastProjectPath, c.lastProject);
    }
}

TEST_F(ProjectCommandsTest, NewCancelledAtTheModelDialogChangesNothing)
{
    answerModelDialog(QString());
    ProjectCommands::MenuNew_Click();
    EXPECT_TRUE(previousProjectIsLoaded());
    EXPECT_FALSE(log().contains(QStringLiteral("MenuNew_Click() Fine")));
}

// A New that fails at any step after the model dialog's OK puts back every file of the program
// it changed, byte for byte: the chosen model's user table that OK emptied, the databases the
// template's load replaced, and the model files started from their templates.
TEST_F(ProjectCommandsTest, AFailedNewPutsBackEveryFileItChanged)
{
    struct Case {
        const char* what;
        std::function<void()> breakIt, mend;
    };
    const QString tmpl = fileInc(QStringLiteral("Nuovo_ita"));
    const QString blockedDefVar = modelFile(QStringLiteral("KR480x1"), QStringLiteral("DefVar.h"));
    const Case cases[] = {
        {"the template cannot be read", [&] { ASSERT_TRUE(QFile::rename(tmpl, tmpl + QStringLiteral(".away"))); },
         [&] { ASSERT_TRUE(QFile::rename(tmpl + QStringLiteral(".away"), tmpl)); }},
        {"a model file cannot be started", [&] { ASSERT_TRUE(QDir().mkpath(blockedDefVar)); },
         [&] { ASSERT_TRUE(QDir(blockedDefVar).removeRecursively()); }},
        {"the model's silent set-up fails", [&] { ui.failSilentModel = true; }, [&] { ui.failSilentModel = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openPrevious();
        addUserRow(userDb(), 1, QStringLiteral("open project"), 40001);
        addUserRow(QStringLiteral("DatiKR480x1_ita.mdb"), 1, QStringLiteral("earlier KR480"), 40002);
        dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), "int open_project;\n");
        dir.write(QStringLiteral("Vostek/KR480x1/Utente.c"), "int earlier_kr480;\n");
        c.breakIt();
        const std::map<QString, QByteArray> before = programFiles();

        answerModelDialog(QStringLiteral("KR480x1"));
        scripted->answerMsgBox(dialogs::vbOK);
        ProjectCommands::MenuNew_Click();

        EXPECT_TRUE(previousProjectIsLoaded());
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
        ASSERT_FALSE(prompts().isEmpty());
        EXPECT_TRUE(prompts().last().startsWith(Variabili_A::LangText(905)));
        EXPECT_EQ(changedFiles(before, programFiles()), QStringList());
        EXPECT_EQ(userRows(QStringLiteral("DatiKR480x1_ita.mdb")), QStringList{QStringLiteral("earlier KR480@40002")});
        c.mend();
        open(userDb())->Execute(QStringLiteral("DELETE FROM TabUTENTE"));
        open(QStringLiteral("DatiKR480x1_ita.mdb"))->Execute(QStringLiteral("DELETE FROM TabUTENTE"));
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// An open that fails after the file was read and its databases and model files were replaced
// puts every one of them back byte for byte, with the project that was open.
TEST_F(ProjectCommandsTest, AnOpenThatFailsAfterTheReadPutsBackEveryFile)
{
    addUserRow(userDb(), 1, QStringLiteral("open project"), 40001);
    addUserRow(QStringLiteral("DatiKR480x1_ita.mdb"), 1, QStringLiteral("earlier KR480"), 40002);
    dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), "int open_project;\n");
    dir.write(QStringLiteral("Vostek/KR480x1/Utente.c"), "int earlier_kr480;\n");
    const QString embeddedPath = dir.file(QStringLiteral("embedded.mdb"));
    ASSERT_TRUE(testsupport::copyScratchFile(fileInc(QStringLiteral("UserTable.mdb")), embeddedPath));
    testsupport::addUserRow(embeddedPath, 1, QStringLiteral("next project"), 40100);
    dir.write(QStringLiteral("next.lxp"), magic() + record(7, le16(471)) + record(0, cellData(12, 1, core::NA, "I9", 0, 8))
                                              + record(2, plcData("KR480x1", "MODBUS-SLAVE", "", ""))
                                              + record(4, vb::readWholeFile(embeddedPath)) + record(8, "int next;\n")
                                              + record(10, "#define NEXT 1\n") + record(5, le16(10)));
    const std::map<QString, QByteArray> before = programFiles();

    ui.failSilentModel = true;
    scripted->answerFile(dir.file(QStringLiteral("next.lxp")));
    scripted->answerMsgBox(dialogs::vbOK);
    ProjectCommands::MenuLoadFileLxp_Click();

    EXPECT_TRUE(ui.calls.contains(QStringLiteral("silentModel"))) << "the read itself failed";
    EXPECT_TRUE(previousProjectIsLoaded());
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
    ASSERT_FALSE(prompts().isEmpty());
    EXPECT_TRUE(prompts().last().startsWith(Variabili_A::LangText(901)));
    EXPECT_EQ(changedFiles(before, programFiles()), QStringList());
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A backup opens as a project of its own name, so a later Save never overwrites the project
// the backup was made from.
TEST_F(ProjectCommandsTest, RecoveredBackupIsNamedBesideTheBackup)
{
    const std::pair<const char*, const char*> cases[] = {{"plant.bkp_lxp", "plant_bkp.lxp"},
                                                         {"plant.bkp_lx5", "plant_bkp.lxp"},
                                                         {"old.bkp_lxp.d/plant.bkp_lxp", "old.bkp_lxp.d/plant_bkp.lxp"}};
    for (const auto& [backup, project] : cases) {
        SCOPED_TRACE(backup);
        core::project().SheetModified = true;
        scripted->answerMsgBox(dialogs::vbYes);
        scripted->answerFile(projectFile(QString::fromLatin1(backup), 5));
        ProjectCommands::MenuBackup_Click();
        EXPECT_EQ(scripted->calls().front().prompt, Variabili_A::LangText(684));
        EXPECT_EQ(core::project().ProjectFile, dir.file(QString::fromLatin1(project)));
        EXPECT_FALSE(core::project().ProjectUntitled);
        EXPECT_FALSE(core::project().SheetModified);
        EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(5, 1), core::NA);
        EXPECT_TRUE(log().contains(QStringLiteral("MenuBackup_Click() Fine")));
    }
    // No at the question ends the command.
    core::sheet().IndiceBitMapCella_RC(7, 3) = core::BOB;
    core::project().SheetModified = true;
    scripted->answerMsgBox(dialogs::vbNo);
    ProjectCommands::MenuBackup_Click();
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(7, 3), core::BOB);
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(scripted->pendingAnswers(), 0);
}

// The first Save of a recovered project asks before it replaces a file of its new name, which may
// be an earlier project of the user's: No keeps that file byte for byte, Yes replaces it. Once
// asked, or with no such file, Save asks nothing.
TEST_F(ProjectCommandsTest, TheFirstSaveOfARecoveredProjectAsksBeforeReplacingAFile)
{
    const QByteArray earlier = "an earlier project of the user's";
    dir.write(QStringLiteral("plant_bkp.lxp"), earlier);
    scripted->answerFile(projectFile(QStringLiteral("plant.bkp_lxp"), 5));
    ProjectCommands::MenuBackup_Click();
    ASSERT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("plant_bkp.lxp")));

    const qsizetype before = prompts().size();
    scripted->answerMsgBox(dialogs::vbNo);
    ProjectCommands::MenuSave_Click();
    ASSERT_EQ(prompts().size(), before + 1);
    EXPECT_TRUE(prompts().last().startsWith(Variabili_A::LangText(995)));
    EXPECT_TRUE(prompts().last().contains(QStringLiteral("plant_bkp.lxp")));
    EXPECT_EQ(dir.read(QStringLiteral("plant_bkp.lxp")), earlier);

    scripted->answerMsgBox(dialogs::vbYes);
    ProjectCommands::MenuSave_Click();
    EXPECT_TRUE(dir.read(QStringLiteral("plant_bkp.lxp")).startsWith("VARNOX LADRIX"));
    core::project().SheetModified = true;
    ProjectCommands::MenuSave_Click();
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_EQ(prompts().size(), before + 2) << "asked again";

    // A recovered project whose name no file has yet saves without a question.
    scripted->answerFile(projectFile(QStringLiteral("other.bkp_lxp"), 6));
    ProjectCommands::MenuBackup_Click();
    ProjectCommands::MenuSave_Click();
    EXPECT_TRUE(dir.read(QStringLiteral("other_bkp.lxp")).startsWith("VARNOX LADRIX"));
    EXPECT_EQ(prompts().size(), before + 2);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// Every way a project is saved writes the file the user named, with ".lxp" added where the name
// lacks it, and nothing else. An existing file other than the project's own is replaced only
// after a question that names it: No leaves every file of the folder byte for byte and the
// project modified, Yes writes it, and a further Save asks no more.
TEST_F(ProjectCommandsTest, ASaveWritesTheFileNamedAndAsksBeforeReplacingAnother)
{
    ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("Nuovo")}), QString());
    const QByteArray earlier = "VARNOX LADRIX: the user's impianto, 720 cells";
    const QByteArray unrelated = "an unrelated file of the user's";
    const QString work = dir.file(QStringLiteral("work"));
    const auto legacy = [&](const QString& name) {
        dir.write(QStringLiteral("work/") + name,
                  LegacyFile(wholeLength(200)).cell(5, 1, contact()).put(trailerRecord(200), legacyTrailer("KR470A")).bytes());
        return dir.file(QStringLiteral("work/") + name);
    };
    const auto saveAs = [&](const QString& typed) {
        scripted->answerFile(work + QLatin1Char('/') + typed);
        ProjectCommands::MenuSaveFileAs_Click();
    };
    enum class Asked { Never, Other, Recovered };
    struct Case {
        const char* what;
        std::function<void()> open;  // leaves the project to save
        std::function<void()> save;
        const char* written;         // in work/
        Asked asked;
        std::vector<std::pair<const char*, const char*>> renamed = {}; // work/ files moved aside by the save
    };
    const Case cases[] = {
        {"lx4 beside its lxp", [&] { scripted->answerFile(legacy(QStringLiteral("impianto.lx4"))); ProjectCommands::MenuLoadFile4_Click(); },
         ProjectCommands::MenuSave_Click, "impianto.lxp", Asked::Other},
        {"lx3 beside its lxp", [&] { scripted->answerFile(legacy(QStringLiteral("impianto.lx3"))); ProjectCommands::MenuLoadFileOld_Click(); },
         ProjectCommands::MenuSave_Click, "impianto.lxp", Asked::Other},
        {"lx5 beside its lxp",
         [&] { scripted->answerFile(projectFile(QStringLiteral("work/impianto.lx5"), 5)); ProjectCommands::MenuLoadFileLxp_Click(); },
         ProjectCommands::MenuSave_Click, "impianto.lxp", Asked::Other, {{"impianto.lx5", "impianto_old.lx5"}}},
        {"recovered backup",
         [&] {
             dir.write(QStringLiteral("work/impianto_bkp.lxp"), earlier);
             scripted->answerFile(projectFile(QStringLiteral("work/impianto.bkp_lxp"), 5));
             ProjectCommands::MenuBackup_Click();
         },
         ProjectCommands::MenuSave_Click, "impianto_bkp.lxp", Asked::Recovered},
        {"Save As impianto.bak", [] {}, [&] { saveAs(QStringLiteral("impianto.bak")); }, "impianto.bak.lxp", Asked::Never},
        {"Save As impianto", [] {}, [&] { saveAs(QStringLiteral("impianto")); }, "impianto.lxp", Asked::Other},
        {"Save As impianto.lxp", [] {}, [&] { saveAs(QStringLiteral("impianto.lxp")); }, "impianto.lxp", Asked::Other},
        {"Save As Linea.2", [] {}, [&] { saveAs(QStringLiteral("Linea.2")); }, "Linea.2.lxp", Asked::Never},
        {"Save As Pompa.v2", [] {}, [&] { saveAs(QStringLiteral("Pompa.v2")); }, "Pompa.v2.lxp", Asked::Never},
        {"Save As a name with quotes", [] {}, [&] { saveAs(QStringLiteral("a/Pompa \"A\" €š.lxp")); }, "a/Pompa \"A\" €š.lxp",
         Asked::Never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(work).removeRecursively();
        dir.write(QStringLiteral("work/impianto.lxp"), earlier);
        for (const char* name : {"impianto.bak", "impianto", "Linea.2", "Linelxp", "Pompalxp", "impialxp", "lxp", "a/lxp"})
            dir.write(QStringLiteral("work/") + QString::fromUtf8(name), unrelated);
        openPrevious();
        c.open();
        core::sheet().IndiceBitMapCella_RC(9, 3) = core::BOB; // one edit
        core::project().SheetModified = true;
        const QString target = dir.file(QStringLiteral("work/") + QString::fromUtf8(c.written));
        const QString nameBefore = core::project().ProjectFile;
        const auto folderBefore = filesUnder(work);
        const qsizetype before = prompts().size();

        if (c.asked != Asked::Never) {
            scripted->answerMsgBox(dialogs::vbNo);
            c.save();
            ASSERT_EQ(prompts().size(), before + 1);
            EXPECT_TRUE(prompts().last().startsWith(Variabili_A::LangText(c.asked == Asked::Other ? 920 : 995)));
            EXPECT_TRUE(prompts().last().endsWith(target)) << prompts().last().toStdString();
            EXPECT_TRUE(filesUnder(work) == folderBefore) << "a file changed after No";
            EXPECT_TRUE(core::project().SheetModified);
            EXPECT_EQ(core::project().ProjectFile, nameBefore);
            scripted->answerMsgBox(dialogs::vbYes);
        }
        c.save();
        EXPECT_EQ(prompts().size(), before + (c.asked == Asked::Never ? 0 : 2));
        EXPECT_FALSE(core::project().SheetModified);
        EXPECT_EQ(core::project().ProjectFile, target);
        // The file named holds the project; every other file is as it was, or moved aside.
        auto expected = folderBefore;
        for (const auto& [from, to] : c.renamed) {
            const QString fromPath = work + QLatin1Char('/') + QString::fromUtf8(from);
            expected[work + QLatin1Char('/') + QString::fromUtf8(to)] = expected[fromPath];
            expected.erase(fromPath);
        }
        auto after = filesUnder(work);
        ASSERT_EQ(after.count(target), 1u) << "not written";
        EXPECT_TRUE(after[target].startsWith("VARNOX LADRIX") && after[target] != earlier);
        expected.erase(target);
        after.erase(target);
        EXPECT_TRUE(after == expected) << "another file was written, moved or removed: "
                                       << changedFiles(expected, after).join(QLatin1Char(' ')).toStdString();

        // The file is the project's own now: a further Save asks nothing.
        core::project().SheetModified = true;
        ProjectCommands::MenuSave_Click();
        EXPECT_EQ(prompts().size(), before + (c.asked == Asked::Never ? 0 : 2));
        EXPECT_FALSE(core::project().SheetModified);
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// The save question's Yes at New, open and Exit runs Save: after an older file was opened, No at
// the question before another file is replaced ends the command with nothing written and the
// project still open and modified.
TEST_F(ProjectCommandsTest, NoAtTheReplaceQuestionOfASaveBeforeNewKeepsTheProject)
{
    dir.write(QStringLiteral("work/impianto.lxp"), "the user's impianto");
    dir.write(QStringLiteral("work/impianto.lx4"),
              LegacyFile(wholeLength(200)).cell(5, 1, contact()).put(trailerRecord(200), legacyTrailer("KR470A")).bytes());
    scripted->answerFile(dir.file(QStringLiteral("work/impianto.lx4")));
    ProjectCommands::MenuLoadFile4_Click();
    core::sheet().IndiceBitMapCella_RC(9, 3) = core::BOB;
    core::project().SheetModified = true;
    const auto folderBefore = filesUnder(dir.file(QStringLiteral("work")));

    answerModelDialog(QString()); // closed, should New get that far
    scripted->answerMsgBox(dialogs::vbYes); // save first?
    scripted->answerMsgBox(dialogs::vbNo);  // replace impianto.lxp?
    ProjectCommands::MenuNew_Click();

    EXPECT_EQ(prompts(), (QStringList{Variabili_A::LangText(115),
                                      Variabili_A::LangText(920) + QStringLiteral("\r\n") + dir.file(QStringLiteral("work/impianto.lxp"))}));
    EXPECT_EQ(changedFiles(folderBefore, filesUnder(dir.file(QStringLiteral("work")))), QStringList());
    EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("work/impianto.lx4")));
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(9, 3), core::BOB);
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// An opened .lx5 file whose "_old.lx5" name another file has is not saved, and the box says why
// in the interface's language alone.
TEST_F(ProjectCommandsTest, AnLx5WhoseOldNameIsTakenIsNotSavedAndTheBoxSaysWhy)
{
    scripted->answerFile(projectFile(QStringLiteral("impianto.lx5"), 5));
    ProjectCommands::MenuLoadFileLxp_Click();
    dir.write(QStringLiteral("impianto_old.lx5"), "an earlier file");
    core::project().SheetModified = true;
    scripted->answerMsgBox(dialogs::vbOK);
    ProjectCommands::MenuSave_Click();
    EXPECT_EQ(prompts().last(), Variabili_A::LangText(902) + QStringLiteral("\r\n")
                                    + Variabili_A::LangText(921).arg(dir.file(QStringLiteral("impianto_old.lx5"))));
    EXPECT_EQ(dir.read(QStringLiteral("impianto_old.lx5")), QByteArray("an earlier file"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("impianto.lxp"))));
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// Save clears the modified flag only when the file was written; a failure is reported.
TEST_F(ProjectCommandsTest, SaveReportsFailuresAndKeepsTheProjectModified)
{
    core::project().SheetModified = true;
    ProjectCommands::MenuSave_Click();
    EXPECT_FALSE(core::project().SheetModified);
    const QByteArray saved = dir.read(QStringLiteral("current.lxp"));
    EXPECT_TRUE(saved.startsWith("VARNOX LADRIX"));

    // The model folder is gone: nothing written, the user is told, the flag stays.
    core::project().SheetModified = true;
    QDir(dir.file(QStringLiteral("Vostek/KR470A"))).removeRecursively();
    scripted->answerMsgBox(dialogs::vbOK);
    ProjectCommands::MenuSave_Click();
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_TRUE(prompts().last().startsWith(Variabili_A::LangText(902)));
    EXPECT_TRUE(log().contains(QStringLiteral("MenuSave_Click:  ERRORE")));
    EXPECT_EQ(dir.read(QStringLiteral("current.lxp")), saved);

    // The file cannot be written: why, alone.
    QDir().mkpath(dir.file(QStringLiteral("Vostek/KR470A")));
    dir.write(QStringLiteral("blocker"), "a file");
    core::project().ProjectFile = dir.file(QStringLiteral("blocker/current.lxp"));
    scripted->answerMsgBox(dialogs::vbOK);
    const size_t before = prompts().size();
    ProjectCommands::MenuSave_Click();
    EXPECT_TRUE(core::project().SheetModified);
    ASSERT_EQ(size_t(prompts().size()), before + 1);
    EXPECT_EQ(prompts().last(), Variabili_A::LangText(963).arg(QDir::toNativeSeparators(dir.file(QStringLiteral("blocker")))));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// Stopped by a file-size limit (the disk has room), Save and Save As onto the project keep its
// file byte for byte, say the file is too large for the limit (946) and log the failure; the project stays modified. The file is
// smaller than Qt's write buffer, where a failed write used to show only at the commit's flush
// and went unseen.
TEST_F(ProjectCommandsTest, SavingPastAFileSizeLimitKeepsTheProjectFileAndSaysSo)
{
    // Some rungs, so the project is well larger than the user table it embeds (whose working
    // copy and its journal must still fit).
    for (int row = 20; row < 50; ++row)
        core::sheet().IndiceBitMapCella_RC(row, 1) = core::NA;
    ProjectCommands::MenuSave_Click();
    const QByteArray saved = dir.read(QStringLiteral("current.lxp"));
    const qint64 limit = saved.size() - 1000;
    ASSERT_GT(limit, 3 * QFileInfo(fileInc(QStringLiteral("DBswap.mdb"))).size() / 2);
    ASSERT_LT(saved.size(), 16384);

    struct Case { const char* command; bool saveAs; const char* logged; };
    for (const Case c : {Case{"Save", false, "MenuSave_Click:  ERRORE 75 "},
                         Case{"Save As onto the project", true, "MenuSaveFileAs_Click:  ERRORE 75 "}}) {
        SCOPED_TRACE(c.command);
        core::sheet().IndiceBitMapCella_RC(9, 3) = core::BOB; // a change to save
        core::project().SheetModified = true;
        const std::optional<QByteArray> outcome = testsupport::runUnderFileSizeLimit(limit, [&] {
            scripted->answerMsgBox(dialogs::vbOK);
            if (c.saveAs) {
                scripted->answerFile(dir.file(QStringLiteral("current.lxp")));
                ProjectCommands::MenuSaveFileAs_Click();
            } else {
                ProjectCommands::MenuSave_Click();
            }
            return QByteArray(core::project().SheetModified ? "modified" : "saved") + '|' + prompts().join('|').toUtf8();
        });
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(QString::fromUtf8(*outcome),
                  QStringLiteral("modified|") + Variabili_A::LangText(946).arg(QDir::toNativeSeparators(dir.file(QStringLiteral("current.lxp")))));
        EXPECT_EQ(dir.read(QStringLiteral("current.lxp")), saved);
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.logged)));
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("current*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("current.lxp")});
    }
}

// A Save As that cannot write its file leaves every name of the project as it was: the caption
// never names the file that was not written, and the next Save As offers the project's name.
TEST_F(ProjectCommandsTest, AFailedSaveAsKeepsTheProjectsNames)
{
    const QString current = dir.file(QStringLiteral("current.lxp"));
    core::project().CommonDialogFileName = current;
    core::settings().LastProjectPath = dir.file(QStringLiteral("last.lxp"));
    core::project().SheetModified = true;
    const QString caption = core::model().PlcDescription + QStringLiteral(" - ") + current;
    ui.setCaption(caption); // as the window shows the project
    ui.captions.clear();
    dir.write(QStringLiteral("blocker"), "a file, not a folder");
    const QString unwritten = dir.file(QStringLiteral("blocker/other.lxp"));
    scripted->answerFile(unwritten);
    scripted->answerMsgBox(dialogs::vbOK);

    ProjectCommands::MenuSaveFileAs_Click();

    EXPECT_EQ(prompts(), QStringList{Variabili_A::LangText(963).arg(QDir::toNativeSeparators(dir.file(QStringLiteral("blocker"))))});
    for (const QString& shown : ui.captions)
        EXPECT_FALSE(shown.contains(unwritten)) << shown.toStdString();
    EXPECT_EQ(ui.caption, caption);
    EXPECT_EQ(core::project().ProjectFile, current);
    EXPECT_EQ(core::project().CommonDialogFileName, current);
    EXPECT_EQ(core::settings().LastProjectPath, dir.file(QStringLiteral("last.lxp")));
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_FALSE(core::project().ProjectUntitled);
    EXPECT_FALSE(ui.calls.contains(QStringLiteral("tree")));
    EXPECT_TRUE(log().contains(QStringLiteral("MenuSaveFileAs_Click:  ERRORE 75 ")));

    scripted->answerFile(std::nullopt);
    ProjectCommands::MenuSaveFileAs_Click();
    EXPECT_EQ(scripted->lastFileRequest().fileName, QStringLiteral("current.lxp"));
    EXPECT_EQ(scripted->lastFileRequest().initDir, QFileInfo(current).path());
}

// The save dialog speaks this system's paths: an untitled project offers no name and opens in
// the last project's folder, else the home folder; a stored Windows path offers its file name
// in the last project's folder.
TEST_F(ProjectCommandsTest, SaveAsStartsInAFolderOfThisSystem)
{
    dir.write(QStringLiteral("work/plant.lxp"), "x");
    const QString work = dir.file(QStringLiteral("work"));
    struct Case {
        const char* what;
        QString offered;
        QString lastProject;
        QString initDir;
        QString fileName;
    };
    const Case cases[] = {
        {"untitled, last project here", QStringLiteral("c:\\Ladrix40\\*.lx5"), dir.file(QStringLiteral("work/plant.lxp")), work, QString()},
        {"untitled in the last project's folder", work + QStringLiteral("/*.lxp"), dir.file(QStringLiteral("work/plant.lxp")), work, QString()},
        {"untitled, last project gone", QStringLiteral("c:\\Ladrix40\\*.lxp"), QStringLiteral("/no/such/folder/old.lxp"), QDir::homePath(), QString()},
        {"untitled, no last project", QStringLiteral("c:\\Ladrix40\\*.lxp"), QString(), QDir::homePath(), QString()},
        {"Windows path of an older file", QStringLiteral("C:\\p\\plant.lx4"), dir.file(QStringLiteral("work/plant.lxp")), work, QStringLiteral("plant.lxp")},
        {"project of this system", dir.file(QStringLiteral("work/plant.lxp")), QString(), work, QStringLiteral("plant.lxp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::project().CommonDialogFileName = c.offered;
        core::settings().LastProjectPath = c.lastProject;
        scripted->answerFile(std::nullopt);
        ProjectCommands::MenuSaveFileAs_Click();
        EXPECT_EQ(scripted->lastFileRequest().initDir, c.initDir);
        EXPECT_EQ(scripted->lastFileRequest().fileName, c.fileName);
    }
}

TEST_F(ProjectCommandsTest, SaveOfAnUntitledProjectAsksForItsName)
{
    core::project().ProjectUntitled = true;
    core::project().NewProject = true;
    core::project().SheetModified = true;
    core::project().CommonDialogFileName = QStringLiteral("C:\\p\\plant.lx4");
    const QString path = dir.file(QStringLiteral("named.lxp"));
    scripted->answerFile(path);
    ProjectCommands::MenuSave_Click();
    EXPECT_EQ(scripted->lastFileRequest().fileName, QStringLiteral("plant.lxp"));
    EXPECT_EQ(scripted->lastFileRequest().filter, QStringLiteral("Progetto Ladrix (*.lxp)|*.lxp"));
    EXPECT_EQ(core::project().ProjectFile, path);
    EXPECT_EQ(core::settings().LastProjectPath, path);
    EXPECT_FALSE(core::project().ProjectUntitled);
    EXPECT_FALSE(core::project().NewProject);
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(ui.calls.contains(QStringLiteral("tree")));

    // An offered name without "lx" stays; a failed Save As keeps the earlier name and flags.
    core::project().SheetModified = true;
    core::project().CommonDialogFileName = QStringLiteral("C:\\p\\*.lxp");
    dir.write(QStringLiteral("blocker"), "a file");
    scripted->answerFile(dir.file(QStringLiteral("blocker/x.lxp")));
    scripted->answerMsgBox(dialogs::vbOK);
    ProjectCommands::MenuSaveFileAs_Click();
    EXPECT_EQ(scripted->lastFileRequest().fileName, QString());
    EXPECT_EQ(core::project().ProjectFile, path);
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(ui.caption, core::model().PlcDescription + QStringLiteral(" - ") + path);
}

// A panel project of a version without message records gets a warning.
TEST_F(ProjectCommandsTest, OlderPanelProjectWarnsOfItsMessages)
{
    for (int maxType : {8, 10}) {
        SCOPED_TRACE(maxType);
        dir.write(QStringLiteral("panel.lxp"), magic() + record(2, plcData("MT560", "MODBUS-SLAVE", "", "")) + record(5, le16(maxType)));
        scripted->answerFile(dir.file(QStringLiteral("panel.lxp")));
        if (maxType == 8)
            scripted->answerMsgBox(dialogs::vbOK);
        const size_t before = prompts().size();
        ProjectCommands::MenuLoadFileLxp_Click();
        EXPECT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
        if (maxType == 8) {
            ASSERT_EQ(size_t(prompts().size()), before + 1);
            EXPECT_EQ(prompts().last(), Variabili_A::LangText(880) + QStringLiteral(".\r\n") + Variabili_A::LangText(881) + QStringLiteral("."));
        } else {
            EXPECT_EQ(size_t(prompts().size()), before);
        }
    }

    // Without a highest-type record the value left by the last file read or saved decides,
    // after the warning that the file ends without it.
    core::project().MaxRecordType = 8;
    dir.write(QStringLiteral("bare.lxp"), magic() + record(2, plcData("MT560", "MODBUS-SLAVE", "", "")));
    scripted->answerFile(dir.file(QStringLiteral("bare.lxp")));
    scripted->answerMsgBox(dialogs::vbOK);
    scripted->answerMsgBox(dialogs::vbOK);
    const size_t before = prompts().size();
    ProjectCommands::MenuLoadFileLxp_Click();
    ASSERT_EQ(size_t(prompts().size()), before + 2);
    EXPECT_TRUE(prompts()[before].startsWith(Variabili_A::LangText(ModuloFS::TextNoClosingRecord).arg(13 + 7 + 128)));
    EXPECT_TRUE(prompts().last().startsWith(Variabili_A::LangText(880)));
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

TEST_F(ProjectCommandsTest, ChangeOfControllerTypeSelectsTheChosenModel)
{
    core::project().BuildState = core::Built;
    answerModelDialog(QStringLiteral("KR480x1"));
    ProjectCommands::MenuTipoPLC_Click();
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    EXPECT_EQ(core::project().IdPlc, 5);
    EXPECT_EQ(core::project().BuildState, core::NotBuilt);
    EXPECT_EQ(core::project().CommonDialogFileName, core::project().ProjectFile);
    EXPECT_TRUE(ui.calls.contains(QStringLiteral("offline")));
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(7, 3), core::BOB) << "the sheet stays";

    // Without a chosen model the command is New.
    core::project().PlcChosen = false;
    ui.calls.clear();
    answerModelDialog(QString());
    ProjectCommands::MenuTipoPLC_Click();
    EXPECT_TRUE(log().contains(QStringLiteral("MenuNew_Click() Inizio")));
}

const QByteArray kOwnCode = "int own_code = 1; /* the open project */\n";
const QByteArray kOwnVariables = "#define OWN_VARIABLE 1\n";
const QByteArray kOwnMessages = "; the open project's messages\n";
const QByteArray kOtherCode = "int other_code = 2; /* another project */\n";
const QByteArray kOtherVariables = "#define OTHER_VARIABLE 2\n";
const QByteArray kOtherMessages = "; another project's messages\n";

// A change of controller type takes the project's own files into the new model's folder, in place
// of whatever another project left there; a file the new model has no use for stays behind, and
// the user is told where. A file of the new folder the project does not carry is asked about:
// taken by default, or set aside for the template.
TEST_F(ProjectCommandsTest, AChangeOfControllerTypeCarriesTheProjectsFiles)
{
    // MT640 is a panel whose folder the fixture does not lay out.
    dir.write(QStringLiteral("Vostek/MT640/Default"), "/* user code of MT640 */\n");
    dir.write(QStringLiteral("Vostek/MT640/Prototypes"), "/* variables of MT640 */\n");
    dir.write(QStringLiteral("Vostek/MT640/DefaultGr"), "; messages of MT640\n");
    const QString userFile = QStringLiteral("Utente.c"), defVar = QStringLiteral("DefVar.h"), messages = QStringLiteral("messaggi.s20");
    struct Case {
        const char* what;
        QString from, to;
        std::map<QString, QByteArray> own, other; // the open project's files in from, another's in to
        std::map<QString, std::optional<QByteArray>> expected; // in to afterwards; nullopt: no such file
        bool messagesLeftBehind;
        int answer = 0; // at the question about a file found in the new folder; 0: none asked
    };
    const std::optional<QByteArray> none;
    const Case cases[] = {
        {"another project's files in the new folder", QStringLiteral("KR470A"), QStringLiteral("KR480x1"),
         {{userFile, kOwnCode}, {defVar, kOwnVariables}}, {{userFile, kOtherCode}, {defVar, kOtherVariables}},
         {{userFile, kOwnCode}, {defVar, kOwnVariables}, {messages, none}}, false},
        {"a folder no project used", QStringLiteral("KR470A"), QStringLiteral("KR480x1"),
         {{userFile, kOwnCode}, {defVar, kOwnVariables}}, {},
         {{userFile, kOwnCode}, {defVar, kOwnVariables}, {messages, none}}, false},
        {"a file the old folder lacks is the one found in the new folder by default", QStringLiteral("KR470A"), QStringLiteral("KR480x1"),
         {{userFile, kOwnCode}}, {{defVar, kOtherVariables}},
         {{userFile, kOwnCode}, {defVar, kOtherVariables}}, false, dialogs::vbYes},
        {"a file the old folder lacks starts from the template when the user says so", QStringLiteral("KR470A"),
         QStringLiteral("KR480x1"), {{userFile, kOwnCode}}, {{defVar, kOtherVariables}},
         {{userFile, kOwnCode}, {defVar, QByteArray("/* variables of KR480x1 */\n")}}, false, dialogs::vbNo},
        {"a file nowhere starts from the template", QStringLiteral("KR470A"), QStringLiteral("KR480x1"),
         {{userFile, kOwnCode}}, {}, {{userFile, kOwnCode}, {defVar, QByteArray("/* variables of KR480x1 */\n")}}, false},
        {"panel to panel", QStringLiteral("MT560"), QStringLiteral("MT640"),
         {{userFile, kOwnCode}, {defVar, kOwnVariables}, {messages, kOwnMessages}},
         {{userFile, kOtherCode}, {defVar, kOtherVariables}, {messages, kOtherMessages}},
         {{userFile, kOwnCode}, {defVar, kOwnVariables}, {messages, kOwnMessages}}, false},
        {"controller to panel", QStringLiteral("KR470A"), QStringLiteral("MT560"),
         {{userFile, kOwnCode}, {defVar, kOwnVariables}}, {{messages, kOtherMessages}},
         {{userFile, kOwnCode}, {defVar, kOwnVariables}, {messages, kOtherMessages}}, false, dialogs::vbYes},
        {"panel to controller", QStringLiteral("MT560"), QStringLiteral("KR480x1"),
         {{userFile, kOwnCode}, {defVar, kOwnVariables}, {messages, kOwnMessages}}, {{userFile, kOtherCode}},
         {{userFile, kOwnCode}, {defVar, kOwnVariables}, {messages, none}}, true},
        {"the same model copies nothing", QStringLiteral("KR470A"), QStringLiteral("KR470A"),
         {{userFile, kOwnCode}}, {}, {{userFile, kOwnCode}, {defVar, none}}, false},
    };
    const QStringList models{QStringLiteral("KR470A"), QStringLiteral("KR480x1"), QStringLiteral("MT560"), QStringLiteral("MT640")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& model : models) {
            for (const QString& name : {userFile, defVar, messages})
                QFile::remove(modelFile(model, name));
            // Copies an earlier case set aside: one that holds the same bytes is not made again.
            for (const QString& copy : QDir(dir.file(QStringLiteral("Vostek/") + model)).entryList({QStringLiteral("* *")}, QDir::Files))
                QFile::remove(modelFile(model, copy));
        }
        for (const auto& [name, bytes] : c.other)
            dir.write(QStringLiteral("Vostek/%1/%2").arg(c.to, name), bytes);
        for (const auto& [name, bytes] : c.own)
            dir.write(QStringLiteral("Vostek/%1/%2").arg(c.from, name), bytes);
        selectModel(c.from);
        openPrevious();
        const qsizetype shown = prompts().size();
        answerModelDialog(c.to);
        if (c.answer != 0)
            scripted->answerMsgBox(c.answer);
        if (c.messagesLeftBehind)
            scripted->answerMsgBox(dialogs::vbOK);
        const QStringList asideBefore = QDir(dir.file(QStringLiteral("Vostek/") + c.to)).entryList({QStringLiteral("* *")}, QDir::Files);

        ProjectCommands::MenuTipoPLC_Click();

        ASSERT_EQ(core::settings().PlcType, c.to);
        for (const auto& [name, bytes] : c.expected) {
            SCOPED_TRACE(name.toStdString());
            const QString path = modelFile(c.to, name);
            EXPECT_EQ(QFileInfo::exists(path), bytes.has_value());
            if (bytes) {
                EXPECT_EQ(vb::readWholeFile(path), *bytes);
            }
        }
        for (const auto& [name, bytes] : c.own)
            EXPECT_EQ(vb::readWholeFile(modelFile(c.from, name)), bytes) << "the old folder keeps " << name.toStdString();
        QStringList told = prompts().mid(shown);
        QStringList aside = QDir(dir.file(QStringLiteral("Vostek/") + c.to)).entryList({QStringLiteral("* *")}, QDir::Files);
        for (const QString& before : asideBefore)
            aside.removeOne(before);
        if (c.answer != 0) {
            ASSERT_FALSE(told.isEmpty());
            const QString found = c.other.begin()->first;
            EXPECT_TRUE(told.front().startsWith(Variabili_A::LangText(948).arg(QDir::toNativeSeparators(modelFile(c.to, found)))))
                << told.front().toStdString();
            if (c.answer == dialogs::vbNo) {
                ASSERT_EQ(aside.size(), 1);
                const QString kept = dir.file(QStringLiteral("Vostek/%1/%2").arg(c.to, aside.front()));
                EXPECT_EQ(vb::readWholeFile(kept), c.other.begin()->second) << "set aside byte for byte";
                EXPECT_TRUE(told.front().contains(QDir::toNativeSeparators(kept))) << told.front().toStdString();
            }
            told.removeFirst();
        }
        if (c.answer != dialogs::vbNo) {
            // Another project's file the carried one replaces is set aside first, byte for byte.
            QList<QByteArray> replaced, kept;
            for (const auto& [name, bytes] : c.other)
                if (c.expected.count(name) && c.expected.at(name) && *c.expected.at(name) != bytes)
                    replaced << bytes;
            for (const QString& name : aside)
                kept << dir.read(QStringLiteral("Vostek/%1/%2").arg(c.to, name));
            std::sort(replaced.begin(), replaced.end());
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(kept, replaced);
            for (const QString& name : aside)
                EXPECT_TRUE(log().contains(QStringLiteral(" come ") + dir.file(QStringLiteral("Vostek/%1/%2").arg(c.to, name))))
                    << "the log names " << name.toStdString();
        }
        if (c.messagesLeftBehind)
            EXPECT_EQ(told, QStringList{Variabili_A::LangText(919) + QStringLiteral("\r\n")
                                        + QDir::toNativeSeparators(modelFile(c.from, messages))});
        else
            EXPECT_EQ(told, QStringList());
        EXPECT_EQ(scripted->pendingAnswers(), 0);
    }
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// A model folder's files are shared by every project of the model: the only copy of a project's
// message table, user C file or DefVar.h there (files a change of type left behind, box 919, or
// edits not yet saved) is set aside before another project's open or a New replaces it, byte for
// byte under a dated name the log gives; one already set aside is not copied again.
TEST_F(ProjectCommandsTest, AnotherProjectsOpenOrNewSetsTheModelFolderFilesAside)
{
    const QString userFile = QStringLiteral("Utente.c"), defVar = QStringLiteral("DefVar.h"), messages = QStringLiteral("messaggi.s20");
    selectModel(QStringLiteral("MT560"));
    openPrevious();
    const std::map<QString, QByteArray> own{{userFile, kOwnCode}, {defVar, kOwnVariables}, {messages, kOwnMessages}};
    const std::map<QString, QByteArray> other{{userFile, kOtherCode}, {defVar, kOtherVariables}, {messages, kOtherMessages}};
    for (const auto& [name, bytes] : own)
        dir.write(QStringLiteral("Vostek/MT560/") + name, bytes);
    answerModelDialog(QStringLiteral("KR480x1"));
    scripted->answerMsgBox(dialogs::vbOK); // 919: the messages stay in the MT560 folder
    ProjectCommands::MenuTipoPLC_Click();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    ASSERT_TRUE(prompts().last().startsWith(Variabili_A::LangText(919)));

    // Another MT560 project with files of its own is opened, then a New MT560 one is made.
    dir.write(QStringLiteral("other.lxp"), magic() + record(7, le16(471)) + record(0, cellData(20, 1, core::NA, "I9", 0, 8))
                                              + record(2, plcData("MT560", "MODBUS-SLAVE", "", "")) + record(9, kOtherMessages)
                                              + record(8, kOtherCode) + record(10, kOtherVariables) + record(5, le16(10)));
    core::project().SheetModified = false;
    scripted->answerFile(dir.file(QStringLiteral("other.lxp")));
    ProjectCommands::MenuLoadFileLxp_Click();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("MT560"));
    for (const auto& [name, bytes] : other)
        ASSERT_EQ(vb::readWholeFile(modelFile(QStringLiteral("MT560"), name)), bytes) << "the open wrote " << name.toStdString();
    answerModelDialog(QStringLiteral("MT560"));
    ProjectCommands::MenuNew_Click();
    ASSERT_TRUE(core::project().NewProject);
    // Opened and made again: nothing more to keep.
    scripted->answerFile(dir.file(QStringLiteral("other.lxp")));
    ProjectCommands::MenuLoadFileLxp_Click();
    answerModelDialog(QStringLiteral("MT560"));
    ProjectCommands::MenuNew_Click();

    const QString folder = dir.file(QStringLiteral("Vostek/MT560"));
    for (const auto& [name, ownBytes] : own) {
        SCOPED_TRACE(name.toStdString());
        const QFileInfo info(name);
        const QStringList aside = QDir(folder).entryList({info.completeBaseName() + QStringLiteral(" *.") + info.suffix()}, QDir::Files);
        QList<QByteArray> kept;
        for (const QString& copy : aside) {
            kept << dir.read(QStringLiteral("Vostek/MT560/") + copy);
            EXPECT_TRUE(log().contains(modelFile(QStringLiteral("MT560"), name) + QStringLiteral(" come ") + QDir(folder).filePath(copy)))
                << "the log names " << copy.toStdString();
        }
        std::sort(kept.begin(), kept.end());
        QList<QByteArray> expected{ownBytes, other.at(name)};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
    }
    EXPECT_EQ(scripted->pendingAnswers(), 0);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

// After a change of controller type the project's own files are what Save writes and what the
// next open gives back, and what the build reads, whatever another project left in the folder.
TEST_F(ProjectCommandsTest, TheCarriedFilesAreSavedAndBuiltAsTheProjects)
{
    dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), kOwnCode);
    dir.write(QStringLiteral("Vostek/KR470A/DefVar.h"), kOwnVariables);
    dir.write(QStringLiteral("Vostek/KR480x1/Utente.c"), kOtherCode);
    dir.write(QStringLiteral("Vostek/KR480x1/DefVar.h"), kOtherVariables);
    // With areas the user file enters the program's checksum.
    testsupport::putSeparator(0, QStringLiteral("(Main)"));
    answerModelDialog(QStringLiteral("KR480x1"));
    ProjectCommands::MenuTipoPLC_Click();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));

    const QString built = B_Compiler::ProgramChecksum();
    dir.write(QStringLiteral("Vostek/KR480x1/Utente.c"), kOtherCode);
    ASSERT_NE(B_Compiler::ProgramChecksum(), built) << "the checksum does not tell the two user files apart";
    dir.write(QStringLiteral("Vostek/KR480x1/Utente.c"), kOwnCode);
    EXPECT_EQ(B_Compiler::ProgramChecksum(), built);

    ProjectCommands::MenuSave_Click();
    ASSERT_FALSE(core::project().SheetModified);
    std::map<int, QByteArray> saved;
    for (const auto& [type, data] : splitRecords(dir.read(QStringLiteral("current.lxp"))))
        saved[type] = data;
    EXPECT_EQ(saved[ModuloFS::ModelFileRecord], kOwnCode);
    EXPECT_EQ(saved[ModuloFS::DefVarRecord], kOwnVariables);

    // Another project of the model is opened and made, then this one again.
    dir.write(QStringLiteral("Vostek/KR480x1/Utente.c"), kOtherCode);
    dir.write(QStringLiteral("Vostek/KR480x1/DefVar.h"), kOtherVariables);
    scripted->answerFile(dir.file(QStringLiteral("current.lxp")));
    ProjectCommands::MenuLoadFileLxp_Click();
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR480x1/Utente.c")), kOwnCode);
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR480x1/DefVar.h")), kOwnVariables);
    EXPECT_EQ(scripted->unexpected().size(), 0u);
}

} // namespace
