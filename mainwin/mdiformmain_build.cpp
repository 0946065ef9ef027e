// The main window's compile command and what it shows while a build runs.
#include "mainwin/mdiformmain.h"

#include "compiler/b_compiler.h"
#include "core/model_selection.h"
#include "core/state.h"

#include <QAction>
#include <array>

namespace {

// Commands that would change the project, its files or the model folder under a running build,
// or end the program: menu items and toolbar keys.
constexpr std::array kWaitForBuild = {
    "MenuNew", "MenuLoadFileOld", "MenuLoadFile4", "MenuLoadFileLxp", "menuimporta", "MenuSave", "MenuSaveFileAs",
    "MenuBackup", "MenuSalvaLib", "MenuEsci", "MenuCompila", "MenuInvia", "MenuTipoPLC", "MenuEsportaFileLXBIN",
    "MenuAggiornaVersioneFirmware", "MenuAggiornaVersioneBOOT", "MenuItaliano", "MenuInglese",
    "New", "Open", "Save", "Compile", "Transfer", "Editor", "deb",
};

bool waitsForBuild(const QString& command)
{
    for (const char* name : kWaitForBuild)
        if (command == QLatin1String(name))
            return true;
    return false;
}

} // namespace

void MDIFormMain::MenuCompila_Click()
{
    if (B_Compiler::RefuseWhileBuilding())
        return;
    if (!ensureModelChosen())
        return;
    B_Compiler::CompileCommand();
    rebuildProjectTree();
}

bool MDIFormMain::refusedDuringBuild(const QString& command) const
{
    return waitsForBuild(command) && B_Compiler::RefuseWhileBuilding();
}

void MDIFormMain::showEditor()
{
    ShowEditor();
}

void MDIFormMain::setBuildRunning(bool running)
{
    if (running) {
        enabledBeforeBuild_.clear();
        for (const char* name : kWaitForBuild) {
            QAction* a = MenuItem(QLatin1String(name));
            if (!a)
                a = ToolbarButton(QLatin1String(name));
            if (!a)
                continue;
            enabledBeforeBuild_[a] = a->isEnabled();
            a->setEnabled(false);
        }
        return;
    }
    for (const auto& [action, enabled] : enabledBeforeBuild_)
        action->setEnabled(enabled);
    enabledBeforeBuild_.clear();
}
