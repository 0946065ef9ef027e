// Ladrix40: the start procedure, then the message loop while the main window is loaded.
#include "mainwin/a_main.h"
#include "mainwin/mdiformmain.h"
#include "platform/dialogs/qtdialogs.h"
#include "platform/shell/system.h"

#include <QApplication>

int main(int argc, char** argv)
{
    shell::keepRunningPastFileSizeLimit();
    QApplication app(argc, argv);
    dialogs::install(std::make_unique<dialogs::QtDialogs>());
    A_Main::SetCommandLine(QCoreApplication::arguments().mid(1));
    A_Main::Main();
    return MDIFormMain::IsLoaded() ? app.exec() : 0;
}
