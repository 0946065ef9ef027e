// The outside editor on the project's own C files: the main window steps aside, the editor runs
// to its end, and the project is saved with what the user wrote. And the generated program in
// the editor, in development mode.
#include "compiler/frmbmptoasm.h"
#include "fixture.h"
#include "mainwin/msgopeneditor.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scopedenv.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

namespace mainwintest {
namespace {

using testsupport::ScopedEnv;

// The editor of the tests: it takes its wait option like a real one and adds a line naming the
// file to each file it is given; it notes its arguments.
const QByteArray kEditingEditor = "#!/bin/sh\n"
                                  "for a in \"$@\"; do echo \"$a\" >> \"$LADRIX40_ROOT/editor-args.txt\"; done\n"
                                  "for f in \"$@\"; do case \"$f\" in -*) ;; *) printf '/* edited %s */\\n' \"${f##*/}\" >> \"$f\";; esac; done\n";
// An editor without its wait option: it hands the files on and ends at once.
const QByteArray kQuickEditor = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> \"$LADRIX40_ROOT/editor-args.txt\"; done\n";

class ShowEditor : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        core::project().PlcChosen = true;
        core::settings().ShowEditorNotice = false;
        forms::setModalHookForTests([this](QWidget& form) {
            auto* notice = qobject_cast<MsgOpenEditor*>(&form);
            ASSERT_NE(notice, nullptr);
            noticeShownMinimized = main->isMinimized();
            ++notices;
            notice->OKButton->click();
        });
    }

    void useEditor(const QByteArray& script)
    {
        dir.write(QStringLiteral("editor dir/edit.sh"), script);
        QFile::setPermissions(dir.file(QStringLiteral("editor dir/edit.sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        editor.emplace("LADRIX_EDITOR", QStringLiteral("\"%1\" --wait").arg(dir.file(QStringLiteral("editor dir/edit.sh"))));
    }

    // A project with a file of its own.
    void titled(const QString& name)
    {
        core::project().ProjectUntitled = false;
        core::project().NewProject = false;
        core::project().ProjectFile = dir.file(name);
    }

    QString modelFile(const QString& name) const
    {
        return dir.file(QStringLiteral("Vostek/") + core::settings().PlcType + QLatin1Char('/') + name);
    }
    QStringList editorArgs() const
    {
        return QString::fromLocal8Bit(dir.read(QStringLiteral("editor-args.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static bool holdsEdit(const QByteArray& bytes, const char* file)
    {
        return bytes.contains(QByteArray("/* edited ") + file + " */");
    }

    MDIFormMain* main = nullptr;
    std::optional<ScopedEnv> editor;
    int notices = 0;
    bool noticeShownMinimized = false;
};

struct TitledCase {
    const char* name;
    const char* file;
    const char* saved; // the file written, shown in the caption after the description and " - "
};

class ShowEditorTitled : public ShowEditor, public ::testing::WithParamInterface<TitledCase> {};

TEST_P(ShowEditorTitled, SavesTheProjectWithTheEditsOfBothFiles)
{
    useEditor(kEditingEditor);
    titled(QLatin1String(GetParam().file));
    core::project().SheetModified = true;

    main->ToolbarButton(QStringLiteral("Editor"))->trigger();

    const QString userFile = core::model().PlcFileExtension;
    EXPECT_EQ(editorArgs(), (QStringList{QStringLiteral("--wait"), modelFile(QStringLiteral("DefVar.h")), modelFile(userFile)}));
    const QByteArray saved = dir.read(QLatin1String(GetParam().saved));
    EXPECT_TRUE(holdsEdit(saved, "DefVar.h"));
    EXPECT_TRUE(holdsEdit(saved, userFile.toLatin1().constData()));
    EXPECT_FALSE(core::project().SheetModified);
    EXPECT_EQ(main->windowTitle(), core::model().PlcDescription + QStringLiteral(" - ") + dir.file(QLatin1String(GetParam().saved)));
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(notices, 0) << "the notice is switched off";
    EXPECT_TRUE(scripted->calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ShowEditorTitled,
                         ::testing::Values(TitledCase{"ProjectFile", "plant.lxp", "plant.lxp"},
                                           // An older project file is saved as the project file.
                                           TitledCase{"OlderExtension", "plant.lx5", "plant.lxp"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowEditor, AnUntitledProjectGoesThroughSaveAs)
{
    useEditor(kEditingEditor);
    const QString chosen = dir.file(QStringLiteral("new.lxp"));
    scripted->answerFile(chosen);
    main->ShowEditor();
    EXPECT_FALSE(core::project().ProjectUntitled);
    EXPECT_EQ(core::project().ProjectFile, chosen);
    EXPECT_TRUE(holdsEdit(dir.read(QStringLiteral("new.lxp")), "DefVar.h"));

    // Cancelled, it stays untitled and nothing is written.
    core::project().ProjectUntitled = true;
    core::project().ProjectFile = dir.file(QStringLiteral("other.lxp"));
    scripted->answerFile(std::nullopt);
    main->ShowEditor();
    EXPECT_TRUE(core::project().ProjectUntitled);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("other.lxp"))));
    EXPECT_TRUE(scripted->unexpected().empty());
}

// What the user wrote in the editor is part of the project: with the Save As after the editor
// cancelled, New and Exit ask before the C files are started afresh or left unsaved.
TEST_F(ShowEditor, EditsOfAnUntitledProjectLeftUnsavedAreAskedForByNewAndExit)
{
    useEditor(kEditingEditor);
    ASSERT_TRUE(core::project().ProjectUntitled);
    core::project().SheetModified = false;
    scripted->answerFile(std::nullopt);
    main->ToolbarButton(QStringLiteral("Editor"))->trigger();
    const QString userFile = modelFile(core::model().PlcFileExtension);
    ASSERT_TRUE(holdsEdit(vb::readWholeFile(userFile), core::model().PlcFileExtension.toLatin1().constData()));
    EXPECT_TRUE(core::project().SheetModified);

    struct Case {
        const char* what;
        const char* menu;
    };
    for (const Case& c : {Case{"New", "MenuNew"}, Case{"Exit", "MenuEsci"}}) {
        SCOPED_TRACE(c.what);
        const size_t before = scripted->calls().size();
        scripted->answerMsgBox(dialogs::vbCancel);
        main->MenuItem(QString::fromLatin1(c.menu))->trigger();
        ASSERT_EQ(scripted->calls().size(), before + 1) << "no question";
        EXPECT_EQ(scripted->calls().back().prompt, Variabili_A::LangText(115));
        EXPECT_FALSE(endedWith.has_value());
        EXPECT_TRUE(holdsEdit(vb::readWholeFile(userFile), core::model().PlcFileExtension.toLatin1().constData()));
        EXPECT_TRUE(holdsEdit(vb::readWholeFile(modelFile(QStringLiteral("DefVar.h"))), "DefVar.h"));
    }
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(ShowEditor, TheNoticeComesFirstWhileTheWindowIsMinimized)
{
    useEditor(kEditingEditor);
    titled(QStringLiteral("plant.lxp"));
    core::settings().ShowEditorNotice = true;
    main->ShowEditor();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(noticeShownMinimized);
    EXPECT_EQ(editorArgs().size(), 3);
}

TEST_F(ShowEditor, TheBitmapConverterStepsAsideWithTheMainWindowAndStaysAside)
{
    useEditor(kEditingEditor);
    titled(QStringLiteral("plant.lxp"));
    FrmBmpToAsm& converter = FrmBmpToAsm::Show();
    main->ShowEditor();
    EXPECT_TRUE(converter.isMinimized());
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(editorArgs().size(), 3);
}

TEST_F(ShowEditor, WithoutAModelNothingHappens)
{
    useEditor(kEditingEditor);
    core::project().PlcChosen = false;
    main->ShowEditor();
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(editorArgs().isEmpty());
    EXPECT_TRUE(scripted->calls().empty());
}

// Notes whether the project file exists when a message box shows.
class WatchingDialogs : public dialogs::ScriptedDialogs {
public:
    explicit WatchingDialogs(QString file) : file_(std::move(file)) {}
    int MsgBox(const QString& prompt, int buttonsAndIcon, const QString& title) override
    {
        savedWhenShown = QFileInfo::exists(file_);
        return ScriptedDialogs::MsgBox(prompt, buttonsAndIcon, title);
    }
    std::optional<bool> savedWhenShown;

private:
    QString file_;
};

// An editor that returns at once has not let the user edit yet: the project is saved only
// once the user says the edit is done.
TEST_F(ShowEditor, AnEditorThatReturnsAtOnceIsToldAndTheSaveWaitsForTheUser)
{
    useEditor(kQuickEditor);
    titled(QStringLiteral("plant.lxp"));
    auto watching = std::make_unique<WatchingDialogs>(dir.file(QStringLiteral("plant.lxp")));
    WatchingDialogs& boxes = *watching;
    boxes.answerMsgBox(dialogs::vbOK);
    std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::move(watching));
    main->ShowEditor();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].prompt, Variabili_A::LangText(2004));
    EXPECT_EQ(boxes.savedWhenShown, std::optional<bool>(false));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("plant.lxp"))));
    EXPECT_TRUE(main->isMaximized());
    dialogs::exchange(std::move(kept));
}

struct NoEditorCase {
    const char* name;
    std::optional<QString> setting; // LADRIX_EDITOR; nullopt: unset, and no editor on PATH
    const char* named;              // what the message names
};

class ShowEditorNotStarted : public ShowEditor, public ::testing::WithParamInterface<NoEditorCase> {};

TEST_P(ShowEditorNotStarted, IsReportedAndNothingIsSaved)
{
    const NoEditorCase& c = GetParam();
    titled(QStringLiteral("plant.lxp"));
    core::project().SheetModified = true;
    const QString caption = main->windowTitle();
    ScopedEnv setting("LADRIX_EDITOR", c.setting ? std::optional<QString>(c.setting->arg(dir.path())) : std::nullopt);
    ScopedEnv visual("VISUAL", std::nullopt), plain("EDITOR", std::nullopt);
    std::optional<ScopedEnv> path;
    if (!c.setting)
        path.emplace("PATH", dir.path());
    scripted->answerMsgBox(dialogs::vbOK);

    main->ShowEditor();

    ASSERT_EQ(scripted->calls().size(), 1u);
    EXPECT_EQ(scripted->calls()[0].prompt, Variabili_A::LangText(2003) + QStringLiteral("\r\n") + QString::fromLatin1(c.named).arg(dir.path()));
    EXPECT_TRUE(main->isMaximized());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("plant.lxp"))));
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(main->windowTitle(), caption);
}

INSTANTIATE_TEST_SUITE_P(Settings, ShowEditorNotStarted,
                         ::testing::Values(NoEditorCase{"MissingProgram", QStringLiteral("\"%1/no editor\" --wait"), "%1/no editor"},
                                           NoEditorCase{"NoneSetOrFound", std::nullopt,
                                                        "LADRIX_EDITOR (not set); VISUAL (not set); EDITOR (not set); "
                                                        "gedit, kate, code, gvim, geany, emacs (not on PATH); nano, vi (not on PATH)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// "deb": the generated program in the editor, without waiting

TEST_F(ShowEditor, TheGeneratedProgramOpensInDevelopmentModeOnly)
{
    useEditor(kQuickEditor);
    editor.reset();
    editor.emplace("LADRIX_EDITOR", QLatin1Char('"') + dir.file(QStringLiteral("editor dir/edit.sh")) + QLatin1Char('"'));
    core::app().DevMode = false;
    main->ToolbarButton(QStringLiteral("deb"))->trigger();
    core::app().DevMode = true;
    main->ToolbarButton(QStringLiteral("deb"))->trigger();

    QElapsedTimer t;
    t.start();
    while (editorArgs().isEmpty() && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(editorArgs(), QStringList{modelFile(QStringLiteral("ladder.c"))}) << "one start, in development mode";
    EXPECT_TRUE(scripted->calls().empty());
}

} // namespace
} // namespace mainwintest
