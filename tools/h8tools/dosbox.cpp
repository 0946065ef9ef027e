// DosBox -conf CONF [-c COMMAND]... [other DOSBox options]: runs Debian's dosbox without a
// screen or sound (SDL dummy drivers), with CONF resolved like every path of the build and the
// drive C: mounted on the Vostek folder of the installation before the given commands run.
// DOSBox ends when its commands have run.
#include "tools/h8tools/toolcommon.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

using namespace h8tools;

namespace {

int runDosBox(const QStringList& args)
{
    QStringList dosboxArgs;
    QStringList commands;
    bool exitGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.compare(QLatin1String("-conf"), Qt::CaseInsensitive) == 0) {
            if (i + 1 >= args.size())
                fail(CannotWork, QStringLiteral("-conf lacks its file"));
            const QString conf = nativePath(args[++i]);
            if (!QFileInfo(conf).isFile())
                fail(CannotWork, QStringLiteral("no configuration file %1").arg(args[i]));
            dosboxArgs << QStringLiteral("-conf") << conf;
        } else {
            exitGiven = exitGiven || a.compare(QLatin1String("-exit"), Qt::CaseInsensitive) == 0;
            commands << a;
        }
    }
    const QString vostek = nativePath(QStringLiteral("c:\\Ladrix40\\Vostek"));
    if (!QFileInfo(vostek).isDir())
        fail(CannotWork, QStringLiteral("no Vostek folder at %1").arg(vostek));
    const QString dosbox = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
    if (dosbox.isEmpty())
        fail(CannotWork, QStringLiteral("dosbox is not installed (Debian package dosbox)"));

    // DOSBox reads the quotes of its own command line: a folder with blanks stays one name.
    dosboxArgs << QStringLiteral("-c") << QStringLiteral("mount c \"%1\"").arg(vostek) << QStringLiteral("-c")
               << QStringLiteral("c:");
    dosboxArgs << commands;
    if (!exitGiven)
        dosboxArgs << QStringLiteral("-exit");

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(dosbox, dosboxArgs);
    if (!p.waitForStarted(-1))
        fail(CannotWork, QStringLiteral("cannot start dosbox: %1").arg(p.errorString()));
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(CannotWork, QStringLiteral("dosbox ended with code %1").arg(p.exitCode()));
    return Done;
}

} // namespace

int main(int argc, char** argv)
{
    return toolMain(argc, argv, "DosBox", runDosBox);
}
