/*
 * Answers the print job's requests by reaching the main window and the variable window; printing
 * itself loads and then unloads the print window.
 */
#include "mainwin/print_windows.h"

#include "mainwin/formnomidescrizioni.h"
#include "mainwin/mdiformmain.h"
#include "render/formstampa.h"

namespace mainwin {

QString PrintWindows::mainWindowCaption() const
{
    const MDIFormMain* main = MDIFormMain::instance();
    return main ? main->windowTitle() : QString();
}

void PrintWindows::updateVariableTable()
{
    FormNomiDescrizioni& form = FormNomiDescrizioni::Load();
    form.CmdUpdate_Click();
}

void PrintWindows::filterVariableWindow(const QString& key)
{
    FormNomiDescrizioni& form = FormNomiDescrizioni::Load();
    // The variable window is loaded but kept hidden while its toolbar filter runs for the key.
    FormNomiDescrizioni::Hide();
    form.Toolbar1_ButtonClick(key);
}

PrintWindows& printWindows()
{
    static PrintWindows windows;
    return windows;
}

void printProject()
{
    FormStampa::Load();
    FormStampa::Unload();
}

} // namespace mainwin
