#include "platform/shell/standin_settings.h"

#include <QProcess>
#include <QStandardPaths>

namespace shell {

QStringList editorCommand()
{
    for (const char* name : {"LADRIX_EDITOR", "VISUAL", "EDITOR"}) {
        const QStringList words = QProcess::splitCommand(qEnvironmentVariable(name));
        if (!words.isEmpty())
            return words;
    }
    // Editors with the option that keeps them running until their window closes.
    const char* const known[][2] = {{"gedit", "--wait"}, {"kate", "--block"}, {"code", "--wait"},
                                    {"gvim", "--nofork"}, {"geany", "--new-instance"}, {"emacs", nullptr}};
    for (const auto& [program, option] : known) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (path.isEmpty())
            continue;
        QStringList words{path};
        if (option)
            words << QLatin1String(option);
        return words;
    }
    return {};
}

double toolTimeoutSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("LADRIX_TOOL_TIMEOUT").trimmed().toDouble(&ok);
    return ok && seconds > 0 ? seconds : 120.0;
}

bool needsDosBox()
{
    return qEnvironmentVariable("LADRIX_NEEDS_DOSBOX").trimmed() == QLatin1String("1");
}

QString zeltonProgram()
{
    return qEnvironmentVariable("LADRIX_ZELTON").trimmed();
}

} // namespace shell
