// Quentor: loads an exported program file into a controller without the programming
// environment. Its folder holds its kernels, FileInc/ports.ini and the images it cuts.
#include "platform/dialogs/qtdialogs.h"
#include "platform/shell/paths.h"
#include "platform/shell/system.h"
#include "quentor/formmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    shell::keepRunningPastFileSizeLimit();
    QApplication app(argc, argv);
    // Its ports are mapped by FileInc/ports.ini in its own folder, wherever Ladrix40's root is.
    qputenv("LADRIX40_ROOT", shell::exeDir().toLocal8Bit());
    dialogs::install(std::make_unique<dialogs::QtDialogs>());
    // The path of the file to load comes as the first argument; each start is in English, whose
    // standard buttons need no translation (the window loads Italian ones when chosen).
    quentor::FormMain::setCommandLine(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    quentor::FormMain::Load();
    if (!quentor::FormMain::IsLoaded())
        return 0;
    quentor::FormMain::Show();
    return app.exec();
}
