// The main window's commands of the outside text editor: the user's C files of the project
// ("Editor") and, in development mode, the generated program ("deb").
#include "mainwin/mdiformmain.h"

#include "compiler/frmbmptoasm.h"
#include "core/model_state.h"
#include "core/project_commands.h"
#include "core/state.h"
#include "core/texts.h"
#include "mainwin/msgopeneditor.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/moduloapi.h"
#include "platform/shell/paths.h"
#include "platform/shell/standin_settings.h"
#include "platform/vb/err.h"
#include "platform/vb/runtime.h"

#include <QElapsedTimer>
#include <QFile>
#include <vector>

namespace {

// An editor started without its wait option hands the files to a running instance and ends
// within this time, leaving them as they were.
constexpr qint64 kReturnedAtOnceMs = 2000;

// A file of the model folder, in the Windows form of the build.
QString modelFile(const QString& name)
{
    return shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\") + core::settings().PlcType + QLatin1Char('\\') + name);
}

// The bytes of the files as they are now (a missing file reads as null).
std::vector<QByteArray> contentsOf(const QStringList& files)
{
    std::vector<QByteArray> contents;
    for (const QString& path : files) {
        QFile f(path);
        contents.push_back(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return contents;
}

// The editor of the settings with the files to open; no program when none is set or found, and
// then what was tried, for the user.
struct EditorStart {
    ModuloAPI::CommandLine command;
    QString tried;
};

EditorStart editorCommand(const QStringList& files)
{
    const shell::EditorChoice editor = shell::findEditor();
    return {ModuloAPI::CommandLine{editor.command.value(0), editor.command.mid(1) + files}, editor.tried};
}

void startCheck(const EditorStart& start)
{
    if (start.command.program.isEmpty())
        vb::raise(ModuloAPI::ErrProgramNotStarted, QStringLiteral("ShowEditor"), start.tried);
}

} // namespace

void MDIFormMain::ShowEditor()
{
    core::ProjectState& p = core::project();
    if (!p.PlcChosen)
        return;
    try {
        showMinimized();
        if (FrmBmpToAsm* converter = FrmBmpToAsm::instance())
            converter->showMinimized();
        vb::DoEvents();
        if (core::settings().ShowEditorNotice)
            MsgOpenEditor::ShowModal(this);

        const QStringList files{modelFile(QStringLiteral("DefVar.h")), modelFile(core::model().PlcFileExtension)};
        const EditorStart editor = editorCommand(files);
        const ModuloAPI::CommandLine& command = editor.command;
        const std::vector<QByteArray> before = contentsOf(files);
        QElapsedTimer clock;
        clock.start();
        try {
            startCheck(editor);
            ModuloAPI::ShellWait(command, ModuloAPI::vbNormalNoFocus);
        } catch (const vb::Error& e) {
            // Nothing was edited: the project is not saved.
            showMaximized();
            dialogs::current().MsgBox(Variabili_A::ProgramFailureText(e), dialogs::vbOKOnly | dialogs::vbCritical,
                                      Variabili_A::LangText(837));
            return;
        }
        showMaximized();
        // The files are read into the project only once the user has finished with them.
        const bool edited = contentsOf(files) != before;
        if (clock.elapsed() < kReturnedAtOnceMs && !edited)
            dialogs::current().MsgBox(Variabili_A::LangText(2004), dialogs::vbOKOnly | dialogs::vbInformation,
                                      Variabili_A::LangText(837));
        // The C files are part of the project: while a save declined or failed below leaves them
        // unsaved, New, open and Exit ask before they are lost.
        if (edited)
            core::markProjectEdited();

        if (p.ProjectUntitled)
            MenuSaveFileAs_Click();
        else
            ProjectCommands::SaveToProjectFile(QStringLiteral("ShowEditor: "));
    } catch (const vb::Error& e) {
        showMaximized();
        dialogs::current().MsgBox(e.description(), dialogs::vbOKOnly | dialogs::vbCritical, Variabili_A::LangText(837));
    }
}

void MDIFormMain::ShowGeneratedProgram()
{
    if (!core::app().DevMode)
        return;
    const EditorStart editor = editorCommand({modelFile(QStringLiteral("ladder.c"))});
    try {
        startCheck(editor);
        ModuloAPI::Shell(editor.command, ModuloAPI::vbNormalFocus);
    } catch (const vb::Error& e) {
        dialogs::current().MsgBox(Variabili_A::ProgramFailureText(e), dialogs::vbOKOnly | dialogs::vbCritical,
                                  Variabili_A::LangText(837));
    }
}
