#include "testtools/frame/program.h"

#include "platform/dialogs/qtdialogs.h"
#include "platform/dialogs/translations.h"
#include "platform/shell/paths.h"
#include "platform/shell/system.h"
#include "testtools/frame/formmain.h"
#include "testtools/frame/formtara.h"

#include <QApplication>
#include <QDir>

namespace testtools {

int runTestProgram(int argc, char** argv, const MonitorModel& model, const CalibrationModel& calibration)
{
    shell::keepRunningPastFileSizeLimit();
    QApplication app(argc, argv);
    // Installed in FileInc/: started by hand, without the launcher's root, the installation is
    // the folder above, where FileInc/ports.ini maps the ports.
    if (!qEnvironmentVariableIsSet("LADRIX40_ROOT")) {
        QDir dir(shell::exeDir());
        // A build variant lives in a folder of its own inside FileInc/.
        if (dir.dirName().compare(QLatin1String("FileInc"), Qt::CaseInsensitive) != 0 && dir.cdUp()
            && dir.dirName().compare(QLatin1String("FileInc"), Qt::CaseInsensitive) != 0)
            dir = QDir(shell::exeDir());
        if (dir.dirName().compare(QLatin1String("FileInc"), Qt::CaseInsensitive) == 0 && dir.cdUp())
            qputenv("LADRIX40_ROOT", dir.absolutePath().toLocal8Bit());
    }
    dialogs::install(std::make_unique<dialogs::QtDialogs>());
    dialogs::loadQtTranslations(QLocale(shell::isItalianSystem() ? QLocale::Italian : QLocale::English));

    frameState().CommandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    setMonitorModel(model);
    setCalibrationModel(calibration);
    FormMain::Load();
    if (!FormMain::IsLoaded())
        return 0;
    FormMain::Show();
    return app.exec();
}

} // namespace testtools
