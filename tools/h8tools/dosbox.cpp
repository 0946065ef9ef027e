// DosBox -conf CONF [-c COMMAND]... [other DOSBox options]: runs Debian's dosbox without a
// screen or sound (SDL dummy drivers), with CONF resolved like every path of the build and the
// drive C: mounted on the Vostek folder of the installation before the given commands run.
// DOSBox ends when its commands have run.
#include "tools/h8tools/toolcommon.h"

using namespace h8tools;

namespace {

int runDosBox(const Args& args)
{
    Args dosboxArgs;
    Args commands;
    bool exitGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (equalsIgnoringCase(a, "-conf")) {
            if (i + 1 >= args.size())
                fail(CannotWork, "-conf lacks its file");
            const std::string conf = nativePath(args[++i]);
            if (!isFile(conf))
                fail(CannotWork, "no configuration file " + args[i]);
            dosboxArgs.push_back("-conf");
            dosboxArgs.push_back(conf);
        } else {
            exitGiven = exitGiven || equalsIgnoringCase(a, "-exit");
            commands.push_back(a);
        }
    }
    const std::string vostek = nativePath("c:\\Ladrix40\\Vostek");
    if (!isDir(vostek))
        fail(CannotWork, "no Vostek folder at " + vostek);
    const std::string dosbox = findExecutable("dosbox");
    if (dosbox.empty())
        fail(CannotWork, "dosbox is not installed (Debian package dosbox)");

    // DOSBox reads the quotes of its own command line: a folder with blanks stays one name.
    for (const std::string& a : {std::string("-c"), "mount c \"" + vostek + "\"", std::string("-c"), std::string("c:")})
        dosboxArgs.push_back(a);
    dosboxArgs.insert(dosboxArgs.end(), commands.begin(), commands.end());
    if (!exitGiven)
        dosboxArgs.push_back("-exit");

    const Ended ended = spawn(dosbox, dosboxArgs, std::string(), nullptr, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    if (!ended.normal || ended.code != 0)
        fail(CannotWork, "dosbox ended with code " + std::to_string(ended.code));
    return Done;
}

} // namespace

int main(int argc, char** argv)
{
    return toolMain(argc, argv, "DosBox", runDosBox);
}
